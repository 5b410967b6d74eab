#pragma once
// Faults of the database's surroundings for tests: another program (or station) holding the
// database's write lock, and a disk that takes no more bytes.
#include "data/data_module.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// Another connection that holds the database's write lock while alive (as another program
// writing the file, or another station holding the tables of a server, would): the data
// module's statements fail once its wait for a lock, shortened here to 50 ms, runs out.
class BloqueioExterno
{
public:
    explicit BloqueioExterno(TfrmDM &dm) : m_nome(QStringLiteral("bloqueio-externo"))
    {
        const QSqlDatabase conexao = dm.database().conexao();
        if (Motores::deConexao(conexao) == Motor::PostgreSQL)
            bloquearTabelas(conexao);
        else
            bloquearArquivo(dm);
    }
    ~BloqueioExterno()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }
    BloqueioExterno(const BloqueioExterno &) = delete;
    BloqueioExterno &operator=(const BloqueioExterno &) = delete;

private:
    void bloquearArquivo(TfrmDM &dm)
    {
        QSqlQuery espera(dm.database().conexao());
        QVERIFY(espera.exec(QStringLiteral("PRAGMA busy_timeout = 50")));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setDatabaseName(dm.arquivoBanco());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(q.lastError().text()));
    }

    // Every table, for reading too, as SQLite's exclusive lock holds the whole file.
    void bloquearTabelas(const QSqlDatabase &conexao)
    {
        QSqlQuery espera(conexao);
        QVERIFY(espera.exec(QStringLiteral("SET lock_timeout = 50")));
        QSqlDatabase db = QSqlDatabase::cloneDatabase(conexao, m_nome);
        QVERIFY(db.open());
        QStringList tabelas;
        for (const Esquema::Tabela &t : Esquema::tabelas())
            tabelas << t.nome;
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        QVERIFY2(q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE")
                            .arg(tabelas.join(QStringLiteral(", ")))),
                 qPrintable(q.lastError().text()));
    }

    QString m_nome;
};

#ifdef Q_OS_UNIX
// While alive, no file of this process may grow beyond `bytes`: a write beyond fails as on a
// full disk (the signal that would end the process is ignored meanwhile).
class LimiteTamanhoArquivo
{
public:
    explicit LimiteTamanhoArquivo(rlim_t bytes)
    {
        m_sinal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_antes);
        rlimit novo = m_antes;
        novo.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &novo) == 0;
    }
    ~LimiteTamanhoArquivo()
    {
        setrlimit(RLIMIT_FSIZE, &m_antes);
        std::signal(SIGXFSZ, m_sinal);
    }
    LimiteTamanhoArquivo(const LimiteTamanhoArquivo &) = delete;
    LimiteTamanhoArquivo &operator=(const LimiteTamanhoArquivo &) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_antes{};
    void (*m_sinal)(int) = nullptr;
    bool m_ok = false;
};
#endif
