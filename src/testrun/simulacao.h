#pragma once
// A test on the in-process simulator, from the subject's data to the stored evaluation, without
// windows: the checks of the new-evaluation dialog, the test start, the whole acquisition over
// the simulated devices at full speed with automatic heart rate, the choice of the threshold,
// the analysis with a given answer "Máximo" / "Submáximo" and the save under the next free
// number. Nothing is stored unless every step succeeded.
#include "data/data_module.h"
#include "testrun/estado_teste.h"
#include "testrun/run_headless.h"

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
};

struct ResultadoSimulacao {
    bool ok = false;
    QString erro;       // why nothing was stored
    int avaliacao = 0;  // the stored evaluation's number
    QStringList avisos; // the analysis's warnings, and the cadence-0 message when it occurred
    FimExecucao fim = FimExecucao::DuracaoTotal;
};

// Runs the test with the settings values `parametros` (sampling period, calibration index;
// the acquisition is automatic whatever they say). `dados` and `protocolo` are the records the
// test fills; afterwards they hold the stored evaluation and the loaded protocol.
ResultadoSimulacao SimularAvaliacao(TfrmDM &dm, const PedidoSimulacao &pedido,
                                    const ParametrosTeste &parametros, TDados &dados,
                                    TProtocolo &protocolo);
