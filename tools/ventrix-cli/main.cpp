#include "cli.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

QList<CliCommand> &cliCommands()
{
    static QList<CliCommand> commands;
    return commands;
}

QString cliOption(const QStringList &args, const QString &name, const QString &fallback)
{
    const int i = args.indexOf(name);
    if (i >= 0 && i + 1 < args.size())
        return args.at(i + 1);
    return fallback;
}

bool cliFlag(const QStringList &args, const QString &name) { return args.contains(name); }

void cliPrint(const QString &line)
{
    QTextStream out(stdout);
    out << line << Qt::endl;
}

void cliError(const QString &line)
{
    QTextStream err(stderr);
    err << line << Qt::endl;
}

static int usage()
{
    cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] COMANDO [opções]"));
    for (const CliCommand &c : cliCommands())
        cliError(QStringLiteral("  ") + c.usage);
    return 2;
}

int main(int argc, char *argv[])
{
    // Charts are painted off-screen; a GUI application without a display needs the
    // offscreen platform, which is enough for QImage and QPainter.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Ventrix60"));

    QStringList args = app.arguments().mid(1);
    CliContext ctx;
    if (args.size() >= 2 && args.first() == QStringLiteral("--data")) {
        ctx.dataDir = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty() || args.first() == QStringLiteral("--help"))
        return usage();
    const QString name = args.takeFirst();
    ctx.args = args;
    for (const CliCommand &c : cliCommands())
        if (c.name == name)
            return c.run(ctx);
    cliError(QStringLiteral("comando desconhecido: ") + name);
    return usage();
}
