#pragma once
// Zip archives of backups, through libzip.
//
// Reading treats an archive as outside input that may be damaged or hostile. Opening checks the
// whole member list before anything is read, and refuses the archive when one member
// - has a name that is not a bare file name (a folder part, "..", ".", an absolute or drive
//   name, control characters),
// - is not a plain file (a link, a folder, a device),
// - is encrypted or packed with a method libzip cannot unpack,
// - gives no declared and packed size,
// or when two members have the same name (ignoring case), or there are more than MaximoMembros.
// An archive whose members all lie in one top folder (packed again from the folder it was
// unpacked to) is read as if they were not: the folder's own entry is passed over and the
// members go by their bare names (pastaSuperior() names the folder).
// Whether a member's declared size fits the disk, and whether its packing ratio is plausible, is
// for the caller to decide from Membro before unpacking. Unpacking a member stops at the first
// byte past its declared size and checks its CRC, so a member that unpacks to more or less than
// it declares, or to other bytes, is an error. Members are only ever unpacked to names the
// caller chooses; a member's own name never becomes a path.
//
// Writing creates a new archive at a name that does not exist yet, in a work folder; callers then
// put it in its place (ArquivoSaida).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct zip;

namespace ArquivoZip
{
constexpr int MaximoMembros = 1000;

struct Membro {
    QString nome;          // a bare file name
    quint64 indice = 0;    // position in the archive
    qint64 tamanho = 0;    // declared unpacked size
    qint64 comprimido = 0; // packed size in the archive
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
    // disk. `progresso` gets the bytes written so far. A member that does not start with
    // `inicioExigido` is refused from its first bytes, before the file is created. A partial file
    // is removed on failure.
    bool extrairMembro(const Membro &m, const QString &destino,
                       const std::function<void(qint64)> &progresso = {},
                       const QByteArray &inicioExigido = {});
    // The top folder all members were found in (see above); empty for an archive of bare names.
    QString pastaSuperior() const { return m_pastaSuperior; }

    QString erro() const { return m_erro; }

private:
    bool falhar(const QString &erro);
    bool conferirMembro(quint64 indice);
    bool conferirEntradaPasta(quint64 indice);
    // The one top folder every name lies in directly (with at least one file), else empty.
    static QString pastaUnica(const QStringList &nomes);
    template <class Destino> bool lerEm(const Membro &m, Destino &&gravar);

    zip *m_zip = nullptr;
    QString m_arquivo;
    QList<Membro> m_membros;
    QString m_pastaSuperior;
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
