/*
 * Carries out the Arquivos steps with std::filesystem, QFile and each platform's flush call. Each
 * step returns false on failure and, when `erro` is not null, writes a Portuguese message that
 * names the file. guardarVersao keeps the old contents through a hard link, or else through a copy
 * flushed by sincronizar. Failures of std::filesystem calls go through motivo, which logs the
 * system's own text and picks a Portuguese reason.
 */
#include "backup/arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{
std::filesystem::path caminhoNativo(const QString &caminho)
{
    return std::filesystem::path(QDir::toNativeSeparators(caminho).toStdWString());
}

// The system's reason in Portuguese (its own text, in English, goes to the log).
QString motivo(const std::error_code &ec)
{
    // Logged before any mapping, so the system's own text is kept even when the operator sees only
    // a short Portuguese reason.
    qWarning("%s", ec.message().c_str());
    if (ec == std::errc::no_space_on_device)
        return QStringLiteral("o disco está cheio");
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return QStringLiteral("permissão negada");
    if (ec == std::errc::read_only_file_system)
        return QStringLiteral("o disco só pode ser lido");
    if (ec == std::errc::no_such_file_or_directory)
        return QStringLiteral("o arquivo não existe");
    if (ec == std::errc::cross_device_link)
        return QStringLiteral("os arquivos estão em discos diferentes");
    if (ec == std::errc::device_or_resource_busy)
        return QStringLiteral("o arquivo está em uso");
    if (ec == std::errc::io_error)
        return QStringLiteral("erro de leitura ou gravação no disco");
    // Any code not matched above is shown only by its number, as ec.value() gives it.
    return QStringLiteral("erro do sistema (código %1)").arg(ec.value());
}

// Writes the message only through a non-null `erro`, and always returns false, so each failure
// path is a single `return falhar(...)`.
bool falhar(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
    return false;
}
} // namespace

namespace Arquivos
{
QString exibir(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

bool sincronizar(const QString &arquivo, QString *erro)
{
    // Windows flushes only through a handle with write access; opening for append changes
    // nothing in the file.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Append))
        return falhar(erro, QStringLiteral("Não foi possível abrir o arquivo %1: %2.")
                                .arg(exibir(arquivo), f.errorString()));
#ifdef Q_OS_WIN
    const bool ok = _commit(f.handle()) == 0;
#else
    const bool ok = ::fsync(f.handle()) == 0;
#endif
    // Closed before `ok` is checked, so the handle is released whether the flush worked or not.
    f.close();
    if (!ok)
        return falhar(
            erro,
            QStringLiteral("Não foi possível gravar no disco o arquivo %1.").arg(exibir(arquivo)));
    return true;
}

bool sincronizarPasta(const QString &pasta, QString *erro)
{
#ifdef Q_OS_WIN
    Q_UNUSED(pasta)
    Q_UNUSED(erro)
    return true;
#else
    // O_DIRECTORY makes the open fail when the path is not a folder. An fsync on a folder's
    // descriptor forces its entries, such as a rename, to the disk.
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return falhar(erro,
                      QStringLiteral("Não foi possível abrir a pasta %1.").arg(exibir(pasta)));
    const bool ok = ::fsync(fd) == 0;
    // A failed close also fails the step, even when the fsync itself succeeded.
    const bool fechou = ::close(fd) == 0;
    if (!ok || !fechou)
        return falhar(
            erro,
            QStringLiteral("Não foi possível gravar no disco a pasta %1.").arg(exibir(pasta)));
    return true;
#endif
}

bool substituir(const QString &origem, const QString &destino, QString *erro)
{
    std::error_code ec;
    // rename(2) and MoveFileEx(REPLACE_EXISTING): one step that replaces the destination.
    std::filesystem::rename(caminhoNativo(origem), caminhoNativo(destino), ec);
    if (ec)
        return falhar(erro, QStringLiteral("Não foi possível dar o nome %1 ao arquivo %2: %3.")
                                .arg(exibir(destino), exibir(origem), motivo(ec)));
    return true;
}

bool guardarVersao(const QString &arquivo, const QString &copia, QString *erro)
{
    // An existing `copia` is refused before either the link or the copy is tried.
    if (QFileInfo::exists(copia))
        return falhar(erro, QStringLiteral("O arquivo %1 já existe.").arg(exibir(copia)));
    std::error_code ec;
    std::filesystem::create_hard_link(caminhoNativo(arquivo), caminhoNativo(copia), ec);
    // A hard link shares the file's data, so once `arquivo` is renamed over, the old contents stay
    // reachable under `copia` with no bytes copied.
    if (!ec)
        return true;
    // Disks without hard links (FAT): a full copy, on the disk before the original is replaced.
    QFile origem(arquivo);
    if (!origem.copy(copia))
        return falhar(erro, QStringLiteral("Não foi possível copiar o arquivo %1 para %2: %3.")
                                .arg(exibir(arquivo), exibir(copia), origem.errorString()));
    // The copy is flushed so the old version is on the disk before the caller replaces `arquivo`.
    return sincronizar(copia, erro);
}

} // namespace Arquivos
