#pragma once
// A private PostgreSQL cluster for tests: initdb in a temporary folder, the server started with
// pg_ctl on a local socket in that folder only (no TCP port, so clusters of tests running at the
// same time never meet), trust authentication for its one user, and stopped by stop() or the
// destructor. When the tests run as root (initdb refuses root) the cluster runs as the system
// user "postgres" through runuser. One cluster serves a whole test program: start it in
// initTestCase, take a fresh database per test with novoBanco().
//
// Without the PostgreSQL programs disponivel() is false and motivo() says why, so server rows
// can skip with that message.
#include "data/motor.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

class ServidorPostgres
{
public:
    static constexpr int Porta = 5432; // names the socket file in the private folder only
    static inline const QString Usuario = QStringLiteral("ventrix");

    ServidorPostgres() = default;
    ~ServidorPostgres() { stop(); }
    ServidorPostgres(const ServidorPostgres &) = delete;
    ServidorPostgres &operator=(const ServidorPostgres &) = delete;

    bool start()
    {
        const QString initdb = programa(QStringLiteral("initdb"));
        m_pgCtl = programa(QStringLiteral("pg_ctl"));
        if (initdb.isEmpty() || m_pgCtl.isEmpty())
            return falhar(QStringLiteral("PostgreSQL programs (initdb, pg_ctl) not installed"));
        if (!QSqlDatabase::isDriverAvailable(Motores::driver(Motor::PostgreSQL)))
            return falhar(QStringLiteral("Qt's QPSQL driver not installed"));
        m_pasta = std::make_unique<QTemporaryDir>();
        if (!m_pasta->isValid() || !entregarPasta())
            return falhar(QStringLiteral("cannot prepare the cluster folder"));
        const QString dados = m_pasta->filePath(QStringLiteral("dados"));
        if (!rodar(initdb,
                   {QStringLiteral("-D"), dados, QStringLiteral("-A"), QStringLiteral("trust"),
                    QStringLiteral("-U"), Usuario, QStringLiteral("-E"), QStringLiteral("UTF8"),
                    QStringLiteral("--locale=C"), QStringLiteral("--no-sync")}))
            return false;
        const QString opcoes = QStringLiteral("-k %1 -c listen_addresses= -p %2 -c fsync=off")
                                   .arg(m_pasta->path())
                                   .arg(Porta);
        if (!rodar(m_pgCtl, {QStringLiteral("-D"), dados, QStringLiteral("-o"), opcoes,
                             QStringLiteral("-l"), m_pasta->filePath(QStringLiteral("log")),
                             QStringLiteral("-w"), QStringLiteral("start")}))
            return false;
        m_dados = dados;
        return true;
    }

    void stop()
    {
        if (m_dados.isEmpty())
            return;
        rodar(m_pgCtl, {QStringLiteral("-D"), m_dados, QStringLiteral("-m"),
                        QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
        m_dados.clear();
    }

    bool disponivel() const { return !m_dados.isEmpty(); }
    QString motivo() const { return m_motivo; }

    // The address of a database of this cluster.
    EnderecoServidor endereco(const QString &banco) const
    {
        EnderecoServidor e;
        e.host = m_pasta ? m_pasta->path() : QString();
        e.porta = Porta;
        e.banco = banco;
        e.usuario = Usuario;
        return e;
    }

    // A new empty database; nothing when it cannot be created (see motivo()).
    std::optional<EnderecoServidor> novoBanco()
    {
        const QString nome = QStringLiteral("teste%1").arg(++m_bancos);
        if (!comoAdministrador(QStringLiteral("CREATE DATABASE ") + nome))
            return std::nullopt;
        return endereco(nome);
    }

    // One statement as the cluster's superuser on its database "postgres": the first value of
    // its first row ("" when it returns no row); nothing when it fails (see motivo()).
    std::optional<QString> comoAdministrador(const QString &sql)
    {
        const QString conexao = QStringLiteral("servidor-postgres-admin");
        std::optional<QString> r;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(Motores::driver(Motor::PostgreSQL), conexao);
            const EnderecoServidor e = endereco(QStringLiteral("postgres"));
            db.setHostName(e.host);
            db.setPort(e.porta);
            db.setDatabaseName(e.banco);
            db.setUserName(e.usuario);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql))
                    r = q.next() ? q.value(0).toString() : QString();
                else
                    m_motivo = q.lastError().text();
            } else {
                m_motivo = db.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(conexao);
        return r;
    }

private:
    // On PATH, else in Debian's versioned folder.
    static QString programa(const QString &nome)
    {
        const QString noPath = QStandardPaths::findExecutable(nome);
        if (!noPath.isEmpty())
            return noPath;
        QDir versoes(QStringLiteral("/usr/lib/postgresql"));
        const QStringList lista =
            versoes.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString &v : lista) {
            const QString p = versoes.filePath(v + QStringLiteral("/bin/") + nome);
            if (QFileInfo(p).isExecutable())
                return p;
        }
        return {};
    }

    static bool comoRoot()
    {
#ifdef Q_OS_UNIX
        return ::geteuid() == 0;
#else
        return false;
#endif
    }

    // As root the folder goes to the system user postgres, who runs the cluster.
    bool entregarPasta()
    {
#ifdef Q_OS_UNIX
        if (!comoRoot())
            return true;
        const passwd *pw = ::getpwnam("postgres");
        if (!pw)
            return false;
        return ::chown(QFile::encodeName(m_pasta->path()).constData(), pw->pw_uid, pw->pw_gid) == 0;
#else
        return true;
#endif
    }

    bool rodar(const QString &programa, QStringList argumentos)
    {
        QString executavel = programa;
        if (comoRoot()) {
            argumentos.prepend(programa);
            argumentos.prepend(QStringLiteral("--"));
            argumentos.prepend(QStringLiteral("postgres"));
            argumentos.prepend(QStringLiteral("-u"));
            executavel = QStringLiteral("runuser");
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(executavel, argumentos);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return falhar(QStringLiteral("%1 failed: %2")
                              .arg(QFileInfo(programa).fileName(),
                                   QString::fromLocal8Bit(p.readAll()).right(400)));
        return true;
    }

    bool falhar(const QString &motivo)
    {
        m_motivo = motivo;
        return false;
    }

    std::unique_ptr<QTemporaryDir> m_pasta;
    QString m_pgCtl;
    QString m_dados;
    QString m_motivo;
    int m_bancos = 0;
};
