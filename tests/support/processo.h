#pragma once
// One of the program's commands run as a child process by a test: no terminal to ask on, the
// settings folder of the test (XDG_CONFIG_HOME) when one is given, and a time limit after which
// the child is killed, so a hang fails the test instead of holding the run.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

struct SaidaProcesso {
    int codigo = -1; // the exit code; -1 after a crash, a kill or a child that did not start
    QString out;
    QString err;

    QStringList linhas() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // The last line of the error output: Qt may write notes of its own before the message.
    QString ultimaLinhaErro() const { return err.trimmed().section(QLatin1Char('\n'), -1); }
};

struct OpcoesProcesso {
    QString config;                // XDG_CONFIG_HOME of the child; empty: the test's own
    QString pastaDeTrabalho;       // empty: the test's own
    int limiteMs = 60000;          // killed after this
    std::function<void()> noFilho; // run in the child before exec (resource limits)
};

inline SaidaProcesso rodarProcesso(const QString &programa, const QStringList &argumentos,
                                   const OpcoesProcesso &opcoes = {})
{
    QProcess p;
    if (!opcoes.config.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), opcoes.config);
        p.setProcessEnvironment(env);
    }
    if (!opcoes.pastaDeTrabalho.isEmpty())
        p.setWorkingDirectory(opcoes.pastaDeTrabalho);
    if (opcoes.noFilho)
        p.setChildProcessModifier(opcoes.noFilho);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(programa, argumentos);
    SaidaProcesso s;
    if (!p.waitForFinished(opcoes.limiteMs)) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}
