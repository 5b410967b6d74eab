#pragma once
// The evaluation browser without its widgets (the logic of TfrmConsulta): the two grids' models,
// the current evaluation, the selection criteria as the criterion dialog changes them,
// CarregarAmostras (data/carga_avaliacao.h) with the charted-evaluation marker, what a click on a
// sample title charts, the deletion of an evaluation, and the refresh after an edit.
//
// The evaluation rows are read once when the browser opens; criteria filter them again in
// memory; a row change reads that evaluation's samples (one query); an edit re-reads its one row
// and its samples; a deletion removes its row from the kept ones.
#include "data/carga_avaliacao.h"
#include "data/data_module.h"
#include "results/criterios_consulta.h"
#include "results/modelo_amostras.h"
#include "results/modelo_avaliacoes.h"

#include <QString>
#include <optional>

namespace MsgConsulta
{
inline const QString SelecioneAvaliacao =
    QStringLiteral("Pelo menos uma avaliação deve ser selecionada!");
// "Deseja realmente Excluir a Avaliação N?"
QString PerguntaExcluir(int avaliacao);
// The evaluation was deleted but the file could not be compacted (`motivo`, the data module's
// message): the deletion stands.
QString ExcluidaSemCompactar(int avaliacao, const QString &motivo);
} // namespace MsgConsulta

// What a deletion did.
struct Exclusao {
    // Excluido when it was deleted; Alterado when another station changed or deleted it after
    // it was read here and Erro when the deletion failed: nothing deleted, the reason in `erro`.
    ResultadoExclusao resultado = ResultadoExclusao::Erro;
    QString erro;
    // Deleted, but the file was not compacted: what to tell the operator (the deletion stands,
    // the space of its rows stays in the file until a later compaction). Empty otherwise.
    QString aviso;

    bool excluida() const { return resultado == ResultadoExclusao::Excluido; }
};

// Deleting an evaluation as the browser does: its samples and its row in one transaction (an
// interruption leaves it whole), provided its stored row is still `lida`, the row as read; then
// the file compacted.
Exclusao ExcluirAvaliacao(TfrmDM &dm, const AvMestreLinha &lida);

class Consulta
{
public:
    // `dados`: the program's evaluation record, into which CarregarAmostras copies samples.
    Consulta(TfrmDM &dm, TDados &dados);

    ModeloAvaliacoes &avaliacoes() { return m_avaliacoes; }
    ModeloAmostras &amostras() { return m_amostras; }
    ListaCriterios &criterios() { return m_dm.SelectionCriteria; }

    // Opening: reads the evaluation rows, makes the first shown row current and sets the
    // charted-evaluation marker to 0. False when a table cannot be read (see erro()).
    bool abrir();
    // Closing: the criteria never outlive one opening of the browser.
    void fechar();

    // The current evaluation: row `linha` of the shown list (clamped to it; -1 when the list is
    // empty). Its samples are read into the samples model. False when they cannot be read.
    bool selecionarLinha(int linha);
    int linhaAtual() const { return m_linhaAtual; }
    const AvMestreLinha *avaliacaoAtual() const;
    // Nothing to act on: print, export, delete and both edits are off.
    bool listaVazia() const { return m_avaliacoes.rowCount() == 0; }
    // The current evaluation's TipoErgometro is exactly "CICLO"; any other text is a treadmill.
    bool ciclo() const;

    // --- Criteria (a click on a title of the evaluations grid) -------------------------------
    // What the criterion dialog shows for the column's field.
    std::optional<CriterioCampo> criterioDaColuna(int coluna) const;
    // The dialog's answer applied, then the kept rows filtered again; the current evaluation
    // stays current when it is still shown, otherwise the first row is. A value the criterion
    // cannot compare (ProblemaValorCriterio) changes nothing: false, the reason in erro().
    bool responderCriterio(int coluna, RespostaCriterio resposta, int tipo, const QString &valor);

    // --- Samples in the record -----------------------------------------------------------------
    struct Carga {
        bool ok = false;
        QString erro; // for the operator (the overflow message, a read failure)
        int amostras = 0;
    };
    // CarregarAmostras: the record's samples are cleared and the current evaluation's copied in
    // (header untouched, CarregarAmostrasAvaliacao); the marker names it. On an overflow (more
    // than 1440 rows) or a read failure the loaded part stays in the record and the marker
    // becomes 0, so that nothing takes the record for that evaluation's samples (or a previous
    // one's).
    Carga CarregarAmostras();
    // The same marker after evaluation `numero` was loaded into the record elsewhere (the print
    // command): it names `numero` when the load succeeded, 0 when it cleared the record and then
    // failed; a load that never touched the record leaves it as it was.
    void registrarCarga(int numero, const CargaAvaliacao &carga);
    int avaliacaoCarregada() const { return m_avaliacaoCarregada; }
    // The record's samples no longer are the stored ones of the marked evaluation.
    void esquecerAmostras() { m_avaliacaoCarregada = 0; }
    // The current evaluation's samples are the ones in the record.
    bool amostrasDaAtualCarregadas() const;

    // --- Single-variable chart (a click on a title of the samples grid) -------------------------
    // The variable a column charts: the code of its quantity (1 Carga ... 31 PFCLimiar) when the
    // quantity is charted; nothing for "Seq." and "Tempo" and outside the grid.
    static std::optional<int> variavelDaColuna(int coluna);

    // --- Deletion ------------------------------------------------------------------------------
    // Deletes the current evaluation with its samples (one transaction), compacts the file and
    // makes the first row current. False (nothing deleted when the deletion failed) with the
    // reason in erro(). When another station changed or deleted it after the rows were read,
    // nothing is deleted and the rows are read again (recarregar). A deletion whose compaction
    // failed is a deletion: true, with the warning in avisoExclusao().
    bool excluirAtual();
    // After excluirAtual(): the evaluation was deleted but the file not compacted (see
    // Exclusao::aviso); empty otherwise.
    QString avisoExclusao() const { return m_avisoExclusao; }

    // Reads the evaluation rows again (another station changed them); the current evaluation
    // stays current when it is still shown, otherwise the first row is.
    bool recarregar();

    // --- After an edit -------------------------------------------------------------------------
    // Reads evaluation `numero`'s row and samples again and shows them; it stays current when
    // it is still shown.
    bool atualizarAvaliacao(int numero);

    QString erro() const { return m_erro; }

private:
    bool falhou(const QString &erro);
    bool manterOuPrimeira(int numero);

    TfrmDM &m_dm;
    TDados &m_dados;
    ModeloAvaliacoes m_avaliacoes;
    ModeloAmostras m_amostras;
    int m_linhaAtual = -1;
    int m_avaliacaoCarregada = 0; // the charted-evaluation marker
    QString m_erro;
    QString m_avisoExclusao;
};
