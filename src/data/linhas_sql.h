#pragma once
// The rows' SQL: how the data module reads and writes a row type (data/linhas.h) through its
// table's stored columns. Each row type lists its members against the column names once (the
// evaluation view's through the evaluation header's field list), and the SELECT, INSERT, upsert
// and UPDATE statements, their binding and reading a row back are generated from that list.
// Also the two query helpers every operation uses: a statement with positional values, and a
// write that is one transaction. For the data module's own sources (data_module*.cpp) only.
#include "data/cabecalho_avaliacao.h"
#include "data/database.h"
#include "data/linhas.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <type_traits>

namespace LinhasSql
{
// The value as it is bound into a statement: texts cut to the column's size, dates as ISO text.
QVariant valorGravado(const Esquema::Coluna &c, const QVariant &v);

template <class R> struct Campo {
    QString coluna;
    Membro<R> membro;
};

template <class R> const QList<Campo<R>> &campos();

template <> inline const QList<Campo<AvMestreLinha>> &campos()
{
    static const QList<Campo<AvMestreLinha>> c = [] {
        QList<Campo<AvMestreLinha>> r;
        for (const CampoCabecalho &f : CamposCabecalho())
            r << Campo<AvMestreLinha>{f.coluna.nome, f.linha};
        return r;
    }();
    return c;
}

template <> inline const QList<Campo<AvaliadoLinha>> &campos()
{
    using L = AvaliadoLinha;
    static const QList<Campo<L>> c = {
        {"Avaliado", &L::Avaliado},     {"NomeAval", &L::NomeAval}, {"Apelido", &L::Apelido},
        {"Nascimento", &L::Nascimento}, {"Sexo", &L::Sexo},         {"Altura", &L::Altura},
        {"Modalidade", &L::Modalidade}, {"Posicao", &L::Posicao},   {"Observacao", &L::Observacao},
    };
    return c;
}

template <> inline const QList<Campo<GrupoLinha>> &campos()
{
    using L = GrupoLinha;
    static const QList<Campo<L>> c = {
        {"Grupo", &L::Grupo},
        {"Nome", &L::Nome},
        {"Temporada", &L::Temporada},
        {"Observacao", &L::Observacao},
    };
    return c;
}

template <> inline const QList<Campo<ProtocoloLinha>> &campos()
{
    using L = ProtocoloLinha;
    static const QList<Campo<L>> c = {
        {"Protocolo", &L::Protocolo},         {"Nome", &L::Nome},
        {"TipoErgometro", &L::TipoErgometro}, {"NumEstagios", &L::NumEstagios},
        {"TipoEstagio", &L::TipoEstagio},     {"UnidCarga", &L::UnidCarga},
        {"DuracaoTotal", &L::DuracaoTotal},   {"Rpm", &L::Rpm},
    };
    return c;
}

template <> inline const QList<Campo<EstagioLinha>> &campos()
{
    using L = EstagioLinha;
    static const QList<Campo<L>> c = {
        {"Protocolo", &L::Protocolo},   {"Estagio", &L::Estagio},
        {"Duracao", &L::Duracao},       {"DuracaoFim", &L::DuracaoFim},
        {"Carga", &L::Carga},           {"CargaKgfm", &L::CargaKgfm},
        {"CargaIncr", &L::CargaIncr},   {"RPM", &L::RPM},
        {"Inclinacao", &L::Inclinacao}, {"InclinacaoIncr", &L::InclinacaoIncr},
    };
    return c;
}

template <class R> const char *nomeTabela();
template <> inline const char *nomeTabela<AvMestreLinha>()
{
    return "avmestre";
}
template <> inline const char *nomeTabela<AvaliadoLinha>()
{
    return "avaliados";
}
template <> inline const char *nomeTabela<GrupoLinha>()
{
    return "grupos";
}
template <> inline const char *nomeTabela<ProtocoloLinha>()
{
    return "protocolos";
}
template <> inline const char *nomeTabela<EstagioLinha>()
{
    return "protocolostabs";
}

template <class R> inline const Esquema::Tabela &tabelaDe()
{
    return Esquema::tabela(QString::fromLatin1(nomeTabela<R>()));
}

// The stored columns of a row type, in table order, with their members.
template <class R> struct ColunasGravadas {
    QList<const Esquema::Coluna *> colunas;
    QList<Membro<R>> membros;
    QStringList nomes;
};

template <class R> inline const ColunasGravadas<R> &gravadas()
{
    static const ColunasGravadas<R> g = [] {
        ColunasGravadas<R> r;
        const Esquema::Tabela &t = tabelaDe<R>();
        for (const Campo<R> &c : campos<R>()) {
            const Esquema::Coluna &col = t.coluna(c.coluna);
            if (!col.armazenada())
                continue;
            r.colunas << &col;
            r.membros << c.membro;
            r.nomes << col.nome;
        }
        return r;
    }();
    return g;
}

template <class R> inline QString sqlSelecao()
{
    return QStringLiteral("SELECT ") + gravadas<R>().nomes.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM ") + tabelaDe<R>().nome;
}

template <class R> inline QString sqlInsercao()
{
    const ColunasGravadas<R> &g = gravadas<R>();
    QStringList marcas;
    for (qsizetype i = 0; i < g.nomes.size(); ++i)
        marcas << QStringLiteral("?");
    return QStringLiteral("INSERT INTO ") + tabelaDe<R>().nome + QStringLiteral(" (") +
           g.nomes.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// INSERT that updates the row of the same single-column key instead when there is one (the
// upsert form both engines share).
template <class R> inline QString sqlSubstituicao()
{
    const QString chave = tabelaDe<R>().chave.first();
    QStringList atribuicoes;
    for (const QString &n : gravadas<R>().nomes)
        if (n != chave)
            atribuicoes << n + QStringLiteral(" = excluded.") + n;
    return sqlInsercao<R>() + QStringLiteral(" ON CONFLICT (") + chave +
           QStringLiteral(") DO UPDATE SET ") + atribuicoes.join(QStringLiteral(", "));
}

// UPDATE of every stored column but the single-column key, which goes last as the condition.
template <class R> inline QString sqlAlteracao()
{
    const QString chave = tabelaDe<R>().chave.first();
    QStringList atribuicoes;
    for (const QString &n : gravadas<R>().nomes)
        if (n != chave)
            atribuicoes << n + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE ") + tabelaDe<R>().nome + QStringLiteral(" SET ") +
           atribuicoes.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + chave +
           QStringLiteral(" = ?");
}

template <class R> inline void vincularInsercao(QSqlQuery &q, const R &r)
{
    const ColunasGravadas<R> &g = gravadas<R>();
    for (qsizetype i = 0; i < g.colunas.size(); ++i)
        q.addBindValue(valorGravado(*g.colunas[i], lerMembro(r, g.membros[i])));
}

template <class R> inline void vincularAlteracao(QSqlQuery &q, const R &r)
{
    const ColunasGravadas<R> &g = gravadas<R>();
    const QString chave = tabelaDe<R>().chave.first();
    QVariant valorChave;
    for (qsizetype i = 0; i < g.colunas.size(); ++i) {
        const QVariant v = valorGravado(*g.colunas[i], lerMembro(r, g.membros[i]));
        if (g.nomes[i] == chave)
            valorChave = v;
        else
            q.addBindValue(v);
    }
    q.addBindValue(valorChave);
}

template <class R> inline R lerLinha(const QSqlQuery &q, int primeira = 0)
{
    R r;
    const ColunasGravadas<R> &g = gravadas<R>();
    for (qsizetype i = 0; i < g.membros.size(); ++i)
        gravarMembro(r, g.membros[i], q.value(primeira + int(i)));
    return r;
}

bool violacaoChave(const QSqlDatabase &db, const QSqlError &e);

// Runs a statement with positional values; on failure leaves the driver's text in *erro.
bool executar(QSqlQuery &q, const QString &sql, const QVariantList &valores, QString *erro);

// A write that is one transaction: `passos` runs inside it, given a query of the transaction
// (steps that take none make their own); commit when it returns true. A failure of the
// transaction itself (begin, commit) leaves the driver's text in *erro and sets *falhaTransacao,
// so that the caller can say what was being written.
//
// The transaction's query is freed only after the commit or rollback: on PostgreSQL freeing a
// query frees its prepared statement on the server, which a transaction that a failed statement
// aborted refuses to do until it is rolled back (the statement would stay on the server for the
// rest of the session, and the driver warns "Unable to free statement").
template <class F>
inline bool transacao(QSqlDatabase db, QString *erro, F &&passos, bool *falhaTransacao = nullptr)
{
    QSqlQuery q(db);
    const auto falhaPropria = [&] {
        *erro = db.lastError().text();
        if (falhaTransacao)
            *falhaTransacao = true;
    };
    const auto executarPassos = [&] {
        if constexpr (std::is_invocable_v<F, QSqlQuery &>)
            return passos(q);
        else
            return passos();
    };
    if (!db.transaction()) {
        falhaPropria();
        return false;
    }
    const bool ok = executarPassos();
    q.finish();
    if (!ok) {
        if (erro->isEmpty())
            *erro = db.lastError().text();
        db.rollback();
        return false;
    }
    if (db.commit())
        return true;
    falhaPropria();
    db.rollback();
    return false;
}
} // namespace LinhasSql
