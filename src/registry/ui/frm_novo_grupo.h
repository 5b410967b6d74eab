#pragma once
// The group record dialog "Novo Grupo" / "Alterar Grupo" (306 x 228), with the same contract as
// the person dialog: criarNovo() shows the next code read-only and inserts the row on OK;
// alterar() updates it. The name is required. Group 0 "INDIVIDUAL" is never changed.
#include "data/data_module.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmNovoGrupo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNovoGrupo(TfrmDM &dm, QWidget *parent = nullptr);

    // Creates a group on the spot. True when a row was inserted; *novoCodigo is its code.
    static bool criarNovo(TfrmDM &dm, QWidget *parent, int *novoCodigo = nullptr);
    // Changes group `codigo` (never group 0). False when there is no such group or on cancel.
    static bool alterar(TfrmDM &dm, int codigo, QWidget *parent);

    // A new row with the next code; false, after saying why, when that code cannot be read
    // (the dialog is not to be shown then).
    bool prepararNovo();
    void prepararAlteracao(const GrupoLinha &linha);
    const GrupoLinha &linha() const { return m_linha; }
    bool novo() const { return m_novo; }

    void btInserirClick();

    QLineEdit *cpGrupo, *cpNome, *cpTemporada, *cpObservacao;
    QPushButton *btInserir, *btCancelar;

protected:
    void showEvent(QShowEvent *ev) override;

private:
    TfrmDM &m_dm;
    GrupoLinha m_linha;
    bool m_novo = true;
};
