// A whole test through the main window, headless, over the in-process simulator at full speed:
// "&Nova", the new-evaluation dialog, "Início...", a regular cycle protocol run to its total
// duration, a threshold picked on the editor's chart, the test type, and the stored rows checked
// against values worked out here from the formulas. Run once as "Máximo" and once as
// "Submáximo" (a regular test that stopped below the predicted maximal heart rate, so the
// projection fields are filled).
#include "app/display_panel.h"
#include "app/main_window.h"
#include "chart/ui/imagem_grafico.h"
#include "core/format.h"
#include "core/settings.h"
#include "data/data_module.h"
#include "device/serial_link.h"
#include "device/sim/simulated_device.h"
#include "roteiro_janelas.h"
#include "support/banco_teste.h"
#include "support/messages_recorder.h"
#include "testrun/aquisicao.h"
#include "testrun/diario_teste.h"
#include "testrun/formulas.h"
#include "testrun/ui/controlador_teste.h"
#include "testrun/ui/display_ao_vivo.h"
#include "testrun/ui/fc_limiar.h"
#include "testrun/ui/inicio.h"
#include "testrun/ui/nova_avaliacao.h"
#include "testrun/ui/sons.h"
#include "testrun/ui/tempo_intervalo.h"
#include "testrun/ui/tempo_regressivo.h"
#include "testrun/ui/tipo_teste.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace
{
using Acao = TfrmPrincipal::Acao;

// Six stages give a 12-minute protocol; with 10-second samples the full run closes 6 * 120 / 10 =
// 72 samples, the count checked against the spies and the stored rows.
constexpr int Estagios = 6; // 2 minutes each, 50 W more each
constexpr int TempoAmostragem = 10;
constexpr int AmostrasEsperadas = Estagios * 120 / TempoAmostragem;
// Sample 61 ends at 610 s, inside the sixth stage, so the threshold heart rate comes from the last
// and hardest stage.
constexpr int AmostraLimiar = 61; // picked on the chart
constexpr double Peso = 70;
constexpr int FCRepouso = 60;
constexpr double Gordura = 15;
constexpr int Idade = 30;

// Stage 1 carries 50 W and stage 6 carries 300 W; the protocol rows and the expected loads both
// come from here, so they cannot drift apart.
double cargaDoEstagio(int estagio)
{
    return 50.0 * estagio;
}

// Relative tolerance scaled by the magnitude of the expected value, or an absolute 1e-9 when |b|
// is below 1. It absorbs floating rounding when formulas are recomputed here in a different order.
bool proximo(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

// The bench of a run: settings and data in temporary folders, the simulator on at full speed,
// the main window with a person of 30 and a regular cycle protocol of six 2-minute stages.
struct Bancada {
    QTemporaryDir config, dados;
    std::unique_ptr<TfrmPrincipal> janela;
    ControladorTeste *controlador = nullptr;

    explicit Bancada(bool aquisicaoFC = true, SimFaults falhasInterface = {},
                     SimFaults falhasReceiver = {})
    {
        // QSettings on Linux follows XDG_CONFIG_HOME, so it has to be set before the Settings
        // writes below; otherwise they would land in the user's real configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        using namespace Settings;
        gravarSimulador(true);
        gravarAquisicaoFC(aquisicaoFC);
        gravarProtocolo(1);
        gravarTempoAmostragem(QString::number(TempoAmostragem));
        // No countdown before the test, so no countdown window appears; only the abandoned-start
        // case turns it on again, after the bench is built.
        gravarTempoRegressivo(0);
        gravarIC(QStringLiteral("1"));
        // The simulated devices are reached through functions, not owned by the bench, so state
        // left by an earlier test function is cleared before this run's faults are applied.
        SimulatedInterface().reset();
        SimulatedReceiver().reset();
        SimulatedInterface().setFaults(falhasInterface);
        SimulatedReceiver().setFaults(falhasReceiver);
        SimulatedInterface().setRate(0); // as fast as the device thread reads
        SimulatedReceiver().setRate(0);

        TfrmPrincipal::Opcoes opcoes;
        opcoes.pastaDados = dados.path();
        opcoes.dispositivos.listPorts = [] { return SimulatedPortNames(); };
        opcoes.dispositivos.waitScale = 0.05;
        janela = std::make_unique<TfrmPrincipal>(opcoes);
        janela->sons().setObservador([](Bipe) {}); // silent
        // QVERIFY returns from the enclosing function on failure, which compiles here because a
        // constructor returns nothing.
        QVERIFY(janela->iniciado());
        janela->resize(1000, 700);
        janela->show();
        controlador = janela->findChild<ControladorTeste *>();
        QVERIFY(controlador);

        AvaliadoLinha pessoa;
        pessoa.Avaliado = 1;
        pessoa.NomeAval = QStringLiteral("JOAO TESTE");
        // 30 * 365.6 + 10 = 10978 days is a little more than 30 years whatever the leap days, so
        // the stored age comes out as 30.
        pessoa.Nascimento = QDate::currentDate().addDays(-qint64(Idade * 365.6 + 10));
        pessoa.Sexo = QStringLiteral("M");
        pessoa.Altura = 1.75;
        QVERIFY(janela->dm().inserirAvaliado(pessoa));
        TProtocolo p;
        p.Protocolo = 1;
        p.Nome = QStringLiteral("CICLO 50W");
        p.TipoErgometro = 1;
        p.TipoEstagio = 1;
        p.NumEstagios = Estagios;
        p.UnidCarga = QStringLiteral("watts");
        p.Rpm = 60;
        for (int i = 1; i <= Estagios; ++i)
            p.Estagios[i] = {2, 2 * i, cargaDoEstagio(i), KgfmDeWatts(cargaDoEstagio(i), 60), 50,
                             0, 0};
        // 12 minutes, the total the idle clock must show once a full run ends.
        p.DuracaoTotal = 2 * Estagios;
        QVERIFY(janela->dm().gravarProtocolo(p));
    }
    ~Bancada()
    {
        // Faults are cleared on the way out, so a later bench does not inherit a silent device.
        SimulatedInterface().setFaults({});
        SimulatedReceiver().setFaults({});
    }

    // The poller found the receiver and, unless `interface` is false, the interface.
    void esperarDispositivos(bool interface = true)
    {
        TfrmPrincipal &w = *janela;
        const bool fc = w.dispositivos().status().settings.AquisicaoFC;
        // When `interface` is true this waits until the interface is found; when false, until it
        // is reported as not found. The receiver is only required when automatic heart-rate
        // acquisition is on. Both conditions get up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(
            w.limiarNaoEncontrado() != interface && (!fc || !w.receiverNaoEncontrado()), 20000);
    }

    QString textoStatus() const
    {
        // Text of the main window's own status label, used to compare what the controller wrote to
        // the main window.
        return janela->findChild<QLabel *>(QStringLiteral("lbStatus"))->text();
    }
};

// A live display of the test's own: it records what the controller shows, and has real widgets
// only for the manual heart-rate entry.
class DisplayGravador : public DisplayAoVivo
{
public:
    // Every widget is parented to m_painel and freed with it. m_painel is declared before the
    // pointers, so it is already constructed when the initializer list takes its address.
    DisplayGravador()
        : m_instFC(new QLabel(&m_painel)), m_cpFC(new QLineEdit(&m_painel)),
          m_spFC(new QWidget(&m_painel)), m_sobe(new QPushButton(m_spFC)),
          m_desce(new QPushButton(m_spFC)), m_ok(new QPushButton(&m_painel))
    {
    }

    // Each text is appended under its reading. Only the heart rate also goes to a real label,
    // because the manual-entry controls handed out below include that label.
    void mostrarLeitura(Leitura leitura, const QString &texto) override
    {
        leituras[leitura] << texto;
        if (leitura == Leitura::instFC)
            m_instFC->setText(texto);
    }
    void mostrarUnidadeCarga(const QString &unidade) override { unidades << unidade; }
    void mostrarRelogio(const QString &texto) override { relogio << texto; }
    void mostrarTextoStatus(const QString &texto) override { status << texto; }
    // Fixed size, so every chart image received is expected to measure 320 by 200.
    QSize tamanhoGrafico() const override { return QSize(320, 200); }
    void mostrarGrafico(const QImage &imagem) override { graficos << imagem.size(); }
    ControlesFCManual controlesFCManual() const override
    {
        // The buttons live inside m_spFC, the same grouping the manual-entry code gets from the
        // main window.
        return {m_instFC, m_cpFC, m_spFC, m_sobe, m_desce, m_ok};
    }

    std::map<Leitura, QStringList> leituras;
    QStringList unidades, relogio, status;
    QList<QSize> graficos;

private:
    QWidget m_painel;
    QLabel *m_instFC;
    QLineEdit *m_cpFC;
    QWidget *m_spFC;
    QPushButton *m_sobe, *m_desce, *m_ok;
};

// Where a start is given up.
enum class FalhaInicio {
    // Each value is one row of inicioAbandonadoVoltaAoOcioso. In that order they cover the dialog
    // that fails to number, the new-evaluation dialog, the start window, the missing interface,
    // the missing receiver and the countdown.
    SemNumero,
    NovaAvaliacaoCancelada,
    InicioCancelado,
    InterfaceAusente,
    ReceiverAusente,
    ContagemCancelada,
};

// The steps of a run.
Roteiro::Passo NovaAvaliacaoPreenchida()
{
    // Fills the new-evaluation dialog with the values the checks later compare against: person 1,
    // weight 70, resting rate 60, fat 15 and ATIVO. It then starts.
    return {"TfrmNovaAvaliacao", [](QWidget *m) {
                auto *dlg = static_cast<TfrmNovaAvaliacao *>(m);
                escolher(dlg->cpAvaliado, QStringLiteral("1"));
                dlg->cpPeso->setText(QStringLiteral("70"));
                dlg->cpFCRepouso->setValue(FCRepouso);
                dlg->cpGordura->setText(QStringLiteral("15"));
                escolher(dlg->cpIndividuo, QStringLiteral("ATIVO"));
                dlg->btIniciar->click();
            }};
}
Roteiro::Passo InicioConfirmado()
{
    // Only confirms the start window, for the runs that check nothing there.
    return {"TfrmInicio", [](QWidget *m) { static_cast<TfrmInicio *>(m)->btIniciar()->click(); }};
}
Roteiro::Passo LimiarNoGrafico(int amostra)
{
    // The global qualifier is needed: unqualified, the name would find this one-argument overload
    // and hide the global one.
    return ::LimiarNoGrafico(amostra, TempoAmostragem);
}
} // namespace

class TstE2eTest : public QObject
{
    Q_OBJECT

private slots:
    // Brazilian number formats use a decimal comma, which the expected texts such as "100,0" and
    // "0,0" depend on.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void testeCompletoAteAvaliacaoGravada_data()
    {
        QTest::addColumn<bool>("maximo");
        QTest::newRow("Máximo") << true;
        QTest::newRow("Submáximo projected") << false;
    }
    void testeCompletoAteAvaliacaoGravada();
    void f2ZeraCargasEEscEncerra();
    void cancelarNaJanelaDeEstagioEncerraSemGravar();
    void fcManualEntraNasAmostras();
    void cancelarInicioVoltaAoOcioso();
    void interfaceAusenteAvisaENaoInicia();
    void semNumeroDeAvaliacaoNaoInicia();
    void controladorMostraSoNoDisplayRecebido();
    void inicioAbandonadoVoltaAoOcioso_data();
    void inicioAbandonadoVoltaAoOcioso();
};

void TstE2eTest::testeCompletoAteAvaliacaoGravada()
{
    QFETCH(bool, maximo);
    MessagesRecorder rec(true);
    Bancada b;
    TfrmPrincipal &w = *b.janela;
    b.esperarDispositivos();
    ControladorTeste *controlador = b.controlador;
    QSignalSpy iniciado(controlador, &ControladorTeste::testeIniciado);
    QSignalSpy encerrado(controlador, &ControladorTeste::testeEncerrado);
    QSignalSpy amostras(controlador, &ControladorTeste::amostraFechada);

    bool acoesDesligadasDuranteTeste = false;
    // Steps are taken in this order as the windows come up. The start-window step also records
    // whether "&Nova" is disabled while that window is open, which can only be seen during the
    // run.
    Roteiro roteiro({
        NovaAvaliacaoPreenchida(),
        {"TfrmInicio",
         [&](QWidget *m) {
             acoesDesligadasDuranteTeste = !w.acao(Acao::NovaAvaliacao)->isEnabled();
             static_cast<TfrmInicio *>(m)->btIniciar()->click();
         }},
        LimiarNoGrafico(AmostraLimiar),
        TipoDoTeste(maximo),
    });

    // Triggering runs the modal dialogs up to the start, so the test is already running when this
    // call returns; the next line's count depends on that.
    w.acao(Acao::NovaAvaliacao)->trigger();
    QCOMPARE(iniciado.count(), 1);
    QVERIFY(acoesDesligadasDuranteTeste);
    QVERIFY(w.dispositivos().acquiring());
    QVERIFY(w.findChild<QLabel *>(QStringLiteral("imGrafico"))->isVisible());
    QVERIFY(!w.findChild<QWidget *>(QStringLiteral("imLogo"))->isVisible());
    // Up to two minutes for 72 samples from the full-speed simulator, the threshold pick and the
    // test-type choice.
    QTRY_COMPARE_WITH_TIMEOUT(encerrado.count(), 1, 120000);
    QCOMPARE(roteiro.feitos(), 4);
    QVERIFY(ArquivosDiario(b.dados.path()).isEmpty()); // stored: its journal is gone
    QVERIFY2(roteiro.inesperados.isEmpty(), qPrintable(roteiro.inesperados.join(", ")));

    // Idle again: actions and poller on, the clock at the protocol's duration.
    QVERIFY(w.acao(Acao::NovaAvaliacao)->isEnabled());
    QVERIFY(w.dispositivos().pollingEnabled());
    QVERIFY(!w.dispositivos().acquiring());
    // The clock stops at the protocol's 12-minute total.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("cpRelogio"))->text(),
             QStringLiteral("00:12:00"));
    QCOMPARE(amostras.count(), AmostrasEsperadas);
    QCOMPARE(rec.count(MessageKind::Error), 0);
    QVERIFY(rec.contains(QStringLiteral("Avaliação 1 foi salva com sucesso!")));
    QCOMPARE(rec.count(MessageKind::Warning), 0); // regular stages, below the prediction

    // --- the stored samples ---------------------------------------------------------------
    const QList<TAmostra> a = w.dm().amostras(1);
    QCOMPARE(a.size(), AmostrasEsperadas);
    int fcMax = 0, fcMaxAmostra = 0;
    for (int i = 1; i <= a.size(); ++i) {
        const TAmostra &s = a[i - 1];
        // Samples are numbered from 1 and sample i ends at 10 * i seconds.
        QCOMPARE(s.SeqAmostra, i);
        QCOMPARE(s.TempoTotal, TempoAmostragem * i);
        // A stage of 2 min holds the samples that end within it.
        const int estagio = (s.TempoTotal - 1) / 120 + 1;
        // Sample 12 (120 s) gives stage (119 / 120) + 1 = 1 at 50 W; sample 13 (130 s) gives stage
        // 2 at 100 W.
        QCOMPARE(s.Carga, cargaDoEstagio(estagio));
        // The same conversion as the protocol rows; 50 W gives 50 / 0.98 / 60, about 0.850.
        QVERIFY(proximo(s.CargaKgfm, cargaDoEstagio(estagio) / 0.98 / 60));
        // VE is pulses scaled to a minute, 60 / 10 = 6 per pulse with IC 1, so a VE of 36 means 6
        // pulses; a whole, positive count shows no other factor crept in.
        const double pulsos = s.VE / (60.0 / TempoAmostragem); // IC 1
        QVERIFY2(pulsos > 0 && pulsos == std::floor(pulsos), qPrintable(QString::number(s.VE)));
        QVERIFY(proximo(s.VE4, std::pow(s.VE, 4) / 1e7));
        QVERIFY(s.FC > FCRepouso - 5 && s.FC < 200);
        // Oxygen uptake from the load per kilogram; 50 W gives (600 + 300) / 70, about 12.86.
        QVERIFY(proximo(s.VO2RelCarga, (12 * s.Carga + 300) / Peso));
        // Differences are taken against the previous sample, and against zero for the first one.
        const double difVE = s.VE - (i > 1 ? a[i - 2].VE : 0.0);
        QVERIFY(proximo(s.DifVE, difVE));
        QCOMPARE(int(s.DifFC), int(s.FC) - (i > 1 ? int(a[i - 2].FC) : 0));
        // Every sixth sample closes a whole minute. There VEMed is the mean of that minute's six
        // samples; i is then a multiple of 6, so k never drops below 1.
        if (s.TempoTotal % 60 == 0) {
            double soma = 0;
            for (int k = i - 5; k <= i; ++k)
                soma += a[k - 1].VE;
            QVERIFY(proximo(s.VEMed, soma / 6));
        } else {
            QCOMPARE(s.VEMed, 0.0);
        }
        // ">=" lets a later equal heart rate take over the maximum sample, the tie rule expected
        // in FCMaxAmostra.
        if (s.FC >= fcMax) {
            fcMax = s.FC;
            fcMaxAmostra = i;
        }
    }
    QVERIFY(a.last().VE > a.first().VE); // the simulated person breathes harder with the load

    // --- the stored evaluation ------------------------------------------------------------
    const std::optional<AvMestreLinha> linha = w.dm().avaliacao(1);
    QVERIFY(linha);
    const AvMestreLinha &m = *linha;
    const int fcLimiar = a[AmostraLimiar - 1].FC;
    QCOMPARE(m.Avaliado, 1);
    QCOMPARE(m.Grupo, 0);
    QCOMPARE(m.Protocolo, 1);
    QCOMPARE(m.Idade, Idade);
    QCOMPARE(m.Peso, Peso);
    QCOMPARE(m.FCRepouso, FCRepouso);
    QCOMPARE(m.Gordura, Gordura);
    QCOMPARE(m.Individuo, QStringLiteral("ATIVO"));
    QCOMPARE(m.TipoErgometro, QStringLiteral("CICLO"));
    QCOMPARE(m.AquisicaoFC, QStringLiteral("AUTOMÁTICA"));
    QCOMPARE(m.TipoTeste, maximo ? QStringLiteral("MÁXIMO") : QStringLiteral("SUBMÁXIMO"));
    QCOMPARE(m.UnidCarga, QStringLiteral("watts"));
    QCOMPARE(m.RPM, 60);
    QCOMPARE(m.FCLimiarAmostra, AmostraLimiar);
    QCOMPARE(m.FCLimiar, fcLimiar);
    QCOMPARE(m.FCMaxAtingida, fcMax);
    QCOMPARE(m.FCMaxAmostra, fcMaxAmostra);
    // Predicted maximal heart rate for age 30: 180.
    const int fcEstimada = 210 - Idade;
    QVERIFY2(fcMax < fcEstimada, "the run must stop below the predicted maximum");
    QCOMPARE(m.FCMaxPrevistaCiclo, fcEstimada);
    QCOMPARE(m.FCMaximaIdade, fcEstimada);
    QCOMPARE(m.CargaMaxAtingida, cargaDoEstagio(Estagios));
    QCOMPARE(m.CargaMaxAmostra, AmostrasEsperadas); // ties move the maximum to the later sample
    QCOMPARE(m.CargaMaxTempoSeg, AmostrasEsperadas * TempoAmostragem);
    // 720 / 60 is integer division, exactly 12 here, before the conversion to double.
    QCOMPARE(m.CargaMaxTempoMin, double(AmostrasEsperadas * TempoAmostragem / 60));
    QCOMPARE(m.FatorFCReservaTeste, double(fcMax - FCRepouso));
    QCOMPARE(m.FatorReservaLV2, double(fcLimiar - FCRepouso));

    double vo2Max = 0;
    if (maximo) {
        // A maximal test takes the last stage's load as reached: (12 * 300 + 300) / 70, about
        // 55.71.
        vo2Max = (12 * cargaDoEstagio(Estagios) + 300) / Peso;
        // With a maximal test no projection is made, so its counters stay at zero.
        QCOMPARE(m.AmostrasEstagio, 0);
        QCOMPARE(m.AmostrasAcrescidas, 0);
        QCOMPARE(m.CargaMaxProjetada, 0.0);
    } else {
        const int amostrasEstagio = 120 / TempoAmostragem;
        // Three minutes of samples, 18. The mean rise is taken from 18 samples before the maximum
        // up to it, so the maximum must lie beyond sample 18.
        const int janela = 3 * (60 / TempoAmostragem);
        const double mediaDifFC =
            double(a[fcMaxAmostra - 1].FC - a[fcMaxAmostra - 1 - janela].FC) / janela;
        // Samples still needed to climb from the reached maximum to 180 at the recent rate,
        // rounded to nearest; for instance, 170 rising 0.5 per sample needs 20.
        const int acrescidas = int(std::nearbyint((fcEstimada - fcMax) / mediaDifFC));
        // Only whole stages count, so 20 extra samples at 12 per stage add 1 stage, 50 W.
        const int estagiosAcrescidos = acrescidas / amostrasEstagio;
        const double cargaProjetada = cargaDoEstagio(Estagios) + estagiosAcrescidos * 50.0;
        // Time of the maximum sample plus the extra samples; a maximum at 720 s with 20 extra
        // gives 920 s.
        const int tempoProjetadoSeg = a[fcMaxAmostra - 1].TempoTotal + TempoAmostragem * acrescidas;
        QCOMPARE(m.AmostrasEstagio, amostrasEstagio);
        QVERIFY(proximo(m.MediaDifFC3m, mediaDifFC));
        QCOMPARE(m.AmostrasAcrescidas, acrescidas);
        QVERIFY(acrescidas > 0);
        QCOMPARE(m.TempoAcrescidoSeg, TempoAmostragem * acrescidas);
        QCOMPARE(m.TotalAmostrasProjetadas, fcMaxAmostra + acrescidas);
        QCOMPARE(m.TempoTotalProjetadoSeg, tempoProjetadoSeg);
        QVERIFY(proximo(m.TempoTotalProjetadoMin, tempoProjetadoSeg / 60.0));
        QCOMPARE(m.EstagiosAcrescidos, estagiosAcrescidos);
        QCOMPARE(m.CargaAcrescida, estagiosAcrescidos * 50.0);
        QCOMPARE(m.CargaMaxProjetada, cargaProjetada);
        QVERIFY(proximo(m.CargaKgfmMaxProjetada, cargaProjetada / 0.98 / 60));
        vo2Max =
            (cargaProjetada * 0.014 + 0.129) * 1000 / Peso * (tempoProjetadoSeg / 60.0 * 0.005 + 1);
    }
    QVERIFY(proximo(m.VO2Maximo, vo2Max));

    // Second pass over the stored samples.
    for (const TAmostra &s : a) {
        const double pFCMaxima = s.FC * 100.0 / fcMax;
        // Scales the test's VO2 by the share of maximal heart rate: 100% gives all of it, 50%
        // gives 30%.
        const double vo2RelFC = vo2Max * (1.4 * pFCMaxima - 40) / 100;
        const double vo2Absoluto = vo2RelFC * Peso / 1000;
        // R runs linearly from 0.71 at the resting rate to 1.00 at the threshold rate, and past it
        // above the threshold.
        const double r = 0.29 / (fcLimiar - FCRepouso) * (s.FC - FCRepouso) + 0.71;
        // At the threshold, r = 1.00 gives 0.29 * 344 + 0.24 = 100; at rest it gives 0.24. Rates
        // above the threshold would pass 100 and are clamped.
        const double glicogenio = std::clamp((r - 0.71) * 3.44 * 100 + 0.24, 0.0, 100.0);
        QVERIFY(proximo(s.PFCMaxima, pFCMaxima));
        QVERIFY(proximo(s.VO2RelFC, vo2RelFC));
        QVERIFY(proximo(s.GastoEnergetico, vo2Absoluto * 5));
        // Lean mass for 70 kg with 15% fat is 59.5 kg.
        QVERIFY(proximo(s.VO2MassaMagra, vo2Absoluto / (Peso - Peso * Gordura / 100) * 1000));
        QVERIFY(proximo(s.R, r));
        QVERIFY(proximo(s.MET, vo2RelFC / 3.5));
        QVERIFY(proximo(s.PGlicogenio, glicogenio));
        QVERIFY(proximo(s.PGordura, 100 - glicogenio));
        QVERIFY(proximo(s.PFCLimiar, s.FC * 100.0 / fcLimiar));
        QVERIFY(proximo(s.PFCMaxIdade, s.FC * 100.0 / fcEstimada));
        QVERIFY(proximo(s.PFCReservaIdade, (s.FC - FCRepouso) * 100.0 / (fcEstimada - FCRepouso)));
        QVERIFY(proximo(s.PFCReservaTeste, (s.FC - FCRepouso) * 100.0 / (fcMax - FCRepouso)));
    }
}

void TstE2eTest::f2ZeraCargasEEscEncerra()
{
    MessagesRecorder rec(true);
    Bancada b;
    TfrmPrincipal &w = *b.janela;
    b.esperarDispositivos();
    QString statusColetando, statusRecuperacao;
    // The hooks run when each sample closes: the status is read while collecting, F2 after the
    // third sample, and Esc after the sixth.
    connect(b.controlador, &ControladorTeste::amostraFechada, this, [&](int n) {
        if (n == 1)
            statusColetando = b.textoStatus();
        if (n == 3) {
            QTest::keyClick(&w, Qt::Key_F2);
            // Read right after F2, so it shows the recovery status the key set.
            statusRecuperacao = b.textoStatus();
        }
        if (n == 6)
            QTest::keyClick(&w, Qt::Key_Escape);
    });
    QSignalSpy encerrado(b.controlador, &ControladorTeste::testeEncerrado);
    Roteiro roteiro(
        {NovaAvaliacaoPreenchida(), InicioConfirmado(), LimiarNoGrafico(4), TipoDoTeste(true)});
    w.acao(Acao::NovaAvaliacao)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(encerrado.count(), 1, 60000);
    QCOMPARE(roteiro.feitos(), 4);

    QCOMPARE(statusColetando, TextoStatusColetando);
    QCOMPARE(statusRecuperacao, TextoStatusRecuperacao);
    // The status text is cleared when the test ends.
    QVERIFY(b.textoStatus().isEmpty());
    const QList<TAmostra> a = w.dm().amostras(1);
    QCOMPARE(a.size(), 6); // Esc at the sixth sample; later packets are dropped
    for (int i = 1; i <= 6; ++i) {
        // The first three samples were taken under stage 1's 50 W; F2 after the third zeroes the
        // load for the rest.
        QCOMPARE(a[i - 1].Carga, i <= 3 ? 50.0 : 0.0);
        // The uptake formula follows the zero load too: 300 / 70 for samples 4 to 6.
        QVERIFY(proximo(a[i - 1].VO2RelCarga, (12 * a[i - 1].Carga + 300) / Peso));
    }
}

void TstE2eTest::cancelarNaJanelaDeEstagioEncerraSemGravar()
{
    MessagesRecorder rec(true);
    Bancada b;
    TfrmPrincipal &w = *b.janela;
    b.esperarDispositivos();
    bool visivel = false;
    QString estagios, carga;
    connect(b.controlador, &ControladorTeste::amostraFechada, this, [&](int n) {
        if (n != 12) // 120 s: the warning came at 115 s, the stage ends after this sample
            return;
        TfrmTempoIntervalo *janela = b.controlador->janelaEstagio();
        visivel = janela->isVisible();
        estagios = janela->cpEstagio()->text();
        carga = janela->cpCarga()->text();
        // Clicking cancel here ends the run; the threshold dialog below still opens, and
        // cancelling there discards the test.
        janela->btCancelar()->click(); // "Interromper Avaliação?": "Sim"
    });
    QSignalSpy encerrado(b.controlador, &ControladorTeste::testeEncerrado);
    Roteiro roteiro({NovaAvaliacaoPreenchida(),
                     InicioConfirmado(),
                     {"TfrmFCLimiar", [](QWidget *m) {
                          auto *dlg = static_cast<TfrmFCLimiar *>(m);
                          // The threshold dialog lists exactly the 12 samples taken before the
                          // interruption.
                          QCOMPARE(dlg->RowCount(), 12);
                          dlg->btCancelar()->click(); // "Cancelar Avaliação?": "Sim"
                      }}});
    w.acao(Acao::NovaAvaliacao)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(encerrado.count(), 1, 60000);
    // Three windows: new evaluation, start, and threshold. The test-type window never comes up.
    QCOMPARE(roteiro.feitos(), 3);
    QVERIFY(visivel);
    QCOMPARE(estagios, QStringLiteral("05"));
    // The stage-change window shows the next stage's load, stage 2 at 100 W, in Brazilian format.
    QCOMPARE(carga, QStringLiteral("100,0"));
    QVERIFY(rec.contains(QStringLiteral("Interromper Avaliação?")));
    QVERIFY(!b.controlador->janelaEstagio()); // destroyed with the end of the test
    QVERIFY(w.dm().todasAvaliacoes().isEmpty());
    QVERIFY(w.acao(Acao::NovaAvaliacao)->isEnabled());
    // The discarded test keeps its journal, every sample in it, marked discarded.
    const QStringList diarios = ArquivosDiario(b.dados.path());
    QCOMPARE(diarios.size(), 1);
    const std::optional<DiarioLido> diario =
        LerDiario(CaminhoDiario(b.dados.path(), diarios.first()), nullptr);
    QVERIFY(diario);
    QVERIFY(diario->descartado);
    // The journal keeps all 12 samples even though nothing was stored in the database.
    QCOMPARE(diario->dados->NumAmostras, 12);
}

void TstE2eTest::fcManualEntraNasAmostras()
{
    MessagesRecorder rec(true);
    // With automatic acquisition off, the heart rate comes from the manual controls, starting at
    // the resting rate typed in the dialog.
    Bancada b(false);
    TfrmPrincipal &w = *b.janela;
    b.esperarDispositivos();
    // The main window's manual heart-rate controls, used because this run goes through the
    // window's own controller.
    const ControlesFCManual d = w.controlesFCManual();
    bool controlesVisiveis = false;
    QString fcDepoisDoErro;
    connect(b.controlador, &ControladorTeste::amostraFechada, this, [&](int n) {
        if (n == 2) {
            controlesVisiveis = d.spFC->isVisible() && d.btFCOK->isVisible();
            d.spFCSobe->click(); // 60 -> 61
            d.cpFC->setText(QStringLiteral("300"));
            d.btFCOK->click(); // refused: the value in use stays 61
            fcDepoisDoErro = d.instFC->text();
        }
        if (n == 4)
            QTest::keyClick(&w, Qt::Key_Escape);
    });
    QSignalSpy encerrado(b.controlador, &ControladorTeste::testeEncerrado);
    Roteiro roteiro(
        {NovaAvaliacaoPreenchida(), InicioConfirmado(), LimiarNoGrafico(3), TipoDoTeste(true)});
    w.acao(Acao::NovaAvaliacao)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(encerrado.count(), 1, 60000);
    QCOMPARE(roteiro.feitos(), 4);
    QVERIFY(controlesVisiveis);
    QCOMPARE(fcDepoisDoErro, QStringLiteral("61"));
    QVERIFY(rec.contains(MsgFCManualInvalida));
    QVERIFY(!d.spFC->isVisible());
    const QList<TAmostra> a = w.dm().amostras(1);
    QCOMPARE(a.size(), 4);
    // Samples 1 and 2 use the resting 60. The raise to 61, made as sample 2 closed, applies from
    // sample 3 on, and the rejected 300 never does.
    QCOMPARE(QList<int>({a[0].FC, a[1].FC, a[2].FC, a[3].FC}), QList<int>({60, 60, 61, 61}));
    // The stored row records that the heart rate was entered by hand.
    QCOMPARE(w.dm().avaliacao(1)->AquisicaoFC, QStringLiteral("MANUAL"));
}

void TstE2eTest::cancelarInicioVoltaAoOcioso()
{
    MessagesRecorder rec(true);
    Bancada b;
    TfrmPrincipal &w = *b.janela;
    b.esperarDispositivos();
    QSignalSpy iniciado(b.controlador, &ControladorTeste::testeIniciado);
    Roteiro roteiro({NovaAvaliacaoPreenchida(),
                     {"TfrmInicio", [](QWidget *m) {
                          static_cast<TfrmInicio *>(m)->btCancelar()->click(); // "Sim"
                      }}});
    w.acao(Acao::NovaAvaliacao)->trigger();
    // Only the two dialogs come up; cancelling the start window leaves the test unstarted.
    QCOMPARE(roteiro.feitos(), 2);
    QCOMPARE(iniciado.count(), 0);
    QCOMPARE(b.controlador->fase(), ControladorTeste::Fase::Ocioso);
    QVERIFY(w.acao(Acao::NovaAvaliacao)->isEnabled());
    QVERIFY(w.dispositivos().pollingEnabled());
    QVERIFY(!w.dispositivos().acquiring());
    // The confirmation is the only message: no error or warning.
    QCOMPARE(rec.texts(), QStringList({"Interromper Avalição?"}));
}

void TstE2eTest::interfaceAusenteAvisaENaoInicia()
{
    MessagesRecorder rec(true);
    // A silent interface makes the poller report it as not found, while the receiver still
    // answers.
    SimFaults mudo;
    mudo.silent = true;
    Bancada b(true, mudo);
    TfrmPrincipal &w = *b.janela;
    // Waits for the interface to be reported missing rather than found.
    b.esperarDispositivos(false);
    QSignalSpy encerrado(b.controlador, &ControladorTeste::testeEncerrado);
    Roteiro roteiro({NovaAvaliacaoPreenchida(), InicioConfirmado()});
    w.acao(Acao::NovaAvaliacao)->trigger();
    QCOMPARE(roteiro.feitos(), 2);
    QCOMPARE(rec.texts(),
             QStringList({"Interface do Ventrix não encontrada! Verifique a Comunicação."}));
    // The end signal fires once even though the start signal never did, so listeners still see the
    // attempt close.
    QCOMPARE(encerrado.count(), 1);
    QVERIFY(!w.dispositivos().acquiring());
    QVERIFY(w.dispositivos().pollingEnabled());
    QVERIFY(w.acao(Acao::NovaAvaliacao)->isEnabled());
    QVERIFY(w.dm().todasAvaliacoes().isEmpty());
}

// The numbering query fails (another program holds the file's write lock): no number, no test,
// and the stored evaluations stay as they are.
void TstE2eTest::semNumeroDeAvaliacaoNaoInicia()
{
    MessagesRecorder rec(true);
    Bancada b;
    TfrmPrincipal &w = *b.janela;
    // The window's current evaluation data, given two numbered samples, is stored seven times as
    // evaluations 1 to 7.
    TDados &dados = w.estado().avaliacao().dados();
    dados.NumAmostras = 2;
    dados.Amostras[1].SeqAmostra = 1;
    dados.Amostras[2].SeqAmostra = 2;
    for (int n = 1; n <= 7; ++n) {
        dados.Avaliacao = n;
        AvMestreLinha linha;
        linha.lerDeDados(dados);
        QCOMPARE(w.dm().gravarAvaliacao(dados, linha, ModoGravacao::Nova),
                 ResultadoGravacao::Gravada);
    }
    QSignalSpy iniciado(b.controlador, &ControladorTeste::testeIniciado);
    Roteiro roteiro({}); // no window may come up
    {
        // The lock exists only for the trigger; leaving the block releases it before the checks.
        BloqueioExterno bloqueio(w.dm());
        w.acao(Acao::NovaAvaliacao)->trigger();
    }
    QCOMPARE(rec.messages.size(), 1);
    QCOMPARE(rec.last().kind, MessageKind::Error);
    QVERIFY2(
        rec.last().text.startsWith(QStringLiteral("Não foi possível numerar a nova avaliação: ")),
        qPrintable(rec.last().text));
    QVERIFY(roteiro.inesperados.isEmpty());
    QCOMPARE(iniciado.count(), 0);
    QCOMPARE(b.controlador->fase(), ControladorTeste::Fase::Ocioso);
    QVERIFY(w.acao(Acao::NovaAvaliacao)->isEnabled());
    QVERIFY(w.dispositivos().pollingEnabled());
    // The failed numbering leaves the seven seeded evaluations untouched.
    QCOMPARE(w.dm().todasAvaliacoes().size(), 7);
}

// The controller shows a test only through the display it is given: a display of the test's own
// records the reset readings, the clock of every packet, the status texts, each sample's readings
// and its chart, while the main window's own widgets stay as they were.
void TstE2eTest::controladorMostraSoNoDisplayRecebido()
{
    MessagesRecorder rec(true);
    Bancada b;
    TfrmPrincipal &w = *b.janela;
    b.esperarDispositivos();
    DisplayGravador display;
    // A second controller over the same window draws only on the recorder, so anything on the main
    // window's widgets would come from elsewhere.
    ControladorTeste controlador(w, display);
    connect(&controlador, &ControladorTeste::amostraFechada, this, [&controlador](int n) {
        // Esc goes to this controller directly, since the key on the window would reach the
        // window's own controller.
        if (n == 3)
            controlador.teclaEsc();
    });
    QSignalSpy encerrado(&controlador, &ControladorTeste::testeEncerrado);
    Roteiro roteiro({NovaAvaliacaoPreenchida(),
                     InicioConfirmado(),
                     {"TfrmFCLimiar", [](QWidget *m) {
                          static_cast<TfrmFCLimiar *>(m)->btCancelar()->click(); // "Sim"
                      }}});
    // Started directly, without the window's "&Nova" action, which belongs to the other
    // controller.
    controlador.IniciarTeste();
    QTRY_COMPARE_WITH_TIMEOUT(encerrado.count(), 1, 60000);
    QCOMPARE(roteiro.feitos(), 3);

    const TDados &dados = w.avaliacao().dados();
    QCOMPARE(dados.NumAmostras, 3);
    QStringList relogio;
    // One clock text per second from 0 to 30 s, the three samples' time, 31 entries in all.
    for (int s = 0; s <= 3 * TempoAmostragem; ++s)
        relogio << TextoRelogio(s);
    QCOMPARE(display.relogio, relogio);
    // "Collecting" when the test starts, then an empty text when it ends.
    QCOMPARE(display.status, QStringList({TextoStatusColetando, QString()}));
    QCOMPARE(display.unidades, QStringList{QStringLiteral("watts")});
    // The reset shows "0,0", then each sample's VE in the "%6.1f" format with the spaces trimmed.
    QStringList ve{QStringLiteral("0,0")};
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(dados.Amostras[i].VE > 0);
        ve << Formato::printfTrim("%6.1f", dados.Amostras[i].VE);
    }
    QCOMPARE(display.leituras[Leitura::instVE], ve);
    // Only two load texts over three samples: the reset and stage 1's 50 W.
    QCOMPARE(display.leituras[Leitura::instCarga], QStringList({"0,0", "50,0"}));
    // Later heart-rate texts depend on the simulator, so only the reset and the first reading are
    // fixed.
    QCOMPARE(display.leituras[Leitura::instFC].mid(0, 2), QStringList({"0", "60"}));
    QCOMPARE(display.graficos, QList<QSize>(4, QSize(320, 200))); // the frame, then each sample

    // Nothing reached the main window's own display.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("cpRelogio"))->text(),
             QStringLiteral("00:00:00"));
    // The window's panels still show their reset values.
    QCOMPARE(w.painel(Leitura::instVE)->valor()->text(), QStringLiteral("0,0"));
    QCOMPARE(w.painel(Leitura::instFC)->valor()->text(), QStringLiteral("0"));
    QVERIFY(w.findChild<QLabel *>(QStringLiteral("imGrafico"))->isHidden());
    QVERIFY(b.textoStatus().isEmpty());
}

void TstE2eTest::inicioAbandonadoVoltaAoOcioso_data()
{
    QTest::addColumn<FalhaInicio>("falha");
    QTest::addColumn<QString>("mensagem");  // the start of the last message; empty: none
    QTest::addColumn<int>("encerramentos"); // testeEncerrado once the dialog was confirmed
    // Neither of the first two rows ever confirms a dialog, so no end signal is expected for them.
    QTest::newRow("no number") << FalhaInicio::SemNumero
                               << "Não foi possível numerar a nova avaliação: " << 0;
    QTest::newRow("new-evaluation dialog cancelled")
        << FalhaInicio::NovaAvaliacaoCancelada << QString() << 0;
    QTest::newRow("start window cancelled")
        << FalhaInicio::InicioCancelado << "Interromper Avalição?" << 1;
    QTest::newRow("interface missing")
        << FalhaInicio::InterfaceAusente << "Interface do Ventrix não encontrada!" << 1;
    QTest::newRow("receiver missing")
        << FalhaInicio::ReceiverAusente << "Frequencímetro não encontrado!" << 1;
    QTest::newRow("countdown cancelled")
        << FalhaInicio::ContagemCancelada << "Interromper teste?" << 1;
}

// Whatever step a start is given up at, the program is idle as before: actions, menus and poller
// on, no acquisition, no manual heart-rate controls, no status text, no stage-change window,
// nothing stored, and the next "&Nova" opens the new-evaluation dialog again.
void TstE2eTest::inicioAbandonadoVoltaAoOcioso()
{
    QFETCH(FalhaInicio, falha);
    QFETCH(QString, mensagem);
    QFETCH(int, encerramentos);
    MessagesRecorder rec(true);
    SimFaults mudo;
    mudo.silent = true;
    // Manual heart rate (its controls show once the test is prepared) except where the missing
    // receiver is the fault.
    const bool aquisicaoFC = falha == FalhaInicio::ReceiverAusente;
    // Only the device named by the fault is silenced; the other answers as usual.
    Bancada b(aquisicaoFC, falha == FalhaInicio::InterfaceAusente ? mudo : SimFaults{},
              falha == FalhaInicio::ReceiverAusente ? mudo : SimFaults{});
    TfrmPrincipal &w = *b.janela;
    // The missing-receiver row waits for the interface to be found and the receiver reported
    // missing, a state esperarDispositivos does not cover.
    if (falha == FalhaInicio::ReceiverAusente)
        QTRY_VERIFY_WITH_TIMEOUT(!w.limiarNaoEncontrado() && w.receiverNaoEncontrado(), 20000);
    else
        b.esperarDispositivos(falha != FalhaInicio::InterfaceAusente);
    // Written after the bench, which set the countdown to 0, so this row alone gets a countdown
    // window to cancel.
    if (falha == FalhaInicio::ContagemCancelada)
        Settings::gravarTempoRegressivo(30);

    const Roteiro::Passo cancelarNovaAvaliacao = {
        "TfrmNovaAvaliacao", [](QWidget *m) { static_cast<QDialog *>(m)->reject(); }};
    QList<Roteiro::Passo> passos;
    switch (falha) {
    case FalhaInicio::SemNumero:
        // The failed numbering stops before any window appears, so no steps are given.
        break;
    case FalhaInicio::NovaAvaliacaoCancelada:
        passos = {cancelarNovaAvaliacao};
        break;
    case FalhaInicio::InicioCancelado:
        passos = {NovaAvaliacaoPreenchida(),
                  {"TfrmInicio",
                   [](QWidget *m) { static_cast<TfrmInicio *>(m)->btCancelar()->click(); }}};
        break;
    case FalhaInicio::InterfaceAusente:
    case FalhaInicio::ReceiverAusente:
        passos = {NovaAvaliacaoPreenchida(), InicioConfirmado()};
        break;
    case FalhaInicio::ContagemCancelada:
        passos = {NovaAvaliacaoPreenchida(),
                  InicioConfirmado(),
                  {"TfrmTempoRegressivo", [](QWidget *m) {
                       static_cast<TfrmTempoRegressivo *>(m)->btCancelar()->click();
                   }}};
        break;
    }
    QSignalSpy iniciado(b.controlador, &ControladorTeste::testeIniciado);
    QSignalSpy encerrado(b.controlador, &ControladorTeste::testeEncerrado);
    {
        // The script and the lock live only in this block. Releasing them before the checks lets
        // the final "&Nova" number an evaluation and use its own script.
        Roteiro roteiro(passos);
        std::optional<BloqueioExterno> bloqueio;
        if (falha == FalhaInicio::SemNumero)
            bloqueio.emplace(w.dm());
        w.acao(Acao::NovaAvaliacao)->trigger();
        // Every planned step ran, no more and no fewer.
        QCOMPARE(roteiro.feitos(), passos.size());
        QVERIFY(roteiro.inesperados.isEmpty());
    }
    if (mensagem.isEmpty())
        QVERIFY(rec.messages.isEmpty());
    else
        QVERIFY2(rec.last().text.startsWith(mensagem), qPrintable(rec.last().text));

    QCOMPARE(iniciado.count(), 0);
    QCOMPARE(encerrado.count(), encerramentos);
    QCOMPARE(b.controlador->fase(), ControladorTeste::Fase::Ocioso);
    QVERIFY(!b.controlador->janelaEstagio());
    for (Acao a : {Acao::CadAvaliados, Acao::NovaAvaliacao, Acao::VisualizarAvaliacao,
                   Acao::parametros, Acao::Backup, Acao::Fechar})
        QVERIFY(w.acao(a)->isEnabled());
    for (const char *menu : {"mnCadastro", "mnAvaliacoes", "mnConfiguracoes"})
        QVERIFY2(w.findChild<QMenu *>(QLatin1String(menu))->menuAction()->isEnabled(), menu);
    QVERIFY(w.findChild<QAction *>(QStringLiteral("mnFechar"))->isEnabled());
    QVERIFY(w.dispositivos().pollingEnabled());
    QVERIFY(!w.dispositivos().acquiring());
    const ControlesFCManual fc = w.controlesFCManual();
    // The manual-entry controls are hidden again, while the heart-rate reading itself stays
    // visible.
    QVERIFY(fc.spFC->isHidden() && fc.btFCOK->isHidden() && fc.cpFC->isHidden());
    QVERIFY(!fc.instFC->isHidden());
    QVERIFY(b.textoStatus().isEmpty());
    // No abandoned step stores an evaluation.
    QVERIFY(w.dm().todasAvaliacoes().isEmpty());

    Roteiro outra({cancelarNovaAvaliacao});
    // Reaching the new-evaluation dialog again proves the controller accepts a fresh start.
    w.acao(Acao::NovaAvaliacao)->trigger();
    QCOMPARE(outra.feitos(), 1);
}

QTEST_MAIN(TstE2eTest)
#include "tst_e2e_test.moc"
