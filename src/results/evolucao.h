#pragma once
// A person's progress: their stored evaluations in date order (same date: by number) with the
// values that track fitness, each taken from the evaluation's own results page computation
// (CalcularResultados), the change of a value between two evaluations, and the series of one
// value per ergometer (loads in watts on a cycle and in km/h on a treadmill are never mixed).
// A submaximal test is marked wherever its values are shown; how its VO2 max was obtained
// (measured at the maximal load reached or projected) is one sentence, the same on the
// evaluation report's results page and in the progress window.
#include "chart/grafico_datado.h"
#include "data/data_module.h"
#include "data/records.h"
#include "results/resultados_relatorio.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// The values of the progress, in the order the window's table and the CLI show them.
enum class GrandezaEvolucao {
    VO2MaximoRelativo, // ml.kg.min-1
    VO2MaximoAbsoluto, // l.min-1
    FCLimiar,
    CargaLV1,
    VO2LV1,
    CargaLV2,
    VO2LV2,
    FCMaxAtingida,
    CargaMaxAtingida,
    Peso,
    Gordura,
    FCRepouso,
};
inline constexpr int NumGrandezasEvolucao = 12;
inline constexpr std::array<GrandezaEvolucao, NumGrandezasEvolucao> GrandezasEvolucao = {
    GrandezaEvolucao::VO2MaximoRelativo,
    GrandezaEvolucao::VO2MaximoAbsoluto,
    GrandezaEvolucao::FCLimiar,
    GrandezaEvolucao::CargaLV1,
    GrandezaEvolucao::VO2LV1,
    GrandezaEvolucao::CargaLV2,
    GrandezaEvolucao::VO2LV2,
    GrandezaEvolucao::FCMaxAtingida,
    GrandezaEvolucao::CargaMaxAtingida,
    GrandezaEvolucao::Peso,
    GrandezaEvolucao::Gordura,
    GrandezaEvolucao::FCRepouso};

// Caption of a value ("VO2 Máximo", "Carga em LV1", ...).
QString TituloGrandeza(GrandezaEvolucao g);
// Unit of a value; a load's unit is that of the ergometer ("watts" / "km/h").
QString UnidadeGrandeza(GrandezaEvolucao g, bool ciclo);
// Heart rates are whole numbers; every other value has two decimals.
bool GrandezaInteira(GrandezaEvolucao g);
// A load: values of a cycle and of a treadmill are not comparable.
bool GrandezaCarga(GrandezaEvolucao g);

// How the VO2 max of an evaluation was obtained. Projected: a submaximal test whose stages were
// regular and whose heart rate stayed below the predicted maximum, so the analysis projected the
// load to the predicted maximal heart rate (CargaMaxProjetada is then set). A submaximal test
// computed as a maximal one is measured, like a maximal test.
struct ObtencaoVO2Maximo {
    bool submaximo = false; // TipoTeste "SUBMÁXIMO"
    bool projetado = false;
    bool ciclo = false;
    int fcMaximaPrevista = 0; // FCMaximaIdade: the heart rate projected to
    double carga = 0;         // projected: CargaMaxProjetada; measured: CargaMaxAtingida
};
ObtencaoVO2Maximo ComoObteveVO2Maximo(const AvMestreLinha &linha);
// The one line that says it, e.g. "VO2 Máximo projetado de teste submáximo: FC máxima prevista
// 190 bpm, carga máxima projetada 250,00 watts".
QString TextoObtencaoVO2Maximo(const AvMestreLinha &linha);

// One evaluation of the progress.
struct AvaliacaoEvolucao {
    AvMestreLinha linha;
    ResultadosAvaliacao resultados; // CalcularResultados of the row and its samples
    QString nomeProtocolo;          // empty when no protocol has its code

    bool ciclo() const { return resultados.ciclo; }
    bool submaximo() const;
    double valor(GrandezaEvolucao g) const;
    // The value as the window and the report print it (decimal comma).
    QString texto(GrandezaEvolucao g) const;
};

struct EvolucaoAvaliado {
    AvaliadoLinha avaliado;
    QList<AvaliacaoEvolucao> avaliacoes; // date order, same date by number
};

// Reads the person's evaluations and computes each one's results from its samples, loaded one
// evaluation after the other into `dados` (which keeps the last). Nothing, with the operator's
// message in `erro`, when the person does not exist or a table cannot be read, or an evaluation
// holds more samples than a record (as its report).
std::optional<EvolucaoAvaliado> CarregarEvolucao(const TfrmDM &dm, int avaliado, TDados &dados,
                                                 QString &erro);
// "Avaliado N não encontrado."
QString MsgAvaliadoNaoEncontrado(int avaliado);

// The change from `de` to `para`: absolute, and in % of `de` (none when `de` is 0 or either value
// is not finite).
struct Variacao {
    double absoluta = 0;
    std::optional<double> percentual;
};
Variacao CalcularVariacao(double de, double para);
// The change of a value from evaluation `de` to `para`; none for a load of two evaluations on
// different ergometers.
std::optional<Variacao> VariacaoEntre(const AvaliacaoEvolucao &de, const AvaliacaoEvolucao &para,
                                      GrandezaEvolucao g);
// "+1,25 (+3,10 %)", "-2 (-1,05 %)", "+0,50 (—)" when there is no %, "—" for none.
QString TextoVariacao(const std::optional<Variacao> &v, GrandezaEvolucao g);

// One point of a chart: the evaluation's date, value and number.
struct PontoEvolucao {
    QDate data;
    double valor = 0;
    int avaliacao = 0;
    bool submaximo = false;
};
struct SerieEvolucao {
    bool ciclo = false;
    QList<PontoEvolucao> pontos; // date order
};
// The value's series: the cycle's first, then the treadmill's; an ergometer without evaluations
// has none.
QList<SerieEvolucao> SeriesPorErgometro(const EvolucaoAvaliado &e, GrandezaEvolucao g);
// "Ciclo" / "Esteira".
QString NomeErgometro(bool ciclo);

// The line of `ventrix-cli history`: Avaliacao, dd/mm/yyyy, CICLO|ESTEIRA, MÁXIMO|SUBMÁXIMO,
// VO2Maximo, FCLimiar, Carga em LV1, Carga em LV2, FCMaxAtingida, separated by tabs; heart rates
// whole numbers, other numbers two decimals with a decimal point.
QString LinhaHistorico(const AvaliacaoEvolucao &a);

// Colours of the two series: cycle dark blue, treadmill dark red (0x00BBGGRR).
inline constexpr TColor CorSerieCiclo = 0x00A00000;
inline constexpr TColor CorSerieEsteira = 0x000000C0;
// The chart of one value against the test date: one series per ergometer ("Ciclo", "Esteira
// (km/h)"), points labelled with the evaluation number, a submaximal test's point hollow.
// `ciclo` given: that ergometer's series only. Not given: both, except for a load, whose scales
// in watts and km/h cannot share an axis: then the ergometer of the latest evaluation.
GraficoDatado GraficoEvolucao(const EvolucaoAvaliado &e, GrandezaEvolucao g,
                              std::optional<bool> ciclo = std::nullopt);
