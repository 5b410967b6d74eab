// ventrix-paradox TABLE.db [TABLE.mb]: reads one Paradox table of an earlier program's backup
// with pxlib and writes it to the standard output in the stream of backup/tabela_isolada.h. The
// restore runs it as a process of its own, so a table that makes pxlib loop or crash only ends
// this process. A failure is written to the standard error output, with exit code 1.
#include "backup/tabela_isolada.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{
// The stream gets the standard output's descriptor to itself; whatever pxlib prints goes to the
// standard error output instead, so it cannot mix into the stream.
int saidaSomenteDoFluxo()
{
    std::fflush(stdout);
#ifdef Q_OS_WIN
    const int fluxo = _dup(1);
    _dup2(2, 1);
#else
    const int fluxo = ::dup(1);
    ::dup2(2, 1);
#endif
    return fluxo;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.isEmpty() || args.size() > 2) {
        err << "uso: ventrix-paradox TABELA.db [TABELA.mb]" << Qt::endl;
        return 2;
    }
    const int descritor = saidaSomenteDoFluxo();
    QFile saida;
    if (descritor < 0 || !saida.open(descritor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                                     QFileDevice::AutoCloseHandle)) {
        err << "a saída padrão não pôde ser aberta" << Qt::endl;
        return 1;
    }
    QString erro;
    if (!TabelaIsolada::enviar(args.at(0), args.value(1), saida, &erro)) {
        err << erro << Qt::endl;
        return 1;
    }
    saida.close();
    return saida.error() == QFileDevice::NoError ? 0 : 1;
}
