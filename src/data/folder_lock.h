#pragma once
// The files of the data folder that are not table rows: the lock file that makes one running
// program the only user of the folder, and the rule that the database, its journal and its locks
// are regular files.
//
// A lock is a QLockFile holding its owner's process id. QLockFile leaves three cases to us:
// - A lock file it cannot read (empty or garbled: the owner was killed between creating and
//   writing it) never becomes stale by itself, which would lock the folder out for good. Here it
//   is stale: QLockFile writes the id right after creating the file, and a live owner also holds
//   the file's system lock, which removing it respects.
// - A path that is not a regular file (a folder, a FIFO) makes QLockFile report "in use", and a
//   FIFO blocks its read forever. It is refused before anything opens it.
// - Other failures (read-only folder, no permission, full disk) come without their reason. The
//   reason is learnt by writing a file of our own beside the lock.
#include <QString>
#include <optional>

class QLockFile;

namespace ArquivosPasta
{
// Why `caminho` cannot be used as a file of the program: it exists (or is a dangling link) and is
// not a regular file. Nothing is opened, so a FIFO or a device cannot block. Nothing when the
// path is a regular file or does not exist.
std::optional<QString> naoComum(const QString &caminho);

enum class Trava {
    Obtida,
    EmUso, // a live program holds it
    Falha, // it cannot be taken; see the reason
};

// Takes `trava` at once (no waiting); on Falha `motivo` says why, in Portuguese.
Trava obterTrava(QLockFile &trava, QString *motivo);
} // namespace ArquivosPasta
