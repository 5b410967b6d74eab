#pragma once
// AnalisarAvaliacao with its windows: asks "Máximo" / "Submáximo", completes the evaluation
// (testrun/analise.h), shows the warnings, saves the samples and the evaluation row in one
// transaction with the progress window "Salvando..." and confirms the save with the number it
// is stored under (a new test's record takes that number).
//
// Used after a test (the threshold editor closed with OK) and when a stored evaluation is
// analysed again (avaliacao.ModoEdicao: its sample rows are replaced and its row updated, unless
// another station changed it after avaliacao.LinhaLida was read). A save
// after a new test that meets sample rows of its number left without their evaluation (a key
// violation) is repaired and repeated by GravarComRecuperacao (testrun/linha_avaliacao.h): the
// whole run, dialog included, once more, reusing the open progress window.
#include "data/data_module.h"
#include "testrun/analise.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AvaliacaoCorrente;
class QWidget;
class TfrmProgBar;

class GravacaoAvaliacao
{
public:
    GravacaoAvaliacao(TfrmDM &dm, AvaliacaoCorrente &avaliacao, QWidget *parent);
    ~GravacaoAvaliacao(); // a progress window still open goes with it
    GravacaoAvaliacao(const GravacaoAvaliacao &) = delete;
    GravacaoAvaliacao &operator=(const GravacaoAvaliacao &) = delete;

    // The question of the test type: "Máximo" (true) / "Submáximo", nothing when cancelled.
    // TfrmTipoTeste by default; tests replace it.
    std::function<std::optional<bool>(QWidget *parent)> perguntarTipo;

    // One run, without repetition. True when the evaluation was stored. `entrada.maximo` is
    // replaced by the answer.
    bool executar(const EntradaAnalise &entrada);
    // The run, repaired and repeated once after a key violation (avaliacao.RepetirGravacao is
    // set while the repetition starts).
    bool executarComRepeticao(const EntradaAnalise &entrada);
    // The last run's save was refused because another station changed or deleted the evaluation
    // being analysed again (its message shown).
    bool alteradaEmOutraEstacao() const { return m_alterada; }

private:
    ModoGravacao modo() const;
    // Asks, analyses, warns and saves; nothing when the question was cancelled.
    std::optional<Gravacao> analisarEGravar(EntradaAnalise entrada);
    // Confirms the save under its stored number or shows why it failed, and closes the progress
    // window.
    bool concluir(std::optional<Gravacao> gravacao);
    void progresso(int valor);
    void fecharProgresso();

    TfrmDM &m_dm;
    AvaliacaoCorrente &m_avaliacao;
    QWidget *m_parent;
    QPointer<TfrmProgBar> m_progresso;
    bool m_alterada = false;
};
