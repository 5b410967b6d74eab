#pragma once
// The main window's commands that open the device dialogs:
//   - "&Comunicação Limiar" / "C&omunicação FC": poller off and the device's own link closed,
//     the port dialog, then the re-connection steps (reconnect.h) and the poller on again;
//   - the calibration hook of the parameters dialog;
//   - "Teste do Sensor", run inside the main window's sensor-test pattern.
#include "device/devices.h"

#include <QString>
#include <optional>

class JanelaPrincipal;
class QWidget;

void ExecutarComunicacao(JanelaPrincipal &principal, DeviceKind kind);
// The calibration dialog; the result text for the index field on "&Confirmar".
std::optional<QString> ExecutarCalibracao(JanelaPrincipal &principal, QWidget *parent);
// The sensor test dialog, modally (the caller switches actions and poller around it).
void MostrarTesteSensor(JanelaPrincipal &principal);
