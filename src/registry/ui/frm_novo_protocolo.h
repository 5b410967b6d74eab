#pragma once
// The protocol editor "Novo Protocolo" / "Alterar Protocolo" (client 290 x 527): one protocol
// edited stage by stage. The rules live in EditorProtocolo; this window forwards each operator
// action to it and mirrors what it shows. "&Inserir"/"&Alterar" writes the protocol and its
// stages (one transaction) and closes with OK; "C&ancelar" (or Escape) writes nothing.
#include "data/data_module.h"
#include "registry/editor_protocolo.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

class TfrmNovoProtocolo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNovoProtocolo(TfrmDM &dm, QWidget *parent = nullptr);

    // Creates a protocol (the parameters dialog's "Novo Protocolo..."): the next code, a new
    // cycle protocol of one regular stage in kgfm. True when it was saved; *novoCodigo is its
    // code.
    static bool criarNovo(TfrmDM &dm, QWidget *parent, int *novoCodigo = nullptr);

    // Loads the record to edit (new: Protocolos::novoProtocolo; change: a loaded protocol).
    void abrir(const TProtocolo &protocolo, EditorProtocolo::Modo modo);
    EditorProtocolo &editor() { return m_editor; }
    const TProtocolo &protocolo() const { return m_editor.protocolo(); }

    QLineEdit *cpProtocolo, *cpNome, *cpCarga, *cpCargaIncr, *cpInclinacao, *cpInclinacaoIncr;
    QComboBox *cpTipoErgometro, *cpUnidCarga;
    QSpinBox *cpNumEstagios, *cpDuracao, *cpRPM;
    QRadioButton *cpRegulares, *cpIrregulares;
    QLabel *cpEstagioAtual, *lbCarga, *lbRPM, *lbInclinacao, *lbInclinacaoIncr;
    QToolButton *btAnterior, *btProximo, *btAplicar, *btCancel;
    QPushButton *btInserir, *btCancelar;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void showEvent(QShowEvent *ev) override;

private:
    void espelhar();
    void btInserirClick();

    TfrmDM &m_dm;
    EditorProtocolo m_editor;
};
