/*
 * Lays out the one-page progress report and writes it as a PDF. MontarRelatorioEvolucao fills a
 * shared DadosRelatorioEvolucao, draws its two charts into images and adds a single TrepEvolucao
 * to the printout. The report engine then paints the header band and, since recordCount is 1, one
 * detail band. Every vertical position in the detail comes from the fixed constants below and
 * MaxLinhasTabelaEvolucao, never from how many evaluations there are. So detailHeight reserves the
 * same space for any person and the layout never shifts.
 */
#include "report/relatorio_evolucao.h"

#include "core/arquivo_saida.h"

#include <algorithm>

using report::Alignment;
using report::FontSpec;
using report::PagePainter;

namespace
{
const FontSpec Texto = FontSpec::pointSize(8);
const FontSpec TextoNegrito = FontSpec::pointSize(8, true);
const FontSpec Titulo = FontSpec::pixelSize(16, true);
constexpr double AlturaTexto = 14;
// Must cover the header's last item: the title takes 0..20, the two text lines start at 22 and 38,
// and the rule sits at 64 - 6 = 58.
constexpr double AlturaCabecalho = 64;
constexpr double PassoLinha = 14;
// Charts are placed at 350 x 220 on the page, the right one at x 368, so the pair spans 718 design
// pixels of the band.
constexpr int LarguraGrafico = 350;
constexpr int AlturaGrafico = 220;
constexpr double XGraficoDireita = 368;

// The table's columns: title, x, width and the value (empty: a fixed column).
struct ColunaTabela {
    const char *titulo;
    double x;
    double largura;
};
// x is measured from the band's left edge; columns 0..3 take each evaluation's fixed text, columns
// 4..9 the quantities of GrandezasTabela in the same order.
constexpr std::array<ColunaTabela, 10> Colunas = {{{"Aval.", 0, 30},
                                                   {"Data", 34, 62},
                                                   {"Ergômetro", 100, 56},
                                                   {"Tipo", 160, 70},
                                                   {"VO2 Máx.", 234, 56},
                                                   {"FC Limiar", 294, 56},
                                                   {"Carga LV1", 354, 64},
                                                   {"Carga LV2", 422, 64},
                                                   {"FC Máx.", 490, 50},
                                                   {"Carga Máx.", 544, 64}}};
// Entry k is drawn in column 4 + k, so this array and Colunas must stay in step.
constexpr std::array<GrandezaEvolucao, 6> GrandezasTabela = {
    GrandezaEvolucao::VO2MaximoRelativo, GrandezaEvolucao::FCLimiar,
    GrandezaEvolucao::CargaLV1,          GrandezaEvolucao::CargaLV2,
    GrandezaEvolucao::FCMaxAtingida,     GrandezaEvolucao::CargaMaxAtingida};

int linhasTabela(const EvolucaoAvaliado &e)
{
    // For example, 25 evaluations give 20 rows and 3 evaluations give 3.
    return std::min(int(e.avaliacoes.size()), MaxLinhasTabelaEvolucao);
}

double alturaTabela()
{
    // Always sized for the full limit: 20 for the title, then 14 × 21 for the column titles and
    // rows, then 8 spare, which is 322 with a limit of 20. This keeps the charts from moving with
    // the number of evaluations.
    return 20 + PassoLinha * (MaxLinhasTabelaEvolucao + 1) + 8;
}

double topoGraficos()
{
    // 322 + 8 = 330 with the limit of 20.
    return alturaTabela() + 8;
}

double topoComparacao()
{
    // 330 + 220 + 16 = 566: the comparison block starts below the charts.
    return topoGraficos() + AlturaGrafico + 16;
}
} // namespace

double TrepEvolucao::headerHeight() const
{
    return AlturaCabecalho;
}

void TrepEvolucao::paintHeader(PagePainter &p, const report::PageNumber &page) const
{
    const DadosRelatorioEvolucao &d = *m_dados;
    const double w = bandWidth();
    p.text({0, 0, w, 20}, QStringLiteral("Evolução do Avaliado"), Titulo, Alignment::Center);
    p.text({0, 22, w * 0.6, AlturaTexto}, d.laboratorio, TextoNegrito);
    // page.number and page.total come from the composite printout; with one report of one record
    // they read 1 de 1.
    p.text({w * 0.6, 22, w * 0.4, AlturaTexto},
           QStringLiteral("Impresso em %1   Pág.: %2 de %3")
               .arg(d.impressao.toString(QStringLiteral("dd/MM/yyyy hh:mm")))
               .arg(page.number)
               .arg(page.total),
           Texto, Alignment::Right);
    p.text({0, 38, w, AlturaTexto},
           QStringLiteral("Avaliado: %1 - %2")
               .arg(d.evolucao.avaliado.Avaliado)
               .arg(d.evolucao.avaliado.NomeAval),
           TextoNegrito);
    p.rule(0, AlturaCabecalho - 6, w, 1);
}

double TrepEvolucao::detailHeight() const
{
    // Reserves the comparison block at full size: the title line (20), the column titles and one
    // row per GrandezasEvolucao entry, 8 spare and the two lines on how each VO2 max was obtained.
    // With fewer than two evaluations only the notice uses it.
    return topoComparacao() + 20 + PassoLinha * (NumGrandezasEvolucao + 1) + 8 + 2 * PassoLinha;
}

void TrepEvolucao::paintDetail(PagePainter &p, int) const
{
    const EvolucaoAvaliado &e = m_dados->evolucao;
    const double w = bandWidth();
    const int total = int(e.avaliacoes.size());
    const int n = linhasTabela(e);

    // The table of the latest evaluations.
    QString titulo = QStringLiteral("Avaliações (%1)").arg(total);
    // When rows were dropped the title says so, e.g. 25 evaluations give "Últimas 20 de 25
    // avaliações".
    if (n < total)
        titulo = QStringLiteral("Últimas %1 de %2 avaliações").arg(n).arg(total);
    p.text({0, 0, w, AlturaTexto}, titulo, TextoNegrito);
    double y = 20;
    for (size_t k = 0; k < Colunas.size(); ++k) {
        const ColunaTabela &c = Colunas[k];
        // Ergometer and type are left aligned with an 8-pixel indent and the rest right aligned,
        // matching the rows drawn below.
        const bool esquerda = k == 2 || k == 3;
        p.text({c.x + (esquerda ? 8 : 0), y, c.largura, AlturaTexto}, QString::fromUtf8(c.titulo),
               TextoNegrito, esquerda ? Alignment::Left : Alignment::Right);
    }
    p.rule(0, y + PassoLinha - 1, w, 1);
    // Draws the last n entries of the list, e.g. total 25 and n 20 give indices 5..24.
    for (int i = total - n; i < total; ++i) {
        y += PassoLinha;
        const AvaliacaoEvolucao &a = e.avaliacoes[i];
        const QStringList fixos = {
            QString::number(a.linha.Avaliacao), a.linha.Data.toString(QStringLiteral("dd/MM/yyyy")),
            NomeErgometro(a.ciclo()),
            a.submaximo() ? QStringLiteral("SUBMÁXIMO") : QStringLiteral("MÁXIMO")};
        for (int c = 0; c < 4; ++c) // number and date right, ergometer and type left
            p.text({Colunas[c].x + (c < 2 ? 0 : 8), y, Colunas[c].largura, AlturaTexto}, fixos[c],
                   Texto, c < 2 ? Alignment::Right : Alignment::Left);
        for (size_t k = 0; k < GrandezasTabela.size(); ++k) {
            const ColunaTabela &c = Colunas[4 + k];
            p.text({c.x, y, c.largura, AlturaTexto}, a.texto(GrandezasTabela[k]), Texto,
                   Alignment::Right);
        }
    }
    // Placed from alturaTabela, so the units note keeps the same height however many rows were
    // drawn.
    p.text({0, alturaTabela() - 12, w, AlturaTexto},
           QStringLiteral("VO2 Máx. em ml.kg.min-1, FC em bpm, cargas em watts no ciclo e km/h "
                          "na esteira."),
           Texto);

    // The two charts.
    const double yg = topoGraficos();
    // Each image holds twice the pixels of its box; picture scales it down into 350 x 220.
    p.picture({0, yg, double(LarguraGrafico), double(AlturaGrafico)}, m_dados->graficos[0]);
    p.picture({XGraficoDireita, yg, double(LarguraGrafico), double(AlturaGrafico)},
              m_dados->graficos[1]);

    // The comparison of the last two evaluations.
    y = topoComparacao();
    // With one evaluation or none only this notice is drawn, and the rest of the space
    // detailHeight reserved stays empty.
    if (total < 2) {
        p.text({0, y, w, AlturaTexto},
               QStringLiteral("Comparação: são necessárias duas avaliações."), TextoNegrito);
        return;
    }
    // a is the second latest and b the latest; VariacaoEntre gets them in that order.
    const AvaliacaoEvolucao &a = e.avaliacoes[total - 2], &b = e.avaliacoes[total - 1];
    p.text({0, y, w, AlturaTexto},
           QStringLiteral("Comparação das duas últimas avaliações: %1 (%2) e %3 (%4)")
               .arg(a.linha.Avaliacao)
               .arg(a.linha.Data.toString(QStringLiteral("dd/MM/yyyy")))
               .arg(b.linha.Avaliacao)
               .arg(b.linha.Data.toString(QStringLiteral("dd/MM/yyyy"))),
           TextoNegrito);
    y += 20;
    p.text({0, y, 200, AlturaTexto}, QStringLiteral("Grandeza"), TextoNegrito);
    p.text({200, y, 130, AlturaTexto}, QStringLiteral("Avaliação %1").arg(a.linha.Avaliacao),
           TextoNegrito, Alignment::Right);
    p.text({340, y, 130, AlturaTexto}, QStringLiteral("Avaliação %1").arg(b.linha.Avaliacao),
           TextoNegrito, Alignment::Right);
    p.text({480, y, 230, AlturaTexto}, QStringLiteral("Variação"), TextoNegrito, Alignment::Right);
    p.rule(0, y + PassoLinha - 1, w, 1);
    for (const GrandezaEvolucao g : GrandezasEvolucao) {
        y += PassoLinha;
        p.text({0, y, 200, AlturaTexto}, TituloGrandeza(g), Texto);
        // Each unit follows its own evaluation's ergometer, so the two columns can show different
        // units when a and b used different ergometers.
        p.text({200, y, 130, AlturaTexto},
               a.texto(g) + QLatin1Char(' ') + UnidadeGrandeza(g, a.ciclo()), Texto,
               Alignment::Right);
        p.text({340, y, 130, AlturaTexto},
               b.texto(g) + QLatin1Char(' ') + UnidadeGrandeza(g, b.ciclo()), Texto,
               Alignment::Right);
        p.text({480, y, 230, AlturaTexto}, TextoVariacao(VariacaoEntre(a, b, g), g), Texto,
               Alignment::Right);
    }
    // The two closing lines, one per evaluation, sit 8 pixels below the last quantity row.
    y += PassoLinha + 8;
    p.text({0, y, w, AlturaTexto},
           QStringLiteral("Avaliação %1: %2")
               .arg(a.linha.Avaliacao)
               .arg(TextoObtencaoVO2Maximo(a.linha)),
           Texto);
    p.text({0, y + PassoLinha, w, AlturaTexto},
           QStringLiteral("Avaliação %1: %2")
               .arg(b.linha.Avaliacao)
               .arg(TextoObtencaoVO2Maximo(b.linha)),
           Texto);
}

QString TituloRelatorioEvolucao(int avaliado)
{
    // For example, person 42 gives "Ventrix-Evolução42".
    return QStringLiteral("Ventrix-Evolução%1").arg(avaliado);
}

RelatorioEvolucao MontarRelatorioEvolucao(EvolucaoAvaliado evolucao, const QString &laboratorio,
                                          const QDateTime &impressao)
{
    auto d = std::make_shared<DadosRelatorioEvolucao>();
    d->laboratorio = laboratorio;
    d->impressao = impressao;
    d->evolucao = std::move(evolucao);
    const std::array<GrandezaEvolucao, 2> graficos = {GrandezaEvolucao::VO2MaximoRelativo,
                                                      GrandezaEvolucao::FCLimiar};
    // Chart 0 is VO2 max and chart 1 the threshold heart rate, the order in which paintDetail
    // places them left and right.
    for (size_t i = 0; i < graficos.size(); ++i) {
        // Drawn at twice the page size, so the printout stays sharp.
        d->graficos[i] = QImage(2 * LarguraGrafico, 2 * AlturaGrafico, QImage::Format_ARGB32);
        // Draws into the 700 x 440 image just created; the 2 matches that doubled size.
        DesenharGraficoDatado(d->graficos[i], GraficoEvolucao(d->evolucao, graficos[i]), 2);
    }
    RelatorioEvolucao r;
    r.dados = d;
    r.titulo = TituloRelatorioEvolucao(d->evolucao.avaliado.Avaliado);
    // The report holds the same shared data as the returned record, so the data stays alive as
    // long as the printout does.
    r.impressao.add(std::make_shared<TrepEvolucao>(d));
    return r;
}

QString GravarPdfRelatorioEvolucao(const RelatorioEvolucao &relatorio, const QString &caminho,
                                   const TfrmDM &dm)
{
    // The title-only renderPdf: no XMP packet and no appended document information.
    const std::optional<QByteArray> pdf = report::renderPdf(relatorio.impressao, relatorio.titulo);
    if (!pdf)
        return mensagemFalhaGravacao(caminho,
                                     QStringLiteral("as páginas do relatório não foram geradas"));
    // Returns gravarArquivoSaida's result as it stands, passing the database file's path along
    // with the bytes.
    return gravarArquivoSaida(caminho, dm.arquivoBanco(), *pdf);
}
