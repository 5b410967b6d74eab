#pragma once
// A Paradox table read in a process of its own.
//
// pxlib trusts the block chain of a table file: on a damaged or hostile file it was seen looping
// for ever inside PX_open_fp, and a crash in it would take the program down. So the program never
// calls pxlib itself: the helper `ventrix-paradox TABLE.db [TABLE.mb]` reads the table with
// Paradox::Tabela and sends it to its standard output in the simple format below, and
// TabelaIsolada reads that stream with every size bounded and kills the helper when it sends
// nothing for tempoMaximoSilencio() seconds or more than the table can hold.
//
// Stream (numbers big-endian):
//   "VPX1"; u16 fields; per field: u8 type, u16 name length, name (Latin-1);
//   u32 records; per record and field: u8 kind and its value:
//     0 blank | 1 i64 whole number | 2 f64 real | 3 u32 length + UTF-8 text | 4 i64 Julian day
//     | 5 a field we cannot use (times, blobs, pictures)
//   "FIM!" at the end. A failure goes to the standard error output with exit code 1.
#include "backup/leitor_paradox.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QIODevice;
class QProcess;

namespace TabelaIsolada
{
// Seconds the helper may stay silent before it is taken as hung: 30 (tests shorten it).
int tempoMaximoSilencio();
void definirTempoMaximoSilencio(int segundos);
// Helper side: reads the table and writes the stream; false with *erro.
bool enviar(const QString &arquivoDb, const QString &arquivoMb, QIODevice &saida, QString *erro);
// The helper program: "ventrix-paradox" beside the running program (the build tree), else in
// the installation's folder of internal programs (/usr/libexec/ventrix beside /usr/bin).
QString programa();
} // namespace TabelaIsolada

class TabelaParadoxIsolada
{
public:
    TabelaParadoxIsolada();
    ~TabelaParadoxIsolada(); // kills a helper still running
    TabelaParadoxIsolada(const TabelaParadoxIsolada &) = delete;
    TabelaParadoxIsolada &operator=(const TabelaParadoxIsolada &) = delete;

    // Starts the helper on the table and reads the field list and the record count.
    bool abrir(const QString &arquivoDb, const QString &arquivoMb);
    const QList<Paradox::Campo> &campos() const { return m_campos; }
    int indiceCampo(const QString &nome) const; // ignoring case; -1 when absent
    int numRegistros() const { return m_numRegistros; }
    // The values of the next record, one per field.
    bool proximoRegistro(QList<Paradox::ValorParadox> *valores);
    // After the last record: the end mark and a clean exit of the helper.
    bool concluir();

    QString erro() const { return m_erro; }

private:
    bool falhar(const QString &erro);
    bool garantir(qint64 bytes); // waits until that many unread bytes are buffered
    bool lerBytes(qint64 n, QByteArray *bytes);
    template <class T> bool lerNumero(T *valor);

    std::unique_ptr<QProcess> m_processo;
    QByteArray m_buffer;
    qint64 m_lidos = 0;  // bytes taken from the helper so far
    qint64 m_limite = 0; // most bytes the table's stream may have
    QList<Paradox::Campo> m_campos;
    int m_numRegistros = 0;
    int m_entregues = 0;
    QString m_erro;
};
