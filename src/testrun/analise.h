#pragma once
// End-of-test analysis: completes every derived value of an evaluation from its samples, the
// threshold heart rate the operator picked (dados.FCLimiar / FCLimiarAmostra) and the operator's
// answer "Máximo" / "Submáximo". It asks nothing and stores nothing: the window asks the
// questions before, shows the warnings and saves the record after.
#include "data/records.h"

#include <QString>
#include <QStringList>

// Texts of the analysis step that the window shows.
inline const QString TituloTipoTeste = QStringLiteral("Selecionar Tipo do Teste...");
inline const QString OpcaoMaximo = QStringLiteral("Máximo");
inline const QString OpcaoSubmaximo = QStringLiteral("Submáximo");
inline const QString PerguntaCancelarAvaliacao = QStringLiteral("Cancelar Avaliação?");
inline const QString TituloProgressoGravacao = QStringLiteral("Salvando...");
inline const QString AvisoEstagiosIrregulares =
    QStringLiteral("O Teste será considerado SUBMÁXIMO, porém os cálculos serão\n"
                   "efetuados como em um Teste MÁXIMO, pois os Estágios são Irregulares!");
inline const QString AvisoFCAcimaEstimada = QStringLiteral(
    "O Teste será considerado SUBMÁXIMO, porém os cálculos serão efetuados como em um\n"
    "Teste MÁXIMO, pois a FC Máxima Atingida é maior que a FC Máxima Estimada pela Idade!");
// "Avaliação N foi salva com sucesso!"
QString MensagemAvaliacaoSalva(qint32 avaliacao);

// Texts of the evaluation row.
inline const QString TextoMaximo = QStringLiteral("MÁXIMO");
inline const QString TextoSubmaximo = QStringLiteral("SUBMÁXIMO");
inline const QString TextoCiclo = QStringLiteral("CICLO");
inline const QString TextoEsteira = QStringLiteral("ESTEIRA");
inline const QString TextoAquisicaoAutomatica = QStringLiteral("AUTOMÁTICA");
inline const QString TextoAquisicaoManual = QStringLiteral("MANUAL");

struct EntradaAnalise {
    bool maximo = true;       // the operator's answer: "Máximo" (true) or "Submáximo"
    int TempoAmostragem = 10; // seconds per sample
    int AmostrasMinuto = 6;   // 60 div TempoAmostragem
    bool AquisicaoFC = false; // heart rate acquired by the receiver
    // Re-analysis of a stored evaluation: its stored acquisition text, written back unchanged.
    // Empty after a new test (AquisicaoFC decides).
    QString AquisicaoFCArmazenada;
};

// What the first pass found about the stages.
struct PrimeiraPassagem {
    bool regular = true;       // every stage (as seen in the samples) has the same sample count
    int primeiraSequencia = 0; // the first completed run of equal loads after a load change
    int sequenciaFinal = 0;    // the run in progress after the last sample
};

struct ResultadoAnalise {
    PrimeiraPassagem passagem;
    bool projetado = false; // the submaximal projection was computed
    // Warnings to show, in this order, before saving (AvisoEstagiosIrregulares,
    // AvisoFCAcimaEstimada).
    QStringList avisos;
    // Values of the evaluation row that are not fields of TDados.
    QString TipoTeste;     // the operator's answer, also when computed as a maximal test
    QString TipoErgometro; // "CICLO" / "ESTEIRA"
    QString AquisicaoFC;   // "AUTOMÁTICA" / "MANUAL" or the stored text
    quint16 FCMaximaIdade = 0;
    double CargaMaxTempoSeg = 0; // test time of the maximal-load sample, seconds
    qint32 CargaMaxTempoMin = 0; // the same in whole minutes (as stored)
};

// First pass over the samples: treadmill distances, speed and pace, DifVE, VEMed, DifVE4, DifFC,
// the heart-rate and load maxima, VO2RelCarga, the predicted maxima and the reserve factors.
// Safe to run more than once.
PrimeiraPassagem ExecutarPrimeiraPassagem(TDados &dados, const TProtocolo &protocolo,
                                          int tempoAmostragem, int amostrasMinuto);

// The whole analysis in place on `dados`: first pass, maximal VO2 (measured, or projected for a
// regular submaximal test that stopped below the predicted maximal heart rate), second pass.
// In the maximal case the projection fields are zeroed. No stored value is an infinity or NaN:
// a quotient with a zero denominator is stored as 0.
ResultadoAnalise AnalisarAvaliacao(TDados &dados, const TProtocolo &protocolo,
                                   const EntradaAnalise &entrada);

// Sampling timing of a stored evaluation: the time between samples 1 and 2; with a single sample
// its own end time; TempoAmostragemPadrao when that is not a positive period of at most 60 s.
int TempoAmostragemArmazenado(const TDados &dados);
