// ventrix-cli journal: the journals of tests that never ended (testrun/diario_teste.h) in the
// data folder: list them, discard one, or analyse and store one as simular stores a test.
#include "cli.h"
#include "data/data_module.h"
#include "testrun/aquisicao.h"
#include "testrun/diario_teste.h"
#include "testrun/simulacao.h"

#include <QFile>
#include <memory>
#include <optional>

namespace
{
// Three sub-commands; discard and store take the journal name as the second plain word.
const QString Uso = QStringLiteral("journal list | journal discard JOURNAL | journal store JOURNAL "
                                   "--tipo maximo|submaximo [--fc-limiar BPM]");

int usoErrado()
{
    // Returns 2 so callers can end with "return usoErrado();".
    cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + Uso);
    return 2;
}

// The path of the journal the argument names; empty (after a message) when it names none.
QString caminhoArgumento(const CliContext &c)
{
    // A missing second word gives an empty name; an empty path from CaminhoDiario and a file that
    // does not exist both end in the same message and an empty result.
    const QString nome = c.args.value(1);
    const QString caminho = CaminhoDiario(cliDataFolder(c), nome);
    if (caminho.isEmpty() || !QFile::exists(caminho)) {
        cliError(QStringLiteral("Diário não encontrado: %1").arg(nome));
        return {};
    }
    return caminho;
}

// One line per journal; an unreadable file is reported on the error output and left alone.
int listar(const CliContext &c)
{
    const QString pasta = cliDataFolder(c);
    // Exit stays 0 even when some journals fail to read; each failure is reported and the loop
    // moves on.
    for (const QString &nome : ArquivosDiario(pasta)) {
        QString erro;
        const std::optional<DiarioLido> d = LerDiario(CaminhoDiario(pasta, nome), &erro);
        if (!d) {
            cliError(erro);
            continue;
        }
        // Columns are the journal name, the person, the start time and the sample count, joined by
        // tabs; "descartada" and "em uso" are appended as extra columns when they apply.
        QString linha =
            QStringList{nome, d->cabecalho.nomeAvaliado,
                        d->cabecalho.inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                        QString::number(d->dados->NumAmostras)}
                .join(QLatin1Char('\t'));
        if (d->descartado)
            linha += QStringLiteral("\tdescartada");
        if (d->emUso)
            linha += QStringLiteral("\tem uso");
        cliPrint(linha);
    }
    return 0;
}

int descartar(const CliContext &c)
{
    // Exactly "discard JOURNAL"; any extra word is a usage error.
    if (c.args.size() != 2)
        return usoErrado();
    const QString caminho = caminhoArgumento(c);
    if (caminho.isEmpty())
        return 1;
    QString erro;
    // The journal must read successfully before it is marked, and the short-circuit skips marking
    // otherwise; erro holds the text of whichever step failed.
    if (!LerDiario(caminho, &erro) || !MarcarDiarioDescartado(caminho, &erro)) {
        cliError(erro);
        return 1;
    }
    cliPrint(QStringLiteral("Diário %1 descartado.").arg(c.args.value(1)));
    return 0;
}

int gravar(const CliContext &c)
{
    // Needs at least "store JOURNAL" plus --tipo, since the test type has no default.
    if (c.args.size() < 2 || !c.args.contains(QStringLiteral("--tipo")))
        return usoErrado();
    const auto maximo = cliTestType(c.args, true);
    // An omitted --fc-limiar yields the default 0; a given one must lie in 1..FCManualMaxima.
    const auto fcLimiar = cliIntOption(c.args, QStringLiteral("--fc-limiar"), 0, 1, FCManualMaxima);
    if (!maximo || !fcLimiar)
        return 2;
    // The journal is resolved after the arguments are checked, so bad arguments exit 2 before a
    // missing journal exits 1.
    const QString caminho = caminhoArgumento(c);
    if (caminho.isEmpty())
        return 1;
    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;
    const ResultadoSimulacao r =
        GravarDiarioSemJanela(*dm, caminho, {*maximo, *fcLimiar, SimPhysiology{}});
    // cliResultadoSimulacao's boolean alone decides the exit code.
    return cliResultadoSimulacao(r) ? 0 : 1;
}

int journal(const CliContext &c)
{
    const QString sub = c.args.value(0);
    // "list" takes no further words, so "list x" falls through to the usage error.
    if (sub == QStringLiteral("list") && c.args.size() == 1)
        return listar(c);
    if (sub == QStringLiteral("discard"))
        return descartar(c);
    if (sub == QStringLiteral("store"))
        return gravar(c);
    return usoErrado();
}
} // namespace

// The trailing 2 accompanies the two plain words this command reads from args: the sub-command and
// the journal name.
static CliCommandRegistration
    reg(QStringLiteral("journal"), Uso,
        QStringLiteral("lista, descarta ou grava os diários de testes interrompidos"),
        CliArgumentos{{{QStringLiteral("--tipo"), QStringLiteral("maximo|submaximo")},
                       {QStringLiteral("--fc-limiar"), QStringLiteral("BPM")}},
                      2},
        journal);
