// ventrix-cli chart: draws one quantity of a stored evaluation as the chart viewer (context 2,
// 484 x 301 by default) or as a report chart (context 3, 350 x 230 by default) would, and writes
// the picture as PNG. The database must exist; it is not created. The picture is written whole
// or not at all, and never over the database, its lock or its journals.
#include "chart/descriptions.h"
#include "chart/imagem_arquivo.h"
#include "chart/renderer.h"
#include "cli.h"
#include "data/carga_avaliacao.h"
#include "data/data_module.h"

#include <QDir>
#include <QImage>
#include <limits>
#include <memory>
#include <optional>

namespace
{
int desenharGrafico(const CliContext &c)
{
    const QStringList &a = c.args;
    const QString saida = cliOption(a, QStringLiteral("--out"));
    if (!a.contains(QStringLiteral("--evaluation")) || !a.contains(QStringLiteral("--code")) ||
        saida.isEmpty()) {
        cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] chart --evaluation N --code C "
                                "--out ARQUIVO.png [--width L --height A] [--context 2|3]"));
        return 2;
    }
    if (!cliExtensaoSaida(saida, QStringLiteral(".png")))
        return 2;
    const auto avaliacao =
        cliIntOption(a, QStringLiteral("--evaluation"), 0, 1, std::numeric_limits<int>::max());
    const auto codigo =
        cliIntOption(a, QStringLiteral("--code"), 0, PrimeiraGrandeza, UltimaGrandeza);
    const auto contexto = cliIntOption(a, QStringLiteral("--context"), 2, 2, 3);
    if (!avaliacao || !codigo || !contexto)
        return 2;
    if (!GrandezaNoGrafico(*codigo)) {
        cliError(QStringLiteral("--code: a grandeza %1 não tem gráfico.").arg(*codigo));
        return 2;
    }
    const bool relatorio = *contexto == 3;
    const auto largura = cliIntOption(a, QStringLiteral("--width"),
                                      relatorio ? LarguraGraficoRelatorio : 484, 100, 5000);
    const auto altura = cliIntOption(a, QStringLiteral("--height"),
                                     relatorio ? AlturaGraficoRelatorio : 301, 100, 5000);
    if (!largura || !altura)
        return 2;

    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;
    // An evaluation with more samples than a record holds is refused, as in the viewer.
    auto dados = std::make_unique<TDados>();
    const CargaAvaliacao carga = CarregarAvaliacao(*dm, *avaliacao, *dados);
    if (!carga.ok()) {
        cliError(QString(carga.erro).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return 1;
    }

    // The viewer and the report describe and draw the chart exactly so.
    const bool ciclo = carga.linha->TipoErgometro == QLatin1String("CICLO");
    auto grafico = std::make_unique<TGrafico>();
    if (relatorio)
        DescreverGraficoRelatorio(*grafico, *codigo, ciclo);
    else
        DescreverGraficoAvaliacao(*grafico, *codigo, ciclo);
    QImage imagem(*largura, *altura, QImage::Format_ARGB32);
    imagem.fill(Qt::white);
    DrawChart(imagem, *contexto, 1, relatorio ? 2 : 1, *grafico, *dados);

    const QString erro = gravarImagem(imagem, saida, "PNG", -1, dm->arquivoBanco());
    if (!erro.isEmpty()) {
        cliError(erro);
        return 1;
    }
    cliPrint(QStringLiteral("Avaliação %1, %2: %3 amostras, %4 x %5 pixels, gravado em %6")
                 .arg(*avaliacao)
                 .arg(grafico->Title.simplified())
                 .arg(dados->NumAmostras)
                 .arg(*largura)
                 .arg(*altura)
                 .arg(QDir::toNativeSeparators(saida)));
    return 0;
}
} // namespace

static CliCommandRegistration reg(
    QStringLiteral("chart"),
    QStringLiteral(
        "chart --evaluation N --code C --out ARQUIVO.png [--width L --height A] [--context 2|3]"),
    QStringLiteral("desenha a grandeza C (%1..%2) da avaliação N como o visualizador (2, "
                   "484x301) ou um gráfico do relatório (3, 350x230)")
        .arg(PrimeiraGrandeza)
        .arg(UltimaGrandeza),
    CliArgumentos{{{QStringLiteral("--evaluation"), QStringLiteral("N")},
                   {QStringLiteral("--code"), QStringLiteral("C")},
                   {QStringLiteral("--out"), QStringLiteral("ARQUIVO.png")},
                   {QStringLiteral("--width"), QStringLiteral("L")},
                   {QStringLiteral("--height"), QStringLiteral("A")},
                   {QStringLiteral("--context"), QStringLiteral("2|3")}}},
    desenharGrafico);
