/*
 * The argument, output and database helpers that the ventrix-cli commands share, and the entry
 * point that dispatches to them. main moves the leading --data/--database pairs into a CliContext
 * and answers --help and --version itself. It then clears leftover backup work folders and looks
 * up the command by name in cliCommands(). The call is checked against that command's accepted
 * options before the command runs. Argument problems found here return 2, and the commands return
 * 1 when the database cannot be opened.
 */
#include "cli.h"

#include "backup/backup.h"
#include "core/messages.h"
#include "core/versao.h"
#include "data/carga_avaliacao.h"
#include "data/data_module.h"
#include "results/criterios_consulta.h"
#include "results/modelo_avaliacoes.h"
#include "testrun/simulacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

QList<CliCommand> &cliCommands()
{
    // A function-local static is built on first use, so code running during the static
    // initialisation of other files can reach the list before main starts.
    static QList<CliCommand> commands;
    return commands;
}

QString cliOption(const QStringList &args, const QString &name, const QString &fallback)
{
    // Only the first occurrence counts. A name given as the last argument has no value and yields
    // the fallback, e.g. {"--out"} returns fallback.
    const int i = args.indexOf(name);
    if (i >= 0 && i + 1 < args.size())
        return args.at(i + 1);
    return fallback;
}

bool cliFlag(const QStringList &args, const QString &name)
{
    return args.contains(name);
}

// Returns the first problem found as a message, or an empty string when the call is acceptable.
QString cliProblemaArgumentos(const CliArgumentos &aceitos, const QStringList &args)
{
    const auto opcao = [&aceitos](const QString &nome) -> const CliOpcao * {
        for (const CliOpcao &o : aceitos.opcoes)
            if (o.nome == nome)
                return &o;
        return nullptr;
    };
    QStringList dadas;
    int palavras = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const CliOpcao *o = opcao(a);
        if (!o) {
            // These two are only read before the command name, so here they are refused with a
            // hint instead of being reported as unknown.
            if (a == QStringLiteral("--data") || a == QStringLiteral("--database"))
                return QStringLiteral("%1: informe antes do comando (ventrix-cli %1 ... COMANDO).")
                    .arg(a);
            if (a.startsWith(QStringLiteral("--")))
                return QStringLiteral("opção desconhecida: %1").arg(a);
            // Bare words count against the command's positional allowance: with posicionais 0 the
            // first bare word is already "a mais".
            if (++palavras > aceitos.posicionais)
                return QStringLiteral("argumento a mais: %1").arg(a);
            continue;
        }
        // Options marked repetida (such as --criterio) may appear several times; any other option
        // is refused the second time.
        if (!o->repetida && dadas.contains(a))
            return QStringLiteral("%1: informe uma vez só.").arg(a);
        dadas << a;
        if (o->valor.isEmpty())
            continue;
        // A value is missing when the list ends or the next word is itself an accepted option.
        // "--out --json" gives "--out: informe ARQUIVO.", but "--out --x" takes "--x" as the file
        // name.
        if (i + 1 >= args.size() || opcao(args[i + 1]))
            return QStringLiteral("%1: informe %2.").arg(a, o->valor);
        ++i;
    }
    return {};
}

bool cliExtensaoSaida(const QString &arquivo, const QString &extensao)
{
    // Only the file name is checked, case-insensitively, and it must be longer than the extension.
    // So "a.PDF" passes, while ".pdf" alone is refused.
    if (QFileInfo(arquivo).fileName().endsWith(extensao, Qt::CaseInsensitive) &&
        QFileInfo(arquivo).fileName().size() > extensao.size())
        return true;
    cliError(QStringLiteral("Nome de arquivo inválido! O arquivo deve ter extensão %1: %2")
                 .arg(extensao, QDir::toNativeSeparators(arquivo)));
    return false;
}

void cliPrint(const QString &line)
{
    // Each line gets its own stream, and endl flushes it, so stdout and stderr lines come out in
    // the order they were written.
    QTextStream out(stdout);
    out << line << Qt::endl;
}

void cliError(const QString &line)
{
    QTextStream err(stderr);
    err << line << Qt::endl;
}

std::optional<int> cliIntOption(const QStringList &args, const QString &name, int padrao,
                                int minimo, int maximo)
{
    // An absent option returns the default without the range check. simular relies on this:
    // --minutos defaults to 0, below its minimum of 1, to mean "not given".
    if (!args.contains(name))
        return padrao;
    bool ok = false;
    // toInt fails on "1.5", "abc" or an empty value, and all of these give the range message.
    const int v = cliOption(args, name).toInt(&ok);
    if (!ok || v < minimo || v > maximo) {
        cliError(QStringLiteral("%1: informe um número inteiro de %2 a %3.")
                     .arg(name)
                     .arg(minimo)
                     .arg(maximo));
        return std::nullopt;
    }
    return v;
}

std::optional<bool> cliTestType(const QStringList &args, bool padrao)
{
    if (!args.contains(QStringLiteral("--tipo")))
        return padrao;
    // Both the plain and the accented spellings are accepted, in any letter case.
    const QString t = cliOption(args, QStringLiteral("--tipo")).toLower();
    if (t == QStringLiteral("maximo") || t == QStringLiteral("máximo"))
        return true;
    if (t == QStringLiteral("submaximo") || t == QStringLiteral("submáximo"))
        return false;
    cliError(QStringLiteral("--tipo: informe maximo ou submaximo."));
    return std::nullopt;
}

QString cliDataFolder(const CliContext &c)
{
    return c.dataDir.isEmpty() ? BancoDados::pastaDadosPadrao() : c.dataDir;
}

bool cliSomenteLocal(const CliContext &c)
{
    // For commands that only work on a local folder, a server connection is refused with the
    // database module's message.
    if (!c.servidor)
        return true;
    cliError(BancoDados::MensagemCopiaSoLocal);
    return false;
}

void cliFalhaAbertura(const TfrmDM &dm)
{
    for (const QString &mensagem : dm.mensagensFalhaAbertura())
        Messages::error(mensagem);
}

std::unique_ptr<TfrmDM> cliOpenExistingDatabase(const CliContext &c)
{
    // On a server the existence of the database file is not checked; only whether the tables
    // opened.
    if (c.servidor) {
        // What a station keeps for itself (test journals, exports) stays in its data folder.
        auto dm = std::make_unique<TfrmDM>(AcessoServidor{*c.servidor, {}, cliDataFolder(c)});
        if (dm->TabelasAbertas)
            return dm;
        cliFalhaAbertura(*dm);
        return nullptr;
    }
    const QString pasta = cliDataFolder(c);
    // A missing database file is refused here, because opening TfrmDM on an empty folder would
    // create a new database (as restore wants, but not the other commands).
    if (!QFileInfo::exists(QDir(pasta).filePath(BancoDados::NomeArquivo))) {
        cliError(
            QStringLiteral("Não há banco de dados em %1.").arg(QDir::toNativeSeparators(pasta)));
        return nullptr;
    }
    auto dm = std::make_unique<TfrmDM>(pasta);
    if (!dm->TabelasAbertas) {
        cliFalhaAbertura(*dm);
        return nullptr;
    }
    return dm;
}

void cliWarning(const QString &text)
{
    // Newlines are flattened so each warning stays on one stderr line after the "Atenção: "
    // prefix.
    cliError(QStringLiteral("Atenção: ") + QString(text).replace(QLatin1Char('\n'), ' '));
}

std::optional<AvMestreLinha> cliAvaliacaoGravada(TfrmDM &dm, int numero)
{
    std::optional<AvMestreLinha> linha = dm.avaliacao(numero);
    // An empty ultimoErro means the evaluation simply was not found; otherwise the read error is
    // reported.
    if (!linha)
        cliError(dm.ultimoErro().isEmpty() ? MsgCarga::NaoEncontrada(numero) : dm.ultimoErro());
    return linha;
}

bool cliResultadoSimulacao(const ResultadoSimulacao &r)
{
    // Warnings are printed even when the simulation failed, before its error.
    for (const QString &aviso : r.avisos)
        cliWarning(aviso);
    if (!r.ok) {
        cliError(r.erro);
        return false;
    }
    cliPrint(QString::number(r.avaliacao));
    return true;
}

std::optional<ListaCriterios> cliCriterios(const QStringList &args)
{
    ListaCriterios criterios;
    // Each --criterio must be followed by one CAMPO=TEXTO word; the first malformed one stops
    // parsing with its error.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] != QStringLiteral("--criterio"))
            continue;
        if (i + 1 >= args.size()) {
            cliError(QStringLiteral("--criterio: informe CAMPO=TEXTO."));
            return std::nullopt;
        }
        QString erro;
        const std::optional<ParCriterio> par = LerCriterioTexto(args[++i], &erro);
        if (!par) {
            cliError(erro);
            return std::nullopt;
        }
        criterios.setValue(par->nome, par->valor);
    }
    return criterios;
}

std::optional<QList<AvMestreLinha>> cliAvaliacoesFiltradas(TfrmDM &dm,
                                                           const ListaCriterios &criterios)
{
    // The comparison further down relies on dm.SelectionCriteria no longer holding a field the
    // query could not use. A criterion missing there is reported, with the length of "avMestre"
    // cut from the start of its name.
    dm.SelectionCriteria = criterios;
    ModeloAvaliacoes avaliacoes(dm.SelectionCriteria);
    if (!avaliacoes.carregar(dm)) {
        cliError(dm.ultimoErro());
        return std::nullopt;
    }
    for (const auto &[nome, valor] : criterios.itens())
        if (!dm.SelectionCriteria.contains(nome))
            cliWarning(QStringLiteral("o critério %1=%2 não serve para o campo e foi descartado.")
                           .arg(nome.mid(QStringLiteral("avMestre").size()), valor));
    QList<AvMestreLinha> linhas;
    // Every row the model loaded is copied out in the model's order.
    for (int i = 0; i < avaliacoes.rowCount(); ++i)
        linhas << *avaliacoes.avaliacao(i);
    return linhas;
}

namespace
{
const QString Chamada = QStringLiteral("ventrix-cli [--data PASTA] ");

// The text broken at spaces into lines of at most `largura` characters: the first after
// `recuo`, the others after `recuoSeguintes`.
QStringList quebrarLinhas(const QString &texto, int largura, const QString &recuo,
                          const QString &recuoSeguintes)
{
    // Example with largura 10, recuo "  " and text "abc def ghi": "abc def" grows to 7 characters,
    // and adding "ghi" would need 2+7+1+3 = 13 > 10. So "  abc def" is emitted and "ghi" starts
    // the next line. A word longer than the width still stays whole on its own line.
    QStringList linhas;
    QString linha;
    for (const QString &palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString &r = linhas.isEmpty() ? recuo : recuoSeguintes;
        if (!linha.isEmpty() && r.size() + linha.size() + 1 + palavra.size() > largura) {
            linhas << r + linha;
            linha.clear();
        }
        linha += (linha.isEmpty() ? QString() : QStringLiteral(" ")) + palavra;
    }
    if (!linha.isEmpty())
        linhas << (linhas.isEmpty() ? recuo : recuoSeguintes) + linha;
    return linhas;
}

// One command as every help shows it: its synopsis, then what it does, indented below.
QStringList ajudaDoComando(const CliCommand &c)
{
    // Continued synopsis lines are indented deeper than a command name, the description
    // deeper still.
    return quebrarLinhas(c.synopsis, 100, QStringLiteral("  "), QStringLiteral("      ")) +
           quebrarLinhas(c.description, 100, QStringLiteral("        "),
                         QStringLiteral("        "));
}

// ventrix-cli COMANDO --help: the full call, a blank line, what the command does.
QStringList ajudaDeUmComando(const CliCommand &c)
{
    // The full call carries no indent on its first line, and the description is wrapped flush
    // left.
    return quebrarLinhas(QStringLiteral("uso: ") + Chamada + c.synopsis, 100, QString(),
                         QStringLiteral("      ")) +
           QStringList{QString()} + quebrarLinhas(c.description, 100, QString(), QString());
}

QStringList ajudaGeral()
{
    QStringList linhas{QStringLiteral("uso: ") + Chamada + QStringLiteral("COMANDO [opções]"),
                       QStringLiteral("     ventrix-cli COMANDO --help"),
                       QStringLiteral("     ventrix-cli --version"),
                       QString(),
                       QStringLiteral("--data PASTA: a pasta de dados (sem ela, a do programa)"),
                       QStringLiteral("--database postgresql://usuario@servidor:porta/banco: o "
                                      "banco de dados de um servidor PostgreSQL (a senha, do "
                                      "~/.pgpass ou PGPASSFILE)"),
                       QString(),
                       QStringLiteral("comandos:")};
    // A sorted copy keeps the help listing alphabetical, whatever order the commands were added
    // in.
    QList<CliCommand> comandos = cliCommands();
    std::sort(comandos.begin(), comandos.end(),
              [](const CliCommand &a, const CliCommand &b) { return a.name < b.name; });
    for (const CliCommand &c : comandos)
        linhas << ajudaDoComando(c);
    return linhas;
}

// Help asked for with --help goes to stdout (exit 0); help after a call without a known
// command goes to stderr (exit 2).
int mostrarAjuda(const QStringList &linhas, bool pedida)
{
    // The same lines go to stdout when asked for and to stderr otherwise, so error output never
    // mixes with a command's stdout.
    for (const QString &l : linhas)
        pedida ? cliPrint(l) : cliError(l);
    return pedida ? 0 : 2;
}
} // namespace

int main(int argc, char *argv[])
{
    // Charts are painted off-screen; a GUI application without a display needs the
    // offscreen platform, which is enough for QImage and QPainter.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is read when QGuiApplication is constructed, so the environment variable has to
    // be set before this line.
    QGuiApplication app(argc, argv);
    // Set before any command runs, so anything built on the application's organisation and name
    // sees them.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Ventrix60"));

    QStringList args = app.arguments().mid(1);
    CliContext ctx;
    // Only the leading option/value pairs are consumed, and a repeated --data keeps the last
    // folder. A lone "--data" with nothing after it is left in place and later becomes an unknown
    // command name.
    while (args.size() >= 2 && (args.first() == QStringLiteral("--data") ||
                                args.first() == QStringLiteral("--database"))) {
        if (args.first() == QStringLiteral("--data")) {
            ctx.dataDir = args.at(1);
        } else {
            QString erro;
            ctx.servidor = EnderecoServidor::deUrl(args.at(1), &erro);
            if (!ctx.servidor) {
                cliError(erro);
                return 2;
            }
        }
        args = args.mid(2);
    }
    // A server connection and a local data folder exclude each other, whatever their order.
    if (ctx.servidor && !ctx.dataDir.isEmpty()) {
        cliError(QStringLiteral("--data e --database não podem ser usados juntos."));
        return 2;
    }
    // A bare call prints the general help to stderr and exits 2; --help prints it to stdout and
    // exits 0.
    if (args.isEmpty() || args.first() == QStringLiteral("--help"))
        return mostrarAjuda(ajudaGeral(), !args.isEmpty());
    if (args.first() == QStringLiteral("--version")) {
        cliPrint(linhaVersao(QStringLiteral("ventrix-cli")));
        return 0;
    }
    const QString name = args.takeFirst();
    ctx.args = args;
    // This runs for every call that gets past help and version, even one with an unknown command
    // name.
    Backup::limparTemporarios(cliDataFolder(ctx)); // work folders of a killed backup or restore
    for (const CliCommand &c : cliCommands())
        if (c.name == name) {
            // --help anywhere after the command name wins, even where it would be an option's
            // value.
            if (args.contains(QStringLiteral("--help")))
                return mostrarAjuda(ajudaDeUmComando(c), true);
            // A call the command does not take is refused before it does anything.
            const QString problema = cliProblemaArgumentos(c.aceitos, args);
            if (!problema.isEmpty()) {
                cliError(problema);
                cliError(QStringLiteral("uso: ") + Chamada + c.synopsis);
                return 2;
            }
            return c.run(ctx);
        }
    cliError(QStringLiteral("comando desconhecido: ") + name);
    return mostrarAjuda(ajudaGeral(), false);
}
