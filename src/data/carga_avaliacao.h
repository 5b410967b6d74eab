#pragma once
// Loading a stored evaluation into an evaluation record (CarregarAmostras): what the browser's
// chart, editing and printing, the re-analysis and ventrix-cli's chart, suggest, report, edit and
// reanalyze commands do before they work on a stored evaluation. Nothing else copies stored
// samples into a record.
//
// One rule for an evaluation with more stored samples than a record holds (MaxAmostras, 1440):
// the load stops at the first sample beyond them with LimiteSobreposicao. The 1440 loaded stay
// in the record, but the load has failed: nothing charts, analyses, prints or rewrites part of
// an evaluation as if it were the whole. A read that fails is a failure too, never an empty
// evaluation. The rows are read in sample order and at most one beyond the record's room, however
// many are stored.
//
// The browser keeps its charted-evaluation marker (results/consulta.h) from the outcome.
#include "data/data_module.h"
#include "data/records.h"

#include <QString>
#include <optional>

namespace MsgCarga
{
// More stored samples than a record holds.
inline const QString LimiteSobreposicao = QStringLiteral(
    "Limite de sobreposição atingido!\nSelecione menos avaliações e tente novamente");
// "Avaliação N não encontrada."
QString NaoEncontrada(int avaliacao);
} // namespace MsgCarga

// The outcome of a load.
struct CargaAvaliacao {
    // The evaluation's row (CarregarAvaliacao, once read); nothing from CarregarAmostrasAvaliacao.
    std::optional<AvMestreLinha> linha;
    // The record's samples were cleared: whatever they held before is gone (the samples read
    // before a failure stay in it). False when the load stopped before touching the record.
    bool registroAlterado = false;
    int amostras = 0; // samples in the record (its NumAmostras)
    QString erro;     // for the operator; empty: the record holds the stored samples, all of them

    bool ok() const { return erro.isEmpty(); }
};

// CarregarAmostras: clears sample entries 0..MaxAmostras of `dados`, sets NumAmostras to 0 and
// copies the stored samples of evaluation `avaliacao` in sample order into entries 1... The
// header of `dados` is not touched. An evaluation without samples loads none (that is no error).
[[nodiscard]] CargaAvaliacao CarregarAmostrasAvaliacao(const TfrmDM &dm, int avaliacao,
                                                       TDados &dados);

// The evaluation's row, then its samples as CarregarAmostrasAvaliacao does. An evaluation that is
// not stored (NaoEncontrada) or whose row cannot be read leaves the record untouched.
[[nodiscard]] CargaAvaliacao CarregarAvaliacao(const TfrmDM &dm, int avaliacao, TDados &dados);
