#pragma once
// The database the program opens at its start (the opening of the database): this station's
// own file, or the shared PostgreSQL server the settings name.
//
// When the server cannot be used (unreachable, refused, not our database, an incomplete address
// in the settings) the operator chooses: try again, work on the local database for this session
// only (the setting is not changed), or quit. When the server asks a password that libpq did not
// find (~/.pgpass, PGPASSFILE), the operator types it; it is kept in memory for this session's
// connection only. Nothing is switched without the operator's answer, and the answers are
// inputs (PerguntasAbertura), so the same steps run in the main window and in tests.
#include "data/data_module.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

enum class EscolhaFalhaServidor { TentarNovamente, UsarBancoLocal, Sair };

// The buttons of the choice, in the order of EscolhaFalhaServidor.
inline const QStringList OpcoesFalhaServidor = {
    QStringLiteral("Tentar Novamente"), QStringLiteral("Usar Banco Local"), QStringLiteral("Sair")};

struct PerguntasAbertura {
    // The server cannot be used; `mensagem` names it and says why.
    std::function<EscolhaFalhaServidor(const QString &mensagem)> escolher;
    // The server wants a password: the typed one, or nothing when the operator gave none.
    std::function<std::optional<QString>(const QString &pergunta)> pedirSenha;
};

struct BancoInicial {
    std::unique_ptr<TfrmDM> dm;               // null: the operator chose to quit
    std::optional<EnderecoServidor> servidor; // the server dm works on
    bool localNestaSessao = false;            // the local database instead of the server
    // What the main window's title adds, so the operator always sees where the data goes:
    // the server, or that the local database stands in for it; empty for the local database.
    QString rotulo() const;
};

// The server the settings name (possibly incomplete); nothing when the local database is chosen.
std::optional<EnderecoServidor> servidorConfigurado();

// Opens the local database of `pastaLocal` (a failure shows the data module's messages),
// or the server, asking the operator as described above. `pastaLocal` also keeps this
// station's own files while the program works on the server.
BancoInicial abrirBancoInicial(const std::optional<EnderecoServidor> &servidor,
                               const QString &pastaLocal, const PerguntasAbertura &perguntas);

// The choice's message: the server, the reason, the three ways on.
QString mensagemFalhaServidor(const EnderecoServidor &servidor, const QString &motivo);
// The password box's question; `recusada` after the server refused a typed password.
QString perguntaSenha(const EnderecoServidor &servidor, bool recusada);
