// ventrix-cli simular: a whole test on the in-process simulator, run as fast as the code allows
// with automatic heart rate and the sampling period and calibration index of the settings, then
// analysed and stored as a new evaluation (testrun/simulacao.h). Prints the new evaluation's
// number; the analysis's warnings go to the error output.
#include "app/settings.h"
#include "cli.h"
#include "data/data_module.h"
#include "testrun/aquisicao.h"
#include "testrun/simulacao.h"

#include <QDir>
#include <QFileInfo>
#include <limits>
#include <memory>
#include <optional>

namespace
{
const QString Uso =
    QStringLiteral("simular --avaliado A --protocolo P [--minutos M] [--tipo maximo|submaximo] "
                   "[--fc-limiar BPM] [--peso KG] [--fc-repouso BPM] [--gordura PCT] "
                   "[--individuo ATIVO|ATLETA|SEDENTÁRIO|CICLISTA]");

// Whole number of an option within [minimo, maximo]; `padrao` when the option is absent;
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

// "maximo" / "submaximo" (accents and case ignored); nullopt after a message otherwise.
std::optional<bool> opcaoTipo(const QStringList &args, bool padrao)
{
    if (!args.contains(QStringLiteral("--tipo")))
        return padrao;
    const QString t = cliOption(args, QStringLiteral("--tipo")).toLower();
    if (t == QStringLiteral("maximo") || t == QStringLiteral("máximo"))
        return true;
    if (t == QStringLiteral("submaximo") || t == QStringLiteral("submáximo"))
        return false;
    cliError(QStringLiteral("--tipo: informe maximo ou submaximo."));
    return std::nullopt;
}

int simular(const CliContext &c)
{
    const QStringList &a = c.args;
    if (!a.contains(QStringLiteral("--avaliado")) || !a.contains(QStringLiteral("--protocolo"))) {
        cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + Uso);
        return 2;
    }
    constexpr int Maior = std::numeric_limits<int>::max();
    const auto avaliado = opcaoInteira(a, QStringLiteral("--avaliado"), 0, 1, Maior);
    const auto protocolo = opcaoInteira(a, QStringLiteral("--protocolo"), 0, 1, Maior);
    const auto minutos = opcaoInteira(a, QStringLiteral("--minutos"), 0, 1, MaxAmostras);
    const auto fcLimiar = opcaoInteira(a, QStringLiteral("--fc-limiar"), 0, 1, FCManualMaxima);
    const auto fcRepouso = opcaoInteira(a, QStringLiteral("--fc-repouso"), 60, 1, 200);
    const auto maximo = opcaoTipo(a, true);
    if (!avaliado || !protocolo || !minutos || !fcLimiar || !fcRepouso || !maximo)
        return 2;

    PedidoSimulacao pedido;
    pedido.avaliado = *avaliado;
    pedido.protocolo = *protocolo;
    pedido.minutos = *minutos;
    pedido.fcLimiar = *fcLimiar;
    pedido.fcRepouso = *fcRepouso;
    pedido.maximo = *maximo;
    pedido.peso = cliOption(a, QStringLiteral("--peso"), pedido.peso);
    pedido.gordura = cliOption(a, QStringLiteral("--gordura"), pedido.gordura);
    pedido.individuo = cliOption(a, QStringLiteral("--individuo"), pedido.individuo);
    pedido.avaliador = Settings::lerTexto(Settings::Secao, Settings::Nome::Avaliador, QString());

    // The person and the protocol must exist, so an empty folder gets no new database.
    const QString pasta = c.dataDir.isEmpty() ? BancoDados::pastaDadosPadrao() : c.dataDir;
    if (!QFileInfo::exists(QDir(pasta).filePath(BancoDados::NomeArquivo))) {
        cliError(
            QStringLiteral("Não há banco de dados em %1.").arg(QDir::toNativeSeparators(pasta)));
        return 1;
    }
    TfrmDM dm(pasta);
    if (!dm.TabelasAbertas)
        return 1; // the data module has said why

    auto dados = std::make_unique<TDados>();
    auto registro = std::make_unique<TProtocolo>();
    const ResultadoSimulacao r =
        SimularAvaliacao(dm, pedido, LerParametrosTeste(), *dados, *registro);
    for (const QString &aviso : r.avisos)
        cliError(QStringLiteral("Atenção: ") + QString(aviso).replace(QLatin1Char('\n'), ' '));
    if (!r.ok) {
        cliError(r.erro);
        return 1;
    }
    cliPrint(QString::number(r.avaliacao));
    return 0;
}
} // namespace

static CliCommandRegistration reg(QStringLiteral("simular"),
                                  Uso + QStringLiteral("   executa um teste completo no simulador "
                                                       "interno e grava a avaliação"),
                                  simular);
