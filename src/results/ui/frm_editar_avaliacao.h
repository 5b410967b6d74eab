#pragma once
// "Editar Avaliação" (TfrmEditarAvaliacao): the header of a stored evaluation — evaluator,
// person, group and season, resting heart rate, weight, body fat, category and observations —
// in the subject's form shared with the new-evaluation dialog (FichaAvaliacao). It opens with
// the evaluation's own group selected and no season (the record keeps the stored group code until
// the operator picks a group or season); choosing a person by nickname leaves the height box as
// it is; a group created here is selected by name only. "&Salvar" runs checks 1 to 7 and closes
// with OK; the caller then copies the fields into the record (CopiarCamposParaDados).
#include "testrun/ui/ficha_avaliacao.h"

class TfrmEditarAvaliacao : public FichaAvaliacao
{
    Q_OBJECT
public:
    TfrmEditarAvaliacao(TfrmDM &dm, TDados &dados, QWidget *parent = nullptr);

    // Fills the dialog: number and date of the row, then the fields the dialog opens with
    // (CamposIniciaisEdicao): evaluator, person (its rule fills name, nickname, age, sex and
    // height), group by name, resting heart rate, weight, body fat, category, observations.
    void mostrarAvaliacao(const AvMestreLinha &linha, const CamposNovaAvaliacao &campos);

    // The registry commands ("Novo Avaliado", "Novo Grupo"); replace them before showing.
    ComandosCadastro &comandos() { return m_comandos; }

    void btSalvarClick();

    QPushButton *btSalvar;

protected:
    ComandosCadastro &comandosCadastro() override { return m_comandos; }
    void showEvent(QShowEvent *ev) override;

private:
    ComandosCadastro m_comandos;
};
