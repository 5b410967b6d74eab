#pragma once
// Analysing a stored evaluation again, as the editing of stored evaluations does:
//
//   1. its row and samples are read back into the evaluation record (CarregarAvaliacao: more
//      stored samples than a record holds are refused; an evaluation without samples is left
//      alone);
//   2. the header comes from its row (number, date, person, group, age, sex, evaluator, weight,
//      body fat, resting heart rate, category, observations, threshold heart rate and sample);
//      the protocol record gets the stored protocol code, ergometer ("CICLO" is a cycle, any
//      other text a treadmill), load unit and cadence, while its stages are not reloaded;
//   3. the sampling period is the time between samples 1 and 2 and the samples per minute 60 div
//      that period; the stored acquisition mode is the one written back;
//   4. the operator may correct header or samples (the editing windows) and answers "Máximo" /
//      "Submáximo";
//   5. the analysis runs and its result replaces the stored samples and updates the row under
//      the same number.
//
// An evaluation whose samples 1 and 2 give no sampling period (a single sample, equal times, a
// gap outside 1..60 s) is refused: the analysis would divide by it, and inventing a period would
// store values computed on a wrong time base.
//
// CarregarAvaliacaoParaReanalise does 1 to 3, ReanalisarAvaliacao does 5; the windows put their
// dialogs in between, ventrix-cli its options.
#include "data/carga_avaliacao.h"
#include "data/data_module.h"
#include "testrun/analise.h"

#include <QString>
#include <optional>

struct CargaReanalise {
    bool ok = false;
    QString erro; // why not, for the operator
    // Sampling timing and stored acquisition mode; `maximo` is left to the caller's answer.
    EntradaAnalise entrada;
    // The stored row as read, which the save checks is still stored (ReanalisarAvaliacao).
    AvMestreLinha linha;
};

// Why the samples of evaluation `avaliacao` loaded in `dados` give no sampling period (for the
// operator); nothing when TempoTotal of sample 2 minus that of sample 1 is 1..60 s.
std::optional<QString> FalhaPeriodoAmostragem(const TDados &dados, int avaliacao);

// Steps 1 to 3 for evaluation `avaliacao`. Fails (records then undefined) when the evaluation
// does not exist, has no samples, has more than the record holds, its samples give no sampling
// period or they cannot be read.
CargaReanalise CarregarAvaliacaoParaReanalise(const TfrmDM &dm, int avaliacao, TDados &dados,
                                              TProtocolo &protocolo);

// Steps 2 and 3 on records whose samples are already loaded: clears the header, copies the
// stored header and protocol fields and returns the analysis input.
EntradaAnalise PrepararReanalise(const AvMestreLinha &linha, TDados &dados, TProtocolo &protocolo);

struct ResultadoReanalise {
    bool gravada = false;
    QString erro; // why the save failed (nothing was changed then)
    ResultadoAnalise analise;
};

// Step 5: analyses the records with the operator's answer in `entrada.maximo` and replaces the
// stored evaluation dados.Avaliacao (samples and row) in one transaction, provided its stored
// row is still `lida` (the row as read in step 1; nothing is changed when another station
// changed or deleted it). The warnings of a submaximal answer computed as a maximal test are in
// analise.avisos.
ResultadoReanalise ReanalisarAvaliacao(TfrmDM &dm, TDados &dados, const TProtocolo &protocolo,
                                       const EntradaAnalise &entrada, const AvMestreLinha &lida);
