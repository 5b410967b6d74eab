#pragma once
// File steps of backup and restore that must survive a crash or a full disk at any moment:
// flushing a file and its folder to the disk, replacing a file by one rename, keeping the
// previous version of a file until its replacement is known to work. Each step reports its failure
// in Portuguese, naming the file.
#include <QString>

namespace Arquivos
{
// Forces the file's contents to the disk (fsync; FlushFileBuffers on Windows).
bool sincronizar(const QString &arquivo, QString *erro);
// Forces the folder's entries (a rename done in it) to the disk. Nothing to do on Windows.
bool sincronizarPasta(const QString &pasta, QString *erro);
// Gives `origem` the name `destino` in one step, replacing a file of that name: a reader sees
// either the old file or the new one, never a mix. Both must be in the same folder or at least on
// the same disk.
bool substituir(const QString &origem, const QString &destino, QString *erro);
// Keeps the present contents of `arquivo` under the new name `copia` (a hard link when the disk
// allows it, else a copy flushed to the disk), so `arquivo` can be replaced and put back.
bool guardarVersao(const QString &arquivo, const QString &copia, QString *erro);
// The same path spelled for messages (native separators).
QString exibir(const QString &caminho);
} // namespace Arquivos
