#pragma once
// The progress report: one page "Evolução do Avaliado" with the person's evaluations in date
// order (the latest ones that fit when there are many), the charts of VO2 max and of the
// threshold heart rate against the test date, and the comparison of the last two evaluations
// with how each VO2 max was obtained. The values are those of results/evolucao.h: the same the
// progress window and `ventrix-cli history` show.
#include "report/report_engine.h"
#include "results/evolucao.h"

#include <QDateTime>
#include <QImage>
#include <array>
#include <memory>

// Evaluations the page's table holds: the latest ones when there are more.
inline constexpr int MaxLinhasTabelaEvolucao = 20;

struct DadosRelatorioEvolucao {
    EvolucaoAvaliado evolucao;
    QString laboratorio;
    QDateTime impressao;
    std::array<QImage, 2> graficos; // VO2 max, threshold heart rate
};

class TrepEvolucao : public report::BandedReport
{
public:
    explicit TrepEvolucao(std::shared_ptr<const DadosRelatorioEvolucao> dados)
        : m_dados(std::move(dados))
    {
    }
    double headerHeight() const override;
    void paintHeader(report::PagePainter &p, const report::PageNumber &page) const override;
    int recordCount() const override { return 1; }
    double detailHeight() const override;
    void paintDetail(report::PagePainter &p, int record) const override;

private:
    std::shared_ptr<const DadosRelatorioEvolucao> m_dados;
};

// "Ventrix-Evolução" followed by the person's code: the printout's title; with ".pdf" its file.
QString TituloRelatorioEvolucao(int avaliado);

struct RelatorioEvolucao {
    std::shared_ptr<const DadosRelatorioEvolucao> dados;
    report::CompositeReport impressao;
    QString titulo;
};

// The report of a person's progress already read (CarregarEvolucao), its charts drawn.
RelatorioEvolucao
MontarRelatorioEvolucao(EvolucaoAvaliado evolucao, const QString &laboratorio,
                        const QDateTime &impressao = QDateTime::currentDateTime());

// Writes the report as a PDF file through the program's output-file rules. Empty on success,
// else the message for the operator.
QString GravarPdfRelatorioEvolucao(const RelatorioEvolucao &relatorio, const QString &caminho,
                                   const TfrmDM &dm);
