#pragma once
// "Parâmetros": the system parameters dialog (client 306 x 432, centred on the screen). It edits
// the sample period, the countdown, the heart-rate acquisition mode, the protocol of new tests
// and the calibration index; values reach the settings store only on "&Confirmar".
//
// The calibration button opens the calibration dialog through a hook the device dialogs install
// (definirCalibracao); while no hook is installed the button is disabled.
#include "data/data_module.h"
#include "registry/parametros.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

class TfrmParametros : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmParametros(TfrmDM &dm, QWidget *parent = nullptr);

    // Runs the calibration dialog; returns the result text for the index field on OK.
    using Calibracao = std::function<std::optional<QString>(QWidget *parent)>;
    static void definirCalibracao(Calibracao calibracao);

    // The protocol number shown in the dialog, 0 when it is not a number (the new-evaluation
    // dialog takes it after the dialog closed).
    int protocoloMostrado() const;

    // The commands, also bound to the controls.
    void cpProtocoloChange();
    void cpProtocoloNomeChange();
    void btNovoProtocoloClick();
    void btCalPulsoMMClick();
    bool cpICExit(); // false when the index was reported invalid
    void btConfirmarClick();

    QComboBox *cpTempoAmostragem, *cpProtocolo, *cpProtocoloNome;
    QSpinBox *cpTempoRegressivo;
    QRadioButton *cpAutomatica, *cpManual;
    QLineEdit *cpIC;
    QToolButton *btNovoProtocolo, *btCalPulsoMM;
    QPushButton *btConfirmar, *btCancelar;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void showEvent(QShowEvent *ev) override;

private:
    void preencherProtocolos();

    TfrmDM &m_dm;
    QList<Parametros::ItemProtocolo> m_protocolos;
    bool m_aquisicaoFC = true;
};
