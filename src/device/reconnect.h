#pragma once
// What the two communication commands of the main window do around their port dialog
// ("&Comunicação Limiar" for the threshold interface, "C&omunicação FC" for the heart-rate
// receiver). The serial work runs on the device thread; the question to switch to automatic
// heart-rate acquisition is asked on the window thread and its answer handed back.
//
// Use from the window, e.g. for the receiver:
//
//   BeginPortDialog(devices, DeviceKind::Receiver);    // poller off, ReceiverLink closed
//   ... show the port dialog "Comunicação - FC" ...
//   FinishReceiverPortDialog(devices, confirmed ? std::optional(port) : std::nullopt,
//                            [this] { return askOperator(PerguntaAquisicaoAutomatica); },
//                            [this](bool aquisicaoFC) { m_aquisicaoFC = aquisicaoFC; });
//
// Finish... returns at once; the poller is switched on again when the steps are done.
#include "device/poller.h"

#include <QString>
#include <functional>
#include <optional>

class DeviceThread;

// The question asked when the receiver answers while heart-rate acquisition is manual.
extern const QString PerguntaAquisicaoAutomatica;

// --- Device-thread steps (plain functions on DeviceLinks; tests call them directly) ----------

// Interface after its dialog: the port name := chosenPort when the operator confirmed one;
// Serial and HardwareLimiar are written (also after a cancel); with hardware type 1 the
// interface is opened and identified again, reaching state 1 when it answers with id 25.
void ReconnectInterface(DeviceLinks &links, const std::optional<QString> &chosenPort);

// Receiver after its dialog: the port name := chosenPort when confirmed; Serial2 is written; the
// receiver is opened and identified again (state 1 on id 41). True when the receiver answered
// while acquisition is manual, that is when the operator must be asked PerguntaAquisicaoAutomatica.
bool ReconnectReceiver(DeviceLinks &links, const std::optional<QString> &chosenPort);

// The answer: automatic acquisition := yes, written to AquisicaoFC in the store.
void ApplyAutomaticAcquisitionAnswer(DeviceLinks &links, bool yes);

// --- Window-thread flow ---------------------------------------------------------------------

// Before the dialog: poller off (grey pictures) and the device's own link closed, so the dialog
// shows its port as available.
void BeginPortDialog(DeviceThread &devices, DeviceKind device);

// After the "Comunicação - Limiar" dialog: the steps above on the device thread, then the poller
// on again and `done` called on the window thread.
void FinishInterfacePortDialog(DeviceThread &devices, const std::optional<QString> &chosenPort,
                               std::function<void()> done = {});

// After the "Comunicação - FC" dialog: the steps above on the device thread; when the receiver
// answered under manual acquisition, `askAutomatic` (the window's question
// PerguntaAquisicaoAutomatica to the operator) is called on the window thread and its answer
// applied; then the poller on again and `done` called with the resulting AquisicaoFC.
void FinishReceiverPortDialog(DeviceThread &devices, const std::optional<QString> &chosenPort,
                              std::function<bool()> askAutomatic,
                              std::function<void(bool aquisicaoFC)> done = {});
