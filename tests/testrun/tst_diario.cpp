// The test journal (testrun/diario_teste.h): a torn or damaged end keeps every whole sample
// before it, a file that is no journal is refused and left as it is, and a simulated test
// killed part-way (ventrix-cli simular --ritmo, SIGKILL) leaves a journal of exactly the samples
// an uninterrupted test closes in those seconds, which journal store turns into the evaluation an
// uninterrupted test of those samples gives.
#include "data/data_module.h"
#include "support/destino_especial.h"
#include "support_teste.h"
#include "testrun/diario_teste.h"
#include "testrun/simulacao.h"
#include "testrun/teste_sem_janelas.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <unistd.h>

namespace
{
constexpr int TempoAmostragem = 10;
// Bytes of one sample record: length and CRC, kind, number, the sample fields, the heart-rate
// maximum and its sample.
constexpr int TamanhoRegistroAmostra = 4 + 4 + 1 + 4 + NumCamposAmostra * 8 + 2 + 4;

// Person 1 and protocol 1 (a cycle in watts, 8 stages of 2 minutes) in a new database.
void PrepararBanco(const QString &pasta)
{
    TfrmDM dm(pasta);
    QVERIFY(dm.TabelasAbertas);
    AvaliadoLinha p;
    p.Avaliado = 1;
    p.NomeAval = QStringLiteral("JOÃO");
    p.Nascimento = QDate::currentDate().addYears(-30).addDays(-10);
    p.Sexo = QStringLiteral("M");
    p.Altura = 1.75;
    QVERIFY(dm.inserirAvaliado(p));
    QVERIFY(dm.gravarProtocolo(ProtocoloEstagios(1, QStringLiteral("watts"), 60,
                                                 {25, 50, 75, 100, 125, 150, 175, 200}, 2)));
}

// An uninterrupted test over the in-process simulator from the header of a journal, with a
// journal of its own in `pasta`; `minutos` of it.
void TesteInteiro(const DiarioLido &cabecalho, int minutos, const QString &pasta, TDados &dados,
                  QString *caminhoDiario = nullptr)
{
    dados = *cabecalho.dados;
    LimparDados(dados, 2, 0, MaxAmostras);
    dados.NumAmostras = 0;
    dados.FCMaxAtingida = 0;
    dados.FCMaxAmostra = 0;
    ParametrosTeste p;
    p.TempoAmostragem = cabecalho.cabecalho.tempoAmostragem;
    p.AquisicaoFC = true;
    p.IC = cabecalho.cabecalho.ic;
    EstadoTeste estado;
    PrepararTeste(estado, p, dados);
    QString erro;
    const std::unique_ptr<DiarioTeste> diario =
        DiarioTeste::criar(pasta, cabecalho.cabecalho, dados, *cabecalho.protocolo, &erro);
    QVERIFY2(diario, qPrintable(erro));
    SimuladorInterno simulador(estado.IC);
    QVERIFY(simulador.ligar());
    TesteSemJanela::Opcoes opcoes;
    opcoes.limiteMinutos = minutos;
    opcoes.diario = diario.get();
    TesteSemJanela(dados, *cabecalho.protocolo, estado, opcoes).executar(simulador.links());
    QVERIFY(diario->esperar());
    if (caminhoDiario)
        *caminhoDiario = diario->caminho();
}

void CompararAmostras(const TDados &a, const TDados &b, int n)
{
    for (int i = 1; i <= n; ++i)
        for (int c = 0; c < NumCamposAmostra; ++c)
            QVERIFY2(ValorCampo(a.Amostras[i], c) == ValorCampo(b.Amostras[i], c),
                     qPrintable(QStringLiteral("amostra %1, %2").arg(i).arg(NomeCampoAmostra(c))));
}

QByteArray LerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void GravarArquivo(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    QVERIFY(f.flush());
}

quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char b : bytes) {
        crc ^= quint8(b);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// The journal's bytes with field `campo` of sample `numero` set to `valor`, its record's CRC made
// right again: what a forger who knows the format writes. The records follow the 8-byte mark as
// [length][CRC][kind, number, the sample fields as doubles, ...], little endian.
QByteArray ComAmostraAlterada(QByteArray bytes, int numero, const char *campo, double valor)
{
    const int codigo = CodigoCampoAmostra(QLatin1String(campo));
    const auto lerLE = [&](qsizetype pos) {
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | quint8(bytes[pos + i]);
        return v;
    };
    qsizetype pos = 8;
    while (pos + 8 < bytes.size()) {
        const quint32 tamanho = lerLE(pos);
        const qsizetype payload = pos + 8;
        if (bytes[payload] == char(2) && qint32(lerLE(payload + 1)) == numero) {
            QByteArray v(8, '\0');
            qToLittleEndian(valor, v.data());
            bytes.replace(payload + 5 + codigo * 8, 8, v);
            const quint32 crc = Crc32(bytes.mid(payload, tamanho));
            for (int i = 0; i < 4; ++i)
                bytes[pos + 4 + i] = char((crc >> (8 * i)) & 0xFF);
            return bytes;
        }
        pos = payload + tamanho;
    }
    return {};
}
} // namespace

class TestDiario : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_config;
    QString pasta() const { return m_dir->filePath(QStringLiteral("dados")); }

    // ventrix-cli with the settings of a temporary configuration folder; the exit code, or -1
    // when it did not end by itself.
    int cli(const QStringList &args, QString *saida = nullptr, QString *erro = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(ambienteCli());
        p.start(QStringLiteral(VENTRIX_CLI), QStringList{QStringLiteral("--data"), pasta()} + args);
        if (!p.waitForFinished(60000))
            return -1;
        if (saida)
            *saida = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        if (erro)
            *erro = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QProcessEnvironment ambienteCli() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config->path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("xdg")));
        return env;
    }

    // The journals `journal list` offers: the fields of each line.
    QList<QStringList> listar()
    {
        QString saida;
        if (cli({QStringLiteral("journal"), QStringLiteral("list")}, &saida) != 0)
            return {{QStringLiteral("falhou")}};
        QList<QStringList> linhas;
        for (const QString &l : saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            linhas << l.split(QLatin1Char('\t'));
        return linhas;
    }

    // A journal of a whole 4-minute test (24 samples) and its in-memory record.
    QString diarioDeTeste(TDados &dados)
    {
        DiarioLido base;
        base.dados = std::make_unique<TDados>();
        base.protocolo = std::make_unique<TProtocolo>(
            ProtocoloEstagios(1, QStringLiteral("watts"), 60, {25, 50, 75, 100}, 2));
        PreencherAvaliado(*base.dados);
        base.cabecalho.inicio = QDateTime::currentDateTime();
        base.cabecalho.nomeAvaliado = QStringLiteral("JOÃO");
        base.cabecalho.tempoAmostragem = TempoAmostragem;
        base.cabecalho.aquisicaoFC = true;
        QString caminho;
        TesteInteiro(base, 4, pasta(), dados, &caminho);
        return caminho;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid() && m_config->isValid());
        QFile ini(QDir(m_config->path()).filePath(QStringLiteral("Tavrel.Ventrix60.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Parametros]\nTempoAmostragem=5\nAvaliador=ANA\n");
        ini.close();
        PrepararBanco(pasta());
    }

    // A journal cut short (a power cut in the middle of a write) or with a damaged last record
    // gives every whole sample before the damage, and nothing misread.
    void finalDanificado_data()
    {
        QTest::addColumn<int>("cortar");   // bytes cut off the end
        QTest::addColumn<int>("inverter"); // byte flipped, counted from the end (0: none)
        QTest::addColumn<int>("amostras"); // whole samples left of the 24
        QTest::addColumn<bool>("cauda");   // a damaged end was dropped
        const int r = TamanhoRegistroAmostra;
        QTest::newRow("inteiro") << 0 << 0 << 24 << false;
        QTest::newRow("último registro inteiro a menos") << r << 0 << 23 << false;
        QTest::newRow("um byte a menos") << 1 << 0 << 23 << true;
        QTest::newRow("só o prefixo do último") << r - 8 << 0 << 23 << true;
        QTest::newRow("metade do prefixo do último") << r - 4 << 0 << 23 << true;
        QTest::newRow("byte trocado no último") << 0 << 5 << 23 << true;
        QTest::newRow("comprimento do último trocado") << 0 << r << 23 << true;
        QTest::newRow("CRC do penúltimo trocado") << 0 << 2 * r - 4 << 22 << true;
    }

    void finalDanificado()
    {
        QFETCH(int, cortar);
        QFETCH(int, inverter);
        QFETCH(int, amostras);
        QFETCH(bool, cauda);
        auto dados = std::make_unique<TDados>();
        const QString caminho = diarioDeTeste(*dados);
        QCOMPARE(dados->NumAmostras, 24);
        QByteArray bytes = LerArquivo(caminho);
        bytes.chop(cortar);
        if (inverter > 0)
            bytes[bytes.size() - inverter] = char(bytes[bytes.size() - inverter] ^ 0x5A);
        GravarArquivo(caminho, bytes);

        QString erro;
        const std::optional<DiarioLido> d = LerDiario(caminho, &erro);
        QVERIFY2(d, qPrintable(erro));
        QCOMPARE(d->dados->NumAmostras, amostras);
        QCOMPARE(d->caudaDescartada, cauda);
        CompararAmostras(*d->dados, *dados, amostras);
        QCOMPARE(d->dados->Peso, 70.0);
        QCOMPARE(d->protocolo->NumEstagios, 4);
        QCOMPARE(d->protocolo->Estagios[4].Carga, 100.0);
        QCOMPARE(d->cabecalho.nomeAvaliado, QStringLiteral("JOÃO"));
        // The heart-rate maximum is the one at the last whole sample.
        int fcMax = 0;
        for (int i = 1; i <= amostras; ++i)
            fcMax = std::max(fcMax, int(dados->Amostras[i].FC));
        QCOMPARE(int(d->dados->FCMaxAtingida), fcMax);
        // Reading never changes the file.
        QCOMPARE(LerArquivo(caminho), bytes);
    }

    // A file that is no journal is refused with a message and left as it is, by the reader and
    // by journal list (which still lists the good ones).
    void arquivoQueNaoEDiario_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("texto") << QByteArray("isto não é um diário\n");
        QTest::newRow("só a marca") << QByteArray("VXDIAR01");
        QTest::newRow("marca e lixo") << QByteArray("VXDIAR01") + QByteArray(300, '\xff');
        QTest::newRow("comprimento enorme")
            << QByteArray("VXDIAR01\xff\xff\xff\x7f\0\0\0\0", 16) + QByteArray(64, 'x');
        QByteArray aleatorio(4096, '\0');
        for (char &c : aleatorio)
            c = char(QRandomGenerator::global()->bounded(256));
        QTest::newRow("aleatório") << aleatorio;
    }

    void arquivoQueNaoEDiario()
    {
        QFETCH(QByteArray, conteudo);
        auto dados = std::make_unique<TDados>();
        diarioDeTeste(*dados);
        QVERIFY(QDir().mkpath(PastaDiariosDe(pasta())));
        const QString lixo = CaminhoDiario(pasta(), QStringLiteral("00000000-lixo.vxd"));
        GravarArquivo(lixo, conteudo);

        QString erro;
        QVERIFY(!LerDiario(lixo, &erro));
        QVERIFY(erro.contains(lixo));
        QString saida;
        QCOMPARE(cli({QStringLiteral("journal"), QStringLiteral("list")}, &saida, &erro), 0);
        QVERIFY(erro.contains(QStringLiteral("00000000-lixo.vxd")));
        QCOMPARE(saida.count(QLatin1Char('\n')), 0); // only the good journal
        QVERIFY(saida.contains(QStringLiteral("\tJOÃO\t")));
        QVERIFY(saida.endsWith(QStringLiteral("\t24")));
        QCOMPARE(cli({QStringLiteral("journal"), QStringLiteral("store"),
                      QStringLiteral("00000000-lixo.vxd"), QStringLiteral("--tipo"),
                      QStringLiteral("maximo")}),
                 1);
        QCOMPARE(LerArquivo(lixo), conteudo);
        // A name that is not a bare journal name points nowhere.
        QCOMPARE(cli({QStringLiteral("journal"), QStringLiteral("discard"),
                      QStringLiteral("../dados/ventrix.db")}),
                 1);
    }

    // A discarded journal is listed as such and stays until the next test starts; a stored test
    // leaves no journal.
    void descartadoAteOProximoTeste()
    {
        auto dados = std::make_unique<TDados>();
        const QString caminho = diarioDeTeste(*dados);
        const QString nome = QFileInfo(caminho).fileName();
        QCOMPARE(cli({QStringLiteral("journal"), QStringLiteral("discard"), nome}), 0);
        QList<QStringList> linhas = listar();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].value(0), nome);
        QCOMPARE(linhas[0].value(4), QStringLiteral("descartada"));

        QString saida;
        QCOMPARE(cli({QStringLiteral("simular"), QStringLiteral("--avaliado"), QStringLiteral("1"),
                      QStringLiteral("--protocolo"), QStringLiteral("1"),
                      QStringLiteral("--fc-limiar"), QStringLiteral("100")},
                     &saida),
                 0);
        QCOMPARE(saida, QStringLiteral("1"));
        QVERIFY(listar().isEmpty());
        QVERIFY(ArquivosDiario(pasta()).isEmpty());
    }

    // A journal another program claimed to store it (the window's recovery, a second journal
    // store) is refused: nothing stored, the journal left as it is. Released, it is stored once
    // and removed; a second store of it then finds it gone and stores nothing.
    void diarioReservadoNaoEGravadoDuasVezes()
    {
        auto dados = std::make_unique<TDados>();
        const QString caminho = diarioDeTeste(*dados);
        const QString nome = QFileInfo(caminho).fileName();
        const QStringList gravar{QStringLiteral("journal"),
                                 QStringLiteral("store"),
                                 nome,
                                 QStringLiteral("--tipo"),
                                 QStringLiteral("maximo"),
                                 QStringLiteral("--fc-limiar"),
                                 QString::number(dados->Amostras[12].FC)};
        QString saida, erro;
        {
            // The claim: the writer's lock, on an open file description of this process.
            const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(fd >= 0);
            const auto fechar = qScopeGuard([fd] { ::close(fd); });
            struct flock trava = {};
            trava.l_type = F_WRLCK;
            trava.l_whence = SEEK_SET;
            QCOMPARE(::fcntl(fd, F_OFD_SETLK, &trava), 0);
            QCOMPARE(cli(gravar, &saida, &erro), 1);
            QVERIFY2(erro.contains(QStringLiteral("ainda em andamento")), qPrintable(erro));
            QVERIFY(TfrmDM(pasta()).avaliacoes().isEmpty());
            QVERIFY(QFile::exists(caminho));
        }
        QVERIFY2(cli(gravar, &saida, &erro) == 0, qPrintable(erro));
        QCOMPARE(TfrmDM(pasta()).avaliacoes().size(), 1);
        QVERIFY(!QFile::exists(caminho));
        QCOMPARE(cli(gravar, &saida, &erro), 1);
        QVERIFY2(erro.contains(nome), qPrintable(erro));
        QCOMPARE(TfrmDM(pasta()).avaliacoes().size(), 1);
    }

    // A claim is held by one recoverer at a time and seen by readers as a test in use; one taken
    // after another recoverer stored the journal finds it gone, or finds under its name a file
    // that is not the one read.
    void reservaDoDiario()
    {
        auto dados = std::make_unique<TDados>();
        const QString caminho = diarioDeTeste(*dados);
        const QString copia = m_dir->filePath(QStringLiteral("copia.vxd"));
        QVERIFY(QFile::copy(caminho, copia));
        QString erro;
        const std::optional<DiarioLido> lido = LerDiario(caminho, &erro);
        QVERIFY2(lido && !lido->emUso, qPrintable(erro));

        ReservaDiario primeira, segunda;
        QVERIFY2(primeira.reservar(caminho, &erro), qPrintable(erro));
        QVERIFY(primeira.mesmoArquivo(*lido));
        QVERIFY(!segunda.reservar(caminho, &erro));
        QCOMPARE(erro, MsgDiarioEmUso(caminho));
        QVERIFY(!MarcarDiarioDescartado(caminho, &erro));
        QCOMPARE(erro, MsgDiarioEmUso(caminho));
        const std::optional<DiarioLido> emUso = LerDiario(caminho, &erro);
        QVERIFY(emUso && emUso->emUso);
        const std::optional<DiarioLido> relido = primeira.ler(&erro);
        QVERIFY2(relido, qPrintable(erro));
        QVERIFY(!relido->emUso && !relido->descartado);
        QCOMPARE(relido->dados->NumAmostras, lido->dados->NumAmostras);
        QVERIFY2(primeira.remover(&erro), qPrintable(erro));
        QVERIFY(!QFile::exists(caminho));

        QVERIFY(!segunda.reservar(caminho, &erro));
        QCOMPARE(erro, MsgDiarioJaGravado(caminho));
        QVERIFY(!MarcarDiarioDescartado(caminho, &erro));
        QCOMPARE(erro, MsgDiarioJaGravado(caminho));
        // A copy made while the journal was there (so of another inode) put under its name.
        QVERIFY(QFile::rename(copia, caminho));
        QVERIFY2(segunda.reservar(caminho, &erro), qPrintable(erro));
        QVERIFY(!segunda.mesmoArquivo(*lido));
        QVERIFY(segunda.marcarDescartado(&erro));
        const std::optional<DiarioLido> marcado = LerDiario(caminho, &erro);
        QVERIFY(marcado && marcado->descartado && !marcado->emUso);
    }

    // A journal whose records are whole and whose CRCs are right, but whose samples hold what no
    // test could have closed (a load of 1e300 that would be stored as a VO2 of 1.7e299), is
    // refused whole: reported, kept as it is, nothing stored. Values up to the sample limits
    // are taken.
    void amostraImplausivelRecusaODiario_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<double>("valor");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("carga de 1e300") << "Carga" << 1e300 << false;
        QTest::newRow("carga negativa") << "Carga" << -25.0 << false;
        QTest::newRow("carga acima do limite do editor") << "Carga" << 100000.0 << false;
        QTest::newRow("carga em kgfm de 1e300") << "CargaKgfm" << 1e300 << false;
        QTest::newRow("VE de 1e300") << "VE" << 1e300 << false;
        QTest::newRow("VE4 de 1e300") << "VE4" << 1e300 << false;
        QTest::newRow("inclinação de 150 %") << "Inclinacao" << 150.0 << false;
        QTest::newRow("FC além de 16 bits") << "FC" << 1e6 << false;
        QTest::newRow("FC fracionária") << "FC" << 120.5 << false;
        QTest::newRow("tempo fora da sequência") << "TempoTotal" << 1e9 << false;
        QTest::newRow("número de outra amostra") << "SeqAmostra" << 9.0 << false;
        QTest::newRow("campo que o teste não escreve") << "DistanciaPerAmostra" << 1e300 << false;
        QTest::newRow("carga no limite") << "Carga" << 99999.99 << true;
        QTest::newRow("VE no limite") << "VE" << 99999.99 << true;
        QTest::newRow("inclinação no limite") << "Inclinacao" << 100.0 << true;
    }

    void amostraImplausivelRecusaODiario()
    {
        QFETCH(QString, campo);
        QFETCH(double, valor);
        QFETCH(bool, aceito);
        auto dados = std::make_unique<TDados>();
        const QString caminho = diarioDeTeste(*dados);
        const QString nome = QFileInfo(caminho).fileName();
        const QByteArray bytes =
            ComAmostraAlterada(LerArquivo(caminho), 5, qPrintable(campo), valor);
        QVERIFY(!bytes.isEmpty());
        GravarArquivo(caminho, bytes);

        QString erro;
        const std::optional<DiarioLido> d = LerDiario(caminho, &erro);
        QString saida;
        const int codigo =
            cli({QStringLiteral("journal"), QStringLiteral("store"), nome, QStringLiteral("--tipo"),
                 QStringLiteral("maximo"), QStringLiteral("--fc-limiar"),
                 QString::number(dados->Amostras[1].FC)},
                &saida, &erro);
        if (aceito) {
            QVERIFY(d);
            QCOMPARE(d->dados->NumAmostras, 24);
            QVERIFY2(codigo == 0, qPrintable(erro));
            return;
        }
        QVERIFY(!d);
        QCOMPARE(codigo, 1);
        QVERIFY2(erro.contains(nome) &&
                     erro.contains(QStringLiteral("a amostra 5 não é plausível")),
                 qPrintable(erro));
        QCOMPARE(LerArquivo(caminho), bytes);
        TfrmDM dm(pasta());
        QVERIFY(dm.avaliacoes().isEmpty());
        // journal list reports it and offers nothing.
        QCOMPARE(cli({QStringLiteral("journal"), QStringLiteral("list")}, &saida, &erro), 0);
        QVERIFY(saida.isEmpty());
        QVERIFY2(erro.contains(nome) && erro.contains(QStringLiteral("não é plausível")),
                 qPrintable(erro));
    }

    // A header no test could have started from: an RPM the protocol editor never takes (the
    // limit of the load in the other unit follows from it), a count of samples per minute the
    // sampling period does not give.
    void cabecalhoImplausivelRecusaODiario_data()
    {
        QTest::addColumn<int>("rpm");
        QTest::addColumn<int>("amostrasMinuto");
        QTest::addColumn<double>("peso");
        QTest::addColumn<QString>("motivo");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("RPM além do limite") << 2000000 << 6 << 70.0 << "RPM 2000000";
        QTest::newRow("RPM negativo") << -60 << 6 << 70.0 << "RPM -60";
        QTest::newRow("amostras por minuto")
            << 60 << 100000 << 70.0 << "100000 amostras por minuto";
        QTest::newRow("peso absurdo") << 60 << 6 << 99999999.0 << "peso 99999999 kg";
        QTest::newRow("peso quase nulo") << 60 << 6 << 0.001 << "peso 0,001 kg";
        QTest::newRow("peso não numérico") << 60 << 6 << nan << "peso";
    }

    void cabecalhoImplausivelRecusaODiario()
    {
        QFETCH(int, rpm);
        QFETCH(int, amostrasMinuto);
        QFETCH(double, peso);
        QFETCH(QString, motivo);
        CabecalhoDiario c;
        c.inicio = QDateTime::currentDateTime();
        c.tempoAmostragem = TempoAmostragem;
        c.amostrasMinuto = amostrasMinuto;
        auto dados = std::make_unique<TDados>();
        PreencherAvaliado(*dados);
        dados->Peso = peso;
        TProtocolo protocolo = ProtocoloEstagios(1, QStringLiteral("kgfm"), rpm, {1, 2}, 2);
        QString erro;
        QString caminho;
        {
            const std::unique_ptr<DiarioTeste> diario =
                DiarioTeste::criar(pasta(), c, *dados, protocolo, &erro);
            QVERIFY2(diario, qPrintable(erro));
            caminho = diario->caminho();
        }
        QVERIFY(!LerDiario(caminho, &erro));
        QVERIFY2(erro.contains(motivo), qPrintable(erro));
        QVERIFY(QFile::exists(caminho));
    }

    // A journal name linked to a device that never ends (/dev/zero) or to a FIFO, or a FIFO under
    // a journal's name: never read nor waited on; the list returns at once, reports the name and
    // still lists the good journal; store and discard refuse it and leave it as it is.
    void nomeQueNaoEArquivoComumNaoTrava_data()
    {
        QTest::addColumn<QString>("alvo"); // "fila": a FIFO made in the test
        QTest::addColumn<bool>("ligacao");
        QTest::newRow("ligação a /dev/zero") << "/dev/zero" << true;
        QTest::newRow("ligação a uma fila") << "fila" << true;
        QTest::newRow("fila com nome de diário") << "fila" << false;
    }

    void nomeQueNaoEArquivoComumNaoTrava()
    {
        QFETCH(QString, alvo);
        QFETCH(bool, ligacao);
        auto dados = std::make_unique<TDados>();
        diarioDeTeste(*dados);
        const QString nome = QStringLiteral("00000000-especial.vxd");
        const QString caminho = CaminhoDiario(pasta(), nome);
        const QString fila = m_dir->filePath(QStringLiteral("fila"));
        if (alvo == QStringLiteral("fila"))
            QVERIFY(DestinoEspecial::criarFila(ligacao ? fila : caminho));
        if (ligacao)
            QVERIFY(QFile::link(alvo == QStringLiteral("fila") ? fila : alvo, caminho));
        const mode_t tipo = DestinoEspecial::tipo(caminho);

        // In a process of its own first: a reader that hung there is ended by the time-out.
        QString saida, erro;
        QCOMPARE(cli({QStringLiteral("journal"), QStringLiteral("list")}, &saida, &erro), 0);
        QVERIFY2(erro.contains(nome) && erro.contains(QStringLiteral("não é um arquivo comum")),
                 qPrintable(erro));
        QCOMPARE(saida.count(QLatin1Char('\n')), 0);
        QVERIFY(saida.endsWith(QStringLiteral("\t24")));
        for (const QString &sub : {QStringLiteral("store"), QStringLiteral("discard")}) {
            QStringList args{QStringLiteral("journal"), sub, nome};
            if (sub == QStringLiteral("store"))
                args << QStringLiteral("--tipo") << QStringLiteral("maximo");
            QCOMPARE(cli(args, &saida, &erro), 1);
            QVERIFY2(erro.contains(QStringLiteral("não é um arquivo comum")), qPrintable(erro));
        }
        QVERIFY(!LerDiario(caminho, &erro));
        QVERIFY2(erro.contains(caminho), qPrintable(erro));
        QCOMPARE(DestinoEspecial::tipo(caminho), tipo);
        if (alvo == QStringLiteral("fila"))
            QVERIFY(DestinoEspecial::eFila(fila) || DestinoEspecial::eFila(caminho));
    }

    // The journal of a test still running (its writer alive, here a second descriptor in this
    // process) is in use: listed as such, never stored or discarded; once the writer has gone
    // it is an interrupted test like any other.
    void diarioDeTesteEmAndamentoEmUso()
    {
        CabecalhoDiario c;
        c.inicio = QDateTime::currentDateTime();
        c.nomeAvaliado = QStringLiteral("JOÃO");
        c.tempoAmostragem = TempoAmostragem;
        c.amostrasMinuto = 60 / TempoAmostragem;
        auto dados = std::make_unique<TDados>();
        PreencherAvaliado(*dados);
        const TProtocolo protocolo =
            ProtocoloEstagios(1, QStringLiteral("watts"), 60, {25, 50, 75, 100}, 2);
        QString erro;
        auto diario = DiarioTeste::criar(pasta(), c, *dados, protocolo, &erro);
        QVERIFY2(diario, qPrintable(erro));
        for (int i = 1; i <= 3; ++i) {
            TAmostra &a = dados->Amostras[i];
            a.SeqAmostra = i;
            a.TempoTotal = TempoAmostragem * i;
            a.Carga = 25;
            a.CargaKgfm = KgfmDeWatts(25, 60);
            a.VE = 20;
            a.VE4 = CalcularVE4(20);
            a.FC = 100;
            dados->NumAmostras = i;
            diario->anexarAmostra(*dados, i);
        }
        QVERIFY(diario->esperar());
        const QString caminho = diario->caminho();
        const QString nome = QFileInfo(caminho).fileName();

        std::optional<DiarioLido> lido = LerDiario(caminho, &erro);
        QVERIFY2(lido, qPrintable(erro));
        QVERIFY(lido->emUso);
        QCOMPARE(lido->dados->NumAmostras, 3);
        QList<QStringList> linhas = listar();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].value(3), QStringLiteral("3"));
        QCOMPARE(linhas[0].value(4), QStringLiteral("em uso"));
        QString saida;
        QCOMPARE(cli({QStringLiteral("journal"), QStringLiteral("store"), nome,
                      QStringLiteral("--tipo"), QStringLiteral("maximo")},
                     &saida, &erro),
                 1);
        QVERIFY2(erro.contains(QStringLiteral("ainda em andamento")), qPrintable(erro));
        QCOMPARE(cli({QStringLiteral("journal"), QStringLiteral("discard"), nome}, &saida, &erro),
                 1);
        QVERIFY2(erro.contains(QStringLiteral("ainda em andamento")), qPrintable(erro));
        QVERIFY(TfrmDM(pasta()).avaliacoes().isEmpty());
        lido = LerDiario(caminho, &erro);
        QVERIFY(lido && !lido->descartado);

        diario.reset(); // the writer ends (its test was cut off)
        lido = LerDiario(caminho, &erro);
        QVERIFY(lido && !lido->emUso);
        linhas = listar();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].size(), 4);
        QCOMPARE(cli({QStringLiteral("journal"), QStringLiteral("discard"), nome}), 0);
    }

    // ventrix-cli simular running on the same data folder: its journal is in use while it runs
    // and offered as interrupted only once it was killed.
    void simularEmAndamentoEmUso()
    {
        QProcess p;
        p.setProcessEnvironment(ambienteCli());
        p.start(QStringLiteral(VENTRIX_CLI),
                {QStringLiteral("--data"), pasta(), QStringLiteral("simular"),
                 QStringLiteral("--avaliado"), QStringLiteral("1"), QStringLiteral("--protocolo"),
                 QStringLiteral("1"), QStringLiteral("--ritmo"), QStringLiteral("20")});
        QVERIFY(p.waitForStarted());
        const auto amostras = [&] {
            const QStringList nomes = ArquivosDiario(pasta());
            const auto d = nomes.isEmpty()
                               ? std::nullopt
                               : LerDiario(CaminhoDiario(pasta(), nomes.first()), nullptr);
            return d ? int(d->dados->NumAmostras) : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(amostras() >= 1, 60000);
        QList<QStringList> linhas = listar();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].value(4), QStringLiteral("em uso"));
        p.kill();
        QVERIFY(p.waitForFinished());
        linhas = listar();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].size(), 4);
    }

    // simular --ritmo 50 killed at a random moment, again and again: journal list offers the
    // samples an uninterrupted test closes in those seconds, and journal store stores what an
    // uninterrupted test of those samples stores (same rows, same derived values).
    void interrompidoPorKill()
    {
        constexpr int Repeticoes = 20;
        QTemporaryDir outra;
        const QString pastaReferencia = outra.filePath(QStringLiteral("referencia"));
        PrepararBanco(pastaReferencia);
        std::unique_ptr<TDados> referencia;
        int fcLimiar = 0;
        int interrompidos = 0;
        for (int k = 0; k < Repeticoes; ++k) {
            QProcess p;
            p.setProcessEnvironment(ambienteCli());
            p.start(QStringLiteral(VENTRIX_CLI),
                    {QStringLiteral("--data"), pasta(), QStringLiteral("simular"),
                     QStringLiteral("--avaliado"), QStringLiteral("1"),
                     QStringLiteral("--protocolo"), QStringLiteral("1"), QStringLiteral("--ritmo"),
                     QStringLiteral("50")});
            QVERIFY(p.waitForStarted());
            QThread::msleep(200 + QRandomGenerator::global()->bounded(1000));
            p.kill(); // SIGKILL
            QVERIFY(p.waitForFinished());
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);

            const QList<QStringList> linhas = listar();
            QVERIFY(linhas.size() <= 1);
            if (linhas.isEmpty())
                continue; // killed before the test started
            const QString nome = linhas[0].value(0);
            QCOMPARE(linhas[0].value(1), QStringLiteral("JOÃO"));
            const int n = linhas[0].value(3).toInt();
            qInfo("interrompido com %d amostras", n);
            const std::optional<DiarioLido> d = LerDiario(CaminhoDiario(pasta(), nome), nullptr);
            QVERIFY(d);
            QCOMPARE(d->dados->NumAmostras, n);
            QVERIFY(!d->caudaDescartada);

            // The uninterrupted test, once, from the header of the first journal: its samples
            // are those the killed tests had closed.
            if (!referencia) {
                referencia = std::make_unique<TDados>();
                TesteInteiro(*d, 0, outra.filePath(QStringLiteral("rascunho")), *referencia);
                QCOMPARE(referencia->NumAmostras, 16 * 60 / 5);
                fcLimiar = referencia->Amostras[1].FC;
            }
            CompararAmostras(*d->dados, *referencia, n);
            if (n == 0) {
                QCOMPARE(cli({QStringLiteral("journal"), QStringLiteral("discard"), nome}), 0);
                continue;
            }

            QString saida, erro;
            QCOMPARE(cli({QStringLiteral("journal"), QStringLiteral("store"), nome,
                          QStringLiteral("--tipo"), QStringLiteral("maximo"),
                          QStringLiteral("--fc-limiar"), QString::number(fcLimiar)},
                         &saida, &erro),
                     0);
            const int guardada = saida.toInt();
            QVERIFY(listar().isEmpty());

            // The same samples, analysed and stored as an uninterrupted test of them is.
            auto esperado = std::make_unique<TDados>(*referencia);
            LimparDados(*esperado, 2, n + 1, MaxAmostras);
            esperado->NumAmostras = n;
            esperado->FCMaxAtingida = d->dados->FCMaxAtingida;
            esperado->FCMaxAmostra = d->dados->FCMaxAmostra;
            TfrmDM referenciaDm(pastaReferencia);
            esperado->Avaliacao = *referenciaDm.proximaAvaliacao();
            EntradaAnalise entrada;
            entrada.TempoAmostragem = d->cabecalho.tempoAmostragem;
            entrada.AmostrasMinuto = d->cabecalho.amostrasMinuto;
            entrada.AquisicaoFC = d->cabecalho.aquisicaoFC;
            const ResultadoSimulacao r = AnalisarEGravarSemJanela(
                referenciaDm, {true, fcLimiar, SimPhysiology{}}, entrada, *esperado, *d->protocolo);
            QVERIFY2(r.ok, qPrintable(r.erro));

            TfrmDM dm(pasta());
            const AvMestreLinha a = *dm.avaliacao(guardada);
            const AvMestreLinha b = *referenciaDm.avaliacao(r.avaliacao);
            QCOMPARE(a.Obs, ObsRecuperada(b.Obs));
            for (int c = 0; c < AvMestreLinha::tabela().colunas.size(); ++c) {
                const QString coluna = AvMestreLinha::tabela().colunas[c].nome;
                if (coluna != QStringLiteral("Avaliacao") && coluna != QStringLiteral("Obs"))
                    QVERIFY2(a.valor(c) == b.valor(c), qPrintable(coluna));
            }
            const QList<TAmostra> linhasA = dm.amostras(guardada);
            const QList<TAmostra> linhasB = referenciaDm.amostras(r.avaliacao);
            QCOMPARE(linhasA.size(), n);
            QCOMPARE(linhasB.size(), n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < NumCamposAmostra; ++c)
                    QVERIFY2(
                        ValorCampo(linhasA[i], c) == ValorCampo(linhasB[i], c),
                        qPrintable(
                            QStringLiteral("amostra %1, %2").arg(i + 1).arg(NomeCampoAmostra(c))));
            ++interrompidos;
        }
        QVERIFY2(interrompidos >= Repeticoes / 2, qPrintable(QString::number(interrompidos)));
    }
};

QTEST_GUILESS_MAIN(TestDiario)
#include "tst_diario.moc"
