#pragma once
// "Parâmetros": the system parameters dialog (306 pixels wide, centred on the screen). It edits
// the sample period, the countdown, the heart-rate acquisition mode, the protocol of new tests,
// the calibration index and the database of the next start (this station's own or a shared
// PostgreSQL server); values reach the settings store only on "&Confirmar".
//
// "Testar Conexão" tries the typed server on a worker thread of the application's pool (its own
// connection, a few seconds at most), the window repainting meanwhile; while it runs the dialog
// cannot be confirmed. Closing the dialog meanwhile returns at once: the test is abandoned, its
// worker ends on its own and its answer is dropped (the application waits for it when it ends).
//
// The calibration button opens the calibration dialog through a hook its opener hands in (the
// main window's "Parâmetros" command does); without one the button is disabled.
#include "data/data_module.h"
#include "registry/parametros.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class QToolButton;

class TfrmParametros : public QDialog
{
    Q_OBJECT
public:
    // Runs the calibration dialog; returns the result text for the index field on OK.
    using Calibracao = std::function<std::optional<QString>(QWidget *parent)>;

    explicit TfrmParametros(TfrmDM &dm, QWidget *parent = nullptr, Calibracao calibracao = {});
    ~TfrmParametros() override;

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
    void reject() override; // also abandons a connection test that runs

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
    struct TesteConexao;
    void terminarTeste(const std::shared_ptr<TesteConexao> &teste, const EnderecoServidor &servidor,
                       const BancoDados::TesteServidor &resultado);
    void abandonarTeste();
    void mostrarResultadoTeste(const EnderecoServidor &servidor,
                               const BancoDados::TesteServidor &resultado);

    TfrmDM &m_dm;
    Calibracao m_calibracao; // empty: no calibration dialog
    QList<Parametros::ItemProtocolo> m_protocolos;
    bool m_aquisicaoFC = true;
    QWidget *m_camposServidor = nullptr;
    Parametros::ValoresBanco m_bancoAberto; // as stored when the dialog opened
    std::shared_ptr<TesteConexao> m_teste;  // the connection test that runs, if any
};
