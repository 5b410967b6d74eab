#pragma once
// The person record dialog "Novo Avaliado" / "Alterar Avaliado" (306 x 348).
//
// Contract, shared by the person registry, the new-evaluation dialog and the evaluation editor:
// - criarNovo(): the next code (highest stored + 1, 1 for an empty table) is shown read-only;
//   caption "Novo Avaliado", confirm button "&Inserir", birth date and sex empty. On OK the row
//   is inserted and its code returned; on cancel nothing is written.
// - alterar(): caption "Alterar Avaliado", confirm button "&Alterar", the row's values shown;
//   on OK the row is updated.
// The confirm button checks, in order, name, birth date, sex and height (1 to 3 m) and keeps the
// dialog open on the first failure, with the focus on that field. A failed write is shown as an
// error and the dialog stays open, so nothing typed is lost.
#include "data/data_module.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmNovoAvaliado : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNovoAvaliado(TfrmDM &dm, QWidget *parent = nullptr);

    // Creates a person on the spot. True when a row was inserted; *novoCodigo is its code.
    static bool criarNovo(TfrmDM &dm, QWidget *parent, int *novoCodigo = nullptr);
    // Changes person `codigo`. False when there is no such person or the operator cancelled.
    static bool alterar(TfrmDM &dm, int codigo, QWidget *parent);

    // Prepares the dialog for a new row with the next code, or for changing `linha`; then
    // exec() shows it; after Accepted the row has been written and linha() holds it.
    // prepararNovo() is false, after saying why, when the next code cannot be read (the dialog
    // is not to be shown then).
    bool prepararNovo();
    void prepararAlteracao(const AvaliadoLinha &linha);
    const AvaliadoLinha &linha() const { return m_linha; }
    bool novo() const { return m_novo; }

    void btInserirClick();

    QLineEdit *cpAvaliado, *cpNome, *cpApelido, *cpNascimento, *cpAltura, *cpModalidade, *cpPosicao,
        *cpObservacao;
    QComboBox *cpSexo;
    QPushButton *btInserir, *btCancelar;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void showEvent(QShowEvent *ev) override;

private:
    TfrmDM &m_dm;
    AvaliadoLinha m_linha;
    bool m_novo = true;
};
