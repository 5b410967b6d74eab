#include "data/folder_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>
#include <QThread>

namespace
{
// QLockFile writes the owner's id within microseconds of creating the file: a lock still
// unreadable after this long was left by a program that died in between.
constexpr unsigned long EsperaTravaIlegivelMs = 200;

QString nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

bool travaLegivel(const QLockFile &trava)
{
    qint64 pid = 0;
    QString maquina, programa;
    return trava.getLockInfo(&pid, &maquina, &programa);
}

// The system's reason why no lock file can be written in its folder, learnt from a small file of
// our own written there (QLockFile keeps it to itself).
QString motivoDaFalha(const QString &caminho, QLockFile::LockError erro)
{
    const QString pasta = QFileInfo(caminho).absolutePath();
    QTemporaryFile sonda(QDir(pasta).filePath(QStringLiteral("ventrix-sonda-XXXXXX")));
    QString sistema;
    if (!sonda.open())
        sistema = sonda.errorString();
    else if (sonda.write(QByteArray(64, 'x')) != 64 || !sonda.flush())
        sistema = sonda.errorString();
    else if (erro == QLockFile::PermissionError)
        sistema = QStringLiteral("sem permissão de escrita");
    else
        sistema = QStringLiteral("erro desconhecido");
    return QStringLiteral("Não foi possível criar o arquivo de trava %1: %2.")
        .arg(nativo(caminho), sistema);
}
} // namespace

std::optional<QString> ArquivosPasta::naoComum(const QString &caminho)
{
    const QFileInfo info(caminho);
    if ((!info.exists() && !info.isSymLink()) || info.isFile())
        return std::nullopt;
    QString tipo;
    if (info.isDir())
        tipo = QStringLiteral("uma pasta");
    else if (!info.exists())
        tipo = QStringLiteral("um atalho para um arquivo que não existe");
    else
        tipo = QStringLiteral("um arquivo especial (dispositivo, FIFO ou soquete)");
    return QStringLiteral("%1 não é um arquivo comum, e sim %2; o Ventrix não o usa.")
        .arg(nativo(caminho), tipo);
}

ArquivosPasta::Trava ArquivosPasta::obterTrava(QLockFile &trava, QString *motivo)
{
    const QString caminho = trava.fileName();
    if (const std::optional<QString> m = naoComum(caminho)) {
        *motivo = *m;
        return Trava::Falha;
    }
    if (trava.tryLock(0))
        return Trava::Obtida;
    if (trava.error() != QLockFile::LockFailedError) {
        *motivo = motivoDaFalha(caminho, trava.error());
        return Trava::Falha;
    }
    if (travaLegivel(trava))
        return Trava::EmUso; // QLockFile has already removed it when its owner is gone
    QThread::msleep(EsperaTravaIlegivelMs);
    if (travaLegivel(trava))
        return trava.tryLock(0) ? Trava::Obtida : Trava::EmUso;
    // Stale. Removing it fails while a live program holds it (the system lock).
    if (!trava.removeStaleLockFile() && QFileInfo::exists(caminho)) {
        *motivo = QStringLiteral("O arquivo de trava %1 está vazio ou danificado e não pôde ser "
                                 "removido.")
                      .arg(nativo(caminho));
        return Trava::Falha;
    }
    if (trava.tryLock(0))
        return Trava::Obtida;
    if (trava.error() == QLockFile::LockFailedError)
        return Trava::EmUso; // another program took the folder meanwhile
    *motivo = motivoDaFalha(caminho, trava.error());
    return Trava::Falha;
}
