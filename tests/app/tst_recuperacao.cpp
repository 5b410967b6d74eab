// A test the main window was running when it was killed is offered at the next start: this test
// runs itself as a second process that starts a real-time test over the simulator through the
// main window and is killed (SIGKILL) once samples have closed; a new main window over the same
// data folder then asks about each journal, one after the other, and stores the recovered one
// through the threshold editor and the usual save, its observations marked "RECUPERADA".
#include "app/main_window.h"
#include "core/settings.h"
#include "data/data_module.h"
#include "device/sim/simulated_device.h"
#include "roteiro_janelas.h"
#include "support/messages_recorder.h"
#include "testrun/diario_teste.h"
#include "testrun/formulas.h"
#include "testrun/ui/inicio.h"
#include "testrun/ui/nova_avaliacao.h"
#include "testrun/ui/sons.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace
{
constexpr int TempoAmostragem = 5;
const char *const VariavelFilho = "VENTRIX_TESTE_FILHO_PASTA";

// Settings of the run (simulator on, automatic heart rate, 5-s samples) and a main window over
// `pasta` whose devices are the in-process simulator's, sending `ritmo` packets per second.
std::unique_ptr<TfrmPrincipal> AbrirJanela(const QString &pasta, int ritmo)
{
    using namespace Settings;
    gravarSimulador(true);
    gravarAquisicaoFC(true);
    gravarProtocolo(1);
    gravarTempoAmostragem(QString::number(TempoAmostragem));
    gravarTempoRegressivo(0);
    gravarIC(QStringLiteral("1"));
    for (SimulatedDevice *d : {&SimulatedInterface(), &SimulatedReceiver()}) {
        d->reset();
        d->setRate(ritmo);
    }
    TfrmPrincipal::Opcoes opcoes;
    opcoes.pastaDados = pasta;
    opcoes.dispositivos.listPorts = [] { return SimulatedPortNames(); };
    opcoes.dispositivos.waitScale = 0.05;
    auto janela = std::make_unique<TfrmPrincipal>(opcoes);
    janela->sons().setObservador([](Bipe) {}); // silent
    janela->resize(1000, 700);
    janela->show();
    return janela;
}

void PrepararBanco(const QString &pasta)
{
    TfrmDM dm(pasta);
    QVERIFY(dm.TabelasAbertas);
    AvaliadoLinha pessoa;
    pessoa.Avaliado = 1;
    pessoa.NomeAval = QStringLiteral("MARIA INTERROMPIDA");
    pessoa.Nascimento = QDate::currentDate().addYears(-30).addDays(-10);
    pessoa.Sexo = QStringLiteral("F");
    pessoa.Altura = 1.65;
    QVERIFY(dm.inserirAvaliado(pessoa));
    TProtocolo p;
    p.Protocolo = 1;
    p.Nome = QStringLiteral("CICLO 50W");
    p.TipoErgometro = 1;
    p.TipoEstagio = 1;
    p.NumEstagios = 6;
    p.UnidCarga = QStringLiteral("watts");
    p.Rpm = 60;
    for (int i = 1; i <= p.NumEstagios; ++i)
        p.Estagios[i] = {2, 2 * i, 50.0 * i, KgfmDeWatts(50.0 * i, 60), 50, 0, 0};
    p.DuracaoTotal = 2 * p.NumEstagios;
    QVERIFY(dm.gravarProtocolo(p));
}

// The journal of a test of `amostras` samples cut off (its writer gone) in `pasta`; its path.
QString DiarioInterrompido(const QString &pasta, const QString &nome, int amostras)
{
    CabecalhoDiario c;
    c.inicio = QDateTime::currentDateTime();
    c.nomeAvaliado = nome;
    c.tempoAmostragem = TempoAmostragem;
    c.amostrasMinuto = 60 / TempoAmostragem;
    auto registro = std::make_unique<TDados>();
    registro->Avaliado = 1;
    registro->Peso = 60;
    TProtocolo protocolo;
    protocolo.Protocolo = 1;
    protocolo.TipoErgometro = 1;
    protocolo.UnidCarga = QStringLiteral("watts");
    protocolo.Rpm = 60;
    QString erro;
    auto escritor = DiarioTeste::criar(pasta, c, *registro, protocolo, &erro);
    if (!escritor) {
        qWarning("%s", qPrintable(erro));
        return {};
    }
    for (int i = 1; i <= amostras; ++i) {
        TAmostra &a = registro->Amostras[i];
        a.SeqAmostra = i;
        a.TempoTotal = TempoAmostragem * i;
        a.Carga = 50;
        a.CargaKgfm = KgfmDeWatts(50, 60);
        a.VE = 20 + i;
        a.FC = 90 + i;
        registro->NumAmostras = i;
        escritor->anexarAmostra(*registro, i);
    }
    if (!escritor->esperar())
        return {};
    return escritor->caminho(); // the writer goes: the test was cut off
}
} // namespace

class TstRecuperacao : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // The second process: "&Nova", the new-evaluation dialog, "Início...", then the test runs in
    // real time until the first process kills it. Not a test of its own.
    void processoFilho()
    {
        const QString pasta = qEnvironmentVariable(VariavelFilho);
        if (pasta.isEmpty())
            QSKIP("only the second process of janelaMortaOfereceRecuperacao runs this");
        MessagesRecorder rec(true);
        const auto janela = AbrirJanela(pasta, 20);
        QTRY_VERIFY_WITH_TIMEOUT(!janela->limiarNaoEncontrado() && !janela->receiverNaoEncontrado(),
                                 20000);
        Roteiro roteiro({{"TfrmNovaAvaliacao",
                          [](QWidget *m) {
                              auto *dlg = static_cast<TfrmNovaAvaliacao *>(m);
                              escolher(dlg->cpAvaliado, QStringLiteral("1"));
                              dlg->cpPeso->setText(QStringLiteral("60"));
                              dlg->cpFCRepouso->setValue(60);
                              dlg->cpGordura->setText(QStringLiteral("20"));
                              escolher(dlg->cpIndividuo, QStringLiteral("ATIVO"));
                              dlg->btIniciar->click();
                          }},
                         {"TfrmInicio",
                          [](QWidget *m) { static_cast<TfrmInicio *>(m)->btIniciar()->click(); }}});
        janela->acao(TfrmPrincipal::Acao::NovaAvaliacao)->trigger();
        QTest::qWait(120000); // killed long before
    }

    void janelaMortaOfereceRecuperacao()
    {
        QTemporaryDir config, dados;
        QVERIFY(config.isValid() && dados.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        PrepararBanco(dados.path());

        QProcess filho;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(VariavelFilho), dados.path());
        filho.setProcessEnvironment(env);
        filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("processoFilho")});
        QVERIFY(filho.waitForStarted());
        // Killed once a few samples have closed.
        const auto amostras = [&] {
            const QStringList nomes = ArquivosDiario(dados.path());
            if (nomes.isEmpty())
                return 0;
            const auto d = LerDiario(CaminhoDiario(dados.path(), nomes.first()), nullptr);
            return d ? int(d->dados->NumAmostras) : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(amostras() >= 3, 60000);
        filho.kill();
        QVERIFY(filho.waitForFinished());
        QCOMPARE(filho.exitStatus(), QProcess::CrashExit);

        const QStringList nomes = ArquivosDiario(dados.path());
        QCOMPARE(nomes.size(), 1);
        const QString primeiro = CaminhoDiario(dados.path(), nomes.first());
        const std::optional<DiarioLido> diario = LerDiario(primeiro, nullptr);
        QVERIFY(diario);
        const int n = diario->dados->NumAmostras;
        // A second interrupted test (the same one under a later name) and a file that is no
        // journal.
        const QString segundo = CaminhoDiario(dados.path(), QStringLiteral("99999999-2.vxd"));
        QVERIFY(QFile::copy(primeiro, segundo));
        const QString lixo = CaminhoDiario(dados.path(), QStringLiteral("00000000-lixo.vxd"));
        {
            QFile f(lixo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("lixo");
        }

        // The next start: the unreadable file is reported; the first journal refused and its
        // discard confirmed; the second recovered through the editor and the test type.
        MessagesRecorder rec(true);
        rec.answers << false;
        const auto janela = AbrirJanela(dados.path(), 0);
        Roteiro roteiro({LimiarNoGrafico(2, TempoAmostragem), TipoDoTeste(true)});
        janela->recuperarTestesInterrompidos();

        QCOMPARE(rec.count(MessageKind::Error), 1);
        QVERIFY(rec.messages[0].text.contains(QStringLiteral("00000000-lixo.vxd")));
        const QString pergunta =
            QStringLiteral("Foi encontrada uma avaliação interrompida de "
                           "MARIA INTERROMPIDA (%1, %2 amostras). Deseja "
                           "recuperá-la?")
                .arg(diario->cabecalho.inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                .arg(n);
        QCOMPARE(rec.messages[1].text, pergunta);
        QCOMPARE(rec.messages[2].text, PerguntaDescartarInterrompida(*diario));
        QCOMPARE(rec.messages[3].text, pergunta);
        QCOMPARE(roteiro.feitos(), 2);
        QVERIFY(roteiro.inesperados.isEmpty());

        const std::optional<AvMestreLinha> guardada = janela->dm().avaliacao(1);
        QVERIFY(guardada);
        QCOMPARE(guardada->Obs, QStringLiteral("RECUPERADA"));
        QCOMPARE(guardada->FCLimiarAmostra, 2);
        const QList<TAmostra> linhas = janela->dm().amostras(1);
        QCOMPARE(linhas.size(), n);
        for (int i = 1; i <= n; ++i)
            QCOMPARE(linhas[i - 1].TempoTotal, TempoAmostragem * i);

        // The recovered journal is gone, the refused one stays marked discarded, the unreadable
        // file as it was.
        QVERIFY(!QFile::exists(segundo));
        const std::optional<DiarioLido> recusado = LerDiario(primeiro, nullptr);
        QVERIFY(recusado && recusado->descartado);
        QFile f(lixo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("lixo"));
    }

    // While the question about an interrupted test is open, another program (ventrix-cli journal
    // store) may store it and remove its journal, or be storing it (its claim held): Yes then
    // stores nothing again, tells the operator, and leaves a claimed journal as it is.
    void diarioGravadoPorOutroDuranteAPergunta_data()
    {
        QTest::addColumn<bool>("removido");
        QTest::newRow("gravado e removido") << true;
        QTest::newRow("sendo gravado") << false;
    }

    void diarioGravadoPorOutroDuranteAPergunta()
    {
        QFETCH(bool, removido);
        QTemporaryDir config, dados;
        QVERIFY(config.isValid() && dados.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        PrepararBanco(dados.path());
        const QString caminho =
            DiarioInterrompido(dados.path(), QStringLiteral("MARIA DISPUTADA"), 6);
        QVERIFY(!caminho.isEmpty());

        // The other program acts while the question is open; the operator answers Yes.
        int outro = -1;
        const auto fechar = qScopeGuard([&outro] {
            Messages::setHandler({});
            if (outro >= 0)
                ::close(outro);
        });
        QList<Message> mensagens;
        Messages::setHandler([&](const Message &m, QWidget *) -> int {
            mensagens << m;
            if (m.kind != MessageKind::Question)
                return 0;
            if (mensagens.size() == 1) {
                if (removido) {
                    QFile::remove(caminho);
                } else {
                    outro = ::open(QFile::encodeName(caminho).constData(), O_RDWR | O_CLOEXEC);
                    struct flock trava = {};
                    trava.l_type = F_WRLCK;
                    trava.l_whence = SEEK_SET;
                    if (outro < 0 || ::fcntl(outro, F_OFD_SETLK, &trava) != 0)
                        qWarning("the other program's claim was not taken");
                }
            }
            return 1;
        });
        const auto janela = AbrirJanela(dados.path(), 0);
        Roteiro roteiro({LimiarNoGrafico(2, TempoAmostragem), TipoDoTeste(true)});
        janela->recuperarTestesInterrompidos();

        QVERIFY(removido || outro >= 0);
        QCOMPARE(mensagens.size(), 2);
        QVERIFY(mensagens[0].text.contains(QStringLiteral("MARIA DISPUTADA")));
        QCOMPARE(mensagens[1].kind, MessageKind::Error);
        QCOMPARE(mensagens[1].text,
                 removido ? MsgDiarioJaGravado(caminho) : MsgDiarioEmUso(caminho));
        QCOMPARE(roteiro.feitos(), 0);
        QVERIFY(janela->dm().avaliacoes().isEmpty());
        QVERIFY(!janela->dm().avaliacao(1));
        if (!removido) {
            // Left as it was for the program storing it: neither removed nor marked.
            const std::optional<DiarioLido> d = LerDiario(caminho, nullptr);
            QVERIFY(d && d->emUso && !d->descartado);
            QCOMPARE(d->dados->NumAmostras, 6);
        }
    }

    // A test another program is still running on the same data folder (ventrix-cli simular; here
    // a writer on a second descriptor) is not interrupted: its journal is not offered while its
    // writer lives, and is offered once the writer has gone.
    void testeEmAndamentoNaoEOferecido()
    {
        QTemporaryDir config, dados;
        QVERIFY(config.isValid() && dados.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        PrepararBanco(dados.path());
        CabecalhoDiario c;
        c.inicio = QDateTime::currentDateTime();
        c.nomeAvaliado = QStringLiteral("MARIA EM ANDAMENTO");
        c.tempoAmostragem = TempoAmostragem;
        c.amostrasMinuto = 60 / TempoAmostragem;
        auto registro = std::make_unique<TDados>();
        registro->Peso = 60;
        TProtocolo protocolo;
        protocolo.TipoErgometro = 1;
        protocolo.UnidCarga = QStringLiteral("watts");
        protocolo.Rpm = 60;
        QString erro;
        auto escritor = DiarioTeste::criar(dados.path(), c, *registro, protocolo, &erro);
        QVERIFY2(escritor, qPrintable(erro));
        TAmostra &a = registro->Amostras[1];
        a.SeqAmostra = 1;
        a.TempoTotal = TempoAmostragem;
        a.FC = 90;
        registro->NumAmostras = 1;
        escritor->anexarAmostra(*registro, 1);
        QVERIFY(escritor->esperar());

        MessagesRecorder rec(false);
        const auto janela = AbrirJanela(dados.path(), 0);
        janela->recuperarTestesInterrompidos();
        QVERIFY2(rec.messages.isEmpty(), qPrintable(rec.messages.value(0).text));

        escritor.reset(); // the other program ended without storing its test
        janela->recuperarTestesInterrompidos();
        QCOMPARE(rec.messages.size(), 2); // "Deseja recuperá-la?" No, "Descartar...?" No
        QVERIFY(rec.messages[0].text.contains(QStringLiteral("MARIA EM ANDAMENTO")));
        QCOMPARE(ArquivosDiario(dados.path()).size(), 1);
    }
};

QTEST_MAIN(TstRecuperacao)
#include "tst_recuperacao.moc"
