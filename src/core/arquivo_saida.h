#pragma once
// A file the program writes for the operator: a chart picture now; exports, reports and backups
// as they come. Every such file is written through ArquivoSaida, which keeps three rules:
//
// - The database is never an output. Its file, its lock (the file's name + ".lock", as the data
//   module names it) and its journals ("-journal", "-wal", "-shm") are refused. Real paths are
//   compared, so a symbolic link, a path through a linked folder or a ".." path to one of them is
//   refused too.
// - Only a regular file is ever replaced. A name that exists and is not a regular file (a device
//   node, a FIFO, a folder), itself or at the end of its symbolic links, is refused before
//   anything is written and again just before the rename. A link to a regular file (or to a
//   name not yet taken) is written through: the link's target gets the new content and the
//   link stays a link, as the operator who chose the link's name expects.
// - Nothing half-written ever carries the chosen name. The bytes go to a temporary file in the
//   target's folder; only when every write and the close succeeded does one rename put it in
//   place. On any failure (full disk, no permission, missing folder) the temporary file goes and
//   a file that had the name before stays as it was.
//
// Stays below the data module: the caller hands in the database file's path
// (TfrmDM::arquivoBanco(), or the data folder + BancoDados::NomeArquivo).
//
// Typical use, all at once:
//   const QString erro = gravarArquivoSaida(caminho, arquivoBanco, bytes);
//   if (!erro.isEmpty()) Messages::error(erro);
// or block by block:
//   ArquivoSaida arquivo(caminho, arquivoBanco);
//   bool ok = arquivo.abrir();
//   for (...) ok = ok && arquivo.escrever(bloco);
//   if (!ok || !arquivo.concluir()) Messages::error(arquivo.erro());
#include <QByteArray>
#include <QSaveFile>
#include <QString>

// True when writing `caminho` would reach the database file `arquivoBanco`, its lock or one of
// its journals.
bool arquivoDoBanco(const QString &caminho, const QString &arquivoBanco);
// Why an output never goes to `caminho`: after its symbolic links it exists and is not a regular
// file, or it cannot be examined (no permission, a part that is no folder, a loop of links);
// empty for a regular file or a name not yet taken.
QString motivoDestinoRecusado(const QString &caminho);
// True when motivoDestinoRecusado has a reason: a name an output never replaces.
bool destinoNaoComum(const QString &caminho);

class ArquivoSaida
{
public:
    ArquivoSaida(const QString &caminho, const QString &arquivoBanco);
    // Not concluded: the temporary file is removed, the target is untouched.
    ~ArquivoSaida() = default;
    ArquivoSaida(const ArquivoSaida &) = delete;
    ArquivoSaida &operator=(const ArquivoSaida &) = delete;

    // Refuses a database path and a target that is not a regular file; creates the temporary
    // file beside the target.
    bool abrir();
    // Writes the whole block or fails (a short write is retried until the system says why).
    bool escrever(const QByteArray &bloco);
    // Closes the temporary file and renames it over the target; false after any earlier
    // failure, which leaves the target as it was.
    bool concluir();

    // After a false result: the operator's message, naming the file and the cause.
    QString erro() const { return m_erro; }

private:
    bool falhar(const QString &motivo);

    QString m_caminho;
    QString m_arquivoBanco;
    QSaveFile m_arquivo;
    QString m_erro;
};

// Writes `conteudo` to `caminho` with ArquivoSaida; empty on success, else the message.
QString gravarArquivoSaida(const QString &caminho, const QString &arquivoBanco,
                           const QByteArray &conteudo);

// The operator's message when a file could not be written: the file and the cause ("o arquivo
// faz parte do banco de dados do programa", the system's text, ...).
QString mensagemFalhaGravacao(const QString &caminho, const QString &motivo);
