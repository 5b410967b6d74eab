// The data module's registries: persons, groups and protocols (their rows, codes, and whether an
// evaluation refers to them). The module itself, its opening and the evaluations are in
// data_module.cpp.
#include "data/data_module.h"

#include "data/linhas_sql.h"
#include "data/protocol_loader.h"

#include <algorithm>
#include <limits>

using namespace LinhasSql;

// ---------------------------------------------------------------------------------------------
// Generic row operations of the registries.

namespace
{
// Builds the SELECT of table R with the optional WHERE text `onde` and the `valores` bound to its
// placeholders. A failed query returns an empty list with the reason in *erro, so an empty list is
// "no rows" only when *erro stayed empty.
template <class R>
QList<R> listar(const QSqlDatabase &db, const QString &onde, const QVariantList &valores,
                QString *erro)
{
    QList<R> r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Orders by every column of the table's key, joined with commas, so the rows come back in key
    // order as the header promises for each list.
    const QString ordem =
        QStringLiteral(" ORDER BY ") + tabelaDe<R>().chave.join(QStringLiteral(", "));
    if (!executar(q, sqlSelecao<R>() + onde + ordem, valores, erro))
        return r;
    while (q.next())
        r << lerLinha<R>(q);
    return r;
}

// Matches only the first key column. If that column alone does not single out a row, the first row
// in key order is returned. Nothing comes back both for an unknown code and for a failed query;
// *erro tells the two apart.
template <class R> std::optional<R> porChave(const QSqlDatabase &db, int chave, QString *erro)
{
    const QList<R> r = listar<R>(
        db, QStringLiteral(" WHERE ") + tabelaDe<R>().chave.first() + QStringLiteral(" = ?"),
        {chave}, erro);
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

// The highest code of the table + 1 (1 for none); nothing, with the reason in *erro, when the
// codes cannot be read or the highest is the largest an int holds.
template <class R> std::optional<int> proximaChave(const QSqlDatabase &db, QString *erro)
{
    const QString tabela = tabelaDe<R>().nome;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MAX(") + tabelaDe<R>().chave.first() +
                QStringLiteral(") FROM ") + tabela) ||
        !q.next()) {
        *erro = QStringLiteral("Não foi possível obter o próximo código da tabela %1: %2")
                    .arg(tabela, Motores::textoErro(q.lastError()));
        return std::nullopt;
    }
    // MAX over an empty table is NULL, read here as 0, so the first code proposed is 1. The value
    // is read as 64 bits so that a highest code at the int limit can be seen before 1 is added.
    const qint64 maior = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
    // Example: a highest code of 2147483647 stops here; a highest code of 41 goes on and proposes
    // 42.
    if (maior >= std::numeric_limits<int>::max()) {
        *erro = QStringLiteral("Não há código livre na tabela %1: o código %2 já é o maior "
                               "possível.")
                    .arg(tabela)
                    .arg(maior);
        return std::nullopt;
    }
    // Any negative highest code is treated as 0: a highest of -5 proposes 1, not -4.
    return int(std::max<qint64>(maior, 0) + 1);
}

// On a key violation the message names the code taken from the first stored member of the row,
// e.g. "Já existe um registro com o código 7 na tabela …". Any other failure passes on the
// database's own text.
template <class R> bool inserir(const QSqlDatabase &db, const R &r, QString *erro)
{
    QSqlQuery q(db);
    q.prepare(sqlInsercao<R>());
    vincularInsercao(q, r);
    if (q.exec())
        return true;
    *erro = violacaoChave(db, q.lastError())
                ? QStringLiteral("Já existe um registro com o código %1 na tabela %2.")
                      .arg(lerMembro(r, gravadas<R>().membros.first()).toInt())
                      .arg(tabelaDe<R>().nome)
                : q.lastError().text();
    return false;
}

template <class R> bool alterar(const QSqlDatabase &db, const R &r, QString *erro)
{
    QSqlQuery q(db);
    q.prepare(sqlAlteracao<R>());
    vincularAlteracao(q, r);
    if (!q.exec()) {
        *erro = q.lastError().text();
        return false;
    }
    // The update counts only when exactly one row changed. Zero rows means no stored row has that
    // code, which is reported as a missing record rather than passed silently.
    if (q.numRowsAffected() == 1)
        return true;
    *erro = QStringLiteral("O registro %1 não existe na tabela %2.")
                .arg(lerMembro(r, gravadas<R>().membros.first()).toInt())
                .arg(tabelaDe<R>().nome);
    return false;
}

// True when an evaluation refers to the code in `coluna`; errors count as "in use" so that
// nothing is deleted on a doubtful answer.
bool usadoEmAvaliacoes(const QSqlDatabase &db, const char *coluna, int codigo, QString *erro)
{
    // `coluna` is put into the SQL text as it stands, not bound. The callers in this file pass
    // fixed column names. LIMIT 1 stops at the first referring evaluation.
    QSqlQuery q(db);
    if (!executar(q,
                  QStringLiteral("SELECT 1 FROM avmestre WHERE ") + QLatin1String(coluna) +
                      QStringLiteral(" = ? LIMIT 1"),
                  {codigo}, erro))
        return true;
    // True when at least one evaluation row came back.
    return q.next();
}

ResultadoExclusao excluir(const QSqlDatabase &db, const QStringList &sqls, int codigo,
                          QString *erro)
{
    // Runs each statement in the order given, all with the same code bound, inside one
    // transaction. The first statement that fails ends the loop and yields Erro. A code that
    // matches no row still yields Excluido.
    const bool ok = transacao(db, erro, [&](QSqlQuery &q) {
        for (const QString &sql : sqls)
            if (!executar(q, sql, {codigo}, erro))
                return false;
        return true;
    });
    return ok ? ResultadoExclusao::Excluido : ResultadoExclusao::Erro;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Persons.

QList<AvaliadoLinha> TfrmDM::avaliados() const
{
    // Cleared first, so after the call an empty ultimoErro() means the read succeeded. Every
    // method here follows the same pattern.
    m_erro.clear();
    return listar<AvaliadoLinha>(m_db.conexao(), {}, {}, &m_erro);
}

std::optional<AvaliadoLinha> TfrmDM::avaliado(int codigo) const
{
    m_erro.clear();
    return porChave<AvaliadoLinha>(m_db.conexao(), codigo, &m_erro);
}

std::optional<int> TfrmDM::proximoAvaliado() const
{
    m_erro.clear();
    return proximaChave<AvaliadoLinha>(m_db.conexao(), &m_erro);
}

bool TfrmDM::inserirAvaliado(const AvaliadoLinha &a)
{
    m_erro.clear();
    return inserir(m_db.conexao(), a, &m_erro);
}

bool TfrmDM::alterarAvaliado(const AvaliadoLinha &a)
{
    m_erro.clear();
    return alterar(m_db.conexao(), a, &m_erro);
}

bool TfrmDM::avaliadoTemAvaliacoes(int codigo) const
{
    m_erro.clear();
    return usadoEmAvaliacoes(m_db.conexao(), "Avaliado", codigo, &m_erro);
}

ResultadoExclusao TfrmDM::excluirAvaliado(int codigo)
{
    // The check also returns true when its query fails. m_erro then tells "in use" (empty) from a
    // failed check (set). The check clears m_erro itself, so the deletion starts with no stale
    // error.
    if (avaliadoTemAvaliacoes(codigo))
        return m_erro.isEmpty() ? ResultadoExclusao::EmUso : ResultadoExclusao::Erro;
    return excluir(m_db.conexao(), {QStringLiteral("DELETE FROM avaliados WHERE Avaliado = ?")},
                   codigo, &m_erro);
}

// ---------------------------------------------------------------------------------------------
// Groups.

QList<GrupoLinha> TfrmDM::grupos() const
{
    m_erro.clear();
    return listar<GrupoLinha>(m_db.conexao(), {}, {}, &m_erro);
}

std::optional<GrupoLinha> TfrmDM::grupo(int codigo) const
{
    m_erro.clear();
    return porChave<GrupoLinha>(m_db.conexao(), codigo, &m_erro);
}

std::optional<int> TfrmDM::proximoGrupo() const
{
    m_erro.clear();
    return proximaChave<GrupoLinha>(m_db.conexao(), &m_erro);
}

bool TfrmDM::inserirGrupo(const GrupoLinha &g)
{
    m_erro.clear();
    return inserir(m_db.conexao(), g, &m_erro);
}

bool TfrmDM::alterarGrupo(const GrupoLinha &g)
{
    m_erro.clear();
    // Group 0 is refused before the database is touched; its message goes to ultimoErro() through
    // falhou.
    if (g.Grupo == 0)
        return falhou(QStringLiteral("O grupo INDIVIDUAL não pode ser alterado."));
    return alterar(m_db.conexao(), g, &m_erro);
}

bool TfrmDM::grupoTemAvaliacoes(int codigo) const
{
    m_erro.clear();
    return usadoEmAvaliacoes(m_db.conexao(), "Grupo", codigo, &m_erro);
}

ResultadoExclusao TfrmDM::excluirGrupo(int codigo)
{
    // Group 0 is refused before any query, whether or not evaluations refer to it.
    if (codigo == 0)
        return ResultadoExclusao::Protegido;
    if (grupoTemAvaliacoes(codigo))
        return m_erro.isEmpty() ? ResultadoExclusao::EmUso : ResultadoExclusao::Erro;
    return excluir(m_db.conexao(), {QStringLiteral("DELETE FROM grupos WHERE Grupo = ?")}, codigo,
                   &m_erro);
}

// ---------------------------------------------------------------------------------------------
// Protocols.

QList<ProtocoloLinha> TfrmDM::protocolos() const
{
    m_erro.clear();
    return listar<ProtocoloLinha>(m_db.conexao(), {}, {}, &m_erro);
}

std::optional<ProtocoloLinha> TfrmDM::protocolo(int codigo) const
{
    m_erro.clear();
    return porChave<ProtocoloLinha>(m_db.conexao(), codigo, &m_erro);
}

QList<EstagioLinha> TfrmDM::estagios(int protocolo) const
{
    m_erro.clear();
    // The stages of one protocol, ordered by the stage table's key.
    return listar<EstagioLinha>(m_db.conexao(), QStringLiteral(" WHERE Protocolo = ?"), {protocolo},
                                &m_erro);
}

std::optional<int> TfrmDM::proximoProtocolo() const
{
    m_erro.clear();
    return proximaChave<ProtocoloLinha>(m_db.conexao(), &m_erro);
}

bool TfrmDM::gravarProtocolo(const TProtocolo &p)
{
    m_erro.clear();
    // The record's fields are copied into a row. The stages are written separately below.
    ProtocoloLinha linha;
    linha.Protocolo = p.Protocolo;
    linha.Nome = p.Nome;
    linha.TipoErgometro = p.TipoErgometro;
    linha.NumEstagios = p.NumEstagios;
    linha.TipoEstagio = p.TipoEstagio;
    linha.UnidCarga = p.UnidCarga;
    linha.DuracaoTotal = p.DuracaoTotal;
    linha.Rpm = p.Rpm;
    QSqlDatabase db = m_db.conexao();
    // Three steps inside one transaction. First the protocol row is replaced. Then every stored
    // stage of the code is deleted. Then the record's stages are inserted. Example: a protocol
    // stored with 5 stages and saved with NumEstagios 3 keeps stages 1 to 3 only.
    return transacao(db, &m_erro, [&](QSqlQuery &q) {
        q.prepare(sqlSubstituicao<ProtocoloLinha>());
        vincularInsercao(q, linha);
        if (!q.exec()) {
            m_erro = q.lastError().text();
            return false;
        }
        if (!executar(q, QStringLiteral("DELETE FROM protocolostabs WHERE Protocolo = ?"),
                      {p.Protocolo}, &m_erro))
            return false;
        // Prepared once. Each pass of the loop binds a new stage and executes the same statement.
        q.prepare(sqlInsercao<EstagioLinha>());
        // The record's stages are read from index 1. The count is capped at MaxEstagios, and a
        // NumEstagios of 0 or less writes no stage rows.
        for (int i = 1; i <= std::min(p.NumEstagios, MaxEstagios); ++i) {
            const TEstagio &e = p.Estagios[i];
            // Estagio is the loop index, not a field of the record. Every stage takes the
            // protocol's Rpm.
            const EstagioLinha s{
                p.Protocolo, i,           e.Duracao, e.DuracaoFim, e.Carga,
                e.CargaKgfm, e.CargaIncr, p.Rpm,     e.Inclinacao, e.InclinacaoIncr};
            vincularInsercao(q, s);
            if (!q.exec()) {
                m_erro = q.lastError().text();
                return false;
            }
        }
        return true;
    });
}

bool TfrmDM::protocoloTemAvaliacoes(int codigo) const
{
    m_erro.clear();
    return usadoEmAvaliacoes(m_db.conexao(), "Protocolo", codigo, &m_erro);
}

ResultadoExclusao TfrmDM::excluirProtocolo(int codigo)
{
    // Refused while any evaluation refers to the protocol. Otherwise the stage rows are deleted
    // before the protocol row, in one transaction.
    if (protocoloTemAvaliacoes(codigo))
        return m_erro.isEmpty() ? ResultadoExclusao::EmUso : ResultadoExclusao::Erro;
    return excluir(m_db.conexao(),
                   {QStringLiteral("DELETE FROM protocolostabs WHERE Protocolo = ?"),
                    QStringLiteral("DELETE FROM protocolos WHERE Protocolo = ?")},
                   codigo, &m_erro);
}

bool TfrmDM::CarregarProtocolo(TProtocolo &p) const
{
    // Goes through protocolo(), which clears m_erro. A failed read also returns false, with its
    // reason left in ultimoErro(). The record is changed only after the row has been found.
    const std::optional<ProtocoloLinha> linha = protocolo(p.Protocolo);
    if (!linha)
        return false;
    ::CarregarProtocolo(*linha, estagios(p.Protocolo), p);
    return true;
}
