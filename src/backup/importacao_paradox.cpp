/*
 * Turns the earlier program's Paradox tables into rows of a new database of our layout. importar
 * opens the new database, empties its tables inside one transaction and passes each table of
 * Esquema::tabelas in turn to copiarTabela. copiarTabela reads the table's records through
 * TabelaParadoxIsolada, matches its fields to the stored columns by name in mapearCampos, and
 * sends every value through converterValor before a prepared INSERT. The helpers above
 * converterValor accept the shapes a field value arrives in (whole number, double, text, date) and
 * refuse the rest. Any refusal ends the import with a message and rolls the transaction back.
 */
#include "backup/importacao_paradox.h"

#include "backup/arquivos.h"
#include "backup/tabela_isolada.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace
{
using Paradox::ValorParadox;

// Stores the reason and returns false, so a caller can write "return recusar(...)" or "ok =
// recusar(...)".
bool recusar(QString *erro, const QString &motivo)
{
    *erro = motivo;
    return false;
}

// Cut to 40 characters so that a long text or memo does not swamp the message that quotes it.
QString textoDoValor(const QVariant &v)
{
    return v.toString().left(40);
}

// A number written in a text field: a point or a comma as the decimal separator.
std::optional<double> numeroDeTexto(const QString &texto)
{
    bool ok = false;
    // Trimmed and with commas turned into points, " 3,5 " parses as 3.5. Text that does not parse,
    // or that parses to an infinity or NaN, gives nothing.
    const double d =
        QString(texto).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// A whole number is taken from an integer as it is, from a double only when it has no fraction,
// and from a text either as an integer or else as a decimal number held to the same rule. Example:
// "12" gives 12 at once, "12,0" fails toLongLong but yields 12.0 and so 12, and "12,5" is refused.
bool inteiroDe(const QVariant &v, qint64 *saida)
{
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        *saida = v.toLongLong();
        return true;
    case QMetaType::Double:
        d = v.toDouble();
        break;
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok) {
            *saida = n;
            return true;
        }
        const auto numero = numeroDeTexto(v.toString());
        if (!numero)
            return false;
        d = *numero;
        break;
    }
    default:
        return false;
    }
    // Fractions, non-finite values and magnitudes above 9.0e15 are refused, so the cast below only
    // receives a whole number within that bound.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return false;
    *saida = qint64(d);
    return true;
}

// A real number comes from an integer (widened), a finite double or a text read by numeroDeTexto;
// the BCD fields of leitor_paradox arrive here as text. Any other type is refused.
bool realDe(const QVariant &v, double *saida)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        *saida = double(v.toLongLong());
        return true;
    case QMetaType::Double:
        *saida = v.toDouble();
        return std::isfinite(*saida);
    case QMetaType::QString: {
        const auto numero = numeroDeTexto(v.toString());
        if (numero)
            *saida = *numero;
        return numero.has_value();
    }
    default:
        return false;
    }
}

// A day of the years 1 to 9999: what a date column stores (its ISO text has four-digit years;
// a Paradox date counts days, so a damaged one can name any year).
bool diaGuardavel(const QDate &d)
{
    return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

// A date comes from a QDate, or from a text in "dd/MM/yyyy" or else "yyyy-MM-dd"; each is kept
// only when diaGuardavel accepts it. Any other type is refused.
bool dataDe(const QVariant &v, QDate *saida)
{
    if (v.typeId() == QMetaType::QDate) {
        *saida = v.toDate();
        return diaGuardavel(*saida);
    }
    if (v.typeId() != QMetaType::QString)
        return false;
    const QString texto = v.toString().trimmed();
    for (const QString &formato : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        *saida = QDate::fromString(texto, formato);
        if (diaGuardavel(*saida))
            return true;
    }
    return false;
}
} // namespace

namespace ImportacaoParadox
{
// Two names per table, in the order of Esquema::tabelas.
QStringList arquivosDasTabelas()
{
    QStringList r;
    for (const Esquema::Tabela &t : Esquema::tabelas())
        r << t.nome + QStringLiteral(".db") << t.nome + QStringLiteral(".mb");
    return r;
}

// Checked in order: a field whose type the reader cannot give (semValor) is refused, a blank
// becomes an empty text or a null, and otherwise the column's type picks the helper that must
// accept the value.
bool converterValor(const ValorParadox &v, const Esquema::Coluna &c, QVariant *saida, QString *erro)
{
    if (v.semValor)
        return recusar(erro, QStringLiteral("o campo %1 é de um tipo (%2) que não cabe na coluna")
                                 .arg(c.nome)
                                 .arg(v.tipo));
    if (!v.valor.isValid() || v.valor.isNull()) {
        // Paradox keeps no difference between a blank and an empty text; the program's own
        // writes store an empty text, and nothing for a blank number or date.
        *saida = c.tipo == Esquema::Tipo::Texto ? QVariant(QString(QLatin1String(""))) : QVariant();
        return true;
    }
    const QString invalido = QStringLiteral("o valor \"%1\" do campo %2 não cabe na coluna")
                                 .arg(textoDoValor(v.valor), c.nome);
    switch (c.tipo) {
    case Esquema::Tipo::Inteiro:
    case Esquema::Tipo::Inteiro16: {
        qint64 n = 0;
        // Both whole-number column types take the full 32-bit range here, so 3000000000 from a
        // long field is refused as not fitting.
        if (!inteiroDe(v.valor, &n) || n < std::numeric_limits<qint32>::min() ||
            n > std::numeric_limits<qint32>::max())
            return recusar(erro, invalido);
        *saida = n;
        return true;
    }
    case Esquema::Tipo::Real: {
        double d = 0;
        if (!realDe(v.valor, &d))
            return recusar(erro, invalido);
        *saida = d;
        return true;
    }
    case Esquema::Tipo::Data: {
        QDate dia;
        if (!dataDe(v.valor, &dia))
            return recusar(erro, invalido);
        *saida = dia.toString(Qt::ISODate); // how the data module stores dates
        return true;
    }
    case Esquema::Tipo::Texto:
        break;
    }
    // Text columns take a text, cut by Esquema::ajustarTexto, or an integer written in decimal, so
    // a logical field becomes "1" or "0". A double or a date meant for a text column is refused.
    if (v.valor.typeId() == QMetaType::QString) {
        *saida = Esquema::ajustarTexto(c, v.valor.toString());
        return true;
    }
    if (v.valor.typeId() == QMetaType::LongLong) {
        *saida = Esquema::ajustarTexto(c, QString::number(v.valor.toLongLong()));
        return true;
    }
    return recusar(erro, invalido);
}

namespace
{
// The start of every message about table t, naming it by its object name and by its file.
QString prefixo(const Esquema::Tabela &t)
{
    return QStringLiteral("Não foi possível importar a tabela %1 (%2.db) do arquivo: ")
        .arg(t.objeto(), t.nome);
}

// The Paradox field of each stored column of `t`, by name; false naming the first one missing.
bool mapearCampos(const Esquema::Tabela &t, const TabelaParadoxIsolada &px, QList<int> *campos,
                  QString *erro)
{
    // The indices follow the order of colunasArmazenadas, so campos[i] is the field of colunas[i]
    // in copiarTabela.
    for (const QString &coluna : t.colunasArmazenadas()) {
        const int i = px.indiceCampo(coluna);
        if (i < 0)
            return recusar(erro, prefixo(t) + QStringLiteral("falta o campo %1.").arg(coluna));
        *campos << i;
    }
    return true;
}

// Reads table `t` from `pasta` (in the helper process) and inserts its rows; `feito` gets the
// share of the table done, 0.0 to 1.0.
bool copiarTabela(const QString &pasta, const Esquema::Tabela &t, QSqlDatabase db,
                  const std::function<void(double)> &feito, QString *erro)
{
    // Checked here so that a missing table gets its own message; the .mb file is passed only by
    // name and may be absent.
    const QString arquivoDb = QDir(pasta).filePath(t.nome + QStringLiteral(".db"));
    if (!QFileInfo(arquivoDb).isFile())
        return recusar(erro, prefixo(t) + QStringLiteral("ela não está no arquivo."));
    TabelaParadoxIsolada px;
    QList<int> campos;
    if (!px.abrir(arquivoDb, QDir(pasta).filePath(t.nome + QStringLiteral(".mb"))))
        return recusar(erro, prefixo(t) + px.erro() + QLatin1Char('.'));
    if (!mapearCampos(t, px, &campos, erro))
        return false;
    const QStringList colunas = t.colunasArmazenadas();
    // One placeholder per stored column; the values are bound by position in the same order below.
    QStringList marcas;
    for (int i = 0; i < colunas.size(); ++i)
        marcas << QStringLiteral("?");
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(t.nome, colunas.join(QStringLiteral(", ")),
                            marcas.join(QStringLiteral(", ")))))
        return recusar(erro, prefixo(t) + q.lastError().text());
    QList<Paradox::ValorParadox> valores;
    for (int r = 0; r < px.numRegistros(); ++r) {
        // Rows are counted from 1 in messages.
        const QString linha = QStringLiteral("linha %1: ").arg(r + 1);
        if (!px.proximoRegistro(&valores))
            return recusar(erro, prefixo(t) + linha + px.erro() + QLatin1Char('.'));
        for (int i = 0; i < colunas.size(); ++i) {
            const Esquema::Coluna &c = t.coluna(colunas[i]);
            QVariant valor;
            QString motivo;
            if (!converterValor(valores.at(campos[i]), c, &valor, &motivo))
                return recusar(erro, prefixo(t) + linha + motivo + QLatin1Char('.'));
            // A blank in a key column is refused here rather than stored as a null.
            if (valor.isNull() && t.chave.contains(c.nome))
                return recusar(erro, prefixo(t) + linha +
                                         QStringLiteral("o campo %1 está em branco.").arg(c.nome));
            q.addBindValue(valor);
        }
        if (!q.exec())
            return recusar(erro, prefixo(t) + linha + q.lastError().text() + QLatin1Char('.'));
        // feito gets the share of rows done: for a table of 200 records it gets 0.25 after row 50.
        feito(double(r + 1) / double(px.numRegistros()));
    }
    // concluir is checked after the last row, so a failure that is reported only at the end still
    // refuses the table.
    if (!px.concluir())
        return recusar(erro, prefixo(t) + px.erro() + QLatin1Char('.'));
    return true;
}
} // namespace

bool importar(const QString &pastaTabelas, const QString &pastaDestino,
              const std::function<void(int)> &progresso, QString *erro)
{
    // Refused when the destination already holds the database file, so an import never mixes with
    // existing rows.
    if (QFileInfo::exists(QDir(pastaDestino).filePath(BancoDados::NomeArquivo)))
        return recusar(erro, QStringLiteral("Já existe um banco de dados em %1.")
                                 .arg(Arquivos::exibir(pastaDestino)));
    BancoDados banco;
    if (!banco.abrir(pastaDestino))
        return recusar(erro, banco.erro());
    QSqlDatabase db = banco.conexao();
    // Everything from here runs in one transaction: on any failure the rollback leaves the new
    // database without any of the archive's rows.
    if (!db.transaction())
        return recusar(erro, db.lastError().text());
    bool ok = true;
    {
        QSqlQuery q(db);
        // The new file was made with group 0; the archive's own group rows take its place.
        for (const Esquema::Tabela &t : Esquema::tabelas())
            if (ok && !q.exec(QStringLiteral("DELETE FROM ") + t.nome))
                ok = recusar(erro, q.lastError().text());
    }
    const QList<Esquema::Tabela> &tabelas = Esquema::tabelas();
    int ultimo = -1;
    // Stops at the first table that fails; erro then holds that table's message.
    for (int k = 0; ok && k < tabelas.size(); ++k)
        ok = copiarTabela(
            pastaTabelas, tabelas[k], db,
            [&](double parte) {
                // The overall percent counts whole tables plus the current one's share: with six
                // tables, the third (k = 2) half copied gives int(100 * 2.5 / 6) = 41. ultimo
                // keeps the same percent from being reported twice.
                const int p = int(100 * (k + parte) / double(tabelas.size()));
                if (p != ultimo && progresso)
                    progresso(p);
                ultimo = p;
            },
            erro);
    if (ok && !db.commit())
        ok = recusar(erro, db.lastError().text());
    if (!ok)
        db.rollback();
    return ok;
}
} // namespace ImportacaoParadox
