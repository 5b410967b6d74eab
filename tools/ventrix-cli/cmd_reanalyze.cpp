// ventrix-cli reanalyze: analyses a stored evaluation again as the editing of stored evaluations
// does (testrun/reanalise.h), optionally with another threshold, replaces its rows and prints
// its maximal VO2. The analysis's warnings go to the error output.
#include "cli.h"
#include "data/data_module.h"
#include "testrun/aquisicao.h"
#include "testrun/reanalise.h"

#include <QDir>
#include <QFileInfo>
#include <limits>
#include <memory>
#include <optional>

namespace
{
const QString Uso = QStringLiteral("reanalyze --evaluation N --tipo maximo|submaximo "
                                   "[--fc-limiar BPM --amostra-limiar K]");

std::optional<int> opcaoInteira(const QStringList &args, const QString &nome, int minimo,
                                int maximo)
{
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

int reanalisar(const CliContext &c)
{
    const QStringList &a = c.args;
    const bool comFC = a.contains(QStringLiteral("--fc-limiar"));
    const bool comAmostra = a.contains(QStringLiteral("--amostra-limiar"));
    if (!a.contains(QStringLiteral("--evaluation")) || !a.contains(QStringLiteral("--tipo")) ||
        comFC != comAmostra) {
        cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + Uso);
        return 2;
    }
    const auto avaliacao =
        opcaoInteira(a, QStringLiteral("--evaluation"), 1, std::numeric_limits<int>::max());
    if (!avaliacao)
        return 2;
    const QString tipo = cliOption(a, QStringLiteral("--tipo")).toLower();
    std::optional<bool> maximo;
    if (tipo == QStringLiteral("maximo") || tipo == QStringLiteral("máximo"))
        maximo = true;
    else if (tipo == QStringLiteral("submaximo") || tipo == QStringLiteral("submáximo"))
        maximo = false;
    if (!maximo) {
        cliError(QStringLiteral("--tipo: informe maximo ou submaximo."));
        return 2;
    }
    std::optional<int> fcLimiar;
    if (comFC) {
        fcLimiar = opcaoInteira(a, QStringLiteral("--fc-limiar"), 1, FCManualMaxima);
        if (!fcLimiar)
            return 2;
    }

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
    auto protocolo = std::make_unique<TProtocolo>();
    CargaReanalise carga = CarregarAvaliacaoParaReanalise(dm, *avaliacao, *dados, *protocolo);
    if (!carga.ok) {
        cliError(carga.erro);
        return 1;
    }
    if (fcLimiar) {
        // The threshold as the threshold editor takes it: a heart rate and one of the samples.
        const auto amostra =
            opcaoInteira(a, QStringLiteral("--amostra-limiar"), 1, dados->NumAmostras);
        if (!amostra)
            return 2;
        dados->FCLimiar = quint16(*fcLimiar);
        dados->FCLimiarAmostra = *amostra;
    }
    carga.entrada.maximo = *maximo;
    const ResultadoReanalise r = ReanalisarAvaliacao(dm, *dados, *protocolo, carga.entrada);
    for (const QString &aviso : r.analise.avisos)
        cliError(QStringLiteral("Atenção: ") + QString(aviso).replace(QLatin1Char('\n'), ' '));
    if (!r.gravada) {
        cliError(r.erro);
        return 1;
    }
    cliPrint(QString::number(dados->VO2Maximo, 'g', 15));
    return 0;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("reanalyze"),
        Uso + QStringLiteral("   refaz a análise de uma avaliação gravada, substitui suas linhas "
                             "e mostra o VO2Maximo"),
        reanalisar);
