#pragma once
// "Parâmetros": the system parameters dialog (306 pixels wide, centred on the screen). It edits
// the sample period, the countdown, the heart-rate acquisition mode, the protocol of new tests,
// the calibration index and the database of the next start (this station's own or a shared
// PostgreSQL server); values reach the settings store only on "&Confirmar".
//
// "Testar Conexão" tries the typed server on a worker thread (its own connection, a few seconds
// at most), the window repainting meanwhile; while it runs the dialog cannot be confirmed or
// closed.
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
class QThread;
class QVBoxLayout;
class QToolButton;

class TfrmParametros : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmParametros(TfrmDM &dm, QWidget *parent = nullptr);
    ~TfrmParametros() override;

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
    bool cpICExit();     // false when the index was reported invalid
    void cpBancoClick(); // the server's fields only for the server
    void btTestarConexaoClick();
    bool testandoConexao() const { return m_teste != nullptr; }
    void btConfirmarClick();
    void reject() override; // ignored while the connection test runs

    QComboBox *cpTempoAmostragem, *cpProtocolo, *cpProtocoloNome;
    QSpinBox *cpTempoRegressivo;
    QRadioButton *cpAutomatica, *cpManual;
    QLineEdit *cpIC;
    QToolButton *btNovoProtocolo, *btCalPulsoMM;
    QPushButton *btConfirmar, *btCancelar;
    QRadioButton *cpBancoLocal, *cpBancoServidor;
    QLineEdit *cpServidor, *cpPorta, *cpBanco, *cpUsuario;
    QPushButton *btTestarConexao;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void showEvent(QShowEvent *ev) override;

private:
    void preencherProtocolos();
    QWidget *criarGrupoBanco(QVBoxLayout *layout);
    Parametros::ValoresBanco valoresBanco() const;
    void mostrarResultadoTeste(const EnderecoServidor &servidor,
                               const BancoDados::TesteServidor &resultado);

    TfrmDM &m_dm;
    QList<Parametros::ItemProtocolo> m_protocolos;
    bool m_aquisicaoFC = true;
    QWidget *m_camposServidor = nullptr;
    Parametros::ValoresBanco m_bancoAberto; // as stored when the dialog opened
    QThread *m_teste = nullptr;
};
