#pragma once
// A test on the in-process simulator, from the subject's data to the stored evaluation, without
// windows: the checks of the new-evaluation dialog, the test start, the whole acquisition over
// the simulated devices at full speed with automatic heart rate, the choice of the threshold,
// the analysis with a given answer "Máximo" / "Submáximo" and the save under the next free
// number, taken when it is stored. Nothing is stored unless every step succeeded.
#include "data/data_module.h"
#include "testrun/analise.h"
#include "testrun/estado_teste.h"
#include "testrun/teste_sem_janelas.h"

#include <QString>
#include <QStringList>

struct PedidoSimulacao {
    int avaliado = 0;  // person code
    int protocolo = 0; // protocol code
    int minutos = 0;   // end when the clock reaches this; 0 = run the protocol to its end
    bool maximo = true;
    // Threshold heart rate; its sample is the first that reaches it. 0: the sample where the
    // simulated ventilation breaks, with that sample's heart rate.
    int fcLimiar = 0;
    // The simulated person: the second of the ventilatory break and the breath-to-breath
    // variation of the ventilation.
    SimPhysiology pessoa;
    // The dialog's fields, as typed (decimal comma or point).
    QString peso = QStringLiteral("70");
    int fcRepouso = 60;
    QString gordura = QStringLiteral("15");
    QString individuo = QStringLiteral("ATIVO");
    QString avaliador; // the current evaluator
    int ritmo = 0;     // interface packets per second; 0 = as fast as the simulator sends
    // The heart rate from this source (a strap) instead of the simulated serial receiver.
    FonteBatimentos fonteFC;
};

struct ResultadoSimulacao {
    bool ok = false;
    QString erro;       // why nothing was stored
    int avaliacao = 0;  // the stored evaluation's number
    QStringList avisos; // the analysis's warnings, and the cadence-0 message when it occurred
    FimExecucao fim = FimExecucao::DuracaoTotal;
};

// How a test collected without windows is closed: the threshold the operator would confirm in
// the threshold editor (`fcLimiar` > 0: the first sample that reaches it; 0: the sample where the
// simulated ventilation breaks) and the answer "Máximo" / "Submáximo".
struct RespostasEncerramento {
    bool maximo = true;
    int fcLimiar = 0;
    SimPhysiology pessoa; // the simulated person whose break is the threshold when fcLimiar is 0
};

// The end of a test without windows: threshold, analysis and the save of a new evaluation
// proposed as dados.Avaliacao (repeated once after the repair of sample rows an earlier failure
// left behind). Once stored, dados.Avaliacao and the result hold the number it is stored under.
ResultadoSimulacao AnalisarEGravarSemJanela(TfrmDM &dm, const RespostasEncerramento &respostas,
                                            const EntradaAnalise &entrada, TDados &dados,
                                            const TProtocolo &protocolo);

// `journal store`: the samples of journal `caminho`, analysed and stored as a new evaluation
// under the next free number, its observations marked as recovered. The journal is removed once
// the evaluation is stored. A journal LerDiario refuses, or one whose test is still running,
// stores nothing and stays.
ResultadoSimulacao GravarDiarioSemJanela(TfrmDM &dm, const QString &caminho,
                                         const RespostasEncerramento &respostas);

// The test runs with a journal in the database's data folder (the journals a discarded test
// left are removed first); the journal goes once the evaluation is stored and stays otherwise.
// Runs the test with the settings values `parametros` (sampling period, calibration index;
// the acquisition is automatic whatever they say). `dados` and `protocolo` are the records the
// test fills; afterwards they hold the stored evaluation and the loaded protocol.
ResultadoSimulacao SimularAvaliacao(TfrmDM &dm, const PedidoSimulacao &pedido,
                                    const ParametrosTeste &parametros, TDados &dados,
                                    TProtocolo &protocolo);
