#include "data/linhas_sql.h"

namespace LinhasSql
{
// The value as it is bound into a statement: texts cut to the column's size, dates as ISO text.
QVariant valorGravado(const Esquema::Coluna &c, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (c.tipo == Esquema::Tipo::Data)
        return v.toDate().toString(Qt::ISODate);
    if (c.tipo == Esquema::Tipo::Texto)
        return Esquema::ajustarTexto(c, v.toString());
    return v;
}

bool violacaoChave(const QSqlDatabase &db, const QSqlError &e)
{
    return Motores::violacaoChave(Motores::deConexao(db), e);
}

// Runs a statement with positional values; on failure leaves the driver's text in *erro.
bool executar(QSqlQuery &q, const QString &sql, const QVariantList &valores, QString *erro)
{
    if (!q.prepare(sql)) {
        *erro = q.lastError().text();
        return false;
    }
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        *erro = q.lastError().text();
        return false;
    }
    return true;
}
} // namespace LinhasSql
