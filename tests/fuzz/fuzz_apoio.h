#pragma once
// What every fuzz target shares: the promise check that stops the run with a message (so
// libFuzzer saves the input), a Qt application object for the readers that need one, and a
// private temporary folder for those that read files.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

// A broken promise of the reader: the fuzzer reports it as a crash and keeps the input.
#define VX_FUZZ_PROMESSA(condicao)                                                                 \
    do {                                                                                           \
        if (!(condicao)) {                                                                         \
            std::fprintf(stderr, "promessa quebrada em %s:%d: %s\n", __FILE__, __LINE__,           \
                         #condicao);                                                               \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace FuzzApoio
{
// The application object, made once (argv must outlive it).
inline void iniciarAplicacao(int *argc, char ***argv)
{
    if (!QCoreApplication::instance())
        new QCoreApplication(*argc, *argv);
}

// A temporary folder of the run, removed at exit: the readers never see the user's data.
inline const QString &pastaTemporaria()
{
    static std::unique_ptr<QTemporaryDir> pasta = [] {
        auto p =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vx-fuzz-XXXXXX"));
        if (!p->isValid()) {
            std::fprintf(stderr, "sem pasta temporária\n");
            std::abort();
        }
        return p;
    }();
    static const QString caminho = pasta->path();
    return caminho;
}

// Writes the input into `nome` inside the temporary folder; the path.
inline QString gravarEntrada(const QString &nome, const uint8_t *dados, size_t tamanho)
{
    const QString caminho = QDir(pastaTemporaria()).filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char *>(dados), qint64(tamanho)) != qint64(tamanho) ||
        !f.flush()) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(caminho));
        std::abort();
    }
    return caminho;
}

inline QByteArray bytes(const uint8_t *dados, size_t tamanho)
{
    return QByteArray(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
}
} // namespace FuzzApoio
