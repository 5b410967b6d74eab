#pragma once
// Zip archives of backups, through libzip.
//
// Reading treats an archive as outside input that may be damaged or hostile. Opening checks the
// whole member list before anything is read, and refuses the archive when one member
// - has a name that is not a bare file name (a folder part, "..", ".", an absolute or drive
//   name, control characters),
// - is not a plain file (a link, a folder, a device),
// - is encrypted or packed with a method libzip cannot unpack,
// - declares more than TamanhoMaximoMembro bytes (a zip bomb is refused, not unpacked),
// or when two members have the same name (ignoring case), or there are more than MaximoMembros.
// Unpacking a member stops at its declared size and checks its CRC, so a member that unpacks to
// more or less than it declares, or to other bytes, is an error. Members are only ever unpacked
// to names the caller chooses; a member's own name never becomes a path.
//
// Writing creates a new archive at a name that does not exist yet, in a work folder; callers then
// put it in its place (ArquivoSaida).
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct zip;

namespace ArquivoZip
{
// Most bytes one member may declare or unpack to.
constexpr qint64 TamanhoMaximoMembro = qint64(1) << 30; // 1 GiB
constexpr int MaximoMembros = 1000;

struct Membro {
    QString nome;       // a bare file name
    quint64 indice = 0; // position in the archive
    qint64 tamanho = 0; // declared unpacked size
};

// Empty when `nome` is a bare file name; otherwise why it is not one.
QString problemaNome(const QString &nome);

class Leitor
{
public:
    Leitor();
    ~Leitor();
    Leitor(const Leitor &) = delete;
    Leitor &operator=(const Leitor &) = delete;

    // Opens the archive and checks its member list (see above); false with erro().
    bool abrir(const QString &arquivo);
    void fechar();

    const QList<Membro> &membros() const { return m_membros; }
    // The member of that name, ignoring case.
    std::optional<Membro> membro(const QString &nome) const;

    // The member's bytes; refused when it declares more than `maximo`.
    bool lerMembro(const Membro &m, qint64 maximo, QByteArray *dados);
    // Unpacks the member into the new file `destino` (which must not exist) and flushes it to the
    // disk. `progresso` gets the bytes written so far. A partial file is removed on failure.
    bool extrairMembro(const Membro &m, const QString &destino,
                       const std::function<void(qint64)> &progresso = {});

    QString erro() const { return m_erro; }

private:
    bool falhar(const QString &erro);
    bool conferirMembro(quint64 indice);
    template <class Destino> bool lerEm(const Membro &m, Destino &&gravar);

    zip *m_zip = nullptr;
    QString m_arquivo;
    QList<Membro> m_membros;
    QString m_erro;
};

// One member of a new archive: its bytes, or the file whose contents it takes.
struct Entrada {
    QString nome;
    QByteArray dados;
    QString arquivo; // when not empty, the member is this file's contents
};

// Writes a new archive at `destino`, which must not exist, with the members in order (packed with
// deflate). `progresso` gets the share done, 0.0 to 1.0. On failure nothing is left at `destino`.
bool escrever(const QString &destino, const QList<Entrada> &entradas,
              const std::function<void(double)> &progresso, QString *erro);
} // namespace ArquivoZip
