/*
 * Shows one person's evaluations over time in three views. The first is a table with one row per
 * evaluation: five fixed columns, then one column per quantity. The second is a chart of one
 * chosen quantity, optionally limited to one ergometer, and the third compares two chosen
 * evaluations side by side. abrir loads the data and runs the dialog modally. The constructor
 * fills the table, preselects the last two evaluations and draws the chart before connecting the
 * combos, and the image kept in m_imagem is what the export writes.
 */
#include "results/ui/frm_evolucao.h"

#include "chart/imagem_arquivo.h"
#include "chart/ui/exportacao.h"
#include "core/messages.h"
#include "report/ui/previa_evolucao.h"
#include "widgets/dialog_style.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace
{
// The quantity columns start at this index; the first two of them (5 and 6) carry the VO2 max
// tooltip in preencherTabela.
constexpr int ColunasFixas = 5; // Avaliação, Data, Protocolo, Ergômetro, Tipo do Teste
// Background of every cell in a submaximal-test row.
const QColor CorSubmaximo(255, 248, 220);

// Read-only cell: enabled and selectable but not editable, vertically centred, and right-aligned
// unless told otherwise.
QTableWidgetItem *celula(const QString &texto, Qt::Alignment alinhamento = Qt::AlignRight)
{
    auto *item = new QTableWidgetItem(texto);
    item->setTextAlignment(alinhamento | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QString tituloComUnidade(GrandezaEvolucao g)
{
    // A load quantity shows both units, because a row may come from the cycle (watts) or the
    // treadmill (km/h); any other quantity takes the unit UnidadeGrandeza gives for the cycle flag
    // set to true.
    const QString unidade =
        GrandezaCarga(g) ? QStringLiteral("watts | km/h") : UnidadeGrandeza(g, true);
    return QStringLiteral("%1 (%2)").arg(TituloGrandeza(g), unidade);
}

QString rotuloAvaliacao(const AvaliacaoEvolucao &a)
{
    // Combo label "number - dd/MM/yyyy date - ergometer", with " (submáximo)" appended for a
    // submaximal test.
    return QStringLiteral("%1 - %2 - %3%4")
        .arg(a.linha.Avaliacao)
        .arg(a.linha.Data.toString(QStringLiteral("dd/MM/yyyy")), NomeErgometro(a.ciclo()),
             a.submaximo() ? QStringLiteral(" (submáximo)") : QString());
}
} // namespace

// Five fixed titles, then one per quantity in GrandezasEvolucao order, which is the same order
// preencherTabela uses for the cells.
QStringList TfrmEvolucao::titulosTabela()
{
    QStringList t = {QStringLiteral("Avaliação"), QStringLiteral("Data"),
                     QStringLiteral("Protocolo"), QStringLiteral("Ergômetro"),
                     QStringLiteral("Tipo do Teste")};
    for (const GrandezaEvolucao g : GrandezasEvolucao)
        t << tituloComUnidade(g);
    return t;
}

QStringList TfrmEvolucao::filtrosExportacaoEvolucao()
{
    // The first word of the chosen filter ("PNG", "SVG" or "PDF") is the type exportarGrafico
    // receives.
    return {QStringLiteral("PNG (*.png)"), QStringLiteral("SVG (*.svg)"),
            QStringLiteral("PDF (*.pdf)")};
}

TfrmEvolucao::TfrmEvolucao(const TfrmDM &dm, EvolucaoAvaliado evolucao, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_evolucao(std::move(evolucao))
{
    // The default print captures the data module by reference, so the module must outlive the
    // dialog.
    imprimir = [&dm](const EvolucaoAvaliado &e, QWidget *pai) { ImprimirEvolucao(dm, e, pai); };
    setWindowTitle(QStringLiteral("Evolução do Avaliado"));
    aplicarEstiloDialogo(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto *raiz = new QVBoxLayout(this);
    auto *nome = new QLabel(QStringLiteral("%1 - %2 (%3 avaliações)")
                                .arg(m_evolucao.avaliado.Avaliado)
                                .arg(m_evolucao.avaliado.NomeAval)
                                .arg(m_evolucao.avaliacoes.size()),
                            this);
    QFont negrito = nome->font();
    negrito.setBold(true);
    nome->setFont(negrito);
    raiz->addWidget(nome);

    m_tabela = new QTableWidget(this);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->verticalHeader()->hide();
    // The stretch factors give the table two fifths of the height and the chart and comparison
    // area three fifths.
    raiz->addWidget(m_tabela, 2);
    raiz->addWidget(new QLabel(QStringLiteral("Linhas em itálico: teste submáximo."), this));

    // The chart and the comparison side by side.
    auto *meio = new QHBoxLayout;
    raiz->addLayout(meio, 3);

    auto *colGrafico = new QVBoxLayout;
    auto *escolhas = new QHBoxLayout;
    m_cbGrandeza = new QComboBox(this);
    for (const GrandezaEvolucao g : GrandezasEvolucao)
        m_cbGrandeza->addItem(TituloGrandeza(g), int(g));
    m_cbErgometro = new QComboBox(this);
    // Index 0 charts both ergometers, 1 the cycle only and 2 the treadmill only; desenharGrafico
    // reads the index in this order.
    m_cbErgometro->addItems(
        {QStringLiteral("Ciclo e Esteira"), QStringLiteral("Ciclo"), QStringLiteral("Esteira")});
    m_btExportar = new QPushButton(QStringLiteral("E&xportar Gráfico..."), this);
    escolhas->addWidget(new QLabel(QStringLiteral("Gráfico:"), this));
    escolhas->addWidget(m_cbGrandeza, 1);
    escolhas->addWidget(m_cbErgometro);
    escolhas->addWidget(m_btExportar);
    colGrafico->addLayout(escolhas);
    m_lbGrafico = new QLabel(this);
    m_lbGrafico->setMinimumSize(560, 320);
    m_lbGrafico->setAlignment(Qt::AlignCenter);
    colGrafico->addWidget(m_lbGrafico, 1);
    meio->addLayout(colGrafico, 3);

    auto *colComparacao = new QVBoxLayout;
    auto *pares = new QHBoxLayout;
    m_cbPrimeira = new QComboBox(this);
    m_cbSegunda = new QComboBox(this);
    // Both combos list the evaluations in m_evolucao.avaliacoes order, so a combo index is an
    // index into that list.
    for (const AvaliacaoEvolucao &a : std::as_const(m_evolucao.avaliacoes)) {
        m_cbPrimeira->addItem(rotuloAvaliacao(a));
        m_cbSegunda->addItem(rotuloAvaliacao(a));
    }
    pares->addWidget(new QLabel(QStringLiteral("Comparar:"), this));
    pares->addWidget(m_cbPrimeira, 1);
    pares->addWidget(new QLabel(QStringLiteral("com"), this));
    pares->addWidget(m_cbSegunda, 1);
    colComparacao->addLayout(pares);
    // One row per quantity; compararSelecionadas replaces the two middle headers with the chosen
    // evaluations' numbers.
    m_comparacao = new QTableWidget(NumGrandezasEvolucao, 4, this);
    m_comparacao->setHorizontalHeaderLabels({QStringLiteral("Grandeza"), QStringLiteral("Primeira"),
                                             QStringLiteral("Segunda"),
                                             QStringLiteral("Variação")});
    m_comparacao->verticalHeader()->hide();
    m_comparacao->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    colComparacao->addWidget(m_comparacao, 1);
    m_lbObtencao = new QLabel(this);
    m_lbObtencao->setWordWrap(true);
    colComparacao->addWidget(m_lbObtencao);
    meio->addLayout(colComparacao, 2);

    auto *botoes = new QHBoxLayout;
    m_btImprimir = new QPushButton(QStringLiteral("&Imprimir..."), this);
    auto *fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    botoes->addStretch(1);
    botoes->addWidget(m_btImprimir);
    botoes->addWidget(fechar);
    raiz->addLayout(botoes);

    preencherTabela();
    const int n = int(m_evolucao.avaliacoes.size());
    // With n evaluations the second-last is compared with the last; with n = 1 both combos are 0
    // (the evaluation against itself); with n = 0 the empty combos keep index -1.
    m_cbPrimeira->setCurrentIndex(std::max(n - 2, 0));
    m_cbSegunda->setCurrentIndex(std::max(n - 1, 0));
    compararSelecionadas();
    desenharGrafico();

    // These are connected only after the initial fill, so the setup calls above run
    // compararSelecionadas and desenharGrafico once each.
    connect(m_cbGrandeza, &QComboBox::currentIndexChanged, this, [this] { desenharGrafico(); });
    connect(m_cbErgometro, &QComboBox::currentIndexChanged, this, [this] { desenharGrafico(); });
    connect(m_cbPrimeira, &QComboBox::currentIndexChanged, this,
            [this] { compararSelecionadas(); });
    connect(m_cbSegunda, &QComboBox::currentIndexChanged, this, [this] { compararSelecionadas(); });
    connect(m_btExportar, &QPushButton::clicked, this, [this] { btExportarClick(); });
    connect(m_btImprimir, &QPushButton::clicked, this, [this] {
        if (imprimir)
            imprimir(m_evolucao, this);
    });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    // With no evaluations there is nothing to chart, so the export stays disabled.
    m_btExportar->setEnabled(n > 0);
    resize(1180, 760);
}

void TfrmEvolucao::abrir(const TfrmDM &dm, int avaliado, QWidget *parent)
{
    // The records filled by CarregarEvolucao live until abrir returns, which is after the modal
    // dialog has closed.
    auto dados = std::make_unique<TDados>();
    QString erro;
    std::optional<EvolucaoAvaliado> e = CarregarEvolucao(dm, avaliado, *dados, erro);
    // On a load failure only the error is shown, and no dialog opens.
    if (!e) {
        Messages::error(erro, parent);
        return;
    }
    TfrmEvolucao janela(dm, std::move(*e), parent);
    janela.exec();
}

void TfrmEvolucao::preencherTabela()
{
    const QStringList titulos = titulosTabela();
    m_tabela->setColumnCount(int(titulos.size()));
    m_tabela->setHorizontalHeaderLabels(titulos);
    m_tabela->setRowCount(int(m_evolucao.avaliacoes.size()));
    int linha = 0;
    for (const AvaliacaoEvolucao &a : std::as_const(m_evolucao.avaliacoes)) {
        QList<QTableWidgetItem *> itens = {
            celula(QString::number(a.linha.Avaliacao)),
            celula(a.linha.Data.toString(QStringLiteral("dd/MM/yyyy")), Qt::AlignHCenter),
            celula(a.nomeProtocolo, Qt::AlignLeft), celula(NomeErgometro(a.ciclo()), Qt::AlignLeft),
            celula(a.submaximo() ? QStringLiteral("SUBMÁXIMO") : QStringLiteral("MÁXIMO"),
                   Qt::AlignLeft)};
        for (const GrandezaEvolucao g : GrandezasEvolucao)
            itens << celula(a.texto(g));
        const QString obtencao = TextoObtencaoVO2Maximo(a.linha);
        // Every cell of a submaximal row gets italics and the background, not just the type
        // column.
        for (int c = 0; c < itens.size(); ++c) {
            QTableWidgetItem *item = itens[c];
            if (a.submaximo()) {
                QFont f = item->font();
                f.setItalic(true);
                item->setFont(f);
                item->setBackground(CorSubmaximo);
            }
            if (c == ColunasFixas || c == ColunasFixas + 1)
                item->setToolTip(obtencao);
            m_tabela->setItem(linha, c, item);
        }
        ++linha;
    }
    m_tabela->resizeColumnsToContents();
    // The last row is selected, which is the evaluation the "Segunda" combo starts on.
    if (linha > 0)
        m_tabela->selectRow(linha - 1);
}

void TfrmEvolucao::escolherGrandeza(GrandezaEvolucao g)
{
    m_cbGrandeza->setCurrentIndex(m_cbGrandeza->findData(int(g)));
}

void TfrmEvolucao::escolherComparacao(int primeira, int segunda)
{
    m_cbPrimeira->setCurrentIndex(primeira);
    m_cbSegunda->setCurrentIndex(segunda);
}

void TfrmEvolucao::desenharGrafico()
{
    const auto g = GrandezaEvolucao(m_cbGrandeza->currentData().toInt());
    // An empty value charts both ergometers; index 1 gives true (cycle) and index 2 gives false
    // (treadmill).
    std::optional<bool> ciclo;
    if (m_cbErgometro->currentIndex() > 0)
        ciclo = m_cbErgometro->currentIndex() == 1;
    // A fresh 640×360 image is made on each redraw and kept for the export.
    m_imagem = QImage(640, 360, QImage::Format_ARGB32);
    DesenharGraficoDatado(m_imagem, GraficoEvolucao(m_evolucao, g, ciclo));
    m_lbGrafico->setPixmap(QPixmap::fromImage(m_imagem));
}

void TfrmEvolucao::compararSelecionadas()
{
    const int i = m_cbPrimeira->currentIndex(), j = m_cbSegunda->currentIndex();
    const int n = int(m_evolucao.avaliacoes.size());
    m_comparacao->clearContents();
    // A negative index (empty combo) or an out-of-range one leaves the table empty and clears the
    // text, so no stale comparison stays visible.
    if (i < 0 || j < 0 || i >= n || j >= n) {
        m_lbObtencao->clear();
        return;
    }
    const AvaliacaoEvolucao &a = m_evolucao.avaliacoes[i], &b = m_evolucao.avaliacoes[j];
    m_comparacao->setHorizontalHeaderLabels(
        {QStringLiteral("Grandeza"), QStringLiteral("Avaliação %1").arg(a.linha.Avaliacao),
         QStringLiteral("Avaliação %1").arg(b.linha.Avaliacao), QStringLiteral("Variação")});
    int linha = 0;
    for (const GrandezaEvolucao g : GrandezasEvolucao) {
        // Each side uses its own ergometer's unit, so comparing a cycle test with a treadmill test
        // can show different units in one row.
        const QString unidadeA = UnidadeGrandeza(g, a.ciclo()),
                      unidadeB = UnidadeGrandeza(g, b.ciclo());
        m_comparacao->setItem(linha, 0, celula(TituloGrandeza(g), Qt::AlignLeft));
        m_comparacao->setItem(linha, 1, celula(a.texto(g) + QLatin1Char(' ') + unidadeA));
        m_comparacao->setItem(linha, 2, celula(b.texto(g) + QLatin1Char(' ') + unidadeB));
        // The variation runs from the first evaluation (a) to the second (b).
        m_comparacao->setItem(linha, 3, celula(TextoVariacao(VariacaoEntre(a, b, g), g)));
        ++linha;
    }
    m_lbObtencao->setText(QStringLiteral("Avaliação %1: %2.\nAvaliação %3: %4.")
                              .arg(a.linha.Avaliacao)
                              .arg(TextoObtencaoVO2Maximo(a.linha))
                              .arg(b.linha.Avaliacao)
                              .arg(TextoObtencaoVO2Maximo(b.linha)));
}

QString TfrmEvolucao::exportarGrafico(const QString &nome, const QString &tipo)
{
    QString arquivo, erro;
    if (tipo == QLatin1String("PNG")) {
        // The name takes the JPEG extension, and then its last four characters are replaced by
        // ".png".
        arquivo = trocarExtensao(nome, ExportarJpg);
        arquivo.chop(4);
        arquivo += QStringLiteral(".png");
        // The image is converted to RGB32 before writing, which drops the alpha channel.
        erro = gravarImagem(m_imagem.convertToFormat(QImage::Format_RGB32), arquivo, "PNG", -1,
                            m_dm.arquivoBanco());
    } else {
        const ResultadoExportacao r =
            exportarImagem(m_imagem, nome, tipo == QLatin1String("SVG") ? ExportarSvg : ExportarPdf,
                           m_dm.arquivoBanco());
        arquivo = r.arquivo;
        erro = r.erro;
    }
    // On any error, the error is shown and an empty string is returned; otherwise the return value
    // is the path that was written.
    if (!erro.isEmpty()) {
        Messages::error(erro, this);
        return {};
    }
    return arquivo;
}

void TfrmEvolucao::btExportarClick()
{
    QFileDialog d(this, QStringLiteral("Exportar como"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilters(filtrosExportacaoEvolucao());
    d.selectFile(QStringLiteral("Evolucao-%1.png").arg(m_evolucao.avaliado.Avaliado));
    // A cancelled dialog or one with no selected file exports nothing.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return;
    // section(' ', 0, 0) keeps the filter's first word; for example, "SVG (*.svg)" gives "SVG".
    exportarGrafico(d.selectedFiles().constFirst(), d.selectedNameFilter().section(' ', 0, 0));
}
