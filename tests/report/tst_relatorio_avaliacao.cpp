// The evaluation report end to end: built from stored evaluations (simulated tests and written
// samples), written as PDF, and read back with poppler's pdftotext and pdftoppm: the header on
// every page with "Pág.: n de N", the results page's rows, one table line per sample, the
// treadmill changes, six charts on the chart page, long texts kept in their boxes, and the
// database's files never taken as the output.
#include "core/format.h"
#include "fixture_relatorio.h"
#include "report/relatorio_avaliacao.h"
#include "results/evolucao.h"

#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace fixture;

namespace
{
// Fixed numbers for the evaluations written without the simulator. Each is distinct, so every test
// reads its own rows and its own PDF name.
constexpr int NumeroCemAmostras = 50;
constexpr int NumeroTextosLongos = 51;
// The laboratory is sent with every report request and checked as the PDF's author.
const QString Laboratorio = QStringLiteral("LABORATÓRIO DE FISIOLOGIA DO EXERCÍCIO");

// Returns the SHA-256 of the whole file, or an empty array when it cannot be read.
// bancoDeDadosNaoEhSaida requires a non-empty hash before it compares.
QByteArray hashArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
// A dark row (horizontal) or column within 3 pixels of `pos`, over [de, ate] but its ends.
bool linhaEscura(const QImage &img, int pos, int de, int ate, bool horizontal)
{
    // Seven rows or columns, from pos − 3 to pos + 3, are tried so that a border is still found
    // after millimetres are rounded to pixels. Four pixels are left out at each end so that
    // corners and crossing lines do not count.
    for (int p = pos - 3; p <= pos + 3; ++p) {
        int escuros = 0, total = 0;
        for (int q = de + 4; q <= ate - 4; ++q, ++total)
            escuros += qGray(horizontal ? img.pixel(q, p) : img.pixel(p, q)) < 110;
        // A line counts as dark when over 90 % of its pixels have a grey below 110. With 1000
        // pixels, for example, 901 dark ones are needed. The total > 0 test covers spans of 8
        // pixels or fewer, which leave nothing to scan.
        if (total > 0 && escuros * 10 > total * 9)
            return true;
    }
    return false;
}
} // namespace

// m_dados is the current record that every GerarRelatorio call fills, and all tests share it.
// m_textos caches pdftotext's output per evaluation.
class TstRelatorioAvaliacao : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void progressoSegueOsPassos();
    void cemAmostrasDaoCincoPaginas();
    void pdfTemCabecalhoLimiaresEUmaLinhaPorAmostra();
    void esteiraSemLinhasKgfm();
    void paginaDeResultadosDizComoObteveVO2Maximo();
    void paginaDeGraficosTemSeisGraficos();
    void graficosSaoVetoresSemImagens();
    void informacoesDoDocumento();
    void textoLongoFicaNaCaixa();
    void erros();
    void maisDe1440AmostrasNaoImprime();
    void relatorioDeUmaAvaliacaoCarregada();
    void bancoDeDadosNaoEhSaida();

private:
    std::optional<RelatorioAvaliacao> gerar(int avaliacao, QList<int> *passos = nullptr);
    // The PDF of an evaluation's report, written once per test run.
    QString pdf(int avaliacao);
    QString texto(int avaliacao, int pagina = 0);
    bool temPoppler() const { return !m_pdftotext.isEmpty() && !m_pdftoppm.isEmpty(); }

    std::unique_ptr<BancoRelatorio> m_banco;
    std::unique_ptr<TDados> m_dados = std::make_unique<TDados>();
    int m_ciclo = 0, m_esteira = 0;
    QString m_pdftotext, m_pdftoppm;
    QHash<int, QStringList> m_textos; // pages of each evaluation's PDF as text
};

void TstRelatorioAvaliacao::initTestCase()
{
    m_banco = std::make_unique<BancoRelatorio>();
    m_ciclo = m_banco->simular(ProtocoloCiclo);
    m_esteira = m_banco->simular(ProtocoloEsteira, QStringLiteral("ATLETA"));
    QVERIFY(m_ciclo > 0 && m_esteira > 0);
    AvMestreLinha linha;
    linha.Avaliacao = NumeroCemAmostras;
    linha.Avaliador = QStringLiteral("DR. PAULO");
    QVERIFY(m_banco->gravar(linha, 100));

    m_pdftotext = ferramentaPoppler("pdftotext");
    m_pdftoppm = ferramentaPoppler("pdftoppm");
}

// A fixed print time (2024-06-03 14:05:09) makes the header texts and the PDF's creation date
// comparable exactly. Progress steps are collected only when a list is given.
std::optional<RelatorioAvaliacao> TstRelatorioAvaliacao::gerar(int avaliacao, QList<int> *passos)
{
    PedidoRelatorio pedido;
    pedido.avaliacao = avaliacao;
    pedido.laboratorio = Laboratorio;
    pedido.impressao = QDateTime(QDate(2024, 6, 3), QTime(14, 5, 9));
    QString erro;
    auto r = GerarRelatorio(
        *m_banco->dm, pedido, *m_dados,
        [passos](int p) {
            if (passos)
                *passos << p;
        },
        erro);
    if (!r)
        qWarning("%s", qPrintable(erro));
    return r;
}

// The PDF is written into the config temporary folder under the report's own name and reused while
// it exists, so the first call decides its content. A failed generation, or a non-empty error text
// from GravarPdfRelatorio, gives an empty path.
QString TstRelatorioAvaliacao::pdf(int avaliacao)
{
    const QString arquivo = m_banco->config.filePath(NomeArquivoRelatorio(avaliacao));
    if (!QFile::exists(arquivo)) {
        const auto r = gerar(avaliacao);
        if (!r || !GravarPdfRelatorio(*r, arquivo, *m_banco->dm).isEmpty())
            return {};
    }
    return arquivo;
}

// Pages are numbered from 1. A page of 0 or less returns the whole text, and a page past the end
// returns an empty string. Since every page ends with a form feed, the split list has one empty
// element after the last page.
QString TstRelatorioAvaliacao::texto(int avaliacao, int pagina)
{
    // pdftotext ends every page with a form feed.
    if (!m_textos.contains(avaliacao))
        m_textos[avaliacao] =
            QString::fromUtf8(
                rodar(m_pdftotext, {QStringLiteral("-layout"), pdf(avaliacao), QStringLiteral("-")})
                    .value_or(QByteArray()))
                .split(QLatin1Char('\f'));
    const QStringList &paginas = m_textos[avaliacao];
    if (pagina <= 0)
        return paginas.join(QLatin1Char('\n'));
    return pagina <= paginas.size() ? paginas[pagina - 1] : QString();
}

void TstRelatorioAvaliacao::progressoSegueOsPassos()
{
    QList<int> passos;
    const auto r = gerar(m_ciclo, &passos);
    QVERIFY(r);
    // The stored-evaluation path reports 10 before 35. The loaded path in
    // relatorioDeUmaAvaliacaoCarregada starts at 35.
    QCOMPARE(passos, QList<int>({10, 35, 45, 60, 65, 70, 75, 80, 85, 90, 95, 100}));
    QCOMPARE(r->titulo, QStringLiteral("Ventrix-Avaliação%1").arg(m_ciclo));
    // The samples stay in the current record, as the browser's charts expect.
    const QList<TAmostra> gravadas = m_banco->dm->amostras(m_ciclo);
    QCOMPARE(m_dados->NumAmostras, int(gravadas.size()));
    QCOMPARE(int(r->dados->amostras.size()), int(gravadas.size()));
    QCOMPARE(r->dados->amostras.back().TempoTotal, gravadas.last().TempoTotal);
    QCOMPARE(r->dados->nomeProtocolo.value_or(QString()), QStringLiteral("RAMPA CICLO"));
}

void TstRelatorioAvaliacao::cemAmostrasDaoCincoPaginas()
{
    const auto r = gerar(NumeroCemAmostras);
    QVERIFY(r);
    // 100 samples at 36 per table page need three table pages (36 + 36 + 28). The results and
    // chart pages make 5 in all.
    QCOMPARE(r->impressao.pageCount(), 5);
    QCOMPARE(TrepRepP3(r->dados).recordsPerPage(), 36);
    if (!temPoppler())
        QSKIP("pdftotext/pdftoppm (poppler-utils) não instalados");
    for (int p = 1; p <= 5; ++p) {
        const QString t = texto(NumeroCemAmostras, p);
        QVERIFY2(t.contains(QStringLiteral("Pág.: %1 de 5").arg(p)), qPrintable(t.left(800)));
        QVERIFY(t.contains(QStringLiteral("Relatório de Avaliação")));
        QVERIFY(t.contains(QStringLiteral("DR. PAULO")));
    }
    // 36 + 36 + 28 sample lines on pages 3 to 5.
    const QRegularExpression linhaAmostra(QStringLiteral("^\\s*\\d\\d:\\d\\d\\s"),
                                          QRegularExpression::MultilineOption);
    // The pattern counts lines that start with an "mm:ss" time, as the sample rows do.
    QCOMPARE(texto(NumeroCemAmostras, 3).count(linhaAmostra), 36);
    QCOMPARE(texto(NumeroCemAmostras, 4).count(linhaAmostra), 36);
    QCOMPARE(texto(NumeroCemAmostras, 5).count(linhaAmostra), 28);
}

void TstRelatorioAvaliacao::pdfTemCabecalhoLimiaresEUmaLinhaPorAmostra()
{
    if (!temPoppler())
        QSKIP("pdftotext/pdftoppm (poppler-utils) não instalados");
    const auto r = gerar(m_ciclo);
    QVERIFY(r);
    const QString t = texto(m_ciclo);
    const AvMestreLinha &a = r->dados->avaliacao;
    for (const QString &campo :
         {Laboratorio, a.Avaliador, NomeAvaliado, QStringLiteral("JOÃOZINHO"),
          QStringLiteral("CICLISMO"), QStringLiteral("ESCALADOR"), QStringLiteral("RAMPA CICLO"),
          QStringLiteral("Realizada em"), a.textoExibicao(QStringLiteral("Data")),
          QStringLiteral("03/06/2024"), QStringLiteral("14:05:09"), QStringLiteral("AUTOMÁTICA"),
          QStringLiteral("Aquisição da FC"), QStringLiteral("MÁXIMO")})
        QVERIFY2(t.contains(campo), qPrintable(campo));

    // The results page carries every row with its value and unit.
    const QString pagina1 = texto(m_ciclo, 1);
    // Labels, values and units are escaped because they may hold characters that are special in a
    // pattern. Rows without a label are not looked for.
    for (const LinhaResultado &l : LinhasResultados(r->dados->resultados)) {
        if (l.rotulo.isEmpty())
            continue;
        const QString esperado = QRegularExpression::escape(l.rotulo) +
                                 QStringLiteral("\\s+:\\s+") + QRegularExpression::escape(l.valor) +
                                 QStringLiteral("\\s+") + QRegularExpression::escape(l.unidade);
        QVERIFY2(pagina1.contains(QRegularExpression(esperado)), qPrintable(esperado));
    }
    QVERIFY(pagina1.contains(QStringLiteral("VO2 em LV1")));
    QVERIFY(pagina1.contains(QStringLiteral("VO2 em LV2")));
    QVERIFY(pagina1.contains(QStringLiteral("kgfm")));

    // One table line per sample, in sample order, with its time, FC and VE as displayed.
    QStringList linhas;
    // Matching runs over the whole document, so any other line starting with a time would change
    // the count below.
    const QRegularExpression linhaAmostra(QStringLiteral("^\\s*(\\d\\d:\\d\\d)\\s+(.*)$"));
    for (const QString &l : t.split(QLatin1Char('\n'))) {
        const auto m = linhaAmostra.match(l);
        if (m.hasMatch())
            linhas << l.simplified();
    }
    const std::vector<TAmostra> &amostras = r->dados->amostras;
    QCOMPARE(linhas.size(), int(amostras.size()));
    for (size_t i = 0; i < amostras.size(); ++i) {
        const TAmostra &s = amostras[i];
        const QStringList esperado = {textoExibicaoAmostra(s, QStringLiteral("TempoTotal")),
                                      textoExibicaoAmostra(s, QStringLiteral("Carga")),
                                      textoExibicaoAmostra(s, QStringLiteral("CargaKgfm")),
                                      textoExibicaoAmostra(s, QStringLiteral("FC")),
                                      textoExibicaoAmostra(s, QStringLiteral("VE")),
                                      textoExibicaoAmostra(s, QStringLiteral("VO2RelCarga")),
                                      textoExibicaoAmostra(s, QStringLiteral("VO2Absoluto")),
                                      textoExibicaoAmostra(s, QStringLiteral("GastoEnergetico")),
                                      textoExibicaoAmostra(s, QStringLiteral("MET")),
                                      textoExibicaoAmostra(s, QStringLiteral("PVO2FC"))};
        // simplified() turns the layout's runs of spaces into single spaces, so a row equals its
        // columns' display texts joined by one space each.
        QCOMPARE(linhas[int(i)], esperado.join(QLatin1Char(' ')));
    }
}

void TstRelatorioAvaliacao::esteiraSemLinhasKgfm()
{
    const auto r = gerar(m_esteira);
    QVERIFY(r);
    QVERIFY(!r->dados->ciclo());
    if (!temPoppler())
        QSKIP("pdftotext/pdftoppm (poppler-utils) não instalados");
    const QString pagina1 = texto(m_esteira, 1);
    QVERIFY(!pagina1.contains(QStringLiteral("kgfm")));
    // Besides having no kgfm, the treadmill results page must show the incline label three times
    // and the LV1 load once.
    QCOMPARE(pagina1.count(QStringLiteral("% Inclinação")), 3);
    QCOMPARE(pagina1.count(QStringLiteral("Carga em LV1")), 1);
    QVERIFY(pagina1.contains(QStringLiteral("km/h")));
    // Page 3 is the first table page, whose header must pair Carga with Inclinação and their units
    // (km/h) and (%).
    const QString tabela = texto(m_esteira, 3);
    QVERIFY(tabela.contains(QRegularExpression(QStringLiteral("Carga\\s+Inclinação"))));
    QVERIFY(tabela.contains(QRegularExpression(QStringLiteral("\\(km/h\\)\\s+\\(%\\)"))));
    QVERIFY(!tabela.contains(QStringLiteral("kgfm")));
    // The third column shows the incline as displayed (two decimals).
    const TAmostra &ultima = r->dados->amostras.back();
    // The last sample may sit on a later table page, so the whole document is searched when page 3
    // lacks it.
    QVERIFY(tabela.contains(textoExibicaoAmostra(ultima, QStringLiteral("Inclinacao"))) ||
            texto(m_esteira).contains(textoExibicaoAmostra(ultima, QStringLiteral("Inclinacao"))));
}

void TstRelatorioAvaliacao::paginaDeResultadosDizComoObteveVO2Maximo()
{
    if (!temPoppler())
        QSKIP("pdftotext/pdftoppm (poppler-utils) não instalados");
    const auto r = gerar(m_ciclo);
    QVERIFY(r);
    const QString linha = TextoObtencaoVO2Maximo(r->dados->avaliacao);
    QVERIFY(linha.startsWith(QStringLiteral("VO2 Máximo medido na carga máxima atingida (")));
    // simplified() removes the layout's line breaks and spacing, so the sentence can be found
    // whole.
    QVERIFY2(texto(m_ciclo, 1).simplified().contains(linha), qPrintable(linha));
}

void TstRelatorioAvaliacao::paginaDeGraficosTemSeisGraficos()
{
    if (!temPoppler())
        QSKIP("pdftotext/pdftoppm (poppler-utils) não instalados");
    const QString base = m_banco->config.filePath(QStringLiteral("graficos"));
    // Only page 2, the chart page, is rendered at 288 dpi. -singlefile writes it to base + ".ppm"
    // with no page suffix.
    QVERIFY(rodar(m_pdftoppm, {QStringLiteral("-r"), QStringLiteral("288"), QStringLiteral("-f"),
                               QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
                               QStringLiteral("-singlefile"), pdf(m_ciclo), base}));
    const QImage pagina(base + QStringLiteral(".ppm"));
    QVERIFY(!pagina.isNull());
    const double s = 3; // 288 dpi: a one-pixel curve is three pixels wide
    // The charts' own colours, in page order.
    const QList<QColor> cores = {QColor(0, 0, 160), QColor(128, 0, 128), QColor(0, 128, 0),
                                 QColor(255, 0, 0), QColor(0, 128, 128), QColor(255, 128, 0)};
    const double esquerda = report::pixelsFromMm(10);
    const double topoDetalhe = report::pixelsFromMm(10) + 226;
    for (int i = 0; i < 6; ++i) {
        // Charts sit in two columns 368 apart, with rows at 15, 259 and 503 below the detail top.
        // Each is 350 × 230 before scaling by s. Chart 3, for instance, lies in the right column
        // (3 % 2 = 1) and the middle row (3 / 2 = 1, offset 259).
        const QRectF grafico(esquerda + (i % 2 ? 368 : 0), topoDetalhe + QList{15, 259, 503}[i / 2],
                             350, 230);
        const QRect r(int(grafico.x() * s), int(grafico.y() * s), int(grafico.width() * s),
                      int(grafico.height() * s));
        // The black border of a report chart: a dark line on each of its four sides.
        QVERIFY2(linhaEscura(pagina, r.top(), r.left(), r.right(), true) &&
                     linhaEscura(pagina, r.bottom(), r.left(), r.right(), true) &&
                     linhaEscura(pagina, r.left(), r.top(), r.bottom(), false) &&
                     linhaEscura(pagina, r.right(), r.top(), r.bottom(), false),
                 qPrintable(QStringLiteral("gráfico %1").arg(i)));
        // Its curve in its own colour, and no other chart's colour.
        QList<int> n(cores.size(), 0);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = pagina.pixel(x, y);
                // A pixel counts for a colour when the sum of its three channel differences is
                // under 30.
                for (int c = 0; c < cores.size(); ++c)
                    n[c] += std::abs(qRed(p) - cores[c].red()) +
                                std::abs(qGreen(p) - cores[c].green()) +
                                std::abs(qBlue(p) - cores[c].blue()) <
                            30;
            }
        // Chart i must hold over 100 pixels of the i-th colour and fewer than 20 of every other,
        // which also proves that the charts are in page order.
        for (int c = 0; c < cores.size(); ++c)
            QVERIFY2(c == i ? n[c] > 100 : n[c] < 20,
                     qPrintable(QStringLiteral("gráfico %1, cor %2: %3").arg(i).arg(c).arg(n[c])));
    }
}

void TstRelatorioAvaliacao::graficosSaoVetoresSemImagens()
{
    // The charts reach the PDF as paths and text: the document holds no image at all (the logo
    // is drawn from its SVG too).
    const QString arquivo = pdf(m_ciclo);
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    // Both spellings of the dictionary entry are checked, with and without a space.
    QVERIFY2(!bytes.contains("/Subtype /Image") && !bytes.contains("/Subtype/Image"),
             "o PDF contém imagens");
    const QString pdfimages = ferramentaPoppler("pdfimages");
    if (pdfimages.isEmpty())
        return;
    // "page num type width height ..." then a dashed line, then one line per image.
    const QStringList linhas =
        QString::fromUtf8(
            rodar(pdfimages, {QStringLiteral("-list"), arquivo}).value_or(QByteArray("x")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(linhas.size(), 2);
}

void TstRelatorioAvaliacao::informacoesDoDocumento()
{
    const auto r = gerar(m_ciclo);
    QVERIFY(r);
    const report::DocumentInfo info = InfoDocumentoRelatorio(*r);
    QCOMPARE(info.title, TituloRelatorio(m_ciclo));
    QCOMPARE(info.author, Laboratorio);
    const QString nome = r->dados->avaliacao.NomeAval;
    QVERIFY(!nome.isEmpty());
    QCOMPARE(info.subject, QStringLiteral("Avaliação %1 de %2 em %3")
                               .arg(m_ciclo)
                               .arg(nome, Formato::data(r->dados->avaliacao.Data)));
    // The creation time is the request's print time, not the moment of writing.
    QCOMPARE(info.created, QDateTime(QDate(2024, 6, 3), QTime(14, 5, 9)));

    // As a PDF reader sees them.
    const QString pdfinfo = ferramentaPoppler("pdfinfo");
    if (pdfinfo.isEmpty())
        QSKIP("pdfinfo (poppler-utils) não instalado");
    const QString saida = QString::fromUtf8(rodar(pdfinfo, {pdf(m_ciclo)}).value_or(QByteArray()));
    auto campo = [&saida](const QString &nomeCampo) {
        const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(nomeCampo),
                                    QRegularExpression::MultilineOption);
        return re.match(saida).captured(1).trimmed();
    };
    QCOMPARE(campo(QStringLiteral("Title")), info.title);
    QCOMPARE(campo(QStringLiteral("Author")), Laboratorio);
    QCOMPARE(campo(QStringLiteral("Subject")), info.subject);
    QCOMPARE(campo(QStringLiteral("Creator")), QStringLiteral("Ventrix"));
    // Only the year is checked, as pdfinfo's date format is its own.
    QVERIFY2(campo(QStringLiteral("CreationDate")).contains(QStringLiteral("2024")),
             qPrintable(saida));

    // Every font embedded as a subset, and named as one ("ABCDEF+Name").
    const QString pdffonts = ferramentaPoppler("pdffonts");
    if (pdffonts.isEmpty())
        return;
    const QStringList fontes =
        QString::fromUtf8(rodar(pdffonts, {pdf(m_ciclo)}).value_or(QByteArray()))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .mid(2);
    QVERIFY(!fontes.isEmpty());
    for (const QString &f : fontes)
        QVERIFY2(
            f.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+ .* yes\\s+yes\\s+yes"))),
            qPrintable(f));
}

void TstRelatorioAvaliacao::textoLongoFicaNaCaixa()
{
    AvaliadoLinha p;
    p.Avaliado = 2;
    p.NomeAval = QStringLiteral("MARIA DA CONCEIÇÃO DE ALBUQUERQUE PEREIRA");
    p.Apelido = QStringLiteral("CONCEIÇÃO");
    p.Nascimento = QDate(1990, 1, 1);
    p.Sexo = QStringLiteral("F");
    p.Altura = 1.6;
    // A second person is added to the shared database, for evaluation 51 only.
    QVERIFY(m_banco->dm->inserirAvaliado(p));
    AvMestreLinha linha;
    linha.Avaliacao = NumeroTextosLongos;
    linha.Avaliado = 2;
    // Twenty repeats push "FIM" beyond the box, so it appears only if the text overflows.
    linha.Obs = QStringLiteral("OBSERVAÇÃO ").repeated(20) + QStringLiteral("FIM");
    QVERIFY(m_banco->gravar(linha, 3));
    if (!temPoppler())
        QSKIP("pdftotext/pdftoppm (poppler-utils) não instalados");
    const QString t = texto(NumeroTextosLongos, 1);
    // The name is cut before the nickname's column, which stays whole.
    const QRegularExpression nome(QStringLiteral("Nome\\s+:\\s+(MARIA[^\\n]*?)\\s+Apelido\\s+:\\s+"
                                                 "CONCEIÇÃO\\n"));
    const auto m = nome.match(t);
    QVERIFY2(m.hasMatch(), qPrintable(t.left(1500)));
    // A name shorter than, and starting like, the stored one shows it was cut and not wrapped onto
    // another line.
    QVERIFY(m.captured(1).size() < p.NomeAval.size());
    QVERIFY(p.NomeAval.startsWith(m.captured(1)));
    // The observation keeps one line of its box.
    QVERIFY(t.contains(QStringLiteral("Observação")));
    QVERIFY(t.contains(QStringLiteral("OBSERVAÇÃO OBSERVAÇÃO")));
    QVERIFY(!t.contains(QStringLiteral("FIM")));
}

void TstRelatorioAvaliacao::erros()
{
    PedidoRelatorio pedido;
    // The request carries only the number, which is all this failure depends on.
    pedido.avaliacao = 999;
    QString erro;
    QVERIFY(!GerarRelatorio(*m_banco->dm, pedido, *m_dados, {}, erro));
    QCOMPARE(erro, QStringLiteral("Avaliação 999 não encontrada."));
}

void TstRelatorioAvaliacao::maisDe1440AmostrasNaoImprime()
{
    constexpr int Numero = 52;
    AvMestreLinha linha;
    linha.Avaliacao = Numero;
    QVERIFY(m_banco->gravar(linha, MaxAmostras));
    QSqlQuery q(m_banco->dm->database().conexao());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO avdados (Avaliacao, SeqAmostra, TempoTotal) "
                                  "VALUES (%1, %2, 99999)")
                       .arg(Numero)
                       .arg(MaxAmostras + 1)));
    PedidoRelatorio pedido;
    pedido.avaliacao = Numero;
    QString erro;
    QList<int> passos;
    QVERIFY(!GerarRelatorio(
        *m_banco->dm, pedido, *m_dados, [&passos](int p) { passos << p; }, erro));
    QCOMPARE(erro, MsgCarga::LimiteSobreposicao);
    // No progress step may be reported: the limit is checked before the first step.
    QVERIFY(passos.isEmpty());
}

void TstRelatorioAvaliacao::relatorioDeUmaAvaliacaoCarregada()
{
    // An evaluation that is in the record only (no sample row stored under its number): the
    // report prints what it is given and reads nothing but the protocol's name.
    constexpr int Numero = 4321;
    AvMestreLinha linha;
    linha.Avaliacao = Numero;
    linha.Avaliador = QStringLiteral("DRA. LÚCIA");
    linha.TipoErgometro = QStringLiteral("CICLO");
    linha.Protocolo = ProtocoloCiclo;
    auto dados = std::make_unique<TDados>();
    // 40 samples 15 s apart end at 600 s with FC 140. They fill 36 + 4 lines on two table pages.
    dados->NumAmostras = 40;
    for (int i = 1; i <= 40; ++i) {
        dados->Amostras[size_t(i)].SeqAmostra = i;
        dados->Amostras[size_t(i)].TempoTotal = 15 * i;
        dados->Amostras[size_t(i)].FC = quint16(100 + i);
        dados->Amostras[size_t(i)].VE = 20 + i;
    }
    PedidoRelatorio pedido;
    pedido.laboratorio = Laboratorio;
    QString erro;
    QList<int> passos;
    const auto r = GerarRelatorioCarregado(
        *m_banco->dm, linha, *dados, pedido, [&passos](int p) { passos << p; }, erro);
    QVERIFY2(r, qPrintable(erro));
    QCOMPARE(passos, QList<int>({35, 45, 60, 65, 70, 75, 80, 85, 90, 95, 100}));
    QCOMPARE(r->titulo, QStringLiteral("Ventrix-Avaliação4321"));
    QCOMPARE(r->dados->avaliacao.Avaliador, QStringLiteral("DRA. LÚCIA"));
    QCOMPARE(int(r->dados->amostras.size()), 40);
    QCOMPARE(r->dados->amostras.back().TempoTotal, 600);
    QCOMPARE(r->dados->amostras.back().FC, 140);
    QCOMPARE(r->dados->nomeProtocolo.value_or(QString()), QStringLiteral("RAMPA CICLO"));
    QCOMPARE(r->impressao.pageCount(), 4); // results, charts and two table pages
    QCOMPARE(dados->NumAmostras, 40);
    // Nothing is stored under 4321, so the report was built only from the record it was given.
    QCOMPARE(m_banco->dm->amostras(Numero).size(), 0);
}

void TstRelatorioAvaliacao::bancoDeDadosNaoEhSaida()
{
    const auto r = gerar(m_ciclo);
    QVERIFY(r);
    const QString banco = m_banco->dm->arquivoBanco();
    const QByteArray antes = hashArquivo(banco);
    QVERIFY(!antes.isEmpty());
    // The targets are the database file, its journal, a lock file beside it, and the same database
    // reached through "../<folder>/ventrix.db". Each must be refused with a message naming the
    // database.
    for (const QString &alvo :
         {banco, banco + QStringLiteral("-journal"),
          QFileInfo(banco).dir().filePath(QStringLiteral("ventrix.db.lock")),
          QFileInfo(banco).dir().filePath(
              QStringLiteral("../%1/ventrix.db").arg(QFileInfo(banco).dir().dirName()))}) {
        const QString erro = GravarPdfRelatorio(*r, alvo, *m_banco->dm);
        QVERIFY2(erro.contains(QStringLiteral("banco de dados")), qPrintable(alvo));
    }
    // The unchanged hash and the absent journal show that no refused write touched the database.
    QCOMPARE(hashArquivo(banco), antes);
    QVERIFY(!QFile::exists(banco + QStringLiteral("-journal")));
}

QTEST_MAIN(TstRelatorioAvaliacao)
#include "tst_relatorio_avaliacao.moc"
