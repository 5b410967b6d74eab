#pragma once
// Command registry of ventrix-cli. Each cmd_*.cpp defines one command and registers it with a
// static CliCommandRegistration, so adding a command never touches the dispatcher.
#include "data/motor.h"
#include "data/record_filter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TfrmDM;
struct AvMestreLinha;
struct ResultadoSimulacao;

struct CliContext {
    QString dataDir; // --data DIR, empty for the program's own data folder
    // --database postgresql://user@host:port/db: a server's database instead of the folder's
    std::optional<EnderecoServidor> servidor;
    QStringList args; // arguments after the command name
};

using CliHandler = std::function<int(const CliContext &)>;

// An option a command accepts: a switch alone (--all) when `valor` is empty, otherwise followed
// by its value (`valor` names it, as the synopsis does: --evaluation N). Only a repeatable option
// (--criterio) may be given more than once.
struct CliOpcao {
    QString nome;
    QString valor{}; // the name of its value in the usage line; empty for a switch
    bool repetida = false;
};

// What a command accepts after its name: its options and at most `posicionais` other words
// (the port of probe, the action and journal of journal).
struct CliArgumentos {
    QList<CliOpcao> opcoes;
    int posicionais = 0;
};

// Why `args` (the words after the command's name) do not fit what the command accepts: an
// unknown option, a word more than it takes, an option without its value (a value is never
// one of the command's option names) or given twice. Empty when they fit. The dispatcher
// checks this before a command runs, so a refused call does nothing.
QString cliProblemaArgumentos(const CliArgumentos &aceitos, const QStringList &args);

struct CliCommand {
    QString name;
    QString synopsis;    // the command with its options, as typed after "ventrix-cli"
    QString description; // what it does, one sentence; shown by --help under the synopsis
    CliArgumentos aceitos;
    CliHandler run;
};

QList<CliCommand> &cliCommands();

struct CliCommandRegistration {
    CliCommandRegistration(const QString &name, const QString &synopsis, const QString &description,
                           const CliArgumentos &aceitos, CliHandler run)
    {
        cliCommands().append({name, synopsis, description, aceitos, std::move(run)});
    }
};

// Small helpers shared by the commands. They read arguments that cliProblemaArgumentos
// accepted: every option name stands for the option (never for a value), at most once unless
// repeatable.
QString cliOption(const QStringList &args, const QString &name, const QString &fallback = {});
bool cliFlag(const QStringList &args, const QString &name);
// The output file's name ends in `extensao` (".png"; case ignored): the file will hold what its
// name says. Otherwise false after saying so (a bad argument: exit 2).
bool cliExtensaoSaida(const QString &arquivo, const QString &extensao);
void cliPrint(const QString &line); // stdout, one line
void cliError(const QString &line); // stderr, one line

// Whole number of an option within [minimo, maximo]; `padrao` when the option is absent;
// nullopt (after a message) when it is not a number in range.
std::optional<int> cliIntOption(const QStringList &args, const QString &name, int padrao,
                                int minimo, int maximo);
// --tipo maximo|submaximo (accents and case ignored): true for maximal; `padrao` when absent;
// nullopt (after a message) otherwise.
std::optional<bool> cliTestType(const QStringList &args, bool padrao);
// The data folder of --data DIR, or the program's own.
QString cliDataFolder(const CliContext &c);
// The data module over the server's database (--database), or over the folder's existing one; null
// (after a message) when the folder has no database or its tables do not open. A folder without a
// database gets none.
std::unique_ptr<TfrmDM> cliOpenExistingDatabase(const CliContext &c);
// Writes what the data module tells of its failed opening, one message a line.
void cliFalhaAbertura(const TfrmDM &dm);
// The stored evaluation `numero`; nothing (after a message) when it is not stored or the table
// cannot be read, the reason in the message.
std::optional<AvMestreLinha> cliAvaliacaoGravada(TfrmDM &dm, int numero);
// Backup and restore apply to the folder's file: with --database they refuse (exit 2) after
// saying so. True when the command may go on.
bool cliSomenteLocal(const CliContext &c);
// One warning of the analysis on stderr, on one line, after "Atenção: ".
void cliWarning(const QString &text);
// A simulated or recovered test's outcome: its warnings, then the number it is stored under on
// stdout or why nothing was stored. True when it was stored.
bool cliResultadoSimulacao(const ResultadoSimulacao &r);

// The browser's selection criteria of the "--criterio CAMPO=TEXTO" arguments (TEXTO as the
// browser stores it: kind digit then value); other arguments are not looked at. Nothing (after
// a message) when a criterion is refused or "--criterio" has no value.
std::optional<ListaCriterios> cliCriterios(const QStringList &args);
// The evaluations the browser shows for those criteria, in its order; a criterion whose value
// does not suit its field is dropped by the filter, as in the browser, and a warning says so.
// Nothing (after a message) when the table cannot be read.
std::optional<QList<AvMestreLinha>> cliAvaliacoesFiltradas(TfrmDM &dm,
                                                           const ListaCriterios &criterios);
