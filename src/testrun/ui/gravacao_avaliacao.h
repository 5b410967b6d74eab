#pragma once
// AnalisarAvaliacao with its windows: asks "Máximo" / "Submáximo", completes the evaluation
// (testrun/analise.h), shows the warnings, saves the samples and the evaluation row in one
// transaction with the progress window "Salvando..." and confirms the save.
//
// Used after a test (the threshold editor closed with OK) and when a stored evaluation is
// analysed again (estado.ModoEdicao: its sample rows are replaced and its row updated). A save
// after a new test that meets sample rows of its number left without their evaluation (a key
// violation) removes them (RecuperarParaRepetir) and sets estado.RepetirGravacao: the whole run,
// dialog included, is repeated once, reusing the open progress window.
#include "testrun/analise.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class EstadoPrograma;
class QWidget;
class TfrmDM;
class TfrmProgBar;

class GravacaoAvaliacao
{
public:
    GravacaoAvaliacao(TfrmDM &dm, EstadoPrograma &estado, QWidget *parent);
    ~GravacaoAvaliacao(); // a progress window still open goes with it
    GravacaoAvaliacao(const GravacaoAvaliacao &) = delete;
    GravacaoAvaliacao &operator=(const GravacaoAvaliacao &) = delete;

    // The question of the test type: "Máximo" (true) / "Submáximo", nothing when cancelled.
    // TfrmTipoTeste by default; tests replace it.
    std::function<std::optional<bool>(QWidget *parent)> perguntarTipo;

    // One run. True when the evaluation was stored. `entrada.maximo` is replaced by the answer.
    bool executar(EntradaAnalise entrada);
    // The run, and once more when it left estado.RepetirGravacao set.
    bool executarComRepeticao(const EntradaAnalise &entrada);

private:
    void progresso(int valor);
    void fecharProgresso();

    TfrmDM &m_dm;
    EstadoPrograma &m_estado;
    QWidget *m_parent;
    QPointer<TfrmProgBar> m_progresso;
    QString m_erroGravacao; // why the last save met a key violation
};
