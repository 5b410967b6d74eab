#pragma once
// Names that are not regular files, for the tests of outputs and readers that must never write,
// replace or wait on them: a FIFO (a write or a read blocks on it; a rename replaces it) and a
// symbolic link to one.
#include <QFile>
#include <QString>
#include <sys/stat.h>

namespace DestinoEspecial
{
inline bool criarFila(const QString &caminho)
{
    return ::mkfifo(QFile::encodeName(caminho).constData(), 0600) == 0;
}

// The kind of file at the name itself, links not followed (S_IFIFO, S_IFLNK...); 0 when there
// is none.
inline mode_t tipo(const QString &caminho)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(caminho).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

inline bool eFila(const QString &caminho)
{
    return tipo(caminho) == S_IFIFO;
}
} // namespace DestinoEspecial
