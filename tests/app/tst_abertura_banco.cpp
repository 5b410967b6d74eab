// The database of the program's start: the local file, or the server of the settings with the
// operator's choice when it cannot be used (try again, local database for this session, quit)
// and the password asked only when the server demands one. The steps run against a private
// PostgreSQL cluster (rows that need it skip with its reason) with the operator's answers given
// as inputs; then the main window: its title names the server, its questions go through message
// boxes and the password box, and backup and restore refuse to work on a server.
#include "app/abertura_banco.h"
#include "app/frm_backup.h"
#include "app/main_window.h"
#include "core/settings.h"
#include "support/messages_recorder.h"
#include "support/servidor_configurado.h"
#include "support/servidor_postgres.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Settings;

namespace
{
// This is the role that exigirSenha creates; the hba rule added there asks only this user for a
// password.
const QString UsuarioComSenha = QStringLiteral("senhado");
// The text contains ' and %: exigirSenha doubles the ' inside the SQL literal, and the tests check
// that the text never appears in messages, prompts or the settings file.
const QString Senha = QStringLiteral("segredo-7%'x");
const QString Cancelar = QStringLiteral("(cancelar a caixa)"); // an answer of the password box

// The operator's answers, in order, and what was asked.
struct Operador {
    // Answers are taken front to back; once the list is empty, escolher answers Sair, so a run
    // with too few scripted answers ends with no database instead of asking forever.
    QList<EscolhaFalhaServidor> escolhas;
    QList<QString> senhas; // Cancelar cancels the box
    // mensagens collects each text shown to escolher and perguntas each prompt of pedirSenha, so
    // tests can count and compare them.
    QStringList mensagens, perguntas;
    std::function<void()> antesDeEscolher; // e.g. the server comes up

    // The callbacks capture this, so the Operador must outlive the abrirBancoInicial call that
    // uses them.
    PerguntasAbertura perguntasAbertura()
    {
        PerguntasAbertura p;
        p.escolher = [this](const QString &mensagem) {
            mensagens << mensagem;
            // This runs before the answer is taken, so a retry chosen by TentarNovamente already
            // sees the change.
            if (antesDeEscolher)
                antesDeEscolher();
            return escolhas.isEmpty() ? EscolhaFalhaServidor::Sair : escolhas.takeFirst();
        };
        p.pedirSenha = [this](const QString &pergunta) -> std::optional<QString> {
            perguntas << pergunta;
            // An empty list also means cancel, so a box asked more often than scripted ends
            // cancelled.
            const QString s = senhas.isEmpty() ? Cancelar : senhas.takeFirst();
            if (s == Cancelar)
                return std::nullopt;
            return s;
        };
        return p;
    }
};

TfrmPrincipal::Opcoes opcoesDeTeste(const QString &pasta)
{
    TfrmPrincipal::Opcoes o;
    o.pastaDados = pasta;
    o.dispositivos.listPorts = [] { return QStringList(); };
    o.dispositivos.waitScale = 0.05;
    return o;
}

// Answers the next password box with `texto` once it shows, noting how it showed.
void responderSenha(const QString &texto, QString *titulo, QLineEdit::EchoMode *eco)
{
    QTimer::singleShot(0, [=] {
        auto *caixa = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        // If the box is not up yet, the function schedules itself again on the next event-loop
        // pass until an input dialog is the active modal widget.
        if (!caixa) {
            responderSenha(texto, titulo, eco);
            return;
        }
        *titulo = caixa->windowTitle();
        *eco = caixa->textEchoMode();
        // Setting the value and accepting returns this text from the dialog as if it had been
        // typed and confirmed.
        caixa->setTextValue(texto);
        caixa->accept();
    });
}
} // namespace

// QtTest runs initTestCase once before all tests and init before each one, so every test starts
// with no settings file, a fresh local folder and no usable pgpass password.
class TstAberturaBanco : public QObject
{
    Q_OBJECT

    ServidorPostgres m_servidor;
    // This is the reason given by rows that QSKIP; initTestCase sets it when the server cannot
    // start or cannot demand a password.
    QString m_semServidor;
    bool m_senhaExigida = false; // the cluster asks UsuarioComSenha for a password
    // This is recreated in init, so each test gets an empty local data folder.
    std::unique_ptr<QTemporaryDir> m_local;
    // PGPASSFILE always points inside this folder, so libpq never reads the user's own password
    // file.
    QTemporaryDir m_pgpass;

    // The user UsuarioComSenha must give a password on this cluster (a rule before the trust
    // rule for everybody), taken by the server before this returns.
    bool exigirSenha()
    {
        // The role is created even if the hba_file query failed; both results must be good to
        // continue.
        const std::optional<QString> hba =
            m_servidor.comoAdministrador(QStringLiteral("SHOW hba_file"));
        // Doubling each ' keeps the password a single SQL string literal.
        if (!m_servidor.comoAdministrador(
                QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                    .arg(UsuarioComSenha, QString(Senha).replace("'", "''"))) ||
            !hba)
            return false;
        QFile arquivo(*hba);
        if (!arquivo.open(QIODevice::ReadOnly))
            return false;
        const QByteArray regras = arquivo.readAll();
        arquivo.close();
        // The new rule goes before the old ones because PostgreSQL uses the first matching hba
        // line, so it outranks the general trust rule.
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            arquivo.write("local all " + UsuarioComSenha.toUtf8() + " scram-sha-256\n" + regras) <
                0 ||
            !arquivo.flush())
            return false;
        arquivo.close();
        // pg_reload_conf makes the server re-read the hba file without a restart.
        if (!m_servidor.comoAdministrador(QStringLiteral("SELECT pg_reload_conf()")))
            return false;
        // The reload is not immediate, so this polls up to 100 times at 50 ms (about 5 s) until a
        // connection as UsuarioComSenha reports that a password is required.
        for (int i = 0; i < 100; ++i) {
            if (BancoDados::testarServidor(bancoDoUsuarioComSenha(QStringLiteral("postgres")))
                    .senhaExigida)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    // This is the address of the cluster's database `banco`, but connecting as UsuarioComSenha
    // instead of the address's own user.
    EnderecoServidor bancoDoUsuarioComSenha(const QString &banco)
    {
        EnderecoServidor e = m_servidor.endereco(banco);
        e.usuario = UsuarioComSenha;
        return e;
    }

    // A new empty database of UsuarioComSenha, or nothing.
    std::optional<EnderecoServidor> novoBancoComSenha()
    {
        // The static counter makes each call use a new name (comsenha1, comsenha2, ...), so
        // repeated calls in one run never collide.
        static int n = 0;
        const QString nome = QStringLiteral("comsenha%1").arg(++n);
        if (!m_servidor.comoAdministrador(
                QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(nome, UsuarioComSenha)))
            return std::nullopt;
        return bancoDoUsuarioComSenha(nome);
    }

    // The old file is always removed first; with comSenha, a new one gets a line matching any
    // host, port and database for UsuarioComSenha, and without it PGPASSFILE names a file that
    // does not exist.
    void usarPgpass(bool comSenha)
    {
        const QString caminho = m_pgpass.filePath(QStringLiteral("pgpass"));
        QFile::remove(caminho);
        if (comSenha) {
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QString linha = QStringLiteral("*:*:*:%1:%2\n").arg(UsuarioComSenha, Senha);
            f.write(linha.toUtf8());
            f.close();
            // libpq ignores a password file that group or others can read, so the file is made
            // owner-only.
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        qputenv("PGPASSFILE", QFile::encodeName(caminho));
    }

    // The settings store holds no password, whatever was typed.
    void semSenhaNasConfiguracoes()
    {
        // The search looks for the raw UTF-8 bytes of Senha anywhere in the stored settings file.
        QFile f(localArmazenamento());
        if (!f.open(QIODevice::ReadOnly))
            return; // nothing stored at all
        QVERIFY(!f.readAll().contains(Senha.toUtf8()));
    }

private slots:
    void initTestCase()
    {
        // Brazilian Portuguese is the default locale for the rest of the run.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        usarPgpass(false); // never the user's own password file
        // A failed start or hba change does not stop the run: only the rows that need the server
        // skip, with m_semServidor as their reason, and m_senhaExigida stays false.
        if (!m_servidor.start())
            m_semServidor =
                QStringLiteral("PostgreSQL server rows skipped: ") + m_servidor.motivo();
        else if (!(m_senhaExigida = exigirSenha()))
            m_semServidor =
                QStringLiteral("the test cluster cannot ask a password: ") + m_servidor.motivo();
    }
    void cleanupTestCase() { m_servidor.stop(); }
    void init()
    {
        // With the settings file removed, servidorConfigurado starts empty, so each test
        // configures its own server.
        QFile::remove(localArmazenamento());
        m_local = std::make_unique<QTemporaryDir>();
        usarPgpass(false);
    }

    void localAbreSemPerguntar();
    void localQueNaoAbreMostraAsMensagensDoModulo();
    void servidorConfiguradoAbreSemPerguntar();
    void servidorInacessivelPerguntaOQueFazer_data();
    void servidorInacessivelPerguntaOQueFazer();
    void enderecoIncompletoNaoETentado();
    void senhaPedidaSoQuandoOServidorExige_data();
    void senhaPedidaSoQuandoOServidorExige();

    void janelaNoServidorONomeiaNoTituloERecusaBackup();
    void janelaComServidorForaUsaBancoLocalOuSai_data();
    void janelaComServidorForaUsaBancoLocalOuSai();
    void janelaPedeSenhaSemMostrarOQueSeDigita();
};

// With no server configured, SQLite opens in the local folder with an empty label and no question
// asked.
void TstAberturaBanco::localAbreSemPerguntar()
{
    QCOMPARE(servidorConfigurado(), std::nullopt);
    Operador op;
    const BancoInicial b = abrirBancoInicial(std::nullopt, m_local->path(), op.perguntasAbertura());
    QVERIFY(b.dm && b.dm->TabelasAbertas);
    QCOMPARE(b.dm->database().motor(), Motor::SQLite);
    QCOMPARE(b.dm->pastaDados(), m_local->path());
    QCOMPARE(b.rotulo(), QString());
    QVERIFY(op.mensagens.isEmpty() && op.perguntas.isEmpty());
}

void TstAberturaBanco::localQueNaoAbreMostraAsMensagensDoModulo()
{
    // A file that is no database of this program where the local one is expected.
    {
        // Garbage bytes under the local database file name make the open fail at the AVALIADOS
        // table.
        QFile f(m_local->filePath(BancoDados::NomeArquivo));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("isto nao e um banco") > 0);
    }
    Operador op;
    MessagesRecorder rec;
    const BancoInicial b = abrirBancoInicial(std::nullopt, m_local->path(), op.perguntasAbertura());
    // A module is still returned, with its tables closed; the error reaches the operator through
    // the Messages handler rather than the failure choice.
    QVERIFY(b.dm && !b.dm->TabelasAbertas);
    QCOMPARE(rec.texts(),
             QStringList{QStringLiteral("Erro ao abrir a tabela AVALIADOS do banco de dados!")});
    QCOMPARE(rec.last().kind, MessageKind::Error);
    QVERIFY(op.mensagens.isEmpty() && op.perguntas.isEmpty());
}

void TstAberturaBanco::servidorConfiguradoAbreSemPerguntar()
{
    if (!m_servidor.disponivel())
        QSKIP(qPrintable(m_semServidor));
    const std::optional<EnderecoServidor> e = m_servidor.novoBanco();
    QVERIFY(e);
    configurarServidor(*e);
    const std::optional<EnderecoServidor> configurado = servidorConfigurado();
    QVERIFY(configurado);
    QCOMPARE(configurado->descricao(), e->descricao());
    Operador op;
    const BancoInicial b = abrirBancoInicial(configurado, m_local->path(), op.perguntasAbertura());
    QVERIFY(b.dm && b.dm->TabelasAbertas);
    QCOMPARE(b.dm->database().motor(), Motor::PostgreSQL);
    // This station's own files stay in its folder.
    QCOMPARE(b.dm->pastaDados(), m_local->path());
    QCOMPARE(b.rotulo(), QStringLiteral("Servidor PostgreSQL ") + e->descricao());
    QVERIFY(op.mensagens.isEmpty() && op.perguntas.isEmpty());
}

void TstAberturaBanco::servidorInacessivelPerguntaOQueFazer_data()
{
    QTest::addColumn<QList<EscolhaFalhaServidor>>("escolhas");
    QTest::addColumn<bool>("servidorAparece"); // before the first answer
    QTest::addColumn<QString>("resultado");    // "servidor", "local" or "sair"
    using E = EscolhaFalhaServidor;
    QTest::newRow("tentar de novo: o servidor apareceu")
        << QList<E>{E::TentarNovamente} << true << "servidor";
    QTest::newRow("tentar de novo, ainda fora, e sair")
        << QList<E>{E::TentarNovamente, E::Sair} << false << "sair";
    QTest::newRow("usar o banco local") << QList<E>{E::UsarBancoLocal} << false << "local";
    QTest::newRow("sair") << QList<E>{E::Sair} << false << "sair";
}

void TstAberturaBanco::servidorInacessivelPerguntaOQueFazer()
{
    QFETCH(QList<EscolhaFalhaServidor>, escolhas);
    QFETCH(bool, servidorAparece);
    QFETCH(QString, resultado);
    // Only the row where the server appears needs a running cluster; the others need nothing
    // listening.
    if (servidorAparece && !m_servidor.disponivel())
        QSKIP(qPrintable(m_semServidor));
    // A socket folder where nothing listens yet; the server "comes up" as its socket appears.
    QTemporaryDir pasta;
    EnderecoServidor e = m_servidor.endereco(QStringLiteral("postgres"));
    // The real socket path is kept, and the configured host becomes an empty temporary folder, so
    // connecting fails until the link exists.
    const QString soquete = e.host + QStringLiteral("/.s.PGSQL.5432");
    e.host = pasta.path();
    configurarServidor(e);
    Operador op;
    op.escolhas = escolhas;
    if (servidorAparece)
        op.antesDeEscolher = [&] {
            // A symbolic link to the real socket inside the empty folder makes the server
            // reachable on the next try.
            QVERIFY(QFile::link(soquete, pasta.filePath(QStringLiteral(".s.PGSQL.5432"))));
        };
    const BancoInicial b = abrirBancoInicial(e, m_local->path(), op.perguntasAbertura());

    // Each failed try asks exactly once; for example, TentarNovamente then Sair shows two
    // messages.
    QCOMPARE(op.mensagens.size(), escolhas.size());
    for (const QString &m : op.mensagens) {
        QVERIFY2(m.startsWith(QStringLiteral("O banco de dados do servidor PostgreSQL %1\nnão "
                                             "pode ser usado agora:\n\n")
                                  .arg(e.descricao())),
                 qPrintable(m));
        QVERIFY2(m.contains(QStringLiteral("\"Usar Banco Local\"")), qPrintable(m));
    }
    // No password prompt appears, because the address's own user connects without one.
    QVERIFY(op.perguntas.isEmpty());
    if (resultado == QLatin1String("sair")) {
        QVERIFY(!b.dm);
    } else {
        QVERIFY(b.dm && b.dm->TabelasAbertas);
        const bool local = resultado == QLatin1String("local");
        QCOMPARE(b.dm->database().motor(), local ? Motor::SQLite : Motor::PostgreSQL);
        QCOMPARE(b.localNestaSessao, local);
        QCOMPARE(b.rotulo(), local ? QStringLiteral("Banco de Dados Local nesta sessão")
                                   : QStringLiteral("Servidor PostgreSQL ") + e.descricao());
    }
    // The choice is for this session: the setting still names the server.
    QCOMPARE(lerLocalBanco(), LocalBanco::Servidor);
}

void TstAberturaBanco::enderecoIncompletoNaoETentado()
{
    // A server is chosen and a database name saved, but no host is stored; servidorConfigurado
    // still returns an address, and opening it ends with one message and no module.
    gravarLocalBanco(LocalBanco::Servidor);
    gravarBancoNome(QStringLiteral("ventrix"));
    const std::optional<EnderecoServidor> e = servidorConfigurado();
    QVERIFY(e);
    Operador op;
    const BancoInicial b = abrirBancoInicial(e, m_local->path(), op.perguntasAbertura());
    QVERIFY(!b.dm);
    QCOMPARE(op.mensagens.size(), 1);
    QVERIFY2(op.mensagens.first().contains(
                 QStringLiteral("O endereço do servidor nas configurações está incompleto.\n"
                                "Informe o servidor do banco de dados.")),
             qPrintable(op.mensagens.first()));
}

void TstAberturaBanco::senhaPedidaSoQuandoOServidorExige_data()
{
    QTest::addColumn<bool>("noPgpass");
    QTest::addColumn<QList<QString>>("senhas"); // typed, in order
    QTest::addColumn<bool>("abre");
    // With the pgpass file holding the password, no prompt appears at all.
    QTest::newRow("guardada no arquivo do libpq") << true << QList<QString>{} << true;
    QTest::newRow("digitada") << false << QList<QString>{Senha} << true;
    QTest::newRow("errada, depois certa")
        << false << QList<QString>{QStringLiteral("errada"), Senha} << true;
    // Cancelling leads to the failure choice, which the empty escolhas list answers with Sair.
    QTest::newRow("caixa cancelada") << false << QList<QString>{Cancelar} << false;
}

void TstAberturaBanco::senhaPedidaSoQuandoOServidorExige()
{
    QFETCH(bool, noPgpass);
    QFETCH(QList<QString>, senhas);
    QFETCH(bool, abre);
    if (!m_senhaExigida)
        QSKIP(qPrintable(m_semServidor));
    usarPgpass(noPgpass);
    const std::optional<EnderecoServidor> e = novoBancoComSenha();
    QVERIFY2(e, qPrintable(m_servidor.motivo()));
    configurarServidor(*e);
    Operador op;
    op.senhas = senhas;
    const BancoInicial b = abrirBancoInicial(*e, m_local->path(), op.perguntasAbertura());

    QStringList esperadas;
    // The first prompt is plain and later ones add the refusal line; for example, "errada" then
    // Senha expects the plain prompt followed by the refused one.
    for (int i = 0; i < senhas.size(); ++i)
        esperadas << perguntaSenha(*e, i > 0);
    QCOMPARE(op.perguntas, esperadas);
    QCOMPARE(perguntaSenha(*e, false),
             QStringLiteral("Senha para o servidor PostgreSQL %1:").arg(e->descricao()));
    QCOMPARE(perguntaSenha(*e, true),
             QStringLiteral("O servidor recusou a senha.\nSenha para o servidor PostgreSQL %1:")
                 .arg(e->descricao()));
    if (abre) {
        QVERIFY(b.dm && b.dm->TabelasAbertas);
        QCOMPARE(b.dm->database().motor(), Motor::PostgreSQL);
        QVERIFY(op.mensagens.isEmpty());
        // The typed password serves this session's connection again.
        QVERIFY(b.dm->FecharTabelas());
        QVERIFY2(b.dm->AbrirTabelas(), qPrintable(b.dm->ultimoErro()));
    } else {
        QVERIFY(!b.dm); // the operator then chose to quit
        QCOMPARE(op.mensagens.size(), 1);
        QVERIFY2(op.mensagens.first().contains(QStringLiteral("~/.pgpass")),
                 qPrintable(op.mensagens.first()));
    }
    // No message or prompt may echo the password, in any row.
    for (const QString &m : op.mensagens + op.perguntas)
        QVERIFY(!m.contains(Senha));
    semSenhaNasConfiguracoes();
}

void TstAberturaBanco::janelaNoServidorONomeiaNoTituloERecusaBackup()
{
    if (!m_servidor.disponivel())
        QSKIP(qPrintable(m_semServidor));
    const std::optional<EnderecoServidor> e = m_servidor.novoBanco();
    QVERIFY(e);
    configurarServidor(*e);
    MessagesRecorder rec;
    TfrmPrincipal w(opcoesDeTeste(m_local->path()));
    QVERIFY(w.iniciado());
    QCOMPARE(w.windowTitle(), QStringLiteral("Ventrix [Versão: %1] - Servidor PostgreSQL %2")
                                  .arg(QStringLiteral(VENTRIX_VERSION), e->descricao()));
    QVERIFY(rec.messages.isEmpty());

    // "&Backup" says why it does not apply instead of opening its dialog.
    bool abriu = false;
    // This is queued before the trigger, so if Backup opened a modal dialog it would run inside
    // that dialog's event loop, reject it and set abriu.
    QTimer::singleShot(0, [&abriu] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            abriu = true;
            d->reject();
        }
    });
    w.acao(TfrmPrincipal::Acao::Backup)->trigger();
    // When no dialog opened, the queued check runs here instead and finds no modal widget.
    QCoreApplication::processEvents();
    QVERIFY(!abriu);
    QCOMPARE(rec.texts(), QStringList{BancoDados::MensagemCopiaSoLocal});

    // The dialog itself refuses too, writing nothing.
    rec.clear();
    // The dialog is built directly on the window's data module to check its own refusal, apart
    // from the menu action.
    TfrmBackup dlg(w.dm());
    const QString destino = m_local->filePath(QStringLiteral("copia.zip"));
    dlg.caminhoEscolhido(destino);
    QVERIFY(dlg.btIniciar->isEnabled());
    dlg.btIniciar->click();
    QCOMPARE(rec.texts(), QStringList{BancoDados::MensagemCopiaSoLocal});
    QVERIFY(!dlg.emAndamento());
    QVERIFY(!QFile::exists(destino));
}

void TstAberturaBanco::janelaComServidorForaUsaBancoLocalOuSai_data()
{
    QTest::addColumn<int>("botao");
    QTest::newRow("Usar Banco Local") << 1;
    QTest::newRow("Sair") << 2;
}

void TstAberturaBanco::janelaComServidorForaUsaBancoLocalOuSai()
{
    QFETCH(int, botao);
    QTemporaryDir semServidor;
    // An empty temporary folder is used as host, with no socket in it, so the connection fails
    // while the window starts.
    configurarServidor(
        {semServidor.path(), 5432, QStringLiteral("ventrix"), QStringLiteral("ana")});
    MessagesRecorder rec;
    // The recorder answers the failure message with this button index, in option order: 1 is "Usar
    // Banco Local" and 2 is "Sair".
    rec.escolhas << botao;
    TfrmPrincipal w(opcoesDeTeste(m_local->path()));
    QCOMPARE(rec.messages.size(), 1);
    QCOMPARE(rec.last().caption, QStringLiteral("Erro"));
    QCOMPARE(rec.last().opcoes,
             (QStringList{QStringLiteral("Tentar Novamente"), QStringLiteral("Usar Banco Local"),
                          QStringLiteral("Sair")}));
    // The message names the address as user@host:port/database.
    QVERIFY(
        rec.last().text.contains(QStringLiteral("ana@%1:5432/ventrix").arg(semServidor.path())));
    if (botao == 2) {
        QVERIFY(!w.iniciado());
        return;
    }
    QVERIFY(w.iniciado());
    QCOMPARE(w.dm().database().motor(), Motor::SQLite);
    QCOMPARE(w.dm().pastaDados(), m_local->path());
    QVERIFY2(w.windowTitle().endsWith(QStringLiteral(" - Banco de Dados Local nesta sessão")),
             qPrintable(w.windowTitle()));
    // Falling back to local for this session leaves the stored setting on the server.
    QCOMPARE(lerLocalBanco(), LocalBanco::Servidor);
}

void TstAberturaBanco::janelaPedeSenhaSemMostrarOQueSeDigita()
{
    if (!m_senhaExigida)
        QSKIP(qPrintable(m_semServidor));
    const std::optional<EnderecoServidor> e = novoBancoComSenha();
    QVERIFY2(e, qPrintable(m_servidor.motivo()));
    configurarServidor(*e);
    MessagesRecorder rec;
    QString titulo;
    QLineEdit::EchoMode eco = QLineEdit::Normal;
    // This is scheduled before the window is built, because the password box opens during its
    // construction and the queued answer runs inside that box's event loop.
    responderSenha(Senha, &titulo, &eco);
    TfrmPrincipal w(opcoesDeTeste(m_local->path()));
    QVERIFY(w.iniciado());
    QCOMPARE(titulo, QStringLiteral("Senha do Servidor"));
    QCOMPARE(eco, QLineEdit::Password);
    QVERIFY(rec.messages.isEmpty());
    QVERIFY(w.windowTitle().endsWith(e->descricao()));
    semSenhaNasConfiguracoes();
}

// Settings and data go to a folder of this run alone (set before the application reads its
// standard paths), so neither the user's files nor other test programs are touched.
int main(int argc, char **argv)
{
    QTemporaryDir casa;
    // Without a valid temporary folder the run stops with status 1 before any settings path is
    // set.
    if (!casa.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(casa.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    TstAberturaBanco teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}
#include "tst_abertura_banco.moc"
