#pragma once
// Storing an analysed evaluation: the evaluation row made from the records and the analysis's
// own values, and the save of the samples with that row through the data module (one
// transaction). Used after a test and when a stored evaluation is analysed again.
#include "data/data_module.h"
#include "testrun/analise.h"

#include <functional>
#include <optional>

// The evaluation row of the records after an analysis: the header fields of the record, the
// protocol's code, cadence and load unit, and the analysis's texts (test type, ergometer,
// acquisition mode), age-predicted maximum and time of the maximal load.
AvMestreLinha LinhaAvaliacaoAnalisada(const TDados &dados, const TProtocolo &protocolo,
                                      const ResultadoAnalise &resultado);

// Saves samples 1..NumAmostras and the row: appended after a new test (ModoGravacao::Nova) under
// the number the save takes, replacing the stored samples and row of dados.Avaliacao in a
// re-analysis (ModoGravacao::Substituir, refused when another station changed the evaluation).
// Once stored, dados.Avaliacao is the number it is stored under. `progresso` is called after
// each sample with its index.
Gravacao GravarAvaliacaoAnalisada(TfrmDM &dm, TDados &dados, const TProtocolo &protocolo,
                                  const ResultadoAnalise &resultado, const ModoGravacao &modo,
                                  const std::function<void(int)> &progresso = {});

// A save with its one repetition, used by every save that repeats itself. `executar` is one run:
// the save and what has to run again with it (the operator's answers, the analysis); it returns
// the save's result, or nothing when the run stopped before it saved (cancelled). When the save
// met stored sample rows of its number (ResultadoGravacao::ViolacaoChave) after a new test, such
// rows belong to no stored evaluation (a number with its row is never taken): those from the
// proposed number `avaliacao` on are removed (RecuperarAvaliacao) and the run is repeated once,
// with *repetirGravacao set while it starts. A re-analysis replaces its own rows inside the
// save, so nothing is removed and nothing repeated. Returns the last run's result; when it is
// not Gravada the reason is in dm.ultimoErro() (the repair's own when the repair failed).
// *repetirGravacao is false on return.
std::optional<Gravacao>
GravarComRecuperacao(TfrmDM &dm, int avaliacao, const ModoGravacao &modo,
                     const std::function<std::optional<Gravacao>()> &executar,
                     bool *repetirGravacao = nullptr);
