// A whole test on the in-process simulator without windows (testrun/simulacao.h), in process and
// through ventrix-cli: what is stored (samples timed by the sampling period, stage loads,
// automatic heart rate from the simulated beats, ventilation in the calibration of the
// settings, the threshold), the refused arguments that store nothing, and a re-analysis of the
// stored evaluation that reproduces it. Every case runs on both engines (an SQLite file, a
// database of a private PostgreSQL cluster; the command line is given --data or --database).
#include "core/format.h"
#include "data/data_module.h"
#include "device/packets.h"
#include "device/sim/device_model.h"
#include "device/sim/simulated_device.h"
#include "support/banco_teste.h"
#include "support/motores_teste.h"
#include "support_teste.h"
#include "testrun/limiar_sugerido.h"
#include "testrun/reanalise.h"
#include "testrun/simulacao.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

namespace
{
// Drives the evaluation simulator end to end and checks what it stores against values recomputed
// here from the same simulator model functions (SimHeartRate, SimVentilation, the break second).
// Before each case, init moves into a fresh temporary folder, opens a new database for the current
// engine row and fills it with PrepararBanco. A case then either calls SimularAvaliacao with a
// PedidoSimulacao and ParametrosTeste, or starts the ventrix-cli process with XDG folders pointing
// into temporary directories. It reads the results back through the data module. cleanup restores
// the starting folder, and the server is started once in initTestCase and stopped in
// cleanupTestCase.
constexpr int MinutosEstagio = 2;
// Expected sample counts come from these constants and the sampling period: 8 × 2 minutes is 16
// minutes, which is 96 samples at 10 s or 64 at 15 s.
constexpr int NumEstagios = 8;
constexpr double IncrementoWatts = 25;

// Person 1: 30 years old today, 1,75 m. Person 2: no height (refused by the dialog's checks).
// Protocol 1: a cycle in watts, 8 stages of 2 minutes rising 25 W, 60 rpm.
void PrepararBanco(const LocalBanco &banco)
{
    // A QVERIFY failure here only leaves this helper; QTest still marks the running case as
    // failed.
    const auto dm = banco.abrir();
    QVERIFY2(dm->TabelasAbertas, qPrintable(dm->ultimoErro()));
    AvaliadoLinha p;
    p.Avaliado = 1;
    p.NomeAval = QStringLiteral("JOÃO");
    // Birth is 30.5 × 365.6 = 11150.8, rounded to 11151 days back, so today falls half a year from
    // any birthday and the stored age is 30 regardless of leap days (checked at Idade below).
    p.Nascimento = QDate::currentDate().addDays(-qRound(30.5 * 365.6));
    p.Sexo = QStringLiteral("M");
    p.Altura = 1.75;
    QVERIFY(dm->inserirAvaliado(p));
    // The same row is reused, so person 2 differs only in number, name and height; height 0 feeds
    // the "altura" refusal row.
    p.Avaliado = 2;
    p.NomeAval = QStringLiteral("SEM ALTURA");
    p.Altura = 0;
    QVERIFY(dm->inserirAvaliado(p));
    // Loads are 25, 50, … 200 W, so stage k carries 25 × k W, which testeInteiroGravado relies on.
    QList<double> cargas;
    for (int k = 1; k <= NumEstagios; ++k)
        cargas << IncrementoWatts * k;
    QVERIFY(dm->gravarProtocolo(
        ProtocoloEstagios(1, QStringLiteral("watts"), 60, cargas, MinutosEstagio)));
}

// The heart rate the acquisition shows after second t: the mean of the ten beats received up
// to then, the simulator sending one beat per second.
int FCSimuladaNoSegundo(int t)
{
    // The window covers seconds t−9 through t; every t used here is at least 10, so the window
    // never reaches second 0 or below.
    int soma = 0;
    for (int s = t - 9; s <= t; ++s)
        soma += FCDoPeriodo(quint16(std::lround(60000.0 / SimHeartRate(s))));
    return soma / 10;
}

double VentilacaoMediaDoMinuto(int minuto)
{
    double soma = 0;
    for (int s = (minuto - 1) * 60 + 1; s <= minuto * 60; ++s)
        soma += SimVentilation(s);
    return soma / 60;
}

ParametrosTeste Parametros(int tempoAmostragem, double ic)
{
    // Only the period, IC and heart-rate acquisition flag are set; every other parameter keeps its
    // default.
    ParametrosTeste p;
    p.TempoAmostragem = tempoAmostragem;
    p.IC = ic;
    p.AquisicaoFC = false; // the simulation acquires the heart rate automatically all the same
    return p;
}

void CompararAvaliacoes(const AvMestreLinha &a, const AvMestreLinha &b)
{
    // Walks every column of the master table by index, so a column added to the table is compared
    // without changing this loop. On the first mismatch it reports the column name and both values
    // and leaves the helper.
    for (int c = 0; c < AvMestreLinha::tabela().colunas.size(); ++c)
        QVERIFY2(a.valor(c) == b.valor(c),
                 qPrintable(AvMestreLinha::tabela().colunas[c].nome + QStringLiteral(": ") +
                            a.valor(c).toString() + QStringLiteral(" / ") + b.valor(c).toString()));
}

void CompararAmostras(const QList<TAmostra> &a, const QList<TAmostra> &b)
{
    // Sizes are checked first, so the field loop never indexes past the shorter list.
    QCOMPARE(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        for (int c = 0; c < NumCamposAmostra; ++c)
            QVERIFY2(
                ValorCampo(a[i], c) == ValorCampo(b[i], c),
                qPrintable(QStringLiteral("amostra %1, %2").arg(i + 1).arg(NomeCampoAmostra(c))));
}
} // namespace

// Each slot runs once per storage engine row supplied by initTestCase_data, against a database
// created fresh in init.
class TestSimular : public QObject
{
    Q_OBJECT

private:
    // Owns the private server used by the PostgreSQL rows; started once and stopped once for the
    // whole run.
    BancosDeTeste m_bancos;
    // Empty when the current engine cannot provide a database, in which case init skips the case.
    std::optional<LocalBanco> m_banco;    // the case's database
    // Replaced in every init, which deletes the previous case's folder.
    std::unique_ptr<QTemporaryDir> m_dir; // the command line's settings and data folders
    // Captured at construction, before any init changes the working folder, so cleanup can always
    // return to it.
    const QString m_diretorioInicial = QDir::currentPath();

private slots:
    void initTestCase()
    {
        // Qt's test mode makes QStandardPaths use test locations, so in-process runs do not read
        // or write the user's real settings.
        QStandardPaths::setTestModeEnabled(true);
        m_bancos.iniciarServidor();
    }
    // Global data: every case below is repeated for each engine row.
    void initTestCase_data() { MotoresTeste::linhas(); }
    void cleanupTestCase() { m_bancos.parar(); }
    // Leaves the temporary folder before the next init deletes it.
    void cleanup() { QDir::setCurrent(m_diretorioInicial); }

    // The case runs in its temporary folder: whatever a simulation writes beside its database
    // (on a server the data module has no data folder) stays out of the folder the tests ran in.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The folder change comes before the database is created, so anything written relative to
        // the working folder lands in the temporary one.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        m_banco = MotoresTeste::novoBanco(m_bancos);
        if (!m_banco)
            QSKIP(qPrintable(m_bancos.motivo()));
        // Runs after the skip check, so it only sees a valid database.
        PrepararBanco(*m_banco);
    }

    void testeInteiroGravado_data()
    {
        // Two periods exercise different sample counts and threshold indices. The lowercase
        // "ciclista" checks that the type is stored in uppercase, and "72,5" checks that a comma
        // decimal weight is parsed.
        QTest::addColumn<int>("tempoAmostragem");
        QTest::addColumn<double>("ic");
        QTest::addColumn<QString>("individuo");
        QTest::addColumn<QString>("peso");
        QTest::newRow("10 s, IC 1, ATIVO") << 10 << 1.0 << "ATIVO"
                                           << "70";
        QTest::newRow("15 s, IC 0,5, ciclista") << 15 << 0.5 << "ciclista"
                                                << "72,5";
    }

    void testeInteiroGravado()
    {
        QFETCH(int, tempoAmostragem);
        QFETCH(double, ic);
        QFETCH(QString, individuo);
        QFETCH(QString, peso);
        const auto dm = m_banco->abrir();
        PedidoSimulacao pedido;
        pedido.avaliado = 1;
        pedido.protocolo = 1;
        pedido.individuo = individuo;
        pedido.peso = peso;
        pedido.avaliador = QStringLiteral("ANA");
        auto dados = std::make_unique<TDados>();
        auto protocolo = std::make_unique<TProtocolo>();
        // The simulation fills dados and protocolo and stores the evaluation in dm; the result
        // carries the new number and how the run ended.
        const ResultadoSimulacao r =
            SimularAvaliacao(*dm, pedido, Parametros(tempoAmostragem, ic), *dados, *protocolo);
        QVERIFY2(r.ok, qPrintable(r.erro));
        // Number 1 because the database was created empty in init.
        QCOMPARE(r.avaliacao, 1);
        QCOMPARE(r.fim, FimExecucao::DuracaoTotal);
        // The simulator gets its real-time pace back.
        QCOMPARE(SimulatedInterface().rate(), 1);
        QCOMPARE(SimulatedReceiver().rate(), 1);

        const std::optional<AvMestreLinha> linha = dm->avaliacao(1);
        QVERIFY(linha);
        // Parsed with the same reader the simulation uses, so "72,5" becomes 72.5 kg for the
        // comparisons below.
        const double pesoKg = Formato::lerNumero(peso).value();
        QCOMPARE(linha->Idade, 30);
        QCOMPARE(linha->Sexo, QStringLiteral("M"));
        QCOMPARE(linha->Peso, pesoKg);
        // The request sets no resting heart rate or fat, so these are the values the test expects
        // the simulation to fill in.
        QCOMPARE(linha->FCRepouso, 60);
        QCOMPARE(linha->Gordura, 15.0);
        QCOMPARE(linha->Individuo, individuo.toUpper());
        QCOMPARE(linha->Grupo, 0);
        QCOMPARE(linha->Avaliador, QStringLiteral("ANA"));
        QCOMPARE(linha->Protocolo, 1);
        QCOMPARE(linha->AquisicaoFC, TextoAquisicaoAutomatica);
        QCOMPARE(linha->TipoTeste, TextoMaximo);
        QCOMPARE(linha->Data, QDate::currentDate());

        // The protocol ran its 16 minutes; a sample every period.
        const QList<TAmostra> amostras = dm->amostras(1);
        // 60 / 10 = 6 and 60 / 15 = 4 samples per minute.
        const int porMinuto = 60 / tempoAmostragem;
        QCOMPARE(amostras.size(), NumEstagios * MinutosEstagio * porMinuto);
        for (int i = 1; i <= amostras.size(); ++i) {
            const TAmostra &a = amostras[i - 1];
            // Sample i is taken at the end of its i-th period, so the first is at 10 s or 15 s,
            // never at 0.
            const int t = tempoAmostragem * i;
            QCOMPARE(a.TempoTotal, t);
            // Ceiling division of t by the 120-second stage. At t = 120, (120 + 119) / 120 = 1, so
            // the sample closing a stage still belongs to it; at t = 130 it is stage 2.
            const int estagio = (t + MinutosEstagio * 60 - 1) / (MinutosEstagio * 60);
            QCOMPARE(a.Carga, IncrementoWatts * estagio);
            QCOMPARE(int(a.FC), FCSimuladaNoSegundo(t));
            // Expected relative VO2 from the load. Non-cyclists add 300 to 12 × load, for example
            // 25 W at 70 kg gives (300 + 300) / 70 ≈ 8.57. Cyclists get 12 × load / weight alone.
            const double vo2 = individuo.toUpper() == QStringLiteral("CICLISTA")
                                   ? 12 * a.Carga / pesoKg
                                   : (12 * a.Carga + 300) / pesoKg;
            QCOMPARE(a.VO2RelCarga, vo2);
            // Each minute's mean ventilation follows the model within a pulse.
            if (t % 60 == 0)
                QVERIFY2(std::abs(a.VEMed - VentilacaoMediaDoMinuto(t / 60)) <= 1.0 + ic,
                         qPrintable(QStringLiteral("minuto %1: %2").arg(t / 60).arg(a.VEMed)));
        }

        // Threshold: the first sample past the ventilation's break at 10:00, with its heart rate.
        QCOMPARE(SegundoQuebraVentilacaoSimulada(), 600);
        // The threshold is the first sample after second 600: 600 / 10 + 1 = 61, or 600 / 15 + 1 =
        // 41. The list is 0-based, hence limiar − 1 on the next lines.
        const int limiar = 600 / tempoAmostragem + 1;
        QCOMPARE(linha->FCLimiarAmostra, limiar);
        QCOMPARE(linha->FCLimiar, int(amostras[limiar - 1].FC));
        // A maximal test that ran to completion takes the last sample's VO2 as its maximum.
        QCOMPARE(linha->VO2Maximo, amostras.last().VO2RelCarga);
    }

    void limiteDeMinutosEFCLimiarDada()
    {
        const auto dm = m_banco->abrir();
        PedidoSimulacao pedido;
        pedido.avaliado = 1;
        pedido.protocolo = 1;
        // Seven minutes at 10 s gives 7 × 6 = 42 samples. The given threshold heart rate replaces
        // the one taken at the ventilation break.
        pedido.minutos = 7;
        pedido.fcLimiar = 120;
        pedido.maximo = false;
        auto dados = std::make_unique<TDados>();
        auto protocolo = std::make_unique<TProtocolo>();
        const ResultadoSimulacao r =
            SimularAvaliacao(*dm, pedido, Parametros(10, 1.0), *dados, *protocolo);
        QVERIFY2(r.ok, qPrintable(r.erro));
        QCOMPARE(r.fim, FimExecucao::LimiteMinutos);
        const QList<TAmostra> amostras = dm->amostras(r.avaliacao);
        QCOMPARE(amostras.size(), 42);
        const std::optional<AvMestreLinha> linha = dm->avaliacao(r.avaliacao);
        QCOMPARE(linha->FCLimiar, 120);
        const int k = linha->FCLimiarAmostra;
        // k > 1 both proves the threshold is a crossing and keeps the k − 2 index below valid.
        QVERIFY(k > 1);
        // The stored sample is the first whose heart rate reaches 120: it is at or above and its
        // predecessor is below.
        QVERIFY(amostras[k - 1].FC >= 120);
        QVERIFY(amostras[k - 2].FC < 120);
        // Regular stages stopped below the predicted maximum: projected.
        QCOMPARE(linha->TipoTeste, TextoSubmaximo);
        // 12 samples per stage is the 120-second stage divided by the 10-second period; the added
        // samples are the projected part of the submaximal test.
        QCOMPARE(linha->AmostrasEstagio, 12);
        QVERIFY(linha->AmostrasAcrescidas > 0);
    }

    // Sample rows of the new number left by an interrupted save: removed, and the save repeated.
    void amostrasSemAvaliacaoRemovidasEGravacaoRepetida()
    {
        const auto dm = m_banco->abrir();
        QSqlQuery q(dm->database().conexao());
        // A sample row for evaluation 1 with no master row, standing for a save that stopped
        // halfway.
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO avdados (Avaliacao, SeqAmostra, TempoTotal) VALUES (1, 1, 999)")));
        PedidoSimulacao pedido;
        pedido.avaliado = 1;
        pedido.protocolo = 1;
        pedido.minutos = 7;
        pedido.fcLimiar = 120;
        auto dados = std::make_unique<TDados>();
        auto protocolo = std::make_unique<TProtocolo>();
        const ResultadoSimulacao r =
            SimularAvaliacao(*dm, pedido, Parametros(10, 1.0), *dados, *protocolo);
        QVERIFY2(r.ok, qPrintable(r.erro));
        // The new evaluation still takes number 1, and the count of 42 with a first time of 10
        // shows the row at time 999 is gone.
        QCOMPARE(r.avaliacao, 1);
        const QList<TAmostra> amostras = dm->amostras(1);
        QCOMPARE(amostras.size(), 42);
        QCOMPARE(amostras.first().TempoTotal, 10);
        QVERIFY(dm->avaliacao(1));
    }

    void argumentosRecusadosNadaGravado_data()
    {
        // In every row 0 for minutes and threshold heart rate leaves those options unset. Each row
        // breaks exactly one input against the valid defaults p, g, 60 and a, so the expected
        // message names that input.
        QTest::addColumn<int>("avaliado");
        QTest::addColumn<int>("protocolo");
        QTest::addColumn<QString>("peso");
        QTest::addColumn<QString>("gordura");
        QTest::addColumn<int>("fcRepouso");
        QTest::addColumn<QString>("individuo");
        QTest::addColumn<int>("minutos");
        QTest::addColumn<int>("fcLimiar");
        QTest::addColumn<QString>("erro");
        const QString p = QStringLiteral("70"), g = QStringLiteral("15"),
                      a = QStringLiteral("ATIVO");
        QTest::newRow("avaliado") << 9 << 1 << p << g << 60 << a << 0 << 0
                                  << "Avaliado 9 não encontrado.";
        QTest::newRow("protocolo")
            << 1 << 9 << p << g << 60 << a << 0 << 0 << "Protocolo 9 não encontrado.";
        QTest::newRow("altura") << 2 << 1 << p << g << 60 << a << 0 << 0
                                << "A Altura deve ser maior que 0,5 e menor 2,7!";
        // Zero and non-numeric weights are expected to give different messages.
        QTest::newRow("peso 0") << 1 << 1 << "0" << g << 60 << a << 0 << 0
                                << "O Peso deve ser maior que 0!";
        QTest::newRow("peso texto")
            << 1 << 1 << "abc" << g << 60 << a << 0 << 0 << "O Peso informado não é válido!";
        // Fat 0 and fat 101 are also expected to give different messages.
        QTest::newRow("gordura 0")
            << 1 << 1 << p << "0" << 60 << a << 0 << 0 << "O % de Gordura deve ser entre 0 e 100!";
        QTest::newRow("gordura 101") << 1 << 1 << p << "101" << 60 << a << 0 << 0
                                     << "O % de Gordura informado não é válido!";
        QTest::newRow("repouso 0")
            << 1 << 1 << p << g << 0 << a << 0 << 0 << "A FC de Repouso deve ser maior que 0!";
        QTest::newRow("repouso 201")
            << 1 << 1 << p << g << 201 << a << 0 << 0 << "A FC de Repouso deve ser no máximo 200!";
        QTest::newRow("indivíduo") << 1 << 1 << p << g << 60 << "NADADOR" << 0 << 0
                                   << "O Tipo de Indivíduo deve ser ATIVO, ATLETA, SEDENTÁRIO, "
                                      "CICLISTA!";
        // Nine minutes ends before the break at 10:00, and without a given threshold heart rate
        // the run is refused.
        QTest::newRow("antes da quebra")
            << 1 << 1 << p << g << 60 << a << 9 << 0
            << "O teste terminou antes da quebra da ventilação simulada (10:00); informe a FC "
               "Limiar.";
        // 240 bpm is expected to be above every simulated sample.
        QTest::newRow("FC limiar não atingida")
            << 1 << 1 << p << g << 60 << a << 0 << 240
            << "Nenhuma amostra atingiu a FC Limiar de 240 bpm.";
    }

    void argumentosRecusadosNadaGravado()
    {
        QFETCH(int, avaliado);
        QFETCH(int, protocolo);
        QFETCH(QString, peso);
        QFETCH(QString, gordura);
        QFETCH(int, fcRepouso);
        QFETCH(QString, individuo);
        QFETCH(int, minutos);
        QFETCH(int, fcLimiar);
        QFETCH(QString, erro);
        const auto dm = m_banco->abrir();
        PedidoSimulacao pedido;
        pedido.avaliado = avaliado;
        pedido.protocolo = protocolo;
        pedido.peso = peso;
        pedido.gordura = gordura;
        pedido.fcRepouso = fcRepouso;
        pedido.individuo = individuo;
        pedido.minutos = minutos;
        pedido.fcLimiar = fcLimiar;
        auto dados = std::make_unique<TDados>();
        auto registro = std::make_unique<TProtocolo>();
        const ResultadoSimulacao r =
            SimularAvaliacao(*dm, pedido, Parametros(10, 1.0), *dados, *registro);
        QVERIFY(!r.ok);
        QCOMPARE(r.erro, erro);
        // Both tables must be empty: the refusal comes before anything is written, samples
        // included.
        QCOMPARE(dm->database().contarLinhas(QStringLiteral("avmestre")), 0);
        QCOMPARE(dm->database().contarLinhas(QStringLiteral("avdados")), 0);
    }

    // Without a number for the new evaluation nothing runs and nothing stored changes.
    void semNumeroNadaGravado_data()
    {
        // When true, BloqueioExterno holds the write lock during the attempt; when false, a row at
        // the largest int leaves no number to take.
        QTest::addColumn<bool>("bloqueado"); // another program or station holds the write lock
        QTest::addColumn<QString>("erro");
        QTest::newRow("numbering query fails")
            << true << "Não foi possível numerar a nova avaliação: ";
        QTest::newRow("no number left")
            << false
            << "Não há número livre para uma nova avaliação: a avaliação 2147483647 já usa o "
               "maior número possível.";
    }

    void semNumeroNadaGravado()
    {
        QFETCH(bool, bloqueado);
        QFETCH(QString, erro);
        const auto dm = m_banco->abrir();
        PedidoSimulacao pedido;
        pedido.avaliado = 1;
        pedido.protocolo = 1;
        pedido.minutos = 12;
        auto dados = std::make_unique<TDados>();
        auto protocolo = std::make_unique<TProtocolo>();
        // Three evaluations of 12 minutes, numbers 1 to 3, so the later check can prove stored
        // data survives the failed attempt.
        for (int i = 0; i < 3; ++i)
            QVERIFY(SimularAvaliacao(*dm, pedido, Parametros(10, 1.0), *dados, *protocolo).ok);
        if (!bloqueado) {
            QSqlQuery q(dm->database().conexao());
            // 2147483647 is the largest 32-bit int, so no number above the current highest
            // remains.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO avmestre (Avaliacao) VALUES (2147483647)")));
        }
        // Counts taken before the attempt; the attempt must leave them unchanged.
        const qint64 amostras = dm->database().contarLinhas(QStringLiteral("avdados"));
        const qint64 avaliacoes = dm->database().contarLinhas(QStringLiteral("avmestre"));
        ResultadoSimulacao r;
        {
            std::unique_ptr<BloqueioExterno> bloqueio;
            if (bloqueado)
                bloqueio = std::make_unique<BloqueioExterno>(*dm);
            r = SimularAvaliacao(*dm, pedido, Parametros(10, 1.0), *dados, *protocolo);
        }
        QVERIFY(!r.ok);
        QVERIFY2(r.erro.startsWith(erro), qPrintable(r.erro));
        QCOMPARE(dm->database().contarLinhas(QStringLiteral("avmestre")), avaliacoes);
        QCOMPARE(dm->database().contarLinhas(QStringLiteral("avdados")), amostras);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(dm->amostras(n).size(), 12 * 6);
    }

    void reanaliseReproduzOsValores_data()
    {
        QTest::addColumn<bool>("maximo");
        QTest::newRow("máximo") << true;
        QTest::newRow("submáximo projetado") << false;
    }

    void reanaliseReproduzOsValores()
    {
        QFETCH(bool, maximo);
        const auto dm = m_banco->abrir();
        PedidoSimulacao pedido;
        pedido.avaliado = 1;
        pedido.protocolo = 1;
        pedido.minutos = 12;
        pedido.maximo = maximo;
        auto dados = std::make_unique<TDados>();
        auto protocolo = std::make_unique<TProtocolo>();
        const ResultadoSimulacao r =
            SimularAvaliacao(*dm, pedido, Parametros(10, 1.0), *dados, *protocolo);
        QVERIFY2(r.ok, qPrintable(r.erro));
        const AvMestreLinha antes = *dm->avaliacao(r.avaliacao);
        const QList<TAmostra> amostrasAntes = dm->amostras(r.avaliacao);
        // A submaximal test stores projected samples and a maximal one stores none.
        QCOMPARE(antes.AmostrasAcrescidas > 0, !maximo);

        // Fresh records, as the editing flows find them.
        auto outros = std::make_unique<TDados>();
        auto outroProtocolo = std::make_unique<TProtocolo>();
        CargaReanalise carga =
            CarregarAvaliacaoParaReanalise(*dm, r.avaliacao, *outros, *outroProtocolo);
        QVERIFY2(carga.ok, qPrintable(carga.erro));
        // The same test type as the simulation, so the stored values can be reproduced.
        carga.entrada.maximo = maximo;
        const ResultadoReanalise re =
            ReanalisarAvaliacao(*dm, *outros, *outroProtocolo, carga.entrada, carga.linha);
        QVERIFY2(re.gravada, qPrintable(re.erro));
        // Equality in every master column and every sample field shows the reanalysis reproduces
        // the simulation's stored values.
        CompararAvaliacoes(*dm->avaliacao(r.avaliacao), antes);
        CompararAmostras(dm->amostras(r.avaliacao), amostrasAntes);
    }

    // ventrix-cli: simular, then reanalyze of what it stored, with the settings of a temporary
    // configuration folder (sampling period 15 s, evaluator).
    void cliSimularEReanalisar()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        // The settings file is written where the CLI will look once XDG_CONFIG_HOME points at this
        // folder, so the command line takes the 15 s period and the evaluator from it rather than
        // from the request.
        QFile ini(QDir(config.path()).filePath(QStringLiteral("Tavrel.Ventrix60.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Parametros]\nTempoAmostragem=15\nAvaliador=ANA\n");
        ini.close();

        // Starts the CLI with the engine's connection options before the arguments. It runs in the
        // case's temporary folder with its config and data folders redirected. It returns −1 on a
        // 60-second timeout or a crash and otherwise the exit code, and fills stdout (trimmed) and
        // stderr.
        const auto executar = [&](const QStringList &args, QString *saida, QString *erro) {
            QProcess p;
            p.setWorkingDirectory(m_dir->path());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
            env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("xdg")));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(VENTRIX_CLI), m_banco->opcoesCli() + args);
            if (!p.waitForFinished(60000))
                return -1;
            *saida = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            *erro = QString::fromUtf8(p.readAllStandardError());
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };

        QString saida, erro;
        QCOMPARE(executar({QStringLiteral("simular"), QStringLiteral("--avaliado"),
                           QStringLiteral("1"), QStringLiteral("--protocolo"), QStringLiteral("1"),
                           QStringLiteral("--minutos"), QStringLiteral("12"),
                           QStringLiteral("--tipo"), QStringLiteral("submaximo")},
                          &saida, &erro),
                 0);
        // On success simular prints only the new evaluation number.
        QCOMPARE(saida, QStringLiteral("1"));
        AvMestreLinha antes;
        QList<TAmostra> amostrasAntes;
        {
            const auto dm = m_banco->abrir();
            antes = *dm->avaliacao(1);
            amostrasAntes = dm->amostras(1);
        }
        QCOMPARE(antes.Avaliador, QStringLiteral("ANA"));
        // 12 minutes at the 15 s period from the settings file gives 12 × 4 = 48 samples, the
        // first at 15 s.
        QCOMPARE(amostrasAntes.size(), 12 * 4);
        QCOMPARE(amostrasAntes.first().TempoTotal, 15);
        // 600 / 15 + 1 = 41: the first sample after the break at 10:00.
        QCOMPARE(antes.FCLimiarAmostra, 600 / 15 + 1);
        QCOMPARE(antes.TipoTeste, TextoSubmaximo);

        QCOMPARE(
            executar({QStringLiteral("reanalyze"), QStringLiteral("--evaluation"),
                      QStringLiteral("1"), QStringLiteral("--tipo"), QStringLiteral("submaximo")},
                     &saida, &erro),
            0);
        // reanalyze prints the maximum VO2 it computed, which must equal the stored one.
        QCOMPARE(saida.toDouble(), antes.VO2Maximo);
        {
            const auto dm = m_banco->abrir();
            CompararAvaliacoes(*dm->avaliacao(1), antes);
            CompararAmostras(dm->amostras(1), amostrasAntes);
        }

        // Bad arguments: a message, a non-zero exit, nothing stored.
        const QList<QStringList> recusados = {
            {QStringLiteral("simular"), QStringLiteral("--avaliado"), QStringLiteral("9"),
             QStringLiteral("--protocolo"), QStringLiteral("1")},
            {QStringLiteral("simular"), QStringLiteral("--avaliado"), QStringLiteral("1"),
             QStringLiteral("--protocolo"), QStringLiteral("1"), QStringLiteral("--gordura"),
             QStringLiteral("0")},
            {QStringLiteral("simular"), QStringLiteral("--avaliado"), QStringLiteral("1"),
             QStringLiteral("--protocolo"), QStringLiteral("1"), QStringLiteral("--tipo"),
             QStringLiteral("x")},
            {QStringLiteral("reanalyze"), QStringLiteral("--evaluation"), QStringLiteral("1"),
             QStringLiteral("--tipo"), QStringLiteral("maximo"), QStringLiteral("--fc-limiar"),
             QStringLiteral("150")},
            {QStringLiteral("reanalyze"), QStringLiteral("--evaluation"), QStringLiteral("2"),
             QStringLiteral("--tipo"), QStringLiteral("maximo")},
        };
        for (const QStringList &args : recusados) {
            const int codigo = executar(args, &saida, &erro);
            // Greater than zero rules out both success and the −1 of a timeout or crash.
            QVERIFY2(codigo > 0, qPrintable(args.join(' ')));
            QVERIFY2(!erro.trimmed().isEmpty(), qPrintable(args.join(' ')));
        }
        {
            const auto dm = m_banco->abrir();
            // Still only evaluation 1, unchanged, so none of the refused runs stored anything.
            QCOMPARE(dm->database().contarLinhas(QStringLiteral("avmestre")), 1);
            CompararAvaliacoes(*dm->avaliacao(1), antes);
            QSqlQuery q(dm->database().conexao());
            // Takes the largest number so the next simular has none left.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO avmestre (Avaliacao) VALUES (2147483647)")));
        }

        // No number left for a new evaluation: said, a non-zero exit, no number printed.
        QCOMPARE(executar({QStringLiteral("simular"), QStringLiteral("--avaliado"),
                           QStringLiteral("1"), QStringLiteral("--protocolo"), QStringLiteral("1"),
                           QStringLiteral("--minutos"), QStringLiteral("12")},
                          &saida, &erro),
                 1);
        // No number is printed when none could be taken.
        QVERIFY(saida.isEmpty());
        QVERIFY2(erro.contains(QStringLiteral("Não há número livre para uma nova avaliação")),
                 qPrintable(erro));
        const auto dm = m_banco->abrir();
        // Two rows: evaluation 1 and the row at 2147483647.
        QCOMPARE(dm->database().contarLinhas(QStringLiteral("avmestre")), 2);
        QCOMPARE(dm->amostras(1).size(), amostrasAntes.size());
        // No evaluation at the smallest int shows the numbering did not wrap past the largest. It
        // is written as −2147483647 − 1 because the literal 2147483648 does not fit in int.
        QVERIFY(!dm->avaliacao(-2147483647 - 1));
    }

    // The realistic person (simular --quebra1) through the whole simulator: its stored test
    // has the protocol's stages, the threshold taken is the first sample after its second
    // break, and the suggestion finds that break within a few samples and the first before it.
    void pessoaRealistaGravada()
    {
        const auto dm = m_banco->abrir();
        PedidoSimulacao pedido;
        pedido.avaliado = 1;
        pedido.protocolo = 1;
        pedido.avaliador = QStringLiteral("ANA");
        // A realistic person with a first break at 420 s, a second at 660 s and noise level 1;
        // with IC 0.1 the run is checked against that person's own break rather than the fixed 600
        // s.
        pedido.pessoa.realistic = true;
        pedido.pessoa.firstBreakSecond = 420;
        pedido.pessoa.breakSecond = 660;
        pedido.pessoa.noiseLevel = 1;
        auto dados = std::make_unique<TDados>();
        auto protocolo = std::make_unique<TProtocolo>();
        const ResultadoSimulacao r =
            SimularAvaliacao(*dm, pedido, Parametros(10, 0.1), *dados, *protocolo);
        QVERIFY2(r.ok, qPrintable(r.erro));
        // A copy with the protocol's 120-second stages, so SimBreakOnset computes the second break
        // on the stage timing the run used.
        SimPhysiology pessoa = pedido.pessoa;
        pessoa.stageSeconds = MinutosEstagio * 60;
        QCOMPARE(SegundoQuebraVentilacaoSimulada(pessoa), SimBreakOnset(pessoa, 2));
        const int quebra = SimBreakOnset(pessoa, 2);
        QVERIFY(quebra > 420 && quebra <= 660);
        // At the 10 s period the threshold is the first sample after the break, quebra / 10 + 1.
        QCOMPARE(dados->FCLimiarAmostra, quebra / 10 + 1);
        const SugestaoLimiar s = SugerirLimiar(*dados);
        QVERIFY(s.encontrada);
        // Within 60 s, which is 6 samples at the 10 s period, of the break.
        QVERIFY2(std::abs(s.tempoTotal - quebra) <= 60, QByteArray::number(s.tempoTotal));
        // A first break, when one is found, must come before the second.
        if (s.lv1.encontrada)
            QVERIFY(s.lv1.tempoTotal < s.tempoTotal);
    }

    // simular --quebra / --ruido, then suggest: the suggestion lies at the simulated break; a
    // ventilation without a break gives "sem limiar" and exit 1; bad arguments exit 2.
    void cliQuebraESugestao()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        QFile ini(QDir(config.path()).filePath(QStringLiteral("Tavrel.Ventrix60.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The comma decimal is written as the settings file stores it.
        ini.write("[Parametros]\nTempoAmostragem=15\nIC=0,1\n");
        ini.close();
        const auto executar = [&](const QStringList &args, QString *saida) {
            QProcess p;
            p.setWorkingDirectory(m_dir->path());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
            env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("xdg")));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(VENTRIX_CLI), m_banco->opcoesCli() + args);
            if (!p.waitForFinished(60000))
                return -1;
            *saida = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        // A 12-minute test with the break at `quebra` seconds, stored as evaluation `numero`.
        const auto simular = [&](const QStringList &opcoes, const QString &numero) {
            QString saida;
            return executar(QStringList{QStringLiteral("simular"), QStringLiteral("--avaliado"),
                                        QStringLiteral("1"), QStringLiteral("--protocolo"),
                                        QStringLiteral("1"), QStringLiteral("--minutos"),
                                        QStringLiteral("12"), QStringLiteral("--ruido"),
                                        QStringLiteral("2")} +
                                opcoes,
                            &saida) == 0 &&
                   saida == numero;
        };
        QVERIFY(simular({QStringLiteral("--quebra"), QStringLiteral("420")}, QStringLiteral("1")));
        // No break within the 12 minutes: the threshold must be given.
        QVERIFY(!simular({QStringLiteral("--quebra"), QStringLiteral("3600")}, QString()));
        // With a threshold heart rate of 80 the same run is stored as number 2, which also shows
        // the refused run took no number.
        QVERIFY(simular({QStringLiteral("--quebra"), QStringLiteral("3600"),
                         QStringLiteral("--fc-limiar"), QStringLiteral("80")},
                        QStringLiteral("2")));

        QString saida;
        QCOMPARE(executar({QStringLiteral("suggest"), QStringLiteral("--evaluation"),
                           QStringLiteral("1")},
                          &saida),
                 0);
        // Two lines: the first break (none in this person's straight rise before the break)
        // and the second.
        const QStringList linhas = saida.split(QLatin1Char('\n'));
        QCOMPARE(linhas.size(), 2);
        QCOMPARE(linhas.at(0), QStringLiteral("lv1: sem limiar"));
        const QRegularExpression formato(
            QStringLiteral("^lv2: amostra=(\\d+) tempo=(\\d\\d):(\\d\\d) fc=(\\d+) "
                           "incerteza=(\\d+)$"));
        // Captures 1 to 5 are the sample number, minutes, seconds, heart rate and uncertainty.
        const QRegularExpressionMatch m = formato.match(linhas.at(1));
        QVERIFY2(m.hasMatch(), qPrintable(saida));
        const int amostra = m.captured(1).toInt();
        const int segundos = m.captured(2).toInt() * 60 + m.captured(3).toInt();
        // Within 15 s, one sample at the 15 s period, of the simulated break.
        QVERIFY2(std::abs(segundos - 420) <= 15, qPrintable(saida));
        {
            const auto dm = m_banco->abrir();
            const QList<TAmostra> amostras = dm->amostras(1);
            // The printed sample number is 1-based, and its stored time must match the printed
            // mm:ss.
            QCOMPARE(amostras.at(amostra - 1).TempoTotal, segundos);
            QCOMPARE(m.captured(4).toInt(), int(amostras.at(amostra - 1).FC));
            // simular took the first sample after the break as the threshold.
            QCOMPARE(dm->avaliacao(1)->FCLimiarAmostra, 420 / 15 + 1);
        }

        QCOMPARE(executar({QStringLiteral("suggest"), QStringLiteral("--evaluation"),
                           QStringLiteral("2")},
                          &saida),
                 1);
        // Evaluation 2 has no break in its ventilation, so both lines say "sem limiar" and the
        // exit code is 1.
        QCOMPARE(saida, QStringLiteral("lv1: sem limiar\nlv2: sem limiar"));
        QCOMPARE(executar({QStringLiteral("suggest"), QStringLiteral("--evaluation"),
                           QStringLiteral("2"), QStringLiteral("--json")},
                          &saida),
                 1);
        QCOMPARE(saida, QStringLiteral("{\"lv1\":null,\"lv2\":null}"));
        QCOMPARE(executar({QStringLiteral("suggest"), QStringLiteral("--evaluation"),
                           QStringLiteral("1"), QStringLiteral("--json")},
                          &saida),
                 0);
        {
            // The JSON form must carry the same sample, time in seconds, heart rate and
            // uncertainty as the text form.
            const QJsonObject o = QJsonDocument::fromJson(saida.toUtf8()).object();
            QVERIFY2(o.value(QStringLiteral("lv1")).isNull(), qPrintable(saida));
            const QJsonObject lv2 = o.value(QStringLiteral("lv2")).toObject();
            QCOMPARE(lv2.value(QStringLiteral("amostra")).toInt(), amostra);
            QCOMPARE(lv2.value(QStringLiteral("tempo")).toInt(), segundos);
            QCOMPARE(lv2.value(QStringLiteral("fc")).toInt(), m.captured(4).toInt());
            QCOMPARE(lv2.value(QStringLiteral("incerteza")).toInt(), m.captured(5).toInt());
        }
        QCOMPARE(executar({QStringLiteral("suggest"), QStringLiteral("--evaluation"),
                           QStringLiteral("3")},
                          &saida),
                 1);
        // Evaluation 3 does not exist: exit 1 with nothing on stdout.
        QVERIFY(saida.isEmpty());
        // A missing --evaluation is expected to be an argument error, exit 2.
        QCOMPARE(executar({QStringLiteral("suggest")}, &saida), 2);
        // The test expects --quebra 10 and --ruido 4 to be refused as bad arguments with exit 2.
        QCOMPARE(executar({QStringLiteral("simular"), QStringLiteral("--avaliado"),
                           QStringLiteral("1"), QStringLiteral("--protocolo"), QStringLiteral("1"),
                           QStringLiteral("--quebra"), QStringLiteral("10")},
                          &saida),
                 2);
        QCOMPARE(executar({QStringLiteral("simular"), QStringLiteral("--avaliado"),
                           QStringLiteral("1"), QStringLiteral("--protocolo"), QStringLiteral("1"),
                           QStringLiteral("--ruido"), QStringLiteral("4")},
                          &saida),
                 2);
        const auto dm = m_banco->abrir();
        // Still two evaluations, so none of the refused simular runs stored anything.
        QCOMPARE(dm->database().contarLinhas(QStringLiteral("avmestre")), 2);
    }
};

// Runs the cases under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSimular)
#include "tst_simular.moc"
