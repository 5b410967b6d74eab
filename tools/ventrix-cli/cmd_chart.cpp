// ventrix-cli chart: draws one quantity of a stored evaluation as the chart viewer (context 2,
// 484 x 301 by default) or as a report chart (context 3, 350 x 230 by default) would, and writes
// the picture as PNG. The database must exist; it is not created.
#include "chart/descriptions.h"
#include "chart/renderer.h"
#include "cli.h"
#include "data/data_module.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <limits>
#include <memory>
#include <optional>

namespace
{
// Whole number of an option within [minimo, maximo]; the fallback when the option is absent;
// nullopt (after a message) when it is not a number in range.
std::optional<int> opcaoInteira(const QStringList &args, const QString &nome, int padrao,
                                int minimo, int maximo)
{
    if (!args.contains(nome))
        return padrao;
    bool ok = false;
    const int v = cliOption(args, nome).toInt(&ok);
    if (!ok || v < minimo || v > maximo) {
        cliError(QStringLiteral("%1: informe um número inteiro de %2 a %3.")
                     .arg(nome)
                     .arg(minimo)
                     .arg(maximo));
        return std::nullopt;
    }
    return v;
}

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
    const auto avaliacao =
        opcaoInteira(a, QStringLiteral("--evaluation"), 0, 1, std::numeric_limits<int>::max());
    const auto codigo =
        opcaoInteira(a, QStringLiteral("--code"), 0, PrimeiraGrandeza, UltimaGrandeza);
    const auto contexto = opcaoInteira(a, QStringLiteral("--context"), 2, 2, 3);
    if (!avaliacao || !codigo || !contexto)
        return 2;
    const bool relatorio = *contexto == 3;
    const auto largura = opcaoInteira(a, QStringLiteral("--width"),
                                      relatorio ? LarguraGraficoRelatorio : 484, 100, 5000);
    const auto altura = opcaoInteira(a, QStringLiteral("--height"),
                                     relatorio ? AlturaGraficoRelatorio : 301, 100, 5000);
    if (!largura || !altura)
        return 2;

    const QString pasta = c.dataDir.isEmpty() ? BancoDados::pastaDadosPadrao() : c.dataDir;
    if (!QFileInfo::exists(QDir(pasta).filePath(BancoDados::NomeArquivo))) {
        cliError(
            QStringLiteral("Não há banco de dados em %1.").arg(QDir::toNativeSeparators(pasta)));
        return 1;
    }
    TfrmDM dm(pasta);
    if (!dm.TabelasAbertas)
        return 1; // the data module has said why
    const std::optional<AvMestreLinha> linha = dm.avaliacao(*avaliacao);
    if (!linha) {
        cliError(QStringLiteral("Avaliação %1 não encontrada.").arg(*avaliacao));
        return 1;
    }
    auto dados = std::make_unique<TDados>();
    const CargaAmostras carga = dm.carregarAmostras(*avaliacao, *dados);
    if (!carga.ok) {
        cliError(dm.ultimoErro());
        return 1;
    }
    if (carga.limiteAtingido)
        cliError(QStringLiteral("A avaliação tem mais de %1 amostras; só as primeiras foram "
                                "desenhadas.")
                     .arg(MaxAmostras));

    // The viewer and the report describe and draw the chart exactly so.
    const bool ciclo = linha->TipoErgometro == QLatin1String("CICLO");
    auto grafico = std::make_unique<TGrafico>();
    if (relatorio)
        DescreverGraficoRelatorio(*grafico, *codigo, ciclo);
    else
        DescreverGraficoAvaliacao(*grafico, *codigo, ciclo);
    QImage imagem(*largura, *altura, QImage::Format_ARGB32);
    imagem.fill(Qt::white);
    DrawChart(imagem, *contexto, 1, relatorio ? 2 : 1, *grafico, *dados);

    if (!imagem.save(saida, "PNG")) {
        cliError(QStringLiteral("Não foi possível gravar o arquivo %1.")
                     .arg(QDir::toNativeSeparators(saida)));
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

static CliCommandRegistration
    reg(QStringLiteral("chart"),
        QStringLiteral("chart --evaluation N --code C --out ARQUIVO.png [--width L --height A] "
                       "[--context 2|3]   desenha a grandeza C (1..31) da avaliação N como o "
                       "visualizador (2, 484x301) ou um gráfico do relatório (3, 350x230)"),
        desenharGrafico);
