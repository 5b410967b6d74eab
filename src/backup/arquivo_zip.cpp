/*
 * Reads and writes zip archives with libzip for the backup. Leitor::abrir opens an archive
 * read-only and reads every stored name. It finds a single enclosing folder, if there is one, and
 * checks each member into m_membros, refusing names that repeat when case is ignored. Every
 * failure closes the archive and leaves its reason in m_erro through falhar. All reading goes
 * through lerEm, which streams a member block by block and holds it to its declared size:
 * lerMembro collects the member in memory, and extrairMembro writes it to a new file once its
 * first bytes match. escrever builds a new archive from buffers or files and commits it with
 * zip_close.
 */
#include "backup/arquivo_zip.h"

#include "backup/arquivos.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <limits>
#include <zip.h>

namespace
{
// The name as it may be shown: control characters replaced, long names cut.
QString nomeExibido(const QString &nome)
{
    // The text is cut first, so only the shown part is cleaned; a 130-character name gives its
    // first 120 characters plus "...".
    QString r = nome.left(120);
    for (QChar &c : r)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return nome.size() > 120 ? r + QStringLiteral("...") : r;
}

// libzip's reason in Portuguese, for the operator; libzip's own text goes to the log.
QString textoErro(zip_error_t *e)
{
    qWarning("libzip: %s", zip_error_strerror(e));
    // Unlisted codes keep their number in the message, so they can still be told apart in the log.
    switch (zip_error_code_zip(e)) {
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("arquivo zip dividido em vários volumes, o que não é aceito");
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
    case ZIP_ER_WRITE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_REMOVE:
        return QStringLiteral("erro de gravação no disco");
    case ZIP_ER_SEEK:
    case ZIP_ER_READ:
    case ZIP_ER_TELL:
        return QStringLiteral("erro de leitura do disco");
    case ZIP_ER_CRC:
        return QStringLiteral("os dados não conferem com a soma de verificação (CRC)");
    case ZIP_ER_NOENT:
        return QStringLiteral("o arquivo não existe");
    case ZIP_ER_EXISTS:
        return QStringLiteral("o arquivo já existe");
    case ZIP_ER_OPEN:
        return QStringLiteral("o arquivo não pode ser aberto");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("os dados comprimidos estão danificados");
    case ZIP_ER_MEMORY:
        return QStringLiteral("falta de memória");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("método de compressão não suportado");
    case ZIP_ER_EOF:
        return QStringLiteral("o arquivo termina antes do fim dos dados");
    case ZIP_ER_NOZIP:
        return QStringLiteral("não é um arquivo zip");
    case ZIP_ER_INCONS:
        return QStringLiteral("o arquivo zip é incoerente (danificado)");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("membro protegido por senha");
    case ZIP_ER_RDONLY:
        return QStringLiteral("o arquivo só pode ser lido");
    default:
        return QStringLiteral("erro interno da biblioteca zip (código %1)")
            .arg(zip_error_code_zip(e));
    }
}

// zip_open gives only an integer code, so a zip_error_t is built around it to reuse textoErro and
// is released afterwards.
QString textoErroAbertura(int codigo)
{
    zip_error_t e;
    zip_error_init_with_code(&e, codigo);
    const QString texto = textoErro(&e);
    zip_error_fini(&e);
    return texto;
}

// Unix file type bits of the external attributes: only a plain file (or none given) is a file.
constexpr quint32 TipoUnix = 0170000;
// The Unix mode is stored in the upper 16 bits of the external attributes, and TipoUnix keeps its
// type field; a symbolic link's 0120000 differs from 0100000 and is refused.
constexpr quint32 ArquivoComumUnix = 0100000;
// DOS attribute bits: folder, and the reparse point of Windows links.
constexpr quint32 PastaDos = 0x10;
// These bits are tested in the low bits whatever system recorded the member.
constexpr quint32 LinkWindows = 0x400;
} // namespace

namespace ArquivoZip
{
// Empty means the name is acceptable: not empty, no control characters, no '/', '\\' or ':', and
// not "." or "..". So "dados/a.csv" or "C:x" is refused.
QString problemaNome(const QString &nome)
{
    if (nome.isEmpty())
        return QStringLiteral("um membro do arquivo não tem nome");
    const QString exibido = nomeExibido(nome);
    for (const QChar c : nome)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("o nome do membro \"%1\" tem caracteres de controle")
                .arg(exibido);
    if (nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) ||
        nome.contains(QLatin1Char(':')) || nome == QStringLiteral(".") ||
        nome == QStringLiteral(".."))
        return QStringLiteral("o membro \"%1\" não tem um nome simples de arquivo (pastas, "
                              "\"..\" e caminhos absolutos não são aceitos)")
            .arg(exibido);
    return {};
}

Leitor::Leitor() = default;

Leitor::~Leitor()
{
    fechar();
}

// Safe to call twice; m_erro and m_arquivo are kept, so a failure's reason stays readable after
// the archive is closed.
void Leitor::fechar()
{
    if (m_zip)
        zip_discard(m_zip); // read-only: nothing to write back
    m_zip = nullptr;
    m_membros.clear();
    m_pastaSuperior.clear();
}

// Returns false so a check can end with `return falhar(...)`; a later message replaces an earlier
// one.
bool Leitor::falhar(const QString &erro)
{
    m_erro = erro;
    return false;
}

bool Leitor::abrir(const QString &arquivo)
{
    fechar();
    m_erro.clear();
    m_arquivo = arquivo;
    int codigo = 0;
    // ZIP_CHECKCONS asks libzip to check the archive's consistency while opening it.
    m_zip = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo);
    if (!m_zip)
        return falhar(QStringLiteral("O arquivo %1 não pode ser lido como arquivo zip: %2.")
                          .arg(Arquivos::exibir(arquivo), textoErroAbertura(codigo)));
    // A negative count is libzip's error result, and it is refused like a count over the limit.
    const zip_int64_t total = zip_get_num_entries(m_zip, 0);
    if (total < 0 || total > MaximoMembros) {
        fechar();
        return falhar(QStringLiteral("O arquivo %1 tem membros demais (%2; o limite é %3).")
                          .arg(Arquivos::exibir(arquivo))
                          .arg(total)
                          .arg(MaximoMembros));
    }
    // Names as stored: an archive packed again from its unpacked folder (Windows' "compressed
    // folder") holds the members under that one folder.
    QStringList armazenados;
    for (zip_int64_t i = 0; i < total; ++i) {
        const char *nome = zip_get_name(m_zip, zip_uint64_t(i), 0);
        if (!nome) {
            const QString texto = textoErro(zip_get_error(m_zip));
            fechar();
            return falhar(QStringLiteral("Não foi possível ler a lista de membros do arquivo: %1.")
                              .arg(texto));
        }
        armazenados << QString::fromUtf8(nome);
    }
    // Two passes are needed, because the enclosing folder is known only after all names have been
    // seen.
    m_pastaSuperior = pastaUnica(armazenados);
    QSet<QString> nomes;
    for (zip_int64_t i = 0; i < total; ++i) {
        // The folder's own entry is checked but never becomes a member.
        if (!m_pastaSuperior.isEmpty() && armazenados.at(i) == m_pastaSuperior + QLatin1Char('/')) {
            if (!conferirEntradaPasta(quint64(i))) {
                fechar();
                return false;
            }
            continue;
        }
        if (!conferirMembro(quint64(i))) {
            fechar();
            return false;
        }
        // Lower-case keys match membro(), which looks names up ignoring case; "A.csv" and "a.csv"
        // would be one member there, so the archive is refused.
        const QString chave = m_membros.last().nome.toLower();
        if (nomes.contains(chave)) {
            const QString nome = nomeExibido(m_membros.last().nome);
            fechar();
            return falhar(QStringLiteral("O arquivo tem dois membros de nome \"%1\".").arg(nome));
        }
        nomes.insert(chave);
    }
    return true;
}

// Example: "bk/", "bk/a.db" and "bk/b.csv" give "bk". "bk/a.db" with "c.db" gives empty because
// "c.db" has no slash, and "bk/" alone gives empty because no file follows it. A name starting
// with '/' gives empty as well.
QString Leitor::pastaUnica(const QStringList &nomes)
{
    QString pasta;
    bool temArquivo = false;
    for (const QString &nome : nomes) {
        const qsizetype barra = nome.indexOf(QLatin1Char('/'));
        if (barra <= 0)
            return {};
        const QString primeira = nome.left(barra);
        if (pasta.isEmpty())
            pasta = primeira;
        if (primeira != pasta || !problemaNome(primeira).isEmpty())
            return {};
        const QString resto = nome.mid(barra + 1);
        if (resto.isEmpty())
            continue; // the folder's own entry
        // With no enclosing folder found, the full stored name goes to problemaNome and is refused
        // there.
        if (!problemaNome(resto).isEmpty())
            return {}; // a deeper folder: refused by the name rule below
        temArquivo = true;
    }
    return temArquivo ? pasta : QString();
}

bool Leitor::conferirEntradaPasta(quint64 indice)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, indice, 0, &st) != 0)
        return falhar(QStringLiteral("Não foi possível ler a lista de membros do arquivo: %1.")
                          .arg(textoErro(zip_get_error(m_zip))));
    // A size that libzip does not report counts as data.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size != 0)
        return falhar(QStringLiteral("Arquivo recusado: a pasta \"%1\" do arquivo tem dados.")
                          .arg(nomeExibido(m_pastaSuperior)));
    return true;
}

bool Leitor::conferirMembro(quint64 indice)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, indice, 0, &st) != 0 || !st.name)
        return falhar(QStringLiteral("Não foi possível ler a lista de membros do arquivo: %1.")
                          .arg(textoErro(zip_get_error(m_zip))));
    // The folder and its '/' are stripped, so "bk/a.db" becomes "a.db".
    QString nome = QString::fromUtf8(st.name);
    if (!m_pastaSuperior.isEmpty())
        nome = nome.mid(m_pastaSuperior.size() + 1);
    const QString problema = problemaNome(nome);
    if (!problema.isEmpty())
        return falhar(QStringLiteral("Arquivo recusado: %1.").arg(problema));
    const QString exibido = nomeExibido(nome);

    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    if (zip_file_get_external_attributes(m_zip, indice, 0, &sistema, &atributos) != 0)
        return falhar(
            QStringLiteral("Não foi possível ler os atributos do membro \"%1\".").arg(exibido));
    const quint32 modoUnix = (atributos >> 16) & TipoUnix;
    // Example: a Unix member with mode 0120777 has type 0120000 and is refused; a member from
    // another system passes when its DOS folder and reparse bits are clear.
    const bool comum =
        (sistema != ZIP_OPSYS_UNIX || modoUnix == 0 || modoUnix == ArquivoComumUnix) &&
        (atributos & (PastaDos | LinkWindows)) == 0;
    if (!comum)
        return falhar(QStringLiteral("Arquivo recusado: o membro \"%1\" não é um arquivo comum "
                                     "(é um atalho, uma pasta ou um dispositivo).")
                          .arg(exibido));
    // A member is refused only when libzip reports an encryption method other than none.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return falhar(QStringLiteral("Arquivo recusado: o membro \"%1\" está protegido por senha.")
                          .arg(exibido));
    // The second argument 0 asks whether this libzip can decompress the method, which is all
    // reading needs.
    if (!(st.valid & ZIP_STAT_COMP_METHOD) || !zip_compression_method_supported(st.comp_method, 0))
        return falhar(QStringLiteral("Arquivo recusado: o membro \"%1\" usa um método de "
                                     "compressão desconhecido.")
                          .arg(exibido));
    // Sizes beyond what a file offset holds are refused here; what fits the disk is decided by
    // the caller, before anything is unpacked.
    constexpr quint64 TamanhoMaximo = quint64(std::numeric_limits<qint64>::max() / 2);
    // The limit of half of qint64's maximum keeps the qint64 casts below from overflowing.
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE) ||
        st.size > TamanhoMaximo || st.comp_size > TamanhoMaximo)
        return falhar(
            QStringLiteral("Arquivo recusado: o membro \"%1\" não informa um tamanho válido.")
                .arg(exibido));
    // The index is kept so that later reads go by position, not by name.
    m_membros.append({nome, indice, qint64(st.size), qint64(st.comp_size)});
    return true;
}

// A linear search that returns a copy of the first member whose name matches, ignoring case.
std::optional<Membro> Leitor::membro(const QString &nome) const
{
    for (const Membro &m : m_membros)
        if (m.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return m;
    return std::nullopt;
}

// Reads the member in blocks into `gravar(bytes, n)`, which returns false to stop. Never more
// than the declared size is taken; the CRC is checked by libzip at the end of the data.
template <class Destino> bool Leitor::lerEm(const Membro &m, Destino &&gravar)
{
    const QString exibido = nomeExibido(m.nome);
    if (!m_zip)
        return falhar(QStringLiteral("O arquivo zip não está aberto."));
    zip_file_t *f = zip_fopen_index(m_zip, m.indice, 0);
    if (!f)
        return falhar(QStringLiteral("Não foi possível ler o membro \"%1\" do arquivo: %2.")
                          .arg(exibido, textoErro(zip_get_error(m_zip))));
    // One 64 KiB buffer is reused for every block.
    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    qint64 lidos = 0;
    bool ok = true;
    for (;;) {
        // One byte beyond the declared size is asked for, so a longer member shows itself.
        const qint64 pedir = std::min<qint64>(bloco.size(), m.tamanho - lidos + 1);
        // Example: a declared size of 100,000 reads 65,536, then 34,465. A correct member returns
        // 34,464, and the next request of one byte gets 0. A longer member returns that extra
        // byte, and lidos 100,001 is refused.
        const zip_int64_t n = zip_fread(f, bloco.data(), zip_uint64_t(pedir));
        if (n < 0) {
            ok = falhar(QStringLiteral("O membro \"%1\" do arquivo está danificado: %2.")
                            .arg(exibido, textoErro(zip_file_get_error(f))));
            break;
        }
        if (n == 0)
            break;
        lidos += n;
        if (lidos > m.tamanho) {
            ok = falhar(QStringLiteral("O membro \"%1\" do arquivo tem mais dados do que declara.")
                            .arg(exibido));
            break;
        }
        // The callback gets the running total for progress; a false from it sets no message here,
        // so the callback has already recorded one.
        if (!gravar(bloco.constData(), n, lidos)) {
            ok = false;
            break;
        }
    }
    // A failure at close is reported only when nothing failed earlier, so the first reason is
    // kept.
    if (zip_fclose(f) != 0 && ok)
        ok = falhar(QStringLiteral("O membro \"%1\" do arquivo está danificado.").arg(exibido));
    if (ok && lidos != m.tamanho)
        ok = falhar(QStringLiteral("O membro \"%1\" do arquivo tem menos dados do que declara.")
                        .arg(exibido));
    return ok;
}

bool Leitor::lerMembro(const Membro &m, qint64 maximo, QByteArray *dados)
{
    // Checked before reserve, so an oversized declared size never allocates.
    if (m.tamanho > maximo)
        return falhar(QStringLiteral("O membro \"%1\" do arquivo é grande demais (%2 bytes).")
                          .arg(nomeExibido(m.nome))
                          .arg(m.tamanho));
    dados->clear();
    dados->reserve(qsizetype(m.tamanho));
    return lerEm(m, [dados](const char *bytes, qint64 n, qint64) {
        dados->append(bytes, qsizetype(n));
        return true;
    });
}

bool Leitor::extrairMembro(const Membro &m, const QString &destino,
                           const std::function<void(qint64)> &progresso,
                           const QByteArray &inicioExigido)
{
    // The file is created only once the member's first bytes are known to be the ones required:
    // a member that cannot be what the caller wants leaves nothing on the disk.
    QFile saida(destino);
    // Collects blocks until at least inicioExigido.size() bytes are known. Example: 16 required
    // bytes and a first block of 65,536 are checked together and written in one piece. With an
    // empty requirement the file opens on the first block.
    QByteArray inicio;
    auto abrirSaida = [&]() {
        if (!inicio.startsWith(inicioExigido))
            return falhar(QStringLiteral("Arquivo recusado: o membro \"%1\" não é do tipo "
                                         "esperado (seus primeiros bytes não conferem).")
                              .arg(nomeExibido(m.nome)));
        // NewOnly makes an existing destino fail to open, so nothing is overwritten, and that file
        // is never removed below.
        if (!saida.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return falhar(QStringLiteral("Não foi possível criar o arquivo %1: %2.")
                              .arg(Arquivos::exibir(destino), saida.errorString()));
        if (saida.write(inicio) != inicio.size())
            return falhar(QStringLiteral("Não foi possível gravar o arquivo %1: %2.")
                              .arg(Arquivos::exibir(destino), saida.errorString()));
        return true;
    };
    // No progress is reported while the first bytes are only being collected.
    bool ok = lerEm(m, [&](const char *bytes, qint64 n, qint64 lidos) {
        if (!saida.isOpen()) {
            inicio.append(bytes, qsizetype(n));
            if (inicio.size() < inicioExigido.size())
                return true;
            if (!abrirSaida())
                return false;
        } else if (saida.write(bytes, n) != n) {
            return falhar(QStringLiteral("Não foi possível gravar o arquivo %1: %2.")
                              .arg(Arquivos::exibir(destino), saida.errorString()));
        }
        if (progresso)
            progresso(lidos);
        return true;
    });
    // An empty member with an empty requirement still gets its empty file here.
    if (ok && !saida.isOpen())
        ok = abrirSaida(); // a member shorter than the bytes required, or empty
    // Recorded before close, because after close isOpen() no longer tells whether this call
    // created the file.
    const bool criado = saida.isOpen();
    if (ok && !saida.flush())
        ok = falhar(QStringLiteral("Não foi possível gravar o arquivo %1: %2.")
                        .arg(Arquivos::exibir(destino), saida.errorString()));
    saida.close();
    if (ok && saida.error() != QFileDevice::NoError)
        ok = falhar(QStringLiteral("Não foi possível fechar o arquivo %1: %2.")
                        .arg(Arquivos::exibir(destino), saida.errorString()));
    QString erro;
    if (ok && !Arquivos::sincronizar(destino, &erro))
        ok = falhar(erro);
    // Any failure, including one after closing, removes a file created by this call.
    if (!ok && criado)
        QFile::remove(destino); // ours: created above
    return ok;
}

namespace
{
// libzip hands back the pointer given at registration; it is cast back to the std::function, and
// an empty function is skipped.
void aoProgredir(zip_t *, double parte, void *dados)
{
    const auto *progresso = static_cast<const std::function<void(double)> *>(dados);
    if (*progresso)
        (*progresso)(parte);
}
} // namespace

bool escrever(const QString &destino, const QList<Entrada> &entradas,
              const std::function<void(double)> &progresso, QString *erro)
{
    int codigo = 0;
    // ZIP_EXCL makes the call fail when destino already exists.
    zip_t *z = zip_open(QFile::encodeName(destino).constData(), ZIP_CREATE | ZIP_EXCL, &codigo);
    if (!z) {
        *erro = QStringLiteral("Não foi possível criar o arquivo %1: %2.")
                    .arg(Arquivos::exibir(destino), textoErroAbertura(codigo));
        return false;
    }
    auto desistir = [&](const QString &texto) {
        *erro = texto;
        zip_discard(z); // libzip has written nothing under the name yet
        return false;
    };
    for (const Entrada &e : entradas) {
        // An entry with no file path is packed from its bytes in memory. With freep 0 libzip does
        // not take ownership of them, so they must stay valid until zip_close, which they do while
        // `entradas` is held.
        zip_source_t *fonte =
            e.arquivo.isEmpty()
                ? zip_source_buffer(z, e.dados.constData(), zip_uint64_t(e.dados.size()), 0)
                : zip_source_file(z, QFile::encodeName(e.arquivo).constData(), 0, 0);
        if (!fonte)
            return desistir(QStringLiteral("Não foi possível preparar o membro %1: %2.")
                                .arg(e.nome, textoErro(zip_get_error(z))));
        const zip_int64_t indice =
            zip_file_add(z, e.nome.toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8);
        if (indice < 0) {
            // After a failed zip_file_add the source still belongs to the caller, so it is freed
            // here; after success the archive owns it.
            zip_source_free(fonte);
            return desistir(QStringLiteral("Não foi possível acrescentar o membro %1: %2.")
                                .arg(e.nome, textoErro(zip_get_error(z))));
        }
        // Every member is stored with deflate.
        if (zip_set_file_compression(z, zip_uint64_t(indice), ZIP_CM_DEFLATE, 0) != 0)
            return desistir(QStringLiteral("Não foi possível comprimir o membro %1: %2.")
                                .arg(e.nome, textoErro(zip_get_error(z))));
    }
    // The callback runs in steps of about 1%. The const_cast only fits libzip's void* parameter,
    // and the function object outlives zip_close because it is this function's argument.
    zip_register_progress_callback_with_state(
        z, 0.01, aoProgredir, nullptr, const_cast<std::function<void(double)> *>(&progresso));
    // zip_close writes the whole archive under a name of its own and renames it to `destino`.
    if (zip_close(z) != 0)
        return desistir(QStringLiteral("Não foi possível gravar o arquivo %1: %2.")
                            .arg(Arquivos::exibir(destino), textoErro(zip_get_error(z))));
    return true;
}
} // namespace ArquivoZip
