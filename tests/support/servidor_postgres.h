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
#include <QUrl>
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
        desconectarAdministracao();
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

    // The address as ventrix-cli's --database takes it, the socket folder percent-encoded
    // (concatenated: the encoded folder holds "%2F", which arg() would take for a marker).
    static QString url(const EnderecoServidor &e)
    {
        return QStringLiteral("postgresql://") + e.usuario + QLatin1Char('@') +
               QString::fromLatin1(QUrl::toPercentEncoding(e.host)) + QLatin1Char(':') +
               QString::number(e.porta) + QLatin1Char('/') + e.banco;
    }

    // A new empty database; nothing when it cannot be created (see motivo()).
    std::optional<EnderecoServidor> novoBanco()
    {
        if (!conectarAdministracao())
            return std::nullopt;
        const QString nome = QStringLiteral("teste%1").arg(++m_bancos);
        QSqlQuery q(QSqlDatabase::database(m_conexaoAdmin, false));
        // Copying the template's files is the faster way for the small databases of tests.
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + nome +
                    (m_copiaArquivos ? QStringLiteral(" STRATEGY FILE_COPY") : QString()))) {
            m_motivo = q.lastError().text();
            return std::nullopt;
        }
        return endereco(nome);
    }

    // One statement as the cluster's superuser on its database "postgres": the first value of
    // its first row ("" when it returns no row); nothing when it fails (see motivo()).
    std::optional<QString> comoAdministrador(const QString &sql)
    {
        if (!conectarAdministracao())
            return std::nullopt;
        QSqlQuery q(QSqlDatabase::database(m_conexaoAdmin, false));
        if (!q.exec(sql)) {
            m_motivo = q.lastError().text();
            return std::nullopt;
        }
        return q.next() ? q.value(0).toString() : QString();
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

    // One connection to the maintenance database serves every novoBanco().
    bool conectarAdministracao()
    {
        if (m_administracao)
            return true;
        bool ok = false;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(Motores::driver(Motor::PostgreSQL), m_conexaoAdmin);
            const EnderecoServidor e = endereco(QStringLiteral("postgres"));
            db.setHostName(e.host);
            db.setPort(e.porta);
            db.setDatabaseName(e.banco);
            db.setUserName(e.usuario);
            ok = db.open();
            if (ok) {
                QSqlQuery q(db);
                m_copiaArquivos = q.exec(QStringLiteral("SHOW server_version_num")) && q.next() &&
                                  q.value(0).toInt() >= 150000;
            } else {
                m_motivo = db.lastError().text();
            }
        }
        if (!ok)
            QSqlDatabase::removeDatabase(m_conexaoAdmin);
        m_administracao = ok;
        return ok;
    }

    void desconectarAdministracao()
    {
        if (!m_administracao)
            return;
        QSqlDatabase::database(m_conexaoAdmin, false).close();
        QSqlDatabase::removeDatabase(m_conexaoAdmin);
        m_administracao = false;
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
    const QString m_conexaoAdmin =
        QStringLiteral("servidor-postgres-admin-%1").arg(quintptr(this), 0, 16);
    bool m_administracao = false; // the connection is open
    bool m_copiaArquivos = false; // CREATE DATABASE takes STRATEGY (PostgreSQL 15 on)
};
