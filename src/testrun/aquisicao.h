#pragma once
// The live part of a test: the data packets of the two devices, in arrival order, turned into
// samples of the evaluation record. The device thread reads the links (PassoAquisicao) and hands
// every data packet over; this class keeps the test clock (one interface packet is one second),
// closes a sample every sampling period, advances the protocol's stages and says what the window
// has to show or do. It never opens a window and never touches a serial link.
#include "data/records.h"
#include "testrun/estado_teste.h"

#include <QString>
#include <optional>

class DiarioTeste;

// Texts the window shows for the acquisition.
inline const QString TextoStatusColetando = QStringLiteral(
    "Coletando... (Pressione: F2 - Finalizar Teste e iniciar Recuperação com Cargas Zeradas ou "
    "ESC - para Encerrar Teste)");
inline const QString TextoStatusRecuperacao =
    QStringLiteral("Recuperação com Cargas Zeradas... (Pressione ESC para Encerrar Teste)");
inline const QString MsgDivisaoRpmZero = QStringLiteral("Erro de Divisão por zero! RPM = 0.");
inline const QString MsgFCManualInvalida =
    QStringLiteral("A Frequência Cardíaca informada não é válida!");

// Highest heart rate the operator may type.
constexpr int FCManualMaxima = 250;

// Why the test must end now (Esc and the stage-change window's cancel are the window's own).
enum class FimTeste { Nenhum, LimiteAmostras, DuracaoTotal };

// Picture of the next stage's load in the stage-change window.
enum class FiguraCarga { Watts, KmH, Kgfm };

// Arming of the stage-change window, five seconds before the current stage ends.
struct AvisoEstagio {
    int estagiosRestantes = 0; // stages still to come (shown with two digits)
    int segundos = 0;          // the window's countdown (5)
    double cargaProxima = 0;   // load of the next stage in the protocol's unit (0 after the last)
    FiguraCarga figura = FiguraCarga::Watts;
};

// What closing one sample produced. The sample itself is dados.Amostras[numero].
struct AmostraFechada {
    int numero = 0;              // 0 when no sample could be closed (the record is full)
    bool minutoCompleto = false; // the sample ends a whole minute: VEMed is set (instVEMed)
    bool trocaEstagio = false;   // the stage ended: hide the stage-change window, show cargaExibida
    double cargaExibida = 0;     // instCarga after a stage change (kgfm or the protocol's unit)
    bool erroDivisaoRpm = false; // cycle in watts with Rpm 0: show MsgDivisaoRpmZero
};

// Result of one data packet of the threshold interface.
struct ResultadoPacote {
    int pulsos = 0;
    std::optional<AmostraFechada> amostra;
    std::optional<AvisoEstagio> avisoEstagio;
    FimTeste fim = FimTeste::Nenhum;
    int minutos = 0; // whole minutes of test time (the clock)
};

// Heart rate after a receiver beat: FCMedia and its percentage of the predicted maximum.
struct LeituraFC {
    quint16 fcMedia = 0;
    double percentualFCMax = 0;
};

// Result of confirming a manual heart rate.
struct ResultadoFCManual {
    bool valido = false; // false: show MsgFCManualInvalida, the previous value stays in use
    quint16 fc = 0;
    double percentualFCMax = 0;
};

class Aquisicao
{
public:
    // The three records belong to the caller and must outlive this object.
    Aquisicao(TDados &dados, const TProtocolo &protocolo, EstadoTeste &estado);

    // Start of acquisition: every BufferFC cell (and so FCMedia) and the manual heart rate start
    // at the resting heart rate; the buffer's write index starts at 0.
    void iniciar();

    // One data packet of the threshold interface (one second of test) that brought `pulsos`
    // ventilation pulses, already halved with the carry (the device step does that).
    ResultadoPacote receberPulsos(int pulsos);
    // The same from the packet's raw count C, halved here with EstadoTeste::HalfPulseCarry (two
    // counts are one pulse, an odd count is carried to the next packet). For callers that feed
    // counts themselves (simulations); never mix with receberPulsos in one test.
    ResultadoPacote receberContagem(quint16 contagem);
    // One beat period of the heart-rate receiver in ms (A + B of its data packet).
    LeituraFC receberPeriodoReceiver(quint16 periodoMs);

    // F2: every later sample has load 0 (the stages go on counting). There is no way back.
    void iniciarRecuperacao();
    // The manual entry's confirm button: 0..250 is taken, anything else is refused.
    ResultadoFCManual confirmarFCManual(int valor);
    // The up/down button of the manual entry: the new value, or nothing at the limits 0 and 250.
    static std::optional<int> passoFCManual(int atual, int passo);

    // Closes the sample of the current sampling period. The one place where a sample is made,
    // so the one place where it is handed to the test's journal.
    AmostraFechada FecharAmostra();
    // The journal every closed sample goes to (none: not journalled). It must outlive this
    // object or be unset first.
    void registrarDiario(DiarioTeste *diario) { m_diario = diario; }

    // End of the test by the record being full (1440 samples) or the clock reaching the
    // protocol's total duration.
    FimTeste verificarFim() const;
    // After the end every further packet is ignored.
    void encerrar() { m_encerrado = true; }
    bool encerrado() const { return m_encerrado; }

    // Whole minutes of test time.
    int minutos() const;
    // Stage-change warning due at this test second (five seconds before the stage ends).
    std::optional<AvisoEstagio> verificarAvisoEstagio() const;

private:
    const TEstagio &estagio(int numero) const;

    TDados &m_dados;
    const TProtocolo &m_protocolo;
    EstadoTeste &m_estado;
    bool m_encerrado = false;
    DiarioTeste *m_diario = nullptr;
};

// The clock text of a test time: up to 60 minutes "00:mm:ss" (so 60 min 5 s is "00:60:05"),
// above that "hh:mm:ss".
QString TextoRelogio(quint32 segundos);
