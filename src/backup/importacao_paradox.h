#pragma once
// Import of the earlier program's Paradox tables (backup archives of versions 6002 to 6999) into
// a new database of our layout.
//
// The six tables avaliados, grupos, avmestre, avdados, protocolos and protocolostabs must all be
// there as "<table>.db" (with "<table>.mb" when memo fields keep text outside the records). Each
// stored column of our schema takes the table's field of the same name (case ignored); a missing
// field, a row that cannot be read, a value that does not fit its column (a text where a number
// belongs, a fraction in a whole-number column, an invalid date, a blank key) or two rows with
// the same key stop the import with a message naming the table, and nothing is kept. Each table is
// read by the helper process of tabela_isolada.h, never by pxlib inside the program.
//
// Values are converted to the column types: whole numbers from short, long, autoincrement and
// logical fields (true 1, false 0) and from numbers without a fraction; real numbers from any
// numeric field; texts from alpha and memo fields, cut to the column's size; dates from date and
// timestamp fields. A blank text field becomes an empty text, as the program itself stores one; a
// blank number or date becomes a null column.
#include "backup/leitor_paradox.h"
#include "data/database.h"

#include <QStringList>
#include <QVariant>
#include <functional>

namespace ImportacaoParadox
{
// The file names the import reads, lower case: "<table>.db" and "<table>.mb" of the six tables.
QStringList arquivosDasTabelas();

// The value column `c` stores for a Paradox field value (see above); false with *erro.
bool converterValor(const Paradox::ValorParadox &v, const Esquema::Coluna &c, QVariant *saida,
                    QString *erro);

// Reads the tables of `pastaTabelas` into a new database "ventrix.db" created in `pastaDestino`
// (which must not have one). `progresso` gets 0 to 100. False with *erro.
bool importar(const QString &pastaTabelas, const QString &pastaDestino,
              const std::function<void(int)> &progresso, QString *erro);
} // namespace ImportacaoParadox
