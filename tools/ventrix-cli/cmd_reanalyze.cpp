// ventrix-cli reanalyze: analyses a stored evaluation again as the editing of stored evaluations
// does (testrun/reanalise.h), optionally with another threshold, replaces its rows and prints
// its maximal VO2. The analysis's warnings go to the error output.
#include "cli.h"
#include "data/data_module.h"
#include "testrun/aquisicao.h"
#include "testrun/reanalise.h"

#include <limits>
#include <memory>
#include <optional>

namespace
{
const QString Uso = QStringLiteral("reanalyze --evaluation N --tipo maximo|submaximo "
                                   "[--fc-limiar BPM --amostra-limiar K]");

int reanalisar(const CliContext &c)
{
    const QStringList &a = c.args;
    // --fc-limiar and --amostra-limiar must come together; either one alone is a usage error.
    const bool comFC = a.contains(QStringLiteral("--fc-limiar"));
    const bool comAmostra = a.contains(QStringLiteral("--amostra-limiar"));
    if (!a.contains(QStringLiteral("--evaluation")) || !a.contains(QStringLiteral("--tipo")) ||
        comFC != comAmostra) {
        cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + Uso);
        return 2;
    }
    const auto avaliacao =
        cliIntOption(a, QStringLiteral("--evaluation"), 0, 1, std::numeric_limits<int>::max());
    if (!avaliacao)
        return 2;
    const std::optional<bool> maximo = cliTestType(a, true);
    if (!maximo)
        return 2;
    std::optional<int> fcLimiar;
    if (comFC) {
        // The heart rate must lie in 1..FCManualMaxima, and it is parsed before the database is
        // opened.
        fcLimiar = cliIntOption(a, QStringLiteral("--fc-limiar"), 0, 1, FCManualMaxima);
        if (!fcLimiar)
            return 2;
    }

    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;

    // Both objects are filled by CarregarAvaliacaoParaReanalise and then handed to
    // ReanalisarAvaliacao, which writes the results back into dados.
    auto dados = std::make_unique<TDados>();
    auto protocolo = std::make_unique<TProtocolo>();
    CargaReanalise carga = CarregarAvaliacaoParaReanalise(*dm, *avaliacao, *dados, *protocolo);
    if (!carga.ok) {
        cliError(carga.erro);
        return 1;
    }
    // The sample's range depends on NumAmostras, known only after the load. --amostra-limiar is
    // therefore parsed here, after the database is opened: with 300 samples, "--amostra-limiar
    // 301" exits 2.
    if (fcLimiar) {
        // The threshold as the threshold editor takes it: a heart rate and one of the samples.
        const auto amostra =
            cliIntOption(a, QStringLiteral("--amostra-limiar"), 0, 1, dados->NumAmostras);
        if (!amostra)
            return 2;
        dados->FCLimiar = quint16(*fcLimiar);
        dados->FCLimiarAmostra = *amostra;
    }
    // The --tipo given on the command line replaces whatever test type the load put into the
    // input.
    carga.entrada.maximo = *maximo;
    const ResultadoReanalise r =
        ReanalisarAvaliacao(*dm, *dados, *protocolo, carga.entrada, carga.linha);
    // Analysis warnings are printed even when the rows could not be stored.
    for (const QString &aviso : r.analise.avisos)
        cliWarning(aviso);
    if (!r.gravada) {
        cliError(r.erro);
        return 1;
    }
    // Prints the VO2Maximo the reanalysis left in dados, with up to 15 significant digits.
    cliPrint(QString::number(dados->VO2Maximo, 'g', 15));
    return 0;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("reanalyze"), Uso,
        QStringLiteral(
            "refaz a análise de uma avaliação gravada, substitui suas linhas e mostra o VO2Maximo"),
        CliArgumentos{{{QStringLiteral("--evaluation"), QStringLiteral("N")},
                       {QStringLiteral("--tipo"), QStringLiteral("maximo|submaximo")},
                       {QStringLiteral("--fc-limiar"), QStringLiteral("BPM")},
                       {QStringLiteral("--amostra-limiar"), QStringLiteral("K")}}},
        reanalisar);
