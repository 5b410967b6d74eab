#pragma once
// Storing an analysed evaluation: the evaluation row made from the records and the analysis's
// own values, and the save of the samples with that row through the data module (one
// transaction). Used after a test and when a stored evaluation is analysed again.
#include "data/data_module.h"
#include "testrun/analise.h"

#include <functional>

// The evaluation row of the records after an analysis: the header fields of the record, the
// protocol's code, cadence and load unit, and the analysis's texts (test type, ergometer,
// acquisition mode), age-predicted maximum and time of the maximal load.
AvMestreLinha LinhaAvaliacaoAnalisada(const TDados &dados, const TProtocolo &protocolo,
                                      const ResultadoAnalise &resultado);

// Saves samples 1..NumAmostras and the row under dados.Avaliacao: appended after a new test
// (ModoGravacao::Nova), replacing the stored samples and row of that number in a re-analysis
// (ModoGravacao::Substituir). `progresso` is called after each sample with its index.
ResultadoGravacao GravarAvaliacaoAnalisada(TfrmDM &dm, const TDados &dados,
                                           const TProtocolo &protocolo,
                                           const ResultadoAnalise &resultado, ModoGravacao modo,
                                           const std::function<void(int)> &progresso = {});

// The repair of a save that met stored sample rows of its number
// (ResultadoGravacao::ViolacaoChave), shared by every save that repeats itself. After a new test
// such rows belong to no stored evaluation (a stored number is refused before anything is written):
// they are removed (RecuperarAvaliacao) and the save may be repeated once. A re-analysis replaces
// its own rows inside the save, so nothing is removed and repeating it would meet the same rows.
// False when the save is not to be repeated; the reason is then in dm.ultimoErro().
bool RecuperarParaRepetir(TfrmDM &dm, int avaliacao, ModoGravacao modo);
