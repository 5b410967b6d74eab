// Editing a stored evaluation without the windows: what the edits load and refuse before their
// dialog opens, the fields the edit dialog opens with, and the header edit of the command line
// (the dialog's checks and messages, then the analysis again under the same number). Every case
// runs on both engines (an SQLite file, a database of a private PostgreSQL cluster).
#include "data/tamanho_obs.h"
#include "fixture_consulta.h"
#include "results/edicao.h"
#include "testrun/reanalise.h"

#include <QTest>

class TestEdicao : public QObject
{
    Q_OBJECT

    BancosDeTeste m_bancos;
    std::unique_ptr<FixtureConsulta> base;

    // Reads evaluation `numero` straight from the data module, so the assertions see what was
    // stored and not what an edit returned. Callers dereference the optional, so only ask for
    // numbers the test has created.
    std::optional<AvMestreLinha> linha(int numero) { return base->dm->avaliacao(numero); }

private slots:
    // The server is started once for the whole class and stopped in cleanupTestCase.
    void initTestCase() { m_bancos.iniciarServidor(); }
    // Global data rows make Qt run every test function once per row of MotoresTeste::linhas().
    void initTestCase_data() { MotoresTeste::linhas(); }
    void cleanupTestCase() { m_bancos.parar(); }
    // Dropping the fixture after each test function closes its database, so the next row or test
    // starts from a fresh one.
    void cleanup() { base.reset(); }

    // Each row gives the cumulative sample times, the expected start state, the message (empty
    // means its text is not compared) and the period. The period is the gap between samples. For
    // 15, 30, 45 it is 15 s, so there are 60 / 15 = 4 samples per minute. For 10, 10 the gap is 0
    // and for 10, 100 it is 90; both fall outside 1 to 60 s and are refused.
    void periodoDasAmostras_data()
    {
        QTest::addColumn<QList<int>>("tempos");
        QTest::addColumn<int>("inicio");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<int>("periodo");
        QTest::newRow("no samples") << QList<int>{} << int(InicioEdicao::SemAmostras) << "" << 0;
        QTest::newRow("one sample")
            << QList<int>{20} << int(InicioEdicao::Recusada)
            << "A avaliação 4 tem uma única amostra: o tempo de amostragem não pode ser "
               "calculado.\nA avaliação não pode ser editada nem analisada de novo."
            << 0;
        QTest::newRow("equal times") << QList<int>{10, 10} << int(InicioEdicao::Recusada)
                                     << "O tempo entre as amostras 1 e 2 da avaliação 4 (0 s) "
                                        "não é um tempo de amostragem válido (1 a 60 s).\nA "
                                        "avaliação não pode ser editada nem analisada de novo."
                                     << 0;
        QTest::newRow("more than a minute")
            << QList<int>{10, 100} << int(InicioEdicao::Recusada) << "" << 0;
        QTest::newRow("15 s") << QList<int>{15, 30, 45} << int(InicioEdicao::Pronta) << "" << 15;
    }
    void periodoDasAmostras()
    {
        QFETCH(QList<int>, tempos);
        QFETCH(int, inicio);
        QFETCH(QString, erro);
        QFETCH(int, periodo);
        auto d = std::make_unique<TDados>();
        auto p = std::make_unique<TProtocolo>();
        d->NumAmostras = int(tempos.size());
        // Samples are indexed from 1: Amostras[1] takes the first time and index 0 is left as
        // constructed.
        for (int i = 1; i <= d->NumAmostras; ++i)
            d->Amostras[i].TempoTotal = tempos[i - 1];
        AvMestreLinha l;
        l.Avaliacao = 4;
        l.Protocolo = 12;
        l.TipoErgometro = TextoCiclo;
        l.UnidCarga = QStringLiteral("kgfm");
        l.RPM = 50;
        l.AquisicaoFC = TextoAquisicaoManual;
        const PreparacaoEdicao r = PrepararEdicao(l, d->NumAmostras, *d, *p);
        QCOMPARE(int(r.inicio), inicio);
        if (!erro.isEmpty())
            QCOMPARE(r.erro, erro);
        // Ties the message to the state: it is empty exactly when the edit is not refused.
        QCOMPARE(r.erro.isEmpty(), inicio != int(InicioEdicao::Recusada));
        // Only a Pronta preparation fills entrada and the protocol, so the remaining checks apply
        // only to the "15 s" row.
        if (r.inicio != InicioEdicao::Pronta)
            return;
        QCOMPARE(r.entrada.TempoAmostragem, periodo);
        QCOMPARE(r.entrada.AmostrasMinuto, 60 / periodo);
        QCOMPARE(r.entrada.AquisicaoFCArmazenada, TextoAquisicaoManual);
        QCOMPARE(p->Protocolo, 12);
        QCOMPARE(p->TipoErgometro, 1);
        QCOMPARE(p->UnidCarga, QStringLiteral("kgfm"));
        QCOMPARE(p->Rpm, 50);
    }

    // Weight 72.456 opens as "72,5" and fat 0 as "0,0": one decimal and a comma separator. Group 0
    // shows INDIVIDUAL and group 1 shows EQUIPE. The evaluator shown is the name passed in, and
    // the expected ages follow from the fixture's people and the date `hoje` passed in.
    void camposComQueODialogoAbre()
    {
        ABRIR_BASE();
        base->avaliacao({.numero = 1, .avaliado = 1, .grupo = 0, .peso = 72.456, .gordura = 0});
        base->avaliacao({.numero = 2, .avaliado = 2, .grupo = 1});
        const QDate hoje = QDate::currentDate();
        CamposNovaAvaliacao c =
            CamposIniciaisEdicao(*linha(1), base->dm->avaliado(1), QStringLiteral("BIA"), hoje);
        QCOMPARE(c.avaliador, QStringLiteral("BIA"));
        QCOMPARE(c.avaliado, QStringLiteral("1"));
        QCOMPARE(c.idade, QStringLiteral("30")); // as of today, not of the 2008 test
        QCOMPARE(c.sexo, QStringLiteral("FEMININO"));
        QCOMPARE(c.altura, QStringLiteral("1,65"));
        QCOMPARE(c.grupo, QStringLiteral("INDIVIDUAL"));
        QCOMPARE(c.peso, QStringLiteral("72,5"));
        QCOMPARE(c.gordura, QStringLiteral("0,0"));
        QCOMPARE(c.fcRepouso, 60);
        QCOMPARE(c.individuo, QStringLiteral("ATIVO"));
        c = CamposIniciaisEdicao(*linha(2), base->dm->avaliado(2), QString(), hoje);
        QCOMPARE(c.grupo, QStringLiteral("EQUIPE"));
        QCOMPARE(c.idade, QStringLiteral("40"));
        c = CamposIniciaisEdicao(*linha(2), std::nullopt, QString(), hoje);
        QVERIFY(c.avaliado.isEmpty()); // a person that is gone: check 1 refuses the save
    }

    // Each row breaks one field. Unreadable or zero values get their own messages. Values that
    // parse but fall outside a range get the range text, for example weight 99999999 against 10 to
    // 300 kg, or resting rate 10 against 20 to 200 bpm. Fat "0" and "100,5" get different
    // messages.
    void edicaoRecusaOQueODialogoRecusa_data()
    {
        QTest::addColumn<QString>("peso");
        QTest::addColumn<int>("fcRepouso");
        QTest::addColumn<QString>("gordura");
        QTest::addColumn<QString>("individuo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("weight unreadable") << "7x" << 60 << "15"
                                           << "ATIVO" << MsgNovaAvaliacao::PesoInvalido;
        QTest::newRow("weight zero") << "0" << 60 << "15"
                                     << "ATIVO" << MsgNovaAvaliacao::PesoZero;
        QTest::newRow("fat 0 passes leaving, fails saving")
            << "70" << 60 << "0"
            << "ATIVO" << MsgNovaAvaliacao::GorduraForaFaixa;
        QTest::newRow("fat above 100") << "70" << 60 << "100,5"
                                       << "ATIVO" << MsgNovaAvaliacao::GorduraInvalida;
        QTest::newRow("resting rate zero") << "70" << 0 << "15"
                                           << "ATIVO" << MsgNovaAvaliacao::FCRepousoZero;
        QTest::newRow("resting rate above the field") << "70" << 201 << "15"
                                                      << "ATIVO" << FCRepousoAcimaMaxima();
        QTest::newRow("unknown category") << "70" << 60 << "15"
                                          << "NADADOR" << CategoriaIndividuoInvalida();
        QTest::newRow("weight 99 999 999")
            << "99999999" << 60 << "15"
            << "ATIVO" << QStringLiteral("O Peso deve estar entre 10 e 300 kg!");
        QTest::newRow("resting rate 10")
            << "70" << 10 << "15"
            << "ATIVO" << QStringLiteral("A FC de Repouso deve estar entre 20 e 200 bpm!");
        QTest::newRow("fat 90") << "70" << 60 << "90"
                                << "ATIVO"
                                << QStringLiteral("O % de Gordura deve estar entre 2 e 70!");
    }
    void edicaoRecusaOQueODialogoRecusa()
    {
        ABRIR_BASE();
        QFETCH(QString, peso);
        QFETCH(int, fcRepouso);
        QFETCH(QString, gordura);
        QFETCH(QString, individuo);
        QFETCH(QString, mensagem);
        base->avaliacao({});
        PedidoEdicao p;
        p.avaliacao = 1;
        p.peso = peso;
        p.fcRepouso = fcRepouso;
        p.gordura = gordura;
        p.individuo = individuo;
        const ResultadoEdicao r = EditarAvaliacao(*base->dm, p);
        QCOMPARE(int(r.estado), int(ResultadoEdicao::Estado::Recusada));
        QCOMPARE(r.mensagem, mensagem);
        QCOMPARE(linha(1)->VO2Maximo, 40.0); // nothing stored
        QCOMPARE(linha(1)->Peso, 70.0);
    }

    // Boundary rows: exactly TamanhoObs characters are saved, while TamanhoObs + 1 and 300 are
    // refused.
    void observacoesAteOLimiteDoDialogo_data()
    {
        QTest::addColumn<int>("caracteres");
        QTest::addColumn<bool>("gravada");
        QTest::newRow("the limit") << TamanhoObs << true;
        QTest::newRow("one more") << TamanhoObs + 1 << false;
        QTest::newRow("300") << 300 << false;
    }
    void observacoesAteOLimiteDoDialogo()
    {
        ABRIR_BASE();
        QFETCH(int, caracteres);
        QFETCH(bool, gravada);
        base->avaliacao({});
        PedidoEdicao p;
        p.avaliacao = 1;
        p.obs = QString(caracteres, QLatin1Char('o'));
        const ResultadoEdicao r = EditarAvaliacao(*base->dm, p);
        if (gravada) {
            QCOMPARE(int(r.estado), int(ResultadoEdicao::Estado::Gravada));
            QCOMPARE(linha(1)->Obs, QString(caracteres, QLatin1Char('O'))); // whole
            return;
        }
        QCOMPARE(int(r.estado), int(ResultadoEdicao::Estado::Recusada));
        // The refusal message is built from the length that was typed.
        QCOMPARE(r.mensagem, ObsAcimaDoLimite(caracteres));
        QVERIFY(r.mensagem.contains(QStringLiteral("255")));
        QVERIFY(linha(1)->Obs.isEmpty()); // nothing stored
    }

    // The height is read from the stored person, not from the request. With it set to 0, an edit
    // that changes nothing else is still refused with the range message.
    void pessoaSemAlturaNaoPodeSerSalva()
    {
        ABRIR_BASE();
        base->avaliacao({});
        AvaliadoLinha pessoa = *base->dm->avaliado(1);
        pessoa.Altura = 0;
        QVERIFY(base->dm->alterarAvaliado(pessoa));
        PedidoEdicao p;
        p.avaliacao = 1;
        const ResultadoEdicao r = EditarAvaliacao(*base->dm, p);
        QCOMPARE(int(r.estado), int(ResultadoEdicao::Estado::Recusada));
        QCOMPARE(r.mensagem, MsgNovaAvaliacao::AlturaForaFaixa);
    }

    // Evaluation 2 is created with the same defaults and never edited. It serves as a reference
    // for the re-analysis of evaluation 1 and as proof that the edit touches only one row.
    void edicaoDoPesoRecalculaEGravaSobOMesmoNumero()
    {
        ABRIR_BASE();
        base->avaliacao({.numero = 1, .idade = 22, .avaliador = QStringLiteral("ANA")});
        base->avaliacao({.numero = 2, .avaliado = 2});
        const int amostrasAntes = base->contar("SELECT COUNT(*) FROM avdados");
        PedidoEdicao p;
        p.avaliacao = 1;
        p.peso = QStringLiteral("70");
        const ResultadoEdicao com70 = EditarAvaliacao(*base->dm, p);
        QCOMPARE(int(com70.estado), int(ResultadoEdicao::Estado::Gravada));
        p.peso = QStringLiteral("80,04");
        p.obs = QStringLiteral("reteste");
        const ResultadoEdicao com80 = EditarAvaliacao(*base->dm, p);
        QCOMPARE(int(com80.estado), int(ResultadoEdicao::Estado::Gravada));
        QVERIFY(com80.VO2Maximo > 0);
        QVERIFY(com80.VO2Maximo < com70.VO2Maximo); // the same work over more weight

        const AvMestreLinha l = *linha(1);
        QCOMPARE(l.VO2Maximo, com80.VO2Maximo);
        // The typed 80,04 is stored as 80.0, so it is not kept to the hundredth.
        QCOMPARE(l.Peso, 80.0);
        QCOMPARE(l.Obs, QStringLiteral("RETESTE"));
        QCOMPARE(l.Idade, 30); // the dialog's age: as of today
        // The evaluator stored at creation survives the edit, since the request does not set one.
        QCOMPARE(l.Avaliador, QStringLiteral("ANA"));
        QCOMPARE(l.TipoTeste, TextoMaximo);
        QCOMPARE(l.AquisicaoFC, TextoAquisicaoAutomatica);
        QCOMPARE(l.Protocolo, 1);
        // The threshold heart rate of the edited evaluation must equal that of the unedited one.
        QCOMPARE(l.FCLimiar, int(linha(2)->FCLimiar));
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avdados"), amostrasAntes);
        // There are still two master rows: the edit replaces number 1 instead of adding a row.
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avmestre"), 2);
        QCOMPARE(linha(2)->VO2Maximo, 40.0); // the other one untouched
    }

    // One sample yields Estado::Erro, not Recusada. The refusal comes from loading the samples,
    // the same check as the "one sample" row above, and not from the dialog's field checks.
    void edicaoDeAvaliacaoDeUmaAmostraERecusada()
    {
        ABRIR_BASE();
        base->avaliacao({.amostras = 1});
        PedidoEdicao p;
        p.avaliacao = 1;
        p.peso = QStringLiteral("80");
        const ResultadoEdicao r = EditarAvaliacao(*base->dm, p);
        QCOMPARE(int(r.estado), int(ResultadoEdicao::Estado::Erro));
        QVERIFY(r.mensagem.contains(QStringLiteral("única amostra")));
        QCOMPARE(linha(1)->Peso, 70.0);
        // The re-analysis of the command line refuses it the same way.
        auto d = std::make_unique<TDados>();
        auto pr = std::make_unique<TProtocolo>();
        QVERIFY(!CarregarAvaliacaoParaReanalise(*base->dm, 1, *d, *pr).ok);
    }
};

QTEST_MAIN(TestEdicao)
#include "tst_edicao.moc"
