/*
 * Opens the database the program starts with. `servidorConfigurado` reads the server address from
 * the settings, and `abrirBancoInicial` either opens the local database or loops over attempts on
 * that server. The loop asks the operator through `PerguntasAbertura`: first for a password when
 * the server refuses one, then for a choice between trying again, using the local database or
 * quitting. The result records which database was opened, and `rotulo` turns that into the
 * window-title text.
 */
#include "app/abertura_banco.h"

#include "core/messages.h"
#include "core/settings.h"

QString BancoInicial::rotulo() const
{
    // A server is set only after a successful connection, and `localNestaSessao` only after the
    // local fallback, so at most one of these branches applies.
    if (servidor)
        return QStringLiteral("Servidor PostgreSQL %1").arg(servidor->descricao());
    if (localNestaSessao)
        return QStringLiteral("Banco de Dados Local nesta sessão");
    // Empty both for the ordinary local database and when the operator quit.
    return {};
}

std::optional<EnderecoServidor> servidorConfigurado()
{
    // Any setting other than Servidor means the local database, reported as no server at all.
    if (Settings::lerLocalBanco() != Settings::LocalBanco::Servidor)
        return std::nullopt;
    EnderecoServidor e;
    // Fields are trimmed but not checked here; an empty host or name is caught later by
    // `problema()` in the opening loop.
    e.host = Settings::lerBancoServidor().trimmed();
    e.porta = Settings::lerBancoPorta(EnderecoServidor::PortaPadrao);
    e.banco = Settings::lerBancoNome().trimmed();
    e.usuario = Settings::lerBancoUsuario().trimmed();
    return e;
}

QString mensagemFalhaServidor(const EnderecoServidor &servidor, const QString &motivo)
{
    return QStringLiteral("O banco de dados do servidor PostgreSQL %1\n"
                          "não pode ser usado agora:\n\n%2\n\n"
                          "\"Tentar Novamente\": tenta outra vez.\n"
                          "\"Usar Banco Local\": usa o banco de dados deste computador somente "
                          "nesta sessão (a configuração não muda).\n"
                          "\"Sair\": encerra o Ventrix.")
        .arg(servidor.descricao(), motivo.trimmed());
}

QString perguntaSenha(const EnderecoServidor &servidor, bool recusada)
{
    const QString pergunta =
        QStringLiteral("Senha para o servidor PostgreSQL %1:").arg(servidor.descricao());
    // The refusal line comes first, so the operator reads why the box came back before the
    // question itself.
    return recusada ? QStringLiteral("O servidor recusou a senha.\n") + pergunta : pergunta;
}

namespace
{
// One attempt on the server; a failure leaves its reason in the module (ultimoErro()).
std::unique_ptr<TfrmDM> tentarServidor(const EnderecoServidor &servidor, const QString &senha,
                                       const QString &pastaLocal)
{
    AcessoServidor acesso;
    acesso.endereco = servidor;
    acesso.senha = senha;
    acesso.pastaEstacao = pastaLocal;
    return std::make_unique<TfrmDM>(acesso); // a failure is not shown: the operator is asked
}

// The local database; a failure shows its messages.
std::unique_ptr<TfrmDM> abrirLocal(const QString &pastaLocal)
{
    auto dm = std::make_unique<TfrmDM>(pastaLocal);
    // The module is returned whatever its state; a failed opening only shows its messages.
    for (const QString &mensagem : dm->mensagensFalhaAbertura())
        Messages::error(mensagem);
    return dm;
}
} // namespace

BancoInicial abrirBancoInicial(const std::optional<EnderecoServidor> &servidor,
                               const QString &pastaLocal, const PerguntasAbertura &perguntas)
{
    BancoInicial r;
    if (!servidor) {
        r.dm = abrirLocal(pastaLocal);
        return r;
    }
    // Starts empty, so the first attempt relies on whatever password lookup the connection does by
    // itself.
    QString senha;
    // Every turn waits for an answer of the operator, who ends it by a choice.
    for (;;) {
        QString motivo = servidor->problema();
        if (motivo.isEmpty()) {
            std::unique_ptr<TfrmDM> dm = tentarServidor(*servidor, senha, pastaLocal);
            if (dm->TabelasAbertas) {
                r.dm = std::move(dm);
                r.servidor = servidor;
                return r;
            }
            // Only a password refusal asks for a password. A typed one retries at once without the
            // choice box, while no answer falls through to the choice with the last error.
            if (dm->database().falha() == BancoDados::Falha::Senha) {
                if (const std::optional<QString> digitada =
                        perguntas.pedirSenha(perguntaSenha(*servidor, !senha.isEmpty()))) {
                    senha = *digitada;
                    continue;
                }
            }
            motivo = dm->ultimoErro();
        } else {
            motivo = QStringLiteral("O endereço do servidor nas configurações está incompleto.\n") +
                     motivo;
        }
        switch (perguntas.escolher(mensagemFalhaServidor(*servidor, motivo))) {
        case EscolhaFalhaServidor::TentarNovamente:
            continue;
        case EscolhaFalhaServidor::UsarBancoLocal:
            r.dm = abrirLocal(pastaLocal);
            r.localNestaSessao = true;
            return r;
        case EscolhaFalhaServidor::Sair:
            // Leaves the switch for the return below with `dm` still null, which callers read as
            // quit.
            break;
        }
        return r; // quit, also when the box was closed without an answer
    }
}
