/*
 * Builds the evaluation printout: a results page, a page of six charts and a sample table. All
 * three layouts share one DadosRelatorio and paint the same header through pintarCabecalho.
 * GerarRelatorio loads the evaluation. GerarRelatorioCarregado creates the layouts first, then
 * fills the shared data with the samples, the protocol name, the computed results and the charts,
 * reporting progress from 10 to 100. The layouts read the data only when they paint, which is why
 * they can be created before the data is complete. GravarPdfRelatorio renders the pages to PDF
 * bytes and writes them to the given path.
 */
#include "report/relatorio_avaliacao.h"

#include "chart/descriptions.h"
#include "chart/renderer.h"
#include "core/arquivo_saida.h"
#include "core/format.h"
#include "results/evolucao.h"

#include <QPainter>
#include <QSvgRenderer>

using report::Alignment;
using report::FontSpec;
using report::PagePainter;

// Resources of a static library are registered by hand, once (outside any namespace: the
// macro declares the resource's own function).
static void registrarRecursos()
{
    // A function-local static is initialized exactly once, even if several threads call this at
    // the same time. Q_UNUSED only silences the unused-variable warning.
    static const bool feito = [] {
        Q_INIT_RESOURCE(relatorio);
        return true;
    }();
    Q_UNUSED(feito);
}

namespace
{

const FontSpec Rotulo = FontSpec::pointSize(8);
const FontSpec RotuloNegrito = FontSpec::pointSize(8, true);
const FontSpec Titulo = FontSpec::pixelSize(16, true);

// A line of 8-point text is about 12 pixels high; its box leaves room for the descenders.
constexpr double AlturaTexto = 14;

// ---------------------------------------------------------------------------------------------
// Common page header

constexpr double AlturaCabecalho = 226;
// Rows of the evaluation block start at y 78 and are 16 pixels apart. The seven calls to linha
// fill y 78 to 190, Protocolo lands at 190 and Observação at 206. Observação's 14-pixel box ends
// at 220, just above the closing rule at 226 - 4 = 222.
constexpr double TopoBlocoAvaliacao = 78;
constexpr double PassoBlocoAvaliacao = 16;
constexpr double LarguraObservacao = 630;

// A label-colon-value column of the evaluation block.
struct ColunaBloco {
    double rotulo;
    double larguraRotulo;
    double valor;
    double larguraValor;
};
// Each column has a label box, a 6-pixel colon box just left of the value, and a value box. For
// the left column: label 0 to 70, colon 72 to 78, value 78 to 224. The middle column starts at
// 234.
constexpr ColunaBloco ColunaEsquerda{0, 70, 78, 146};
constexpr ColunaBloco ColunaMeio{234, 84, 326, 168};
constexpr ColunaBloco ColunaDireita{504, 92, 604, 114};

// A positive larguraValor overrides the column's value width. Laboratório and Avaliador use it
// (420), and so does Protocolo, which runs to the right edge of the band.
void rotuloValor(PagePainter &p, const ColunaBloco &c, double y, const QString &rotulo,
                 const QString &valor, double larguraValor = 0)
{
    p.text({c.rotulo, y, c.larguraRotulo, AlturaTexto}, rotulo, Rotulo);
    p.text({c.valor - 6, y, 6, AlturaTexto}, QStringLiteral(":"), Rotulo);
    p.text({c.valor, y, larguraValor > 0 ? larguraValor : c.larguraValor, AlturaTexto}, valor,
           Rotulo);
}

void pintarLogo(PagePainter &p, const QRectF &caixa)
{
    // The resources must be registered before the resource path below can be read.
    registrarRecursos();
    p.draw([&caixa](QPainter &painter) {
        QSvgRenderer svg(QStringLiteral(":/relatorio/logo"));
        svg.render(&painter, caixa);
    });
}

// The header layout is: a top rule, then the logo, product name, centred title, and print date and
// time on the right. Below come Laboratório and Avaliador with the page number on the right, a
// rule at y 72, and then the evaluation block down to the rule at 222.
void pintarCabecalho(PagePainter &p, double largura, const DadosRelatorio &d,
                     const report::PageNumber &pagina)
{
    const AvMestreLinha &a = d.avaliacao;
    // Each value is the display text of the named evaluation column.
    auto texto = [&a](const char *coluna) { return a.textoExibicao(QString::fromLatin1(coluna)); };

    p.rule(0, 0, largura, 2);
    pintarLogo(p, {0, 6, 38, 25});
    p.text({42, 13, 150, AlturaTexto}, QStringLiteral("TAVREL - Ventrix"), RotuloNegrito);
    p.text({0, 9, largura, 22}, QStringLiteral("Relatório de Avaliação"), Titulo,
           Alignment::Center);
    p.text({largura - 150, 5, 150, AlturaTexto}, Formato::data(d.impressao.date()), Rotulo,
           Alignment::Right);
    p.text({largura - 150, 19, 150, AlturaTexto},
           d.impressao.time().toString(QStringLiteral("HH:mm:ss")), Rotulo, Alignment::Right);

    rotuloValor(p, ColunaEsquerda, 38, QStringLiteral("Laboratório"), d.laboratorio, 420);
    rotuloValor(p, ColunaEsquerda, 54, QStringLiteral("Avaliador"), a.Avaliador, 420);
    p.text({largura - 150, 54, 150, AlturaTexto},
           QStringLiteral("Pág.: %1 de %2").arg(pagina.number).arg(pagina.total), Rotulo,
           Alignment::Right);
    p.rule(0, 72, largura, 2);

    double y = TopoBlocoAvaliacao;
    auto linha = [&](const QString &r1, const QString &v1, const QString &r2, const QString &v2,
                     const QString &r3, const QString &v3) {
        rotuloValor(p, ColunaEsquerda, y, r1, v1);
        if (!r2.isEmpty())
            rotuloValor(p, ColunaMeio, y, r2, v2);
        if (!r3.isEmpty())
            rotuloValor(p, ColunaDireita, y, r3, v3);
        y += PassoBlocoAvaliacao;
    };
    linha(QStringLiteral("Avaliação"), texto("Avaliacao"), QStringLiteral("Realizada em"),
          texto("Data"), {}, {});
    linha(QStringLiteral("Avaliado"), texto("Avaliado"), QStringLiteral("Nome"), texto("NomeAval"),
          QStringLiteral("Apelido"), texto("Apelido"));
    linha(QStringLiteral("Idade"), texto("Idade"), QStringLiteral("Sexo"), texto("Sexo"),
          QStringLiteral("Peso"), texto("Peso"));
    linha(QStringLiteral("Modalidade"), texto("Modalidade"), QStringLiteral("Posição"),
          texto("Posicao"), QStringLiteral("Altura"), texto("Altura"));
    linha(QStringLiteral("Grupo"), texto("Grupo"), QStringLiteral("Grupo"), texto("NomeGrupo"),
          QStringLiteral("FC Repouso"), texto("FCRepouso"));
    linha(QStringLiteral("Temporada"), texto("Temporada"), QStringLiteral("Indivíduo"),
          texto("Individuo"), QStringLiteral("% Gordura"), texto("Gordura"));
    linha(QStringLiteral("Tipo do Teste"), texto("TipoTeste"), QStringLiteral("Tipo Ergômetro"),
          texto("TipoErgometro"), QStringLiteral("Aquisição da FC"), texto("AquisicaoFC"));

    // The protocol's code, followed by its name when one was found.
    QString protocolo = texto("Protocolo");
    if (d.nomeProtocolo)
        protocolo += QLatin1Char(' ') + *d.nomeProtocolo;
    rotuloValor(p, ColunaEsquerda, y, QStringLiteral("Protocolo"), protocolo,
                largura - ColunaEsquerda.valor);
    y += PassoBlocoAvaliacao;
    rotuloValor(p, ColunaEsquerda, y, QStringLiteral("Observação"), a.Obs, LarguraObservacao);
    p.rule(0, AlturaCabecalho - 4, largura, 2);
}

// ---------------------------------------------------------------------------------------------
// Results page

constexpr double TopoResultados = 12;
// detailHeight reserves 12 + 29 x 18 + 4 x 9 + 9 + 18 = 597 pixels. NumLinhasResultados and
// NumRegrasResultados must therefore agree with the rows and the regraDepois flags that
// LinhasResultados yields.
constexpr double PassoResultados = 18;
constexpr double EspacoRegra = 9; // a section rule and the space around it
constexpr int NumLinhasResultados = 29;
constexpr int NumRegrasResultados = 4;

// Two label, value and unit triplets side by side. For the first one: label 0 to 180, colon at
// 182, value right-aligned from 190 to 239, unit from 244.
struct ColunasResultado {
    double rotulo = 0, larguraRotulo = 180;
    double valor = 190; // right-aligned in a 49-pixel box
    double unidade = 244, larguraUnidade = 96;
    double rotulo2 = 344, larguraRotulo2 = 112;
    double valor2 = 466;
    double unidade2 = 520, larguraUnidade2 = 130;
};
constexpr double LarguraValor = 49;

void pintarLinhaResultado(PagePainter &p, double y, const LinhaResultado &l)
{
    const ColunasResultado c;
    auto dois_pontos = [&](double x) {
        p.text({x, y, 6, AlturaTexto}, QStringLiteral(":"), Rotulo);
    };
    // The label and its colon are painted only when the label has text. The value and the unit are
    // painted in every row.
    if (!l.rotulo.isEmpty()) {
        p.text({c.rotulo, y, c.larguraRotulo, AlturaTexto}, l.rotulo, Rotulo);
        dois_pontos(c.valor - 8);
    }
    p.text({c.valor, y, LarguraValor, AlturaTexto}, l.valor, Rotulo, Alignment::Right);
    p.text({c.unidade, y, c.larguraUnidade, AlturaTexto}, l.unidade, Rotulo);
    if (!l.rotulo2.isEmpty()) {
        p.text({c.rotulo2, y, c.larguraRotulo2, AlturaTexto}, l.rotulo2, Rotulo);
        dois_pontos(c.valor2 - 8);
    }
    p.text({c.valor2, y, LarguraValor, AlturaTexto}, l.valor2, Rotulo, Alignment::Right);
    p.text({c.unidade2, y, c.larguraUnidade2, AlturaTexto}, l.unidade2, Rotulo);
}

// ---------------------------------------------------------------------------------------------
// Chart page

constexpr double XGraficoEsquerda = 0;
// Chart i goes to column i % 2 and row i / 2. Chart 3, for example, is at x 368 and y 259.
constexpr double XGraficoDireita = 368;
constexpr std::array<double, 3> YGraficos = {15, 259, 503};

// ---------------------------------------------------------------------------------------------
// Sample table

constexpr double AlturaTitulosColunas = 36;
// The column titles take two lines, at topo + 4 and topo + 18, between rules at topo + 1 and topo
// + 33.
constexpr double AlturaLinhaAmostra = 19;

// A column of the sample table: where it is and the quantity it shows on a cycle and on a
// treadmill; its titles are the quantity's report titles in the quantity list.
struct ColunaAmostra {
    double x;
    double largura;
    Amostra::Codigo ciclo;
    Amostra::Codigo esteira;
};

// A column that shows the same quantity on both ergometers.
constexpr ColunaAmostra colunaAmostra(double x, double largura, Amostra::Codigo codigo)
{
    return {x, largura, codigo, codigo};
}

// The third column is the only one that differs by ergometer: CargaKgfm on a cycle and Inclinacao
// on a treadmill.
constexpr std::array<ColunaAmostra, 10> ColunasAmostras = {{
    colunaAmostra(0, 67, Amostra::TempoTotal),
    colunaAmostra(72, 67, Amostra::Carga),
    {144, 67, Amostra::CargaKgfm, Amostra::Inclinacao},
    colunaAmostra(216, 67, Amostra::FC),
    colunaAmostra(288, 67, Amostra::VE),
    colunaAmostra(360, 67, Amostra::VO2RelCarga),
    colunaAmostra(432, 67, Amostra::VO2Absoluto),
    colunaAmostra(505, 74, Amostra::GastoEnergetico),
    colunaAmostra(578, 67, Amostra::MET),
    colunaAmostra(651, 67, Amostra::PVO2FC),
}};
// Must stay equal to the position of GastoEnergetico in ColunasAmostras, because its first title
// is left-aligned instead of centred.
constexpr int ColunaGastoEnergetico = 7;

// The quantity a column shows for the evaluation's ergometer.
const CampoAmostra &quantidadeDaColuna(int i, bool ciclo)
{
    const ColunaAmostra &c = ColunasAmostras[size_t(i)];
    // The field returned by CampoDoCodigo is dereferenced without a check, so each code listed in
    // ColunasAmostras must have a field.
    return *CampoDoCodigo(ciclo ? c.ciclo : c.esteira);
}
} // namespace

QString TituloRelatorio(int avaliacao)
{
    // For evaluation 57 the title is "Ventrix-Avaliação57", and NumeroArquivoRelatorio below turns
    // it into "Ventrix-Avaliação57.pdf".
    return QStringLiteral("Ventrix-Avaliação") + QString::number(avaliacao);
}

QString NomeArquivoRelatorio(int avaliacao)
{
    return TituloRelatorio(avaliacao) + QStringLiteral(".pdf");
}

void GraficoRelatorio::pintar(QPainter &painter) const
{
    // A chart without data paints nothing.
    if (!m_dados)
        return;
    // Each painting describes the chart afresh (a description is about half a megabyte, so it
    // lives only while the chart is drawn).
    auto grafico = std::make_unique<TGrafico>();
    DescreverGraficoRelatorio(*grafico, m_codigo, m_ciclo, true);
    DrawChart(painter, QSize(LarguraGraficoRelatorio, AlturaGraficoRelatorio), 3, 1, 2, *grafico,
              *m_dados);
}

QImage GraficoRelatorio::imagem() const
{
    QImage bitmap(LarguraGraficoRelatorio, AlturaGraficoRelatorio, QImage::Format_ARGB32);
    // The white fill is what remains visible where the chart draws nothing, and it is the whole
    // image when there is no data. The conversion to RGB32 drops the alpha channel.
    bitmap.fill(Qt::white);
    if (m_dados) {
        auto grafico = std::make_unique<TGrafico>();
        DescreverGraficoRelatorio(*grafico, m_codigo, m_ciclo, true);
        DrawChart(bitmap, 3, 1, 2, *grafico, *m_dados);
    }
    return bitmap.convertToFormat(QImage::Format_RGB32);
}

std::array<GraficoRelatorio, 6> DesenharGraficosRelatorio(const TDados &dados, bool ciclo,
                                                          const std::function<void(int)> &progresso)
{
    std::array<GraficoRelatorio, 6> graficos;
    // One copy of the data is shared by all six charts, so later changes to the caller's dados do
    // not reach them. Here each chart only stores its code and that copy; it is drawn later, in
    // pintar or imagem.
    const auto copia = std::make_shared<const TDados>(dados);
    for (size_t i = 0; i < graficos.size(); ++i) {
        graficos[i] = GraficoRelatorio(copia, CodigosGraficosRelatorio[i], ciclo);
        if (progresso)
            progresso(int(i) + 1);
    }
    return graficos;
}

// --- TrepRepP1 ---------------------------------------------------------------------------------

double TrepRepP1::headerHeight() const
{
    return AlturaCabecalho;
}

void TrepRepP1::paintHeader(PagePainter &p, const report::PageNumber &page) const
{
    pintarCabecalho(p, bandWidth(), *m_dados, page);
}

double TrepRepP1::detailHeight() const
{
    return TopoResultados + NumLinhasResultados * PassoResultados +
           NumRegrasResultados * EspacoRegra + EspacoRegra + PassoResultados;
}

void TrepRepP1::paintDetail(PagePainter &p, int) const
{
    double y = TopoResultados;
    // Each row advances 18 pixels, and each row flagged regraDepois adds a rule at y + 2 and 9
    // more pixels.
    for (const LinhaResultado &l : LinhasResultados(m_dados->resultados)) {
        pintarLinhaResultado(p, y, l);
        y += PassoResultados;
        if (l.regraDepois) {
            p.rule(0, y + 2, bandWidth(), 1);
            y += EspacoRegra;
        }
    }
    // How VO2 max was obtained, below a rule: measured or projected from a submaximal test.
    p.rule(0, y + 2, bandWidth(), 1);
    p.text({0, y + EspacoRegra, bandWidth(), AlturaTexto},
           TextoObtencaoVO2Maximo(m_dados->avaliacao), Rotulo);
}

// --- TrepRepP2 ---------------------------------------------------------------------------------

double TrepRepP2::headerHeight() const
{
    return AlturaCabecalho;
}

void TrepRepP2::paintHeader(PagePainter &p, const report::PageNumber &page) const
{
    pintarCabecalho(p, bandWidth(), *m_dados, page);
}

double TrepRepP2::detailHeight() const
{
    // The top of the third chart row plus one chart height.
    return YGraficos.back() + AlturaGraficoRelatorio;
}

void TrepRepP2::paintDetail(PagePainter &p, int) const
{
    for (size_t i = 0; i < m_dados->graficos.size(); ++i) {
        const double x = i % 2 == 0 ? XGraficoEsquerda : XGraficoDireita;
        const double y = YGraficos[i / 2];
        const GraficoRelatorio &grafico = m_dados->graficos[i];
        p.draw([&grafico, x, y](QPainter &painter) {
            // Each chart is drawn in its own coordinates, moved to its slot in the grid.
            painter.translate(x, y);
            grafico.pintar(painter);
        });
    }
}

// --- TrepRepP3 ---------------------------------------------------------------------------------

report::Margins TrepRepP3::margins() const
{
    report::Margins m;
    // Only the bottom margin is changed; the other margins keep their default values.
    m.bottom = 35;
    return m;
}

double TrepRepP3::headerHeight() const
{
    // The header band includes the column titles, painted below the common header.
    return AlturaCabecalho + AlturaTitulosColunas;
}

void TrepRepP3::paintHeader(PagePainter &p, const report::PageNumber &page) const
{
    pintarCabecalho(p, bandWidth(), *m_dados, page);
    const double topo = AlturaCabecalho;
    p.rule(0, topo + 1, bandWidth(), 1);
    for (int i = 0; i < int(ColunasAmostras.size()); ++i) {
        const ColunaAmostra &c = ColunasAmostras[size_t(i)];
        const RelatorioAmostra &t = quantidadeDaColuna(i, m_dados->ciclo()).relatorio;
        const Alignment alinhamento1 =
            i == ColunaGastoEnergetico ? Alignment::Left : Alignment::Center;
        p.text({c.x, topo + 4, c.largura, AlturaTexto}, QString::fromUtf8(t.titulo1), RotuloNegrito,
               alinhamento1);
        // The second title line depends on the ergometer, through titulo2.texto.
        p.text({c.x, topo + 18, c.largura, AlturaTexto}, t.titulo2.texto(m_dados->ciclo()), Rotulo,
               Alignment::Center);
    }
    p.rule(0, topo + 33, bandWidth(), 1);
}

double TrepRepP3::detailHeight() const
{
    return AlturaLinhaAmostra;
}

void TrepRepP3::paintDetail(PagePainter &p, int record) const
{
    // A record index outside the sample list paints nothing.
    if (record < 0 || record >= recordCount())
        return;
    const TAmostra &a = m_dados->amostras[size_t(record)];
    for (int i = 0; i < int(ColunasAmostras.size()); ++i) {
        const ColunaAmostra &c = ColunasAmostras[size_t(i)];
        p.text({c.x, 3, c.largura, AlturaTexto},
               textoExibicaoAmostra(a, quantidadeDaColuna(i, m_dados->ciclo()).codigo), Rotulo,
               Alignment::Center);
    }
}

// --- The printout --------------------------------------------------------------------------------

report::CompositeReport MontarRelatorio(const std::shared_ptr<const DadosRelatorio> &dados,
                                        const std::function<void(int)> &criado)
{
    // The pages come in a fixed order: results, charts, samples. criado receives the count created
    // so far after each page.
    report::CompositeReport impressao;
    impressao.add(std::make_shared<TrepRepP1>(dados));
    if (criado)
        criado(1);
    impressao.add(std::make_shared<TrepRepP2>(dados));
    if (criado)
        criado(2);
    impressao.add(std::make_shared<TrepRepP3>(dados));
    if (criado)
        criado(3);
    return impressao;
}

std::optional<RelatorioAvaliacao>
GerarRelatorioCarregado(const TfrmDM &dm, const AvMestreLinha &linha, const TDados &dados,
                        const PedidoRelatorio &pedido, const std::function<void(int)> &progresso,
                        QString &erro)
{
    // Progress reporting is optional; an empty function is never called.
    auto passo = [&progresso](int valor) {
        if (progresso)
            progresso(valor);
    };
    auto d = std::make_shared<DadosRelatorio>();
    d->laboratorio = pedido.laboratorio;
    d->impressao = pedido.impressao;
    d->avaliacao = linha;
    // The copy starts at index 1, and the count is clamped to the range 0 to MaxAmostras. With
    // NumAmostras 120, elements 1 to 120 are copied. With a negative count, nothing is copied.
    d->amostras.assign(dados.Amostras.begin() + 1,
                       dados.Amostras.begin() + 1 + std::clamp(dados.NumAmostras, 0, MaxAmostras));

    // The layouts read the data when they paint, so they can exist before it is complete.
    RelatorioAvaliacao r;
    r.titulo = TituloRelatorio(linha.Avaliacao);
    r.dados = d;
    // The three pages created report 35, 45 and 60.
    r.impressao = MontarRelatorio(d, [&passo](int criados) {
        constexpr std::array<int, 3> Passos = {35, 45, 60};
        passo(Passos[size_t(criados - 1)]);
    });

    const std::optional<ProtocoloLinha> protocolo = dm.protocolo(d->avaliacao.Protocolo);
    // A protocol that is simply absent is not an error: nomeProtocolo stays empty and the header
    // shows only the code. The report fails only when the data module also reports an error.
    if (!protocolo && !dm.ultimoErro().isEmpty()) {
        erro = dm.ultimoErro();
        return std::nullopt;
    }
    if (protocolo)
        d->nomeProtocolo = protocolo->Nome;

    passo(65);
    d->resultados = CalcularResultados(d->avaliacao, dados);
    passo(70);

    // Charts 1 to 5 report 75 to 95 (chart 3 reports 85). The sixth chart is skipped because 100
    // follows right after.
    d->graficos = DesenharGraficosRelatorio(dados, d->ciclo(), [&passo](int grafico) {
        if (grafico < 6)
            passo(70 + 5 * grafico);
    });

    passo(100);
    return r;
}

report::DocumentInfo InfoDocumentoRelatorio(const RelatorioAvaliacao &relatorio)
{
    // Without data only the title is set. Otherwise the subject grows to, for example, "Avaliação
    // 57 de <name> em <date>", with each part added only when it is present.
    report::DocumentInfo info;
    info.title = relatorio.titulo;
    if (!relatorio.dados)
        return info;
    const DadosRelatorio &d = *relatorio.dados;
    info.author = d.laboratorio;
    const QString nome = d.avaliacao.NomeAval;
    const QString data = d.avaliacao.Data.isValid() ? Formato::data(d.avaliacao.Data) : QString();
    info.subject = QStringLiteral("Avaliação %1").arg(d.avaliacao.Avaliacao);
    if (!nome.isEmpty())
        info.subject += QStringLiteral(" de ") + nome;
    if (!data.isEmpty())
        info.subject += QStringLiteral(" em ") + data;
    info.created = d.impressao;
    return info;
}

std::optional<RelatorioAvaliacao> GerarRelatorio(const TfrmDM &dm, const PedidoRelatorio &pedido,
                                                 TDados &dados,
                                                 const std::function<void(int)> &progresso,
                                                 QString &erro)
{
    // Loads into the caller's dados, which GerarRelatorioCarregado then reads. Progress reaches 10
    // once loading succeeds.
    const CargaAvaliacao carga = CarregarAvaliacao(dm, pedido.avaliacao, dados);
    if (!carga.ok()) {
        erro = carga.erro;
        return std::nullopt;
    }
    if (progresso)
        progresso(10);
    return GerarRelatorioCarregado(dm, *carga.linha, dados, pedido, progresso, erro);
}

QString GravarPdfRelatorio(const RelatorioAvaliacao &relatorio, const QString &caminho,
                           const TfrmDM &dm)
{
    const std::optional<QByteArray> pdf =
        report::renderPdf(relatorio.impressao, InfoDocumentoRelatorio(relatorio));
    // A failed render produces its own message through mensagemFalhaGravacao. Otherwise the result
    // is whatever gravarArquivoSaida returns for writing the bytes to the path.
    if (!pdf)
        return mensagemFalhaGravacao(caminho,
                                     QStringLiteral("as páginas do relatório não foram geradas"));
    return gravarArquivoSaida(caminho, dm.arquivoBanco(), *pdf);
}
