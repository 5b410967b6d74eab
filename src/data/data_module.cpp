/*
 * Opens the database, in a folder or on a server, and explains a failed opening. It reads
 * evaluations from avmestre joined with persons and groups, and reads their samples. It also saves
 * and deletes evaluations and removes left-over samples. The methods that run SQL clear m_erro
 * first and leave a failure's text there through falhou, so the error after a call belongs to that
 * call. Saving and deletion run inside transacao. An edit or deletion first rereads and locks the
 * stored row and compares it with the row read earlier. A new evaluation takes the numbering
 * before choosing its number. In both cases samples are written before the header row.
 */
#include "data/data_module.h"

#include "data/cabecalho_avaliacao.h"
#include "data/linhas_sql.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

// The data module: opening and closing, and the evaluations with their samples. The registries
// (persons, groups, protocols) are in data_module_cadastros.cpp; the rows' SQL in linhas_sql.h.

using namespace LinhasSql;

// ---------------------------------------------------------------------------------------------
// The evaluation view and the samples' columns.

namespace
{
// Built once at static initialisation from the avmestre schema. A stored column is read from m,
// and a lookup from the person (a) or group (g) row under its campoOrigem name. lerAvMestre reads
// value i into CamposCabecalho()[i], so both must list the columns in the same order.
const QString SqlConsultaAvMestre = [] {
    QStringList expr;
    for (const Esquema::Coluna &c : Esquema::tabela(QStringLiteral("avmestre")).colunas) {
        switch (c.origem) {
        case Esquema::Origem::Tabela:
            expr << QStringLiteral("m.") + c.nome;
            break;
        case Esquema::Origem::Avaliado:
            expr << QStringLiteral("a.") + c.campoOrigem;
            break;
        case Esquema::Origem::Grupo:
            expr << QStringLiteral("g.") + c.campoOrigem;
            break;
        }
    }
    // Two flags follow the columns. With LEFT JOIN, a row whose person or group is missing still
    // comes back with a.Avaliado or g.Grupo null, so its flag reads false.
    expr << QStringLiteral("a.Avaliado IS NOT NULL") << QStringLiteral("g.Grupo IS NOT NULL");
    return QStringLiteral("SELECT ") + expr.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM avmestre m LEFT JOIN avaliados a ON a.Avaliado = m.Avaliado"
                          " LEFT JOIN grupos g ON g.Grupo = m.Grupo");
}();

AvMestreLinha lerAvMestre(const QSqlQuery &q)
{
    AvMestreLinha l;
    const QList<CampoCabecalho> &campos = CamposCabecalho();
    for (qsizetype i = 0; i < campos.size(); ++i)
        gravarMembro(l, campos[i].linha, q.value(int(i)));
    // The flags sit just past the fields: with N fields, at positions N and N+1.
    l.avaliadoEncontrado = q.value(int(campos.size())).toBool();
    l.grupoEncontrado = q.value(int(campos.size()) + 1).toBool();
    return l;
}

// The sample table's columns after Avaliacao, in the list's order: what a sample row's SELECT
// reads and its INSERT writes.
const QString SqlCamposAmostra = [] {
    QStringList nomes;
    for (const CampoAmostra &c : CamposAmostra)
        nomes << c.nome();
    return nomes.join(QStringLiteral(", "));
}();

// A sample read by a SELECT of SqlCamposAmostra.
void lerAmostra(const QSqlQuery &q, TAmostra &a)
{
    // Every column is read as a double and stored by code, integer columns included.
    for (int i = 0; i < NumCamposAmostra; ++i)
        GravarCampo(a, CamposAmostra[size_t(i)].codigo, q.value(i).toDouble());
}

// A sample's values bound, after what is already bound, in the order of SqlCamposAmostra.
void vincularAmostra(QSqlQuery &q, const TAmostra &a)
{
    for (const CampoAmostra &c : CamposAmostra) {
        const double v = ValorCampo(a, c.codigo);
        // Integer columns are bound as qint64 by truncation, e.g. 12.7 becomes 12 and -12.7
        // becomes -12. Binding follows CamposAmostra, the same order as SqlCamposAmostra.
        q.addBindValue(c.inteiro() ? QVariant(qint64(v)) : QVariant(v));
    }
}

} // namespace

QString textoExibicaoAmostra(const TAmostra &amostra, int codigo)
{
    const CampoAmostra *c = CampoDoCodigo(codigo);
    // An unknown code yields an empty text.
    if (!c)
        return {};
    const double v = ValorCampo(amostra, codigo);
    // Formats like the avdados column of the same name, with integer fields truncated as they are
    // when bound.
    return Esquema::textoExibicao(Esquema::tabela(QStringLiteral("avdados")).coluna(c->nome()),
                                  c->inteiro() ? QVariant(qint64(v)) : QVariant(v));
}

QString textoExibicaoAmostra(const TAmostra &amostra, const QString &coluna)
{
    return textoExibicaoAmostra(amostra, CodigoCampoAmostra(coluna));
}

// ---------------------------------------------------------------------------------------------
// TfrmDM: opening and closing.

TfrmDM::TfrmDM(const QString &pastaDados) : m_pasta(pastaDados)
{
    // Opening happens at construction. A failure is not thrown but left in TabelasAbertas and
    // m_erro, for mensagensFalhaAbertura to explain.
    AbrirTabelas();
}

TfrmDM::TfrmDM(const EnderecoServidor &servidor) : m_servidor(servidor)
{
    AbrirTabelas();
}

TfrmDM::TfrmDM(const AcessoServidor &acesso)
    : m_pasta(acesso.pastaEstacao), m_servidor(acesso.endereco), m_senha(acesso.senha)
{
    // With both a folder and a server given, the server is opened, since AbrirTabelas prefers
    // m_servidor.
    AbrirTabelas();
}

TfrmDM::~TfrmDM() = default;

bool TfrmDM::AbrirTabelas()
{
    m_erro.clear();
    // When m_servidor is set, the server is opened with m_senha; otherwise the database in m_pasta
    // is opened.
    TabelasAbertas = m_servidor ? m_db.abrirServidor(*m_servidor, m_senha) : m_db.abrir(m_pasta);
    if (!TabelasAbertas)
        m_erro = m_db.erro();
    return TabelasAbertas;
}

QStringList TfrmDM::mensagensFalhaAbertura() const
{
    // An open database has nothing to report.
    if (TabelasAbertas)
        return {};
    QStringList mensagens;
    switch (m_db.falha()) {
    case BancoDados::Falha::EmUso:
    case BancoDados::Falha::Trava:
    case BancoDados::Falha::Servidor:
    case BancoDados::Falha::Senha:
    case BancoDados::Falha::SemDriver:
        // These failures carry their own message, which is reported alone.
        return {m_db.erro()};
    case BancoDados::Falha::Sessao:
        // Without its folder or SQLite the session itself fails; the tables then fail from the
        // first one on.
        mensagens << QStringLiteral("Erro ao ativar sessão do banco de dados!");
        break;
    case BancoDados::Falha::Nenhuma:
    case BancoDados::Falha::Tabela:
    case BancoDados::Falha::GravacaoInterrompida:
        break;
    }
    // The failed table, or the first table of the schema when none was named, e.g. when the
    // session itself failed.
    const QString tabela =
        m_db.tabelaFalha().isEmpty() ? Esquema::tabelas().first().objeto() : m_db.tabelaFalha();
    mensagens << QStringLiteral("Erro ao abrir a tabela %1 do banco de dados!").arg(tabela);
    return mensagens;
}

bool TfrmDM::FecharTabelas()
{
    // Always reports success. TabelasAbertas is cleared so that a later check sees the database as
    // closed.
    m_db.fechar();
    TabelasAbertas = false;
    return true;
}

bool TfrmDM::falhou(const QString &erro) const
{
    // Keeps the text and returns false, so a caller can write return falhou(...). It is called
    // from const methods as well.
    m_erro = erro;
    return false;
}

QString TfrmDM::arquivoBanco() const
{
    // A server database has no local file, so the path is empty.
    if (m_servidor)
        return {};
    return QDir(m_pasta).absoluteFilePath(BancoDados::NomeArquivo);
}

bool TfrmDM::CompactarTabela()
{
    m_erro.clear();
    const QString compactar = Motores::sqlCompactar(m_db.motor());
    // An engine with no compaction statement counts as compacted.
    if (compactar.isEmpty())
        return true;
    QSqlQuery q(m_db.conexao());
    if (!q.exec(compactar))
        return falhou(QStringLiteral("Erro ao compactar o banco de dados: ") +
                      q.lastError().text());
    return true;
}

bool TfrmDM::copiarBanco(const QString &destino)
{
    m_erro.clear();
    // A failed copy leaves its reason in m_erro through the pointer.
    return BancoDados::copiarConsistente(m_db.conexao(), destino, &m_erro);
}

// ---------------------------------------------------------------------------------------------
// Evaluations.

QString MsgAlteradaEmOutraEstacao(int numero, bool exclusao)
{
    // exclusao picks the word that says nothing was done, so the same text serves saving and
    // deletion.
    return QStringLiteral("A avaliação %1 foi alterada ou excluída em outra estação depois de "
                          "aberta aqui. Nada foi %2; abra-a de novo.")
        .arg(numero)
        .arg(exclusao ? QStringLiteral("excluído") : QStringLiteral("gravado"));
}

namespace
{
QString erroGravacaoAvaliacao(int numero, const QString &detalhe)
{
    return QStringLiteral("Erro ao gravar a avaliação %1: %2").arg(numero).arg(detalhe);
}

// The highest stored evaluation number + 1 (1 for none); nothing, with the reason in *erro, when
// the numbers cannot be read or the highest is the largest an int holds.
std::optional<int> seguinteAoMaior(QSqlQuery &q, QString *erro)
{
    if (!q.exec(QStringLiteral("SELECT MAX(Avaliacao) FROM avmestre")) || !q.next()) {
        *erro = QStringLiteral("Não foi possível numerar a nova avaliação: %1")
                    .arg(q.lastError().text());
        return std::nullopt;
    }
    // MAX over no rows is NULL, read as 0, so the first evaluation gets 1.
    const qint64 maior = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
    // Refusing the largest int keeps maior + 1 within int.
    if (maior >= std::numeric_limits<int>::max()) {
        *erro = QStringLiteral("Não há número livre para uma nova avaliação: a avaliação %1 já "
                               "usa o maior número possível.")
                    .arg(maior);
        return std::nullopt;
    }
    // A negative highest number also gives 1; a highest of 41 gives 42.
    return int(std::max<qint64>(maior, 0) + 1);
}

// Inside the save's transaction, once the numbering is ours: the proposed number while no
// evaluation row has it, else the next after the highest.
std::optional<int> numeroDaNova(QSqlQuery &q, int proposto, QString *erro)
{
    // The same query is reused; this exec drops its earlier result.
    if (!executar(q, QStringLiteral("SELECT 1 FROM avmestre WHERE Avaliacao = ?"), {proposto},
                  erro)) {
        *erro = erroGravacaoAvaliacao(proposto, *erro);
        return std::nullopt;
    }
    // No row has that number, so the proposed one is free. If proposed 10 is taken and the highest
    // is 57, the result is 58.
    if (!q.next())
        return proposto;
    return seguinteAoMaior(q, erro);
}

// Takes the numbering of new evaluations until the transaction ends (nothing to do on SQLite).
bool serializarNumeracao(QSqlQuery &q, Motor motor, QString *erro)
{
    const QString sql = Motores::sqlSerializarNumeracao(motor, BancoDados::IdAplicacao);
    return sql.isEmpty() || executar(q, sql, {}, erro);
}

enum class Conferencia { Igual, Alterada, Erro };

// Inside a transaction: the stored row of evaluation `numero`, read again and held until the
// transaction ends, is still `lida` (the same stored fields, the number included).
Conferencia conferirLida(QSqlQuery &q, Motor motor, int numero, const AvMestreLinha &lida,
                         QString *erro)
{
    // The row is read with the engine's row-lock suffix, so it stays as read until the transaction
    // ends.
    if (!executar(q,
                  sqlSelecao<AvMestreLinha>() + QStringLiteral(" WHERE Avaliacao = ?") +
                      Motores::sufixoTravarLinha(motor),
                  {numero}, erro))
        return Conferencia::Erro;
    // A row gone since it was read has no next() and counts as Alterada, as does a changed stored
    // field.
    if (q.next() && MesmosCamposGravados(lerLinha<AvMestreLinha>(q), lida))
        return Conferencia::Igual;
    return Conferencia::Alterada;
}
} // namespace

std::optional<int> TfrmDM::proximaAvaliacao() const
{
    m_erro.clear();
    QSqlQuery q(m_db.conexao());
    // Uses its own query on the connection; any error lands in m_erro.
    return seguinteAoMaior(q, &m_erro);
}

QList<AvMestreLinha> TfrmDM::todasAvaliacoes() const
{
    m_erro.clear();
    QList<AvMestreLinha> r;
    QSqlQuery q(m_db.conexao());
    // Forward-only, since the rows are read once, in order.
    q.setForwardOnly(true);
    if (!q.exec(SqlConsultaAvMestre + QStringLiteral(" ORDER BY m.Avaliacao"))) {
        // On failure the list is empty and m_erro holds the reason, which tells a failure apart
        // from having no evaluations.
        falhou(q.lastError().text());
        return r;
    }
    while (q.next())
        r << lerAvMestre(q);
    return r;
}

QList<AvMestreLinha> TfrmDM::avaliacoes()
{
    QList<AvMestreLinha> todas = todasAvaliacoes();
    // The criteria filter in memory after every row is read; with no criteria, all rows are
    // returned.
    if (SelectionCriteria.isEmpty())
        return todas;
    QList<AvMestreLinha> r;
    for (AvMestreLinha &l : todas)
        if (avMestreFilterRecord(l, SelectionCriteria))
            r << std::move(l);
    return r;
}

std::optional<AvMestreLinha> TfrmDM::avaliacao(int numero) const
{
    m_erro.clear();
    QSqlQuery q(m_db.conexao());
    QString erro;
    if (!executar(q, SqlConsultaAvMestre + QStringLiteral(" WHERE m.Avaliacao = ?"), {numero},
                  &erro)) {
        falhou(erro);
        return std::nullopt;
    }
    // Not found returns nothing with m_erro empty, while a failed query sets it; that is how
    // not-found is told apart from a failure.
    if (!q.next())
        return std::nullopt;
    return lerAvMestre(q);
}

QList<TAmostra> TfrmDM::amostras(int avaliacao) const
{
    m_erro.clear();
    QList<TAmostra> r;
    QSqlQuery q(m_db.conexao());
    q.setForwardOnly(true);
    QString erro;
    // Unlike CarregarAmostrasAvaliacao, this reads every stored sample, with no MaxAmostras limit.
    if (!executar(q,
                  QStringLiteral("SELECT ") + SqlCamposAmostra +
                      QStringLiteral(" FROM avdados WHERE Avaliacao = ? ORDER BY SeqAmostra"),
                  {avaliacao}, &erro)) {
        falhou(erro);
        return r;
    }
    while (q.next()) {
        TAmostra a;
        lerAmostra(q, a);
        r << a;
    }
    return r;
}

Gravacao TfrmDM::gravarAvaliacao(const TDados &dados, const AvMestreLinha &linha,
                                 const ModoGravacao &modo,
                                 const std::function<void(int)> &progresso)
{
    m_erro.clear();
    Gravacao g;
    // Samples live in entries 1..NumAmostras of Amostras, so NumAmostras must lie in
    // 0..MaxAmostras. A count of 0 saves a header with no samples.
    if (dados.NumAmostras < 0 || dados.NumAmostras > MaxAmostras) {
        falhou(QStringLiteral("Número de amostras inválido: %1.").arg(dados.NumAmostras));
        return g;
    }
    // The proposed number until the new one is taken; every failure names it.
    int numero = linha.Avaliacao;
    // Captures numero by reference, so messages written after renumbering name the number actually
    // taken.
    const auto erroAvaliacao = [&numero](const QString &detalhe) {
        return erroGravacaoAvaliacao(numero, detalhe);
    };
    bool chaveDuplicada = false;
    bool alterada = false;
    bool falhaTransacao = false;
    QString erro;
    QSqlDatabase db = m_db.conexao();
    const Motor motor = m_db.motor();
    // falhaTransacao marks a failure reported by transacao itself rather than by the callback.
    // Only then is erro wrapped with the number below, since the callback already formats its own
    // texts.
    const bool ok = transacao(
        db, &erro,
        [&](QSqlQuery &q) {
            if (modo.nova()) {
                // A new evaluation never takes the number of a stored one, nor touches it.
                if (!serializarNumeracao(q, motor, &erro)) {
                    erro = erroAvaliacao(erro);
                    return false;
                }
                const std::optional<int> livre = numeroDaNova(q, numero, &erro);
                if (!livre)
                    return false;
                numero = *livre;
            } else {
                // An edit needs modo.lida, the row as read before. Only if the stored row is
                // unchanged are its samples deleted and rewritten.
                const Conferencia c = conferirLida(q, motor, numero, *modo.lida, &erro);
                if (c != Conferencia::Igual) {
                    alterada = c == Conferencia::Alterada;
                    erro =
                        alterada ? MsgAlteradaEmOutraEstacao(numero, false) : erroAvaliacao(erro);
                    return false;
                }
                if (!executar(q, QStringLiteral("DELETE FROM avdados WHERE Avaliacao = ?"),
                              {numero}, &erro)) {
                    erro = erroAvaliacao(erro);
                    return false;
                }
            }
            // Prepared once for all samples, with one placeholder for Avaliacao plus one per
            // field; with 3 fields, for example: VALUES (?, ?, ?, ?).
            if (!q.prepare(QStringLiteral("INSERT INTO avdados (Avaliacao, ") + SqlCamposAmostra +
                           QStringLiteral(") VALUES (?") +
                           QStringLiteral(", ?").repeated(NumCamposAmostra) + QLatin1Char(')'))) {
                erro = erroAvaliacao(q.lastError().text());
                return false;
            }
            // Each sample binds the final number first, then its fields in column order.
            for (int i = 1; i <= dados.NumAmostras; ++i) {
                const TAmostra &a = dados.Amostras[i];
                q.addBindValue(numero);
                vincularAmostra(q, a);
                if (!q.exec()) {
                    // A duplicate key is recorded so the result can be ViolacaoChave rather than a
                    // plain error.
                    chaveDuplicada = violacaoChave(db, q.lastError());
                    erro = QStringLiteral("Erro ao gravar a amostra %1 da avaliação %2: %3")
                               .arg(a.SeqAmostra)
                               .arg(numero)
                               .arg(q.lastError().text());
                    return false;
                }
                if (progresso)
                    progresso(i);
            }
            // The header is written last, with the number that was actually taken, which may
            // differ from the proposed one.
            AvMestreLinha gravada = linha;
            gravada.Avaliacao = numero;
            if (modo.nova()) {
                q.prepare(sqlInsercao<AvMestreLinha>());
                vincularInsercao(q, gravada);
            } else {
                q.prepare(sqlAlteracao<AvMestreLinha>());
                vincularAlteracao(q, gravada);
            }
            if (!q.exec()) {
                erro = erroAvaliacao(q.lastError().text());
                return false;
            }
            // An UPDATE of a missing row affects no row, and that is reported as an error here.
            if (q.numRowsAffected() != 1) {
                erro = QStringLiteral("A avaliação %1 não existe no banco de dados.").arg(numero);
                return false;
            }
            return true;
        },
        &falhaTransacao);
    if (ok) {
        g.resultado = ResultadoGravacao::Gravada;
        g.avaliacao = numero;
        return g;
    }
    falhou(falhaTransacao ? erroAvaliacao(erro) : erro);
    // A duplicate key takes precedence over an altered row; any other failure is Erro.
    g.resultado = chaveDuplicada ? ResultadoGravacao::ViolacaoChave
                  : alterada     ? ResultadoGravacao::Alterada
                                 : ResultadoGravacao::Erro;
    return g;
}

ResultadoExclusao TfrmDM::excluirAvaliacao(const AvMestreLinha &lida)
{
    m_erro.clear();
    const int numero = lida.Avaliacao;
    QString erro;
    bool alterada = false;
    QSqlDatabase db = m_db.conexao();
    const Motor motor = m_db.motor();
    const bool ok = transacao(db, &erro, [&] {
        QSqlQuery q(db);
        // The stored row is compared and locked first; only then are the samples, and after them
        // the header, deleted.
        const Conferencia c = conferirLida(q, motor, numero, lida, &erro);
        if (c != Conferencia::Igual) {
            alterada = c == Conferencia::Alterada;
            // A failed read keeps the error that executar gave.
            if (alterada)
                erro = MsgAlteradaEmOutraEstacao(numero, true);
            return false;
        }
        // && stops at the first failing DELETE, leaving its error in erro.
        return executar(q, QStringLiteral("DELETE FROM avdados WHERE Avaliacao = ?"), {numero},
                        &erro) &&
               executar(q, QStringLiteral("DELETE FROM avmestre WHERE Avaliacao = ?"), {numero},
                        &erro);
    });
    if (ok)
        return ResultadoExclusao::Excluido;
    falhou(erro);
    return alterada ? ResultadoExclusao::Alterado : ResultadoExclusao::Erro;
}

bool TfrmDM::RecuperarAvaliacao(int primeira)
{
    m_erro.clear();
    QString erro;
    QSqlDatabase db = m_db.conexao();
    const Motor motor = m_db.motor();
    // Sample rows without their evaluation row are what an interrupted save leaves; an evaluation
    // with its row is stored data, whatever its number. Another station's save in progress is
    // waited for, so that its rows are never taken for left-overs.
    const bool ok = transacao(db, &erro, [&](QSqlQuery &q) {
        // Only numbers from primeira up are touched; with primeira 100, for example, orphan
        // samples of evaluation 99 stay.
        return serializarNumeracao(q, motor, &erro) &&
               executar(q,
                        QStringLiteral("DELETE FROM avdados WHERE Avaliacao >= ? AND Avaliacao "
                                       "NOT IN (SELECT Avaliacao FROM avmestre)"),
                        {primeira}, &erro);
    });
    if (!ok)
        return falhou(QStringLiteral("Erro ao remover as amostras sem avaliação: ") + erro);
    // On success, the result is whatever compaction returns.
    return CompactarTabela();
}
