#pragma once
// Command registry of ventrix-cli. Each cmd_*.cpp defines one command and registers it with a
// static CliCommandRegistration, so adding a command never touches the dispatcher.
#include <QString>
#include <QStringList>
#include <functional>

struct CliContext {
    QString dataDir;     // --data DIR, empty for the program's own data folder
    QStringList args;    // arguments after the command name
};

using CliHandler = std::function<int(const CliContext &)>;

struct CliCommand {
    QString name;
    QString usage;  // one line, shown by --help
    CliHandler run;
};

QList<CliCommand> &cliCommands();

struct CliCommandRegistration {
    CliCommandRegistration(const QString &name, const QString &usage, CliHandler run)
    {
        cliCommands().append({name, usage, std::move(run)});
    }
};

// Small helpers shared by the commands.
QString cliOption(const QStringList &args, const QString &name, const QString &fallback = {});
bool cliFlag(const QStringList &args, const QString &name);
void cliPrint(const QString &line);   // stdout, one line
void cliError(const QString &line);   // stderr, one line
