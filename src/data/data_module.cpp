#include "data/data_module.h"

#include "data/cabecalho_avaliacao.h"
#include "data/protocol_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

// ---------------------------------------------------------------------------------------------
// Rows and their columns: each row type lists its members against the column names, so reading,
// binding and display go through one generic path.

namespace
{
template <class R> struct Campo {
    QString coluna;
    Membro<R> membro;
};

template <class R> QVariant lerMembro(const R &r, const Membro<R> &m)
{
    return std::visit(
        [&r](auto ptr) -> QVariant {
            const auto &v = r.*ptr;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QDate>)
                return v.isValid() ? QVariant(v) : QVariant();
            else
                return QVariant::fromValue(v);
        },
        m);
}

template <class R> void gravarMembro(R &r, const Membro<R> &m, const QVariant &valor)
{
    std::visit(
        [&](auto ptr) {
            auto &v = r.*ptr;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>)
                v = valor.toInt();
            else if constexpr (std::is_same_v<T, double>)
                v = valor.toDouble();
            else if constexpr (std::is_same_v<T, QString>)
                v = valor.toString();
            else // dates are stored as ISO text
                v = QDate::fromString(valor.toString(), Qt::ISODate);
        },
        m);
}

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

template <class R> const QList<Campo<R>> &campos();

template <> const QList<Campo<AvMestreLinha>> &campos()
{
    static const QList<Campo<AvMestreLinha>> c = [] {
        QList<Campo<AvMestreLinha>> r;
        for (const CampoCabecalho &f : CamposCabecalho())
            r << Campo<AvMestreLinha>{f.coluna.nome, f.linha};
        return r;
    }();
    return c;
}

template <> const QList<Campo<AvaliadoLinha>> &campos()
{
    using L = AvaliadoLinha;
    static const QList<Campo<L>> c = {
        {"Avaliado", &L::Avaliado},     {"NomeAval", &L::NomeAval}, {"Apelido", &L::Apelido},
        {"Nascimento", &L::Nascimento}, {"Sexo", &L::Sexo},         {"Altura", &L::Altura},
        {"Modalidade", &L::Modalidade}, {"Posicao", &L::Posicao},   {"Observacao", &L::Observacao},
    };
    return c;
}

template <> const QList<Campo<GrupoLinha>> &campos()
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

template <> const QList<Campo<ProtocoloLinha>> &campos()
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

template <> const QList<Campo<EstagioLinha>> &campos()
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
template <> const char *nomeTabela<AvMestreLinha>()
{
    return "avmestre";
}
template <> const char *nomeTabela<AvaliadoLinha>()
{
    return "avaliados";
}
template <> const char *nomeTabela<GrupoLinha>()
{
    return "grupos";
}
template <> const char *nomeTabela<ProtocoloLinha>()
{
    return "protocolos";
}
template <> const char *nomeTabela<EstagioLinha>()
{
    return "protocolostabs";
}

template <class R> const Esquema::Tabela &tabelaDe()
{
    return Esquema::tabela(QString::fromLatin1(nomeTabela<R>()));
}

// The stored columns of a row type, in table order, with their members.
template <class R> struct ColunasGravadas {
    QList<const Esquema::Coluna *> colunas;
    QList<Membro<R>> membros;
    QStringList nomes;
};

template <class R> const ColunasGravadas<R> &gravadas()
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

template <class R> QString sqlSelecao()
{
    return QStringLiteral("SELECT ") + gravadas<R>().nomes.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM ") + tabelaDe<R>().nome;
}

template <class R> QString sqlInsercao()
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
template <class R> QString sqlSubstituicao()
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
template <class R> QString sqlAlteracao()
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

template <class R> void vincularInsercao(QSqlQuery &q, const R &r)
{
    const ColunasGravadas<R> &g = gravadas<R>();
    for (qsizetype i = 0; i < g.colunas.size(); ++i)
        q.addBindValue(valorGravado(*g.colunas[i], lerMembro(r, g.membros[i])));
}

template <class R> void vincularAlteracao(QSqlQuery &q, const R &r)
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

template <class R> R lerLinha(const QSqlQuery &q, int primeira = 0)
{
    R r;
    const ColunasGravadas<R> &g = gravadas<R>();
    for (qsizetype i = 0; i < g.membros.size(); ++i)
        gravarMembro(r, g.membros[i], q.value(primeira + int(i)));
    return r;
}

bool violacaoChave(const QSqlDatabase &db, const QSqlError &e)
{
    return Motores::violacaoChave(Motores::deConexao(db), e);
}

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
    for (int i = 0; i < NumCamposAmostra; ++i)
        GravarCampo(a, CamposAmostra[size_t(i)].codigo, q.value(i).toDouble());
}

// A sample's values bound, after what is already bound, in the order of SqlCamposAmostra.
void vincularAmostra(QSqlQuery &q, const TAmostra &a)
{
    for (const CampoAmostra &c : CamposAmostra) {
        const double v = ValorCampo(a, c.codigo);
        q.addBindValue(c.inteiro() ? QVariant(qint64(v)) : QVariant(v));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AvMestreLinha

const Esquema::Tabela &AvMestreLinha::tabela()
{
    static const Esquema::Tabela &t = Esquema::tabela(QStringLiteral("avmestre"));
    return t;
}

QVariant AvMestreLinha::valor(int i) const
{
    const auto &cols = tabela().colunas;
    if (i < 0 || i >= cols.size())
        return {};
    const Esquema::Coluna &c = cols[i];
    if ((c.origem == Esquema::Origem::Avaliado && !avaliadoEncontrado) ||
        (c.origem == Esquema::Origem::Grupo && !grupoEncontrado))
        return {};
    return lerMembro(*this, CamposCabecalho()[i].linha);
}

QVariant AvMestreLinha::valor(const QString &coluna) const
{
    return valor(tabela().indice(coluna));
}

QString AvMestreLinha::textoExibicao(int i) const
{
    if (i < 0 || i >= tabela().colunas.size())
        return {};
    return Esquema::textoExibicao(tabela().colunas[i], valor(i));
}

QString AvMestreLinha::textoExibicao(const QString &coluna) const
{
    return textoExibicao(tabela().indice(coluna));
}

void AvMestreLinha::lerDeDados(const TDados &d)
{
    for (const CampoCabecalho &c : CamposCabecalho())
        if (c.temDados())
            c.deDados(d, *this);
}

void AvMestreLinha::copiarParaDados(TDados &d) const
{
    for (const CampoCabecalho &c : CamposCabecalho())
        if (c.temDados())
            c.paraDados(*this, d);
}

QString textoExibicaoAmostra(const TAmostra &amostra, int codigo)
{
    const CampoAmostra *c = CampoDoCodigo(codigo);
    if (!c)
        return {};
    const double v = ValorCampo(amostra, codigo);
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
    AbrirTabelas();
}

TfrmDM::TfrmDM(const EnderecoServidor &servidor) : m_servidor(servidor)
{
    AbrirTabelas();
}

TfrmDM::TfrmDM(const AcessoServidor &acesso)
    : m_pasta(acesso.pastaEstacao), m_servidor(acesso.endereco), m_senha(acesso.senha)
{
    AbrirTabelas();
}

TfrmDM::~TfrmDM() = default;

bool TfrmDM::AbrirTabelas()
{
    m_erro.clear();
    TabelasAbertas = m_servidor ? m_db.abrirServidor(*m_servidor, m_senha) : m_db.abrir(m_pasta);
    if (!TabelasAbertas)
        m_erro = m_db.erro();
    return TabelasAbertas;
}

QStringList TfrmDM::mensagensFalhaAbertura() const
{
    if (TabelasAbertas)
        return {};
    QStringList mensagens;
    switch (m_db.falha()) {
    case BancoDados::Falha::EmUso:
    case BancoDados::Falha::Trava:
    case BancoDados::Falha::Servidor:
    case BancoDados::Falha::Senha:
    case BancoDados::Falha::SemDriver:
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
    const QString tabela =
        m_db.tabelaFalha().isEmpty() ? Esquema::tabelas().first().objeto() : m_db.tabelaFalha();
    mensagens << QStringLiteral("Erro ao abrir a tabela %1 do banco de dados!").arg(tabela);
    return mensagens;
}

bool TfrmDM::FecharTabelas()
{
    m_db.fechar();
    TabelasAbertas = false;
    return true;
}

bool TfrmDM::falhou(const QString &erro) const
{
    m_erro = erro;
    return false;
}

QString TfrmDM::arquivoBanco() const
{
    if (m_servidor)
        return {};
    return QDir(m_pasta).absoluteFilePath(BancoDados::NomeArquivo);
}

bool TfrmDM::CompactarTabela()
{
    m_erro.clear();
    const QString compactar = Motores::sqlCompactar(m_db.motor());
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
    return BancoDados::copiarConsistente(m_db.conexao(), destino, &m_erro);
}

// ---------------------------------------------------------------------------------------------
// Small query helpers.

namespace
{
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
bool transacao(QSqlDatabase db, QString *erro, F &&passos, bool *falhaTransacao = nullptr)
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
} // namespace

// ---------------------------------------------------------------------------------------------
// Evaluations.

QString MsgAlteradaEmOutraEstacao(int numero, bool exclusao)
{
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
    const qint64 maior = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
    if (maior >= std::numeric_limits<int>::max()) {
        *erro = QStringLiteral("Não há número livre para uma nova avaliação: a avaliação %1 já "
                               "usa o maior número possível.")
                    .arg(maior);
        return std::nullopt;
    }
    return int(std::max<qint64>(maior, 0) + 1);
}

// Inside the save's transaction, once the numbering is ours: the proposed number while no
// evaluation row has it, else the next after the highest.
std::optional<int> numeroDaNova(QSqlQuery &q, int proposto, QString *erro)
{
    if (!executar(q, QStringLiteral("SELECT 1 FROM avmestre WHERE Avaliacao = ?"), {proposto},
                  erro)) {
        *erro = erroGravacaoAvaliacao(proposto, *erro);
        return std::nullopt;
    }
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
    if (!executar(q,
                  sqlSelecao<AvMestreLinha>() + QStringLiteral(" WHERE Avaliacao = ?") +
                      Motores::sufixoTravarLinha(motor),
                  {numero}, erro))
        return Conferencia::Erro;
    if (q.next() && MesmosCamposGravados(lerLinha<AvMestreLinha>(q), lida))
        return Conferencia::Igual;
    return Conferencia::Alterada;
}
} // namespace

std::optional<int> TfrmDM::proximaAvaliacao() const
{
    m_erro.clear();
    QSqlQuery q(m_db.conexao());
    return seguinteAoMaior(q, &m_erro);
}

QList<AvMestreLinha> TfrmDM::todasAvaliacoes() const
{
    m_erro.clear();
    QList<AvMestreLinha> r;
    QSqlQuery q(m_db.conexao());
    q.setForwardOnly(true);
    if (!q.exec(SqlConsultaAvMestre + QStringLiteral(" ORDER BY m.Avaliacao"))) {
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
    if (dados.NumAmostras < 0 || dados.NumAmostras > MaxAmostras) {
        falhou(QStringLiteral("Número de amostras inválido: %1.").arg(dados.NumAmostras));
        return g;
    }
    // The proposed number until the new one is taken; every failure names it.
    int numero = linha.Avaliacao;
    const auto erroAvaliacao = [&numero](const QString &detalhe) {
        return erroGravacaoAvaliacao(numero, detalhe);
    };
    bool chaveDuplicada = false;
    bool alterada = false;
    bool falhaTransacao = false;
    QString erro;
    QSqlDatabase db = m_db.conexao();
    const Motor motor = m_db.motor();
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
            if (!q.prepare(QStringLiteral("INSERT INTO avdados (Avaliacao, ") + SqlCamposAmostra +
                           QStringLiteral(") VALUES (?") +
                           QStringLiteral(", ?").repeated(NumCamposAmostra) + QLatin1Char(')'))) {
                erro = erroAvaliacao(q.lastError().text());
                return false;
            }
            for (int i = 1; i <= dados.NumAmostras; ++i) {
                const TAmostra &a = dados.Amostras[i];
                q.addBindValue(numero);
                vincularAmostra(q, a);
                if (!q.exec()) {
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
        const Conferencia c = conferirLida(q, motor, numero, lida, &erro);
        if (c != Conferencia::Igual) {
            alterada = c == Conferencia::Alterada;
            if (alterada)
                erro = MsgAlteradaEmOutraEstacao(numero, true);
            return false;
        }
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
        return serializarNumeracao(q, motor, &erro) &&
               executar(q,
                        QStringLiteral("DELETE FROM avdados WHERE Avaliacao >= ? AND Avaliacao "
                                       "NOT IN (SELECT Avaliacao FROM avmestre)"),
                        {primeira}, &erro);
    });
    if (!ok)
        return falhou(QStringLiteral("Erro ao remover as amostras sem avaliação: ") + erro);
    return CompactarTabela();
}

// ---------------------------------------------------------------------------------------------
// Generic row operations of the registries.

namespace
{
template <class R>
QList<R> listar(const QSqlDatabase &db, const QString &onde, const QVariantList &valores,
                QString *erro)
{
    QList<R> r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString ordem =
        QStringLiteral(" ORDER BY ") + tabelaDe<R>().chave.join(QStringLiteral(", "));
    if (!executar(q, sqlSelecao<R>() + onde + ordem, valores, erro))
        return r;
    while (q.next())
        r << lerLinha<R>(q);
    return r;
}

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
    const qint64 maior = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
    if (maior >= std::numeric_limits<int>::max()) {
        *erro = QStringLiteral("Não há código livre na tabela %1: o código %2 já é o maior "
                               "possível.")
                    .arg(tabela)
                    .arg(maior);
        return std::nullopt;
    }
    return int(std::max<qint64>(maior, 0) + 1);
}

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
    QSqlQuery q(db);
    if (!executar(q,
                  QStringLiteral("SELECT 1 FROM avmestre WHERE ") + QLatin1String(coluna) +
                      QStringLiteral(" = ? LIMIT 1"),
                  {codigo}, erro))
        return true;
    return q.next();
}

ResultadoExclusao excluir(const QSqlDatabase &db, const QStringList &sqls, int codigo,
                          QString *erro)
{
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
        q.prepare(sqlInsercao<EstagioLinha>());
        for (int i = 1; i <= std::min(p.NumEstagios, MaxEstagios); ++i) {
            const TEstagio &e = p.Estagios[i];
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
    if (protocoloTemAvaliacoes(codigo))
        return m_erro.isEmpty() ? ResultadoExclusao::EmUso : ResultadoExclusao::Erro;
    return excluir(m_db.conexao(),
                   {QStringLiteral("DELETE FROM protocolostabs WHERE Protocolo = ?"),
                    QStringLiteral("DELETE FROM protocolos WHERE Protocolo = ?")},
                   codigo, &m_erro);
}

bool TfrmDM::CarregarProtocolo(TProtocolo &p) const
{
    return ::CarregarProtocolo(*this, p);
}
