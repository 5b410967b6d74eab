#pragma once
// The evaluation report: three layouts printed one after the other as one printout.
//   TrepRepP1  the results page (derived results, the thresholds LV1 and LV2, loads, heart-rate
//              zones), one page;
//   TrepRepP2  six charts of the test, one page;
//   TrepRepP3  the table of samples, 36 rows per page, as many pages as it needs.
// Every page starts with the same header: the laboratory, the evaluator, the print date and
// time, "Pág.: n de N" (numbers running across the three reports) and the evaluation's data.
//
// GerarRelatorioCarregado builds the printout of an evaluation already loaded into a record
// (data/carga_avaliacao.h): it computes the results page, draws the charts and hands back the
// printout, reporting its progress (35 ... 100) to the caller's progress window. GerarRelatorio
// loads the evaluation first (progress 10), as the print steps of the browser's print button
// do. The report never loads samples any other way and knows nothing of the browser.
#include "data/carga_avaliacao.h"
#include "data/data_module.h"
#include "data/records.h"
#include "report/report_engine.h"
#include "results/resultados_relatorio.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Quantity codes of the six charts in page order: row by row, left then right.
inline constexpr std::array<int, 6> CodigosGraficosRelatorio = {
    Amostra::VE, Amostra::VE4,         Amostra::VO2RelCarga,
    Amostra::FC, Amostra::VO2Absoluto, Amostra::GastoEnergetico};

class QPainter;

// A report chart: the renderer draws it when its page is painted, through the page's painter, so
// a PDF or a printer receives its lines and text as vectors at its own resolution (a preview on
// the screen at the screen's). A chart made without samples paints nothing.
class GraficoRelatorio
{
public:
    GraficoRelatorio() = default;
    GraficoRelatorio(std::shared_ptr<const TDados> dados, int codigo, bool ciclo)
        : m_dados(std::move(dados)), m_codigo(codigo), m_ciclo(ciclo)
    {
    }
    int codigo() const { return m_codigo; }
    // Paints the chart into the rectangle (0, 0) .. (350, 230) of the painter's coordinates.
    void pintar(QPainter &painter) const;
    // The chart as a 350 x 230 picture, as the renderer draws it on a screen.
    QImage imagem() const;

private:
    std::shared_ptr<const TDados> m_dados;
    int m_codigo = 0;
    bool m_ciclo = true;
};

// Everything the three reports print for one evaluation.
struct DadosRelatorio {
    AvMestreLinha avaliacao;
    std::optional<QString> nomeProtocolo; // none when no protocol has the evaluation's code
    QString laboratorio;
    QDateTime impressao;
    std::vector<TAmostra> amostras; // samples 1..NumAmostras in order
    ResultadosAvaliacao resultados;
    std::array<GraficoRelatorio, 6> graficos; // 350 x 230, in the order of CodigosGraficosRelatorio

    bool ciclo() const { return resultados.ciclo; }
};

// "Ventrix-Avaliação" followed by the evaluation number: the printout's title (the preview
// window's caption); with ".pdf" the name of its PDF file.
QString TituloRelatorio(int avaliacao);
QString NomeArquivoRelatorio(int avaliacao);

// The six report charts of the samples in `dados` (copied once, shared by the six), each drawn
// by the renderer as 350 x 230 when it is painted; `progresso` is called after each chart with
// its index 1..6.
std::array<GraficoRelatorio, 6>
DesenharGraficosRelatorio(const TDados &dados, bool ciclo,
                          const std::function<void(int)> &progresso = {});

// The three layouts over the same data.
class TrepRepP1 : public report::BandedReport
{
public:
    explicit TrepRepP1(std::shared_ptr<const DadosRelatorio> dados) : m_dados(std::move(dados)) {}
    double headerHeight() const override;
    void paintHeader(report::PagePainter &p, const report::PageNumber &page) const override;
    int recordCount() const override { return 1; }
    double detailHeight() const override;
    void paintDetail(report::PagePainter &p, int record) const override;

private:
    std::shared_ptr<const DadosRelatorio> m_dados;
};

class TrepRepP2 : public report::BandedReport
{
public:
    explicit TrepRepP2(std::shared_ptr<const DadosRelatorio> dados) : m_dados(std::move(dados)) {}
    double headerHeight() const override;
    void paintHeader(report::PagePainter &p, const report::PageNumber &page) const override;
    int recordCount() const override { return 1; }
    double detailHeight() const override;
    void paintDetail(report::PagePainter &p, int record) const override;

private:
    std::shared_ptr<const DadosRelatorio> m_dados;
};

class TrepRepP3 : public report::BandedReport
{
public:
    explicit TrepRepP3(std::shared_ptr<const DadosRelatorio> dados) : m_dados(std::move(dados)) {}
    report::Margins margins() const override;
    double headerHeight() const override;
    void paintHeader(report::PagePainter &p, const report::PageNumber &page) const override;
    int recordCount() const override { return int(m_dados->amostras.size()); }
    double detailHeight() const override;
    void paintDetail(report::PagePainter &p, int record) const override;

private:
    std::shared_ptr<const DadosRelatorio> m_dados;
};

// The three reports as one printout; `criado` is called after each report is added (1..3).
report::CompositeReport MontarRelatorio(const std::shared_ptr<const DadosRelatorio> &dados,
                                        const std::function<void(int)> &criado = {});

struct RelatorioAvaliacao {
    std::shared_ptr<const DadosRelatorio> dados;
    report::CompositeReport impressao;
    QString titulo;
};

struct PedidoRelatorio {
    int avaliacao = 0;   // GerarRelatorio: the evaluation to load and print
    QString laboratorio; // the laboratory name of the settings
    QDateTime impressao = QDateTime::currentDateTime();
};

// Builds the report of an evaluation loaded into `dados` (CarregarAvaliacao): `linha` is its row,
// `dados` holds its samples 1..NumAmostras. The protocol's name is read from `dm`. `progresso`
// receives the print steps' values 35, 45, 60, 65, 70, 75, 80, 85, 90, 95 and 100. On failure
// (the protocol cannot be read) returns nothing and the message for the operator in `erro`.
std::optional<RelatorioAvaliacao>
GerarRelatorioCarregado(const TfrmDM &dm, const AvMestreLinha &linha, const TDados &dados,
                        const PedidoRelatorio &pedido, const std::function<void(int)> &progresso,
                        QString &erro);

// Loads evaluation pedido.avaliacao into `dados` (the program's current evaluation record, which
// keeps the samples afterwards; CarregarAvaliacao), then builds its report as
// GerarRelatorioCarregado. `progresso` receives 10 after the load, then the values above. On
// failure (the evaluation or its samples cannot be read, more samples than a record holds)
// returns nothing and the message for the operator in `erro`.
std::optional<RelatorioAvaliacao> GerarRelatorio(const TfrmDM &dm, const PedidoRelatorio &pedido,
                                                 TDados &dados,
                                                 const std::function<void(int)> &progresso,
                                                 QString &erro);

// The PDF's document information: the printout's title, the laboratory as author, the person
// and the date of the evaluation as subject ("Avaliação 12 de JOÃO DA SILVA em 05/06/2009"), the
// print time as creation date.
report::DocumentInfo InfoDocumentoRelatorio(const RelatorioAvaliacao &relatorio);

// Writes the report as a PDF file through the program's output-file rules (never a file of the
// database; whole or not at all). Empty on success, else the message for the operator.
QString GravarPdfRelatorio(const RelatorioAvaliacao &relatorio, const QString &caminho,
                           const TfrmDM &dm);
