#pragma once
// Reading one Paradox table (a .db file, with its .mb file of memo texts) of an earlier program's
// backup archive, through pxlib.
//
// The files come from an archive and are outside input, while pxlib trusts the sizes and counts
// in a file's header. So the header is checked here before pxlib sees the file: the file and
// version types, the block size, a known type and a valid length for every field, a record size
// equal to the sum of the field lengths, a header and a block count that fit in the file, a record
// count that fits in the blocks, and a table name and field names that end inside the header.
// Memo texts kept in the .mb file are read here as well (bounded by the file's size), not by
// pxlib, whose memo reader fails on sound files; those of a password-protected table cannot be
// read (their blocks are enciphered), which stops the import naming the table.
//
// Texts are decoded from the table's code page (1252 for the Windows program). Values come out as
// ValorParadox: null for a blank field.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace Paradox
{
// Field types of the Paradox format.
enum TipoCampo : int {
    Alfa = 0x01,
    Data = 0x02,
    Curto = 0x03,
    Longo = 0x04,
    Moeda = 0x05,
    Numero = 0x06,
    Logico = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    MemoFormatado = 0x0E,
    Ole = 0x0F,
    Grafico = 0x10,
    Hora = 0x14,
    DataHora = 0x15,
    AutoIncremento = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct Campo {
    QString nome;
    int tipo = 0;
    int tamanho = 0;      // bytes in the record
    int deslocamento = 0; // first byte in the record
};

// One field's value: null (blank), qint64 (short, long, autoincrement, logical 0/1), double
// (number, money), QString (alpha, memo, BCD as its decimal text), QDate (date; the day of a
// timestamp). Times, blobs, graphics and bytes have no value we use: they come out null with
// `semValor` set.
struct ValorParadox {
    int tipo = 0;
    QVariant valor;
    bool semValor = false;
};

// Most memo bytes read for one field.
constexpr qint64 TamanhoMaximoMemo = 1024 * 1024;

class Tabela
{
public:
    Tabela();
    ~Tabela();
    Tabela(const Tabela &) = delete;
    Tabela &operator=(const Tabela &) = delete;

    // Opens the table file `arquivoDb` and, when it has memo fields and the file exists,
    // `arquivoMb`. False with erro().
    bool abrir(const QString &arquivoDb, const QString &arquivoMb);
    void fechar();

    int numRegistros() const { return m_numRegistros; }
    const QList<Campo> &campos() const { return m_campos; }

    // Reads record `n` (0-based) into the record buffer.
    bool lerRegistro(int n);
    // The value of field `i` of the record read last.
    bool valor(int i, ValorParadox *v);

    QString erro() const { return m_erro; }

private:
    struct Estado;
    bool falhar(const QString &erro);
    bool conferirCabecalho(const QByteArray &cabecalho, qint64 tamanhoArquivo);
    bool lerMemo(const char *dados, int tamanho, QVariant *texto);
    QString decodificar(const QByteArray &bytes);

    std::unique_ptr<Estado> m_estado;
    QList<Campo> m_campos;
    int m_numRegistros = 0;
    int m_tamanhoRegistro = 0;
    int m_paginaCodigo = 0;
    bool m_protegida = false; // password-protected: its blocks are enciphered
    QByteArray m_registro;
    QString m_arquivoDb;
    QString m_erro;
};
} // namespace Paradox
