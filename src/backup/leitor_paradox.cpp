/*
 * Reads Paradox .db tables, and the memo texts they keep in .mb files, into ValorParadox values.
 * abrir first checks the header bytes itself in conferirCabecalho, then opens the same file with
 * pxlib and requires that pxlib's fields, record size and record count match. lerRegistro copies
 * one record into m_registro through pxlib, and valor decodes a field of that record with the
 * helpers above; pxlib decodes only BCD numbers. Texts go through one decoder chosen from the
 * table's code page. fechar releases pxlib, the file and the .mb file, and runs at each abrir and
 * at destruction.
 */
#include "backup/leitor_paradox.h"

#include "backup/arquivos.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <cstring>
// pxlib's header has no C++ linkage of its own.
extern "C" {
#include <paradox.h>
}

namespace
{
// Offsets of the header fields in a .db file (all little-endian).
constexpr int OfsTamanhoRegistro = 0x00;
constexpr int OfsTamanhoCabecalho = 0x02;
constexpr int OfsTipoArquivo = 0x04;
constexpr int OfsTamanhoBloco = 0x05; // in KiB
constexpr int OfsNumRegistros = 0x06;
constexpr int OfsNumBlocos = 0x0C;
constexpr int OfsPrimeiroBloco = 0x0E;
constexpr int OfsUltimoBloco = 0x10;
constexpr int OfsNumCampos = 0x21;
constexpr int OfsVersao = 0x39;
constexpr int OfsSenha = 0x25; // 0xFF00FF00: see OfsSenhaDados
constexpr int OfsSenhaDados = 0x5C;
constexpr int OfsPaginaCodigo = 0x6A;
// Every header has this fixed part; tables of version 5 and later add TamanhoCabecalhoDados bytes
// after it, and the field list starts after both.
constexpr int TamanhoCabecalhoComum = 0x58;
constexpr int TamanhoCabecalhoDados = 0x20; // present from version 5 on
// The bytes before the records in each data block; a record must fit in the rest of the block.
constexpr int TamanhoCabecalhoBloco = 6;
// The 10 bytes at the end of a memo field: offset and index in the .mb file, size, number.
constexpr int TamanhoReferenciaMemo = 10;
// Days from 1 January 1 (day 1 of Paradox dates) back to Julian day 0.
constexpr qint64 DiaJulianoDoDiaZero = 1721425;
constexpr qint64 MilissegundosPorDia = 86400000;

// Little-endian readers at a byte offset of an array; the offset plus the width must lie inside
// the array.
quint16 le16(const QByteArray &b, int ofs)
{
    return qFromLittleEndian<quint16>(b.constData() + ofs);
}

qint32 le32(const QByteArray &b, int ofs)
{
    return qFromLittleEndian<qint32>(b.constData() + ofs);
}

quint8 u8(const QByteArray &b, int ofs)
{
    return quint8(b.at(ofs));
}

// The record length of a field of this type and header size byte; 0 for an unknown type or an
// impossible size.
int tamanhoValido(int tipo, int tamanho)
{
    using namespace Paradox;
    // Each fixed-size type accepts only its one size. Alpha and bytes fields accept any size from
    // 1. Memo-like fields must be longer than their 10-byte reference and at most 240. A BCD field
    // takes 17 bytes whatever decimals its size byte gives.
    switch (tipo) {
    case Alfa:
    case Bytes:
        return tamanho >= 1 ? tamanho : 0;
    case Data:
    case Longo:
    case Hora:
    case AutoIncremento:
        return tamanho == 4 ? 4 : 0;
    case Curto:
        return tamanho == 2 ? 2 : 0;
    case Moeda:
    case Numero:
    case DataHora:
        return tamanho == 8 ? 8 : 0;
    case Logico:
        return tamanho == 1 ? 1 : 0;
    case Memo:
    case Blob:
    case MemoFormatado:
    case Ole:
    case Grafico:
        return tamanho > TamanhoReferenciaMemo && tamanho <= 240 ? tamanho : 0;
    case Bcd: // the size byte holds the decimals; the field always takes 17 bytes
        return tamanho <= 32 ? 17 : 0;
    default:
        return 0;
    }
}

// Paradox numbers are big-endian with the sign bit flipped, so that they sort as bytes; all bytes
// zero is a blank field. Decoded here: pxlib's own decoder of long integers reads 8 bytes of a
// 4-byte field on 64-bit systems and takes some blanks for numbers.
std::optional<qint64> inteiroParadox(const char *dados, int bytes)
{
    // For a 2-byte short, 1 is stored as 0x8001: flipping the top bit gives 0x0001, and the sign
    // extension leaves 1. −1 is stored as 0x7FFF: flipping gives 0xFFFF, and (0xFFFF ^ 0x8000) −
    // 0x8000 wraps to −1.
    quint64 bruto = 0;
    for (int i = 0; i < bytes; ++i)
        bruto = (bruto << 8) | quint8(dados[i]);
    if (bruto == 0)
        return std::nullopt;
    const int bits = 8 * bytes;
    const quint64 valor = bruto ^ (quint64(1) << (bits - 1));
    // Sign extension of the two's complement value.
    const quint64 sinal = quint64(1) << (bits - 1);
    return qint64((valor ^ sinal) - sinal);
}

// Doubles: positive numbers have the sign bit set; negative ones are stored with every bit
// inverted.
std::optional<double> realParadox(const char *dados)
{
    // 1.0 is 0x3FF0000000000000 and is stored as 0xBFF0000000000000; its top bit is set, so
    // clearing it gives 1.0 back. −1.0 (0xBFF0…0) is stored inverted as 0x400F…F; its top bit is
    // clear, so inverting again restores it.
    quint64 bruto = 0;
    for (int i = 0; i < 8; ++i)
        bruto = (bruto << 8) | quint8(dados[i]);
    if (bruto == 0)
        return std::nullopt;
    const quint64 bits = (bruto & (quint64(1) << 63)) ? bruto & ~(quint64(1) << 63) : ~bruto;
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Keeps pxlib's last error text in the QString passed as user data (Estado's erroPxlib) and
// ignores warnings, so that abrir and lerRegistro can quote the text.
void aoErroPxlib(pxdoc_t *, int tipo, const char *mensagem, void *dados)
{
    if (tipo == PX_Warning || !mensagem || !dados)
        return;
    *static_cast<QString *>(dados) = QString::fromLocal8Bit(mensagem);
}

// Opens the file for binary reading, passing the path as UTF-16 on Windows and in the file-system
// encoding elsewhere.
FILE *abrirLeitura(const QString &arquivo)
{
#ifdef Q_OS_WIN
    return _wfopen(reinterpret_cast<const wchar_t *>(arquivo.utf16()), L"rb");
#else
    return std::fopen(QFile::encodeName(arquivo).constData(), "rb");
#endif
}
} // namespace

namespace Paradox
{
// Everything tied to pxlib and to the open files, held behind m_estado; erroPxlib is the string
// that aoErroPxlib writes to.
struct Tabela::Estado {
    pxdoc_t *px = nullptr;
    FILE *arquivo = nullptr;
    QFile mb;
    QString erroPxlib; // last error pxlib reported
    std::optional<QStringDecoder> decodificador;
};

Tabela::Tabela() : m_estado(std::make_unique<Estado>()) {}

Tabela::~Tabela()
{
    fechar();
}

// Leaves the object with no table open, so that abrir can be called again; the next abrir replaces
// the decoder and m_registro.
void Tabela::fechar()
{
    if (m_estado->px) {
        PX_close(m_estado->px);
        PX_delete(m_estado->px);
    }
    m_estado->px = nullptr;
    if (m_estado->arquivo)
        std::fclose(m_estado->arquivo); // read only: nothing to lose
    m_estado->arquivo = nullptr;
    m_estado->mb.close();
    m_campos.clear();
    m_numRegistros = 0;
}

bool Tabela::falhar(const QString &erro)
{
    m_erro = erro;
    return false;
}

// Checks the header bytes before pxlib sees them. Each count and size must be in range, every name
// must end inside the header, and the block count, the first and last block numbers and the record
// count must fit the file. Only on success are the fields, record count, record size, code page
// and password flag stored.
bool Tabela::conferirCabecalho(const QByteArray &c, qint64 tamanhoArquivo)
{
    auto recusar = [this](const QString &motivo) {
        return falhar(
            QStringLiteral("o arquivo não é uma tabela Paradox legível (%1)").arg(motivo));
    };
    if (c.size() < TamanhoCabecalhoComum)
        return recusar(QStringLiteral("curto demais"));
    const int tamanhoRegistro = le16(c, OfsTamanhoRegistro);
    const int tamanhoCabecalho = le16(c, OfsTamanhoCabecalho);
    const int tipoArquivo = u8(c, OfsTipoArquivo);
    const int kbBloco = u8(c, OfsTamanhoBloco);
    const qint64 numRegistros = le32(c, OfsNumRegistros);
    const int numBlocos = le16(c, OfsNumBlocos);
    // Read as signed, so that a value with its top bit set is refused by the range check below.
    const int numCampos = qint16(le16(c, OfsNumCampos));
    const int versao = u8(c, OfsVersao);
    if (tipoArquivo != pxfFileTypIndexDB && tipoArquivo != pxfFileTypNonIndexDB)
        return recusar(QStringLiteral("tipo de arquivo %1").arg(tipoArquivo));
    if (versao < 3 || versao > 12)
        return recusar(QStringLiteral("versão %1").arg(versao));
    if (kbBloco < 1 || kbBloco > 32)
        return recusar(QStringLiteral("blocos de %1 KiB").arg(kbBloco));
    if (numCampos < 1 || numCampos > 255)
        return recusar(QStringLiteral("%1 campos").arg(numCampos));
    // abrir reads at most 64 KiB, so a header size beyond the bytes read also catches a file
    // shorter than its own header.
    if (tamanhoCabecalho < TamanhoCabecalhoComum || tamanhoCabecalho > c.size())
        return recusar(QStringLiteral("cabeçalho de %1 bytes").arg(tamanhoCabecalho));

    // Field types and sizes, then the pointers, the table name and the field names.
    const bool cabecalhoDados = versao >= 5;
    // The field descriptors take two bytes each, type then size.
    int pos = TamanhoCabecalhoComum + (cabecalhoDados ? TamanhoCabecalhoDados : 0);
    if (pos + 2 * numCampos > tamanhoCabecalho)
        return recusar(QStringLiteral("cabeçalho incompleto"));
    QList<Campo> campos;
    int soma = 0;
    for (int i = 0; i < numCampos; ++i) {
        const int tipo = u8(c, pos + 2 * i);
        const int tamanho = tamanhoValido(tipo, u8(c, pos + 2 * i + 1));
        if (tamanho == 0)
            return recusar(QStringLiteral("campo %1 de tipo %2 e tamanho %3")
                               .arg(i + 1)
                               .arg(tipo)
                               .arg(u8(c, pos + 2 * i + 1)));
        // Each field's offset in the record is the sum of the sizes of the fields before it.
        campos.append({QString(), tipo, tamanho, soma});
        soma += tamanho;
    }
    const int bytesBloco = kbBloco * 1024;
    // In blocks of 2 KiB a record may take at most 2048 − 6 = 2042 bytes, and its length must
    // equal the sum of the field sizes.
    if (soma != tamanhoRegistro || tamanhoRegistro > bytesBloco - TamanhoCabecalhoBloco)
        return recusar(QStringLiteral("registro de %1 bytes").arg(tamanhoRegistro));
    pos += 2 * numCampos + 4 + 4 * numCampos; // table name pointer, field name pointers
    // The table name has a fixed width that depends on the version, and a zero byte must end it
    // within that width.
    const int tamanhoNomeTabela = versao == 12 ? 261 : 79;
    if (pos + tamanhoNomeTabela > tamanhoCabecalho ||
        c.mid(pos, tamanhoNomeTabela).indexOf('\0') < 0)
        return recusar(QStringLiteral("nome da tabela"));
    pos += tamanhoNomeTabela;
    // The field names follow, one zero-terminated Latin-1 string per field in field order; each
    // must end before the end of the header.
    for (Campo &campo : campos) {
        const qsizetype fim = c.indexOf('\0', pos);
        // pxlib keeps names of up to 298 bytes; a longer one would shift every later name.
        if (fim < 0 || fim >= tamanhoCabecalho || fim - pos > 298)
            return recusar(QStringLiteral("nomes dos campos"));
        campo.nome = QString::fromLatin1(c.mid(pos, fim - pos));
        pos = int(fim) + 1;
    }

    // Computed in 64 bits, so the block count times the block size cannot overflow before it is
    // compared with the file size.
    if (qint64(tamanhoCabecalho) + qint64(numBlocos) * bytesBloco > tamanhoArquivo)
        return recusar(
            QStringLiteral("%1 blocos num arquivo de %2 bytes").arg(numBlocos).arg(tamanhoArquivo));
    if (le16(c, OfsPrimeiroBloco) > numBlocos || le16(c, OfsUltimoBloco) > numBlocos)
        return recusar(QStringLiteral("bloco fora do arquivo"));
    // Blocks of 2048 bytes with records of 100 bytes hold (2048 − 6) / 100 = 20 records each, so
    // 10 blocks hold at most 200 records.
    const qint64 cabem =
        qint64(numBlocos) * ((bytesBloco - TamanhoCabecalhoBloco) / tamanhoRegistro);
    if (numRegistros < 0 || numRegistros > cabem)
        return recusar(
            QStringLiteral("%1 registros em %2 blocos").arg(numRegistros).arg(numBlocos));

    // Tables before version 5 have no code page field; 437 is taken for them, which abrir decodes
    // as IBM437.
    m_paginaCodigo = cabecalhoDados ? le16(c, OfsPaginaCodigo) : 437;
    const quint32 senha = quint32(le32(c, OfsSenha));
    // Protected when the password field is not zero. It holds 0xFF00FF00 without counting as
    // protected on a table before version 5, or when the data header's password is zero.
    m_protegida =
        senha != 0 && (senha != 0xFF00FF00u || (cabecalhoDados && le32(c, OfsSenhaDados) != 0));
    m_campos = campos;
    m_numRegistros = int(numRegistros);
    m_tamanhoRegistro = tamanhoRegistro;
    return true;
}

// Opens the .db file twice: first through QFile to check the header, then as a FILE pointer for
// pxlib. Every failure leaves its reason in m_erro.
bool Tabela::abrir(const QString &arquivoDb, const QString &arquivoMb)
{
    fechar();
    m_erro.clear();
    m_arquivoDb = arquivoDb;
    {
        QFile f(arquivoDb);
        if (!f.open(QIODevice::ReadOnly))
            return falhar(
                QStringLiteral("não foi possível ler o arquivo: %1").arg(f.errorString()));
        // The header size is a 16-bit number: at most 64 KiB to look at.
        const QByteArray cabecalho = f.read(0x10000);
        // The file's real size lets conferirCabecalho test the block count against it.
        if (!conferirCabecalho(cabecalho, f.size()))
            return false;
    }
    // Code pages 1250 to 1258 are looked up as "windows-N" and any other as "IBMN"; a name Qt
    // cannot decode refuses the table.
    const QString nomeCodigo = m_paginaCodigo >= 1250 && m_paginaCodigo <= 1258
                                   ? QStringLiteral("windows-%1").arg(m_paginaCodigo)
                                   : QStringLiteral("IBM%1").arg(m_paginaCodigo);
    m_estado->decodificador.emplace(nomeCodigo.toLatin1().constData());
    if (!m_estado->decodificador->isValid())
        return falhar(
            QStringLiteral("a página de código %1 dos textos é desconhecida").arg(m_paginaCodigo));

    m_estado->arquivo = abrirLeitura(arquivoDb);
    if (!m_estado->arquivo)
        return falhar(QStringLiteral("não foi possível ler o arquivo"));
    // erroPxlib is given as the error handler's user data, so aoErroPxlib fills it.
    m_estado->px = PX_new3(aoErroPxlib, nullptr, nullptr, nullptr, &m_estado->erroPxlib);
    if (!m_estado->px || PX_open_fp(m_estado->px, m_estado->arquivo) < 0) {
        const QString motivo = m_estado->erroPxlib;
        fechar();
        return falhar(QStringLiteral("a tabela não pôde ser aberta (%1)").arg(motivo));
    }
    // pxlib read the header itself: it must agree with what was checked above.
    if (PX_get_num_fields(m_estado->px) != m_campos.size() ||
        PX_get_recordsize(m_estado->px) != m_tamanhoRegistro ||
        PX_get_num_records(m_estado->px) != m_numRegistros) {
        fechar();
        return falhar(QStringLiteral("o cabeçalho da tabela é inconsistente"));
    }
    bool temMemo = false;
    // The type and length that pxlib reports for each field must also be those checked above; memo
    // fields are noted on the way.
    for (int i = 0; i < m_campos.size(); ++i) {
        const pxfield_t *f = PX_get_field(m_estado->px, i);
        if (!f || f->px_ftype != m_campos[i].tipo || f->px_flen != m_campos[i].tamanho) {
            fechar();
            return falhar(QStringLiteral("o cabeçalho da tabela é inconsistente"));
        }
        temMemo = temMemo || m_campos[i].tipo == Memo || m_campos[i].tipo == MemoFormatado;
    }
    // The .mb file is opened only when a memo field exists and the file is there. A missing file
    // becomes an error only in lerMemo, for a memo too long to sit in the record.
    if (temMemo && QFileInfo::exists(arquivoMb)) {
        m_estado->mb.setFileName(arquivoMb);
        if (!m_estado->mb.open(QIODevice::ReadOnly))
            return falhar(QStringLiteral("não foi possível ler o arquivo %1: %2")
                              .arg(QFileInfo(arquivoMb).fileName(), m_estado->mb.errorString()));
    }
    // One record buffer of the checked length, reused by every lerRegistro.
    m_registro = QByteArray(m_tamanhoRegistro, '\0');
    return true;
}

bool Tabela::lerRegistro(int n)
{
    // n counts from 0; messages show n + 1.
    if (!m_estado->px || n < 0 || n >= m_numRegistros)
        return falhar(QStringLiteral("o registro %1 não existe").arg(n + 1));
    // Cleared first, so that the reason quoted belongs to this read only.
    m_estado->erroPxlib.clear();
    if (!PX_get_record(m_estado->px, n, m_registro.data()))
        return falhar(QStringLiteral("o registro %1 não pôde ser lido (%2)")
                          .arg(n + 1)
                          .arg(m_estado->erroPxlib));
    return true;
}

// The shared decoder is reset after each text, so that an incomplete byte sequence at the end of
// one field does not run into the next.
QString Tabela::decodificar(const QByteArray &bytes)
{
    QStringDecoder &d = *m_estado->decodificador;
    QString texto = d.decode(bytes);
    d.resetState();
    return texto;
}

bool Tabela::lerMemo(const char *dados, int tamanho, QVariant *texto)
{
    // A memo field ends with its 10-byte reference, and the bytes before it hold the memo's
    // beginning; a memo no longer than those bytes is read from the record alone.
    const int adiantado = tamanho - TamanhoReferenciaMemo; // the memo's first bytes, in the record
    const QByteArray ref(dados + adiantado, TamanhoReferenciaMemo);
    // The low byte of the position is an index within the block, and the rest is the block's
    // offset in the .mb file.
    const quint32 posicao = quint32(le32(ref, 0));
    const qint64 bytes = le32(ref, 4);
    if (bytes == 0) {
        *texto = QVariant();
        return true;
    }
    // Negative sizes and sizes above TamanhoMaximoMemo are refused before any read.
    if (bytes < 0 || bytes > TamanhoMaximoMemo)
        return falhar(QStringLiteral("um memorando de %1 bytes").arg(bytes));
    if (bytes <= adiantado) {
        *texto = decodificar(QByteArray(dados, int(bytes)));
        return true;
    }
    // pxlib deciphers the records of a password-protected table, not its .mb file (its own memo
    // reader fails on sound files).
    if (m_protegida)
        return falhar(QStringLiteral("os memorandos de uma tabela protegida por senha, guardados "
                                     "no arquivo .mb, não podem ser lidos"));
    QFile &mb = m_estado->mb;
    if (!mb.isOpen())
        return falhar(QStringLiteral("os memorandos estão num arquivo .mb que falta"));
    const qint64 bloco = posicao & 0xFFFFFF00u;
    const int indice = int(posicao & 0xFFu);
    // Reads exactly n bytes at ofs; it refuses a range that runs past the end of the .mb file, and
    // a short read.
    auto lerEm = [&mb](qint64 ofs, qint64 n, QByteArray *saida) {
        if (ofs < 0 || n < 0 || ofs + n > mb.size() || !mb.seek(ofs))
            return false;
        *saida = mb.read(n);
        return saida->size() == n;
    };
    QByteArray cab;
    // A block offset of 0 is refused, as is a block whose 12-byte head cannot be read.
    if (bloco == 0 || !lerEm(bloco, 12, &cab))
        return falhar(QStringLiteral("um memorando aponta para fora do arquivo .mb"));
    qint64 inicio = 0;
    if (u8(cab, 0) == 2) { // a block of one memo: 9-byte head, then the text
        // A block of one memo is addressed with index 0xFF and must record the same size as the
        // reference.
        if (indice != 0xFF || le32(cab, 3) != bytes)
            return falhar(QStringLiteral("um memorando do arquivo .mb está danificado"));
        inicio = bloco + 9;
    } else if (u8(cab, 0) == 3) { // a shared block: 64 entries of 5 bytes after a 12-byte head
        QByteArray entrada;
        // An entry with 3 at offset 1 and 5 at offset 4 describes (3 − 1) × 16 + 5 = 37 bytes,
        // which must equal the reference's size. Its first byte times 16 gives the text's offset
        // in the block.
        if (indice > 63 || !lerEm(bloco + 12 + 5 * indice, 5, &entrada) ||
            (qint64(u8(entrada, 1)) - 1) * 16 + u8(entrada, 4) != bytes)
            return falhar(QStringLiteral("um memorando do arquivo .mb está danificado"));
        inicio = bloco + 16 * qint64(u8(entrada, 0));
    } else {
        return falhar(QStringLiteral("um memorando do arquivo .mb está danificado"));
    }
    QByteArray conteudo;
    if (!lerEm(inicio, bytes, &conteudo))
        return falhar(QStringLiteral("um memorando aponta para fora do arquivo .mb"));
    *texto = decodificar(conteudo);
    return true;
}

// Decodes field i of the record that lerRegistro loaded last. v's value stays invalid for a blank
// field, and semValor marks a type with no conversion.
bool Tabela::valor(int i, ValorParadox *v)
{
    if (i < 0 || i >= m_campos.size())
        return falhar(QStringLiteral("campo %1 inexistente").arg(i + 1));
    const Campo &c = m_campos[i];
    char *dados = m_registro.data() + c.deslocamento;
    v->tipo = c.tipo;
    v->valor = QVariant();
    v->semValor = false;
    switch (c.tipo) {
    // The text ends at the first zero byte or at the field's end; an empty text is left blank.
    case Alfa: {
        const QByteArray bytes(dados, c.tamanho);
        const qsizetype fim = bytes.indexOf('\0');
        const QByteArray texto = fim < 0 ? bytes : bytes.left(fim);
        if (!texto.isEmpty())
            v->valor = decodificar(texto);
        return true;
    }
    case Curto:
    case Longo:
    case AutoIncremento:
        if (const auto n = inteiroParadox(dados, c.tamanho))
            v->valor = *n;
        return true;
    // Any nonzero stored value becomes 1, and zero becomes 0.
    case Logico:
        if (const auto n = inteiroParadox(dados, 1))
            v->valor = qint64(*n != 0 ? 1 : 0);
        return true;
    case Moeda:
    case Numero:
        if (const auto d = realParadox(dados))
            v->valor = *d;
        return true;
    case Data:
        // Days are counted from day 1 and shifted to a Julian day; a date outside the years 1 to
        // 9999 refuses the record.
        if (const auto dias = inteiroParadox(dados, c.tamanho)) {
            const QDate dia = QDate::fromJulianDay(*dias + DiaJulianoDoDiaZero);
            if (!dia.isValid() || dia.year() < 1 || dia.year() > 9999)
                return falhar(QStringLiteral("data inválida no campo %1").arg(c.nome));
            v->valor = dia;
        }
        return true;
    case DataHora:
        // Timestamps hold milliseconds. Only the day is kept: floor drops the time of day before
        // the same shift as for dates.
        if (const auto ms = realParadox(dados)) {
            if (!std::isfinite(*ms) || *ms < 0 || *ms > 3652059.0 * MilissegundosPorDia)
                return falhar(QStringLiteral("data inválida no campo %1").arg(c.nome));
            v->valor = QDate::fromJulianDay(qint64(std::floor(*ms / MilissegundosPorDia)) +
                                            DiaJulianoDoDiaZero);
        }
        return true;
    // pxlib decodes BCD numbers into a text it allocates, which is freed through pxlib's own free
    // function. A result of 0 leaves the value blank.
    case Bcd: {
        char *texto = nullptr;
        pxdoc_t *px = m_estado->px;
        const pxfield_t *f = PX_get_field(px, i);
        const int r =
            f ? PX_get_data_bcd(px, reinterpret_cast<unsigned char *>(dados), f->px_fdc, &texto)
              : -1;
        if (r < 0)
            return falhar(QStringLiteral("número inválido no campo %1").arg(c.nome));
        if (r > 0 && texto)
            v->valor = QString::fromLatin1(texto);
        if (texto)
            px->free(px, texto);
        return true;
    }
    case Memo:
    case MemoFormatado:
        return lerMemo(dados, c.tamanho, &v->valor);
    default: // times, blobs, pictures, bytes: nothing of ours holds them
        v->semValor = true;
        return true;
    }
}
} // namespace Paradox
