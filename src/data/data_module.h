#pragma once
// The data module (TfrmDM): the one place through which the program reads and writes its
// tables. It owns the database file of the data folder (BancoDados, data/database.h), the
// selection criteria of the evaluation browser and the record filter's view of the evaluations,
// and offers the row operations of every window: evaluations with their samples, persons, groups
// and protocols.
//
// Every write is committed at once with synchronous writes, so a write that returned true is
// on disk. Multi-row writes (an evaluation with its samples, a protocol with its stages, a
// deletion of an evaluation) are single transactions: they land whole or not at all.
//
// Failures: no operation shows a message. AbrirTabelas returns false and mensagensFalhaAbertura()
// gives the texts the caller shows; every other operation returns false (or an error result) and
// leaves the reason in ultimoErro() for the caller to show.
#include "data/database.h"
#include "data/linhas.h"
#include "data/record_filter.h"
#include "data/records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// What a column of the samples table shows for a sample ("01:15" for TempoTotal 75, "12,3" for
// VE 12.34), by quantity code or by column name; empty for a code or name of no sample field.
QString textoExibicaoAmostra(const TAmostra &amostra, int codigo);
QString textoExibicaoAmostra(const TAmostra &amostra, const QString &coluna);

// How an evaluation is saved.
struct ModoGravacao {
    // A new test: its samples and row are appended under a number taken inside the save, while
    // the stations' numbering goes one at a time: the proposed one (linha.Avaliacao) when no
    // stored evaluation has it, else the highest stored number + 1.
    static const ModoGravacao Nova;
    // A re-analysis: the stored samples of linha.Avaliacao are replaced and its row updated,
    // provided the stored row is still `lida`, the row as it was read when the edit began.
    static ModoGravacao Substituir(const AvMestreLinha &lida) { return ModoGravacao{lida}; }

    bool nova() const { return !lida.has_value(); }

    std::optional<AvMestreLinha> lida; // a re-analysis only
};
inline const ModoGravacao ModoGravacao::Nova{};

enum class ResultadoGravacao {
    Gravada,
    // A sample row met a stored row of the same (Avaliacao, SeqAmostra). Nothing was written.
    // After a new test such rows belong to no evaluation (a number with its row is never taken):
    // the caller sets RepetirGravacao, repairs (RecuperarAvaliacao) and repeats the save.
    ViolacaoChave,
    // Another station changed or deleted the evaluation after it was read here. Nothing was
    // written; ultimoErro() says so (MsgAlteradaEmOutraEstacao).
    Alterada,
    Erro, // nothing was written; see ultimoErro()
};

// What a save did: its result and, once stored, the number it is stored under.
struct Gravacao {
    ResultadoGravacao resultado = ResultadoGravacao::Erro;
    int avaliacao = 0;

    friend bool operator==(const Gravacao &g, ResultadoGravacao r) { return g.resultado == r; }
};

enum class ResultadoExclusao {
    Excluido,
    EmUso,     // evaluations refer to it; nothing deleted
    Protegido, // group 0
    Alterado,  // another station changed or deleted the evaluation after it was read here
    Erro,      // see ultimoErro()
};

// The refusal of a save (`exclusao` false) or a deletion of evaluation `numero` that another
// station changed or deleted after it was read here.
QString MsgAlteradaEmOutraEstacao(int numero, bool exclusao);

// How the program reaches a shared server: its address; the password the operator typed at
// start (kept in memory for this connection only; empty: libpq finds one in ~/.pgpass or
// PGPASSFILE, or the server asks none); this station's own folder, which keeps what is never
// shared (test journals, exports). A failure to open shows nothing: the caller reads ultimoErro()
// or mensagensFalhaAbertura() and decides with the operator what to do.
struct AcessoServidor {
    EnderecoServidor endereco;
    QString senha;
    QString pastaEstacao;
};

class TfrmDM
{
public:
    // Creates the module for a data folder (the program's own one by default) and opens the
    // tables (AbrirTabelas), recording the outcome in TabelasAbertas.
    explicit TfrmDM(const QString &pastaDados = BancoDados::pastaDadosPadrao());
    // The same on a database of a PostgreSQL server shared by several stations (no folder).
    explicit TfrmDM(const EnderecoServidor &servidor);
    // The same with a typed password and this station's folder (the program's start).
    explicit TfrmDM(const AcessoServidor &acesso);
    ~TfrmDM();
    TfrmDM(const TfrmDM &) = delete;
    TfrmDM &operator=(const TfrmDM &) = delete;

    bool TabelasAbertas = false;
    // The browser's criteria; the record filter of avaliacoes() reads and may shorten it.
    ListaCriterios SelectionCriteria;

    // Opens the database of the data folder (creating it when missing); false when it cannot be
    // used (the reason in ultimoErro(), the operator's messages in mensagensFalhaAbertura()).
    bool AbrirTabelas();
    // What the operator is told, one error box each in this order, after the last opening
    // failed (empty while the tables are open): "Erro ao abrir a tabela <TABELA> do banco de
    // dados!" naming the first table that cannot be used (preceded by "Erro ao ativar sessão do
    // banco de dados!" when the folder cannot be created or SQLite is missing), or the in-use
    // message alone when another program holds the folder. On a server a refused connection or
    // login, or a missing PostgreSQL driver, gives only its reason.
    QStringList mensagensFalhaAbertura() const;
    // Closes the database; the folder stays ours, so the file can be copied or replaced (backup
    // and restore) and opened again with AbrirTabelas. Closing a SQLite connection cannot fail:
    // it always returns true.
    bool FecharTabelas();
    // Reclaims the space of deleted rows (VACUUM; the whole file). On a server its own
    // autovacuum does this: nothing to do.
    bool CompactarTabela();
    // The repair after a save met sample rows of its number: removes the sample rows of
    // evaluation `primeira` and every later number that have no evaluation row (what an
    // interrupted save leaves), then compacts. An evaluation with its row is never touched.
    bool RecuperarAvaliacao(int primeira);
    // A consistent copy of the open database at `destino` (VACUUM INTO), for backups. The
    // destination must not exist.
    bool copiarBanco(const QString &destino);

    // The data folder; on a server this station's own folder (empty when none was given).
    QString pastaDados() const { return m_pasta; }
    QString arquivoBanco() const; // empty on a server
    QString ultimoErro() const { return m_erro; }
    // The database file (for checks, backups and tests).
    BancoDados &database() { return m_db; }
    const BancoDados &database() const { return m_db; }

    // --- Evaluations -------------------------------------------------------------------------
    // The number proposed for a new evaluation, which its windows show while the test runs (the
    // save may store it under another, see ModoGravacao::Nova): the highest stored number + 1
    // (1 for none). Nothing when the numbers cannot be read or no number is left (the highest is
    // the largest an int holds); the reason is in ultimoErro().
    std::optional<int> proximaAvaliacao() const;
    // The evaluation view in key order with its lookups, through the record filter.
    QList<AvMestreLinha> avaliacoes();
    QList<AvMestreLinha> todasAvaliacoes() const; // without the filter
    std::optional<AvMestreLinha> avaliacao(int numero) const;
    // The samples of an evaluation in sample order.
    QList<TAmostra> amostras(int avaliacao) const;
    // (Loading an evaluation into a record: data/carga_avaliacao.h.)
    // Saves an evaluation as one transaction: samples 1..NumAmostras of the record, then the
    // row, under the number the mode gives (see ModoGravacao); the record's and the row's number
    // fields are not used otherwise. `progresso` is called after each sample with its index.
    // Every error message names the evaluation (and the sample, for a sample row).
    Gravacao gravarAvaliacao(const TDados &dados, const AvMestreLinha &linha,
                             const ModoGravacao &modo,
                             const std::function<void(int)> &progresso = {});
    // Deletes evaluation lida.Avaliacao and its samples (one transaction), provided its stored
    // row is still `lida`, the row as read (Alterado otherwise, nothing deleted).
    ResultadoExclusao excluirAvaliacao(const AvMestreLinha &lida);

    // --- Persons -----------------------------------------------------------------------------
    QList<AvaliadoLinha> avaliados() const; // key order
    std::optional<AvaliadoLinha> avaliado(int codigo) const;
    // The code proposed for a new row of persons, groups or protocols: the highest stored + 1
    // (1 for none). Nothing when the codes cannot be read or none is left; the reason is in
    // ultimoErro().
    std::optional<int> proximoAvaliado() const;
    bool inserirAvaliado(const AvaliadoLinha &a);
    bool alterarAvaliado(const AvaliadoLinha &a);
    bool avaliadoTemAvaliacoes(int codigo) const;
    ResultadoExclusao excluirAvaliado(int codigo);

    // --- Groups ------------------------------------------------------------------------------
    QList<GrupoLinha> grupos() const; // key order, group 0 first
    std::optional<GrupoLinha> grupo(int codigo) const;
    std::optional<int> proximoGrupo() const; // see proximoAvaliado()
    bool inserirGrupo(const GrupoLinha &g);
    bool alterarGrupo(const GrupoLinha &g); // group 0 cannot be changed
    bool grupoTemAvaliacoes(int codigo) const;
    ResultadoExclusao excluirGrupo(int codigo);

    // --- Protocols ---------------------------------------------------------------------------
    QList<ProtocoloLinha> protocolos() const; // key order
    std::optional<ProtocoloLinha> protocolo(int codigo) const;
    QList<EstagioLinha> estagios(int protocolo) const; // stage order
    std::optional<int> proximoProtocolo() const;       // see proximoAvaliado()
    // Stores the protocol row and replaces its stage rows with stages 1..NumEstagios of the
    // record as they stand (Estagio = index, RPM = the protocol's Rpm), in one transaction.
    bool gravarProtocolo(const TProtocolo &p);
    bool protocoloTemAvaliacoes(int codigo) const;
    ResultadoExclusao excluirProtocolo(int codigo); // with its stage rows
    // Loads protocol p.Protocolo into the record (see data/protocol_loader.h); false, leaving
    // the record untouched, when no protocol has that code.
    bool CarregarProtocolo(TProtocolo &p) const;

private:
    bool falhou(const QString &erro) const;

    QString m_pasta;
    std::optional<EnderecoServidor> m_servidor;
    QString m_senha; // typed by the operator for this session's server; never written anywhere
    BancoDados m_db;
    mutable QString m_erro;
};
