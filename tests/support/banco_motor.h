#pragma once
// A new empty database on either engine, for tests and benchmarks: the SQLite file of a new
// temporary folder, or a new database of one private PostgreSQL cluster (started by
// iniciarServidor() or at the first server database asked for, and stopped with this object).
// Without the PostgreSQL programs there is no server database and motivo() says why.
#include "data/data_module.h"
#include "support/servidor_postgres.h"

#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

// Where a database is: the data folder of an SQLite file, or a database of a server.
struct LocalBanco {
    QString pasta; // SQLite only
    std::optional<EnderecoServidor> servidor;

    Motor motor() const { return servidor ? Motor::PostgreSQL : Motor::SQLite; }

    // A data module opened on it; every call opens it anew, as another program would.
    std::unique_ptr<TfrmDM> abrir() const
    {
        return servidor ? std::make_unique<TfrmDM>(*servidor) : std::make_unique<TfrmDM>(pasta);
    }

    // The options that name it on ventrix-cli's command line.
    QStringList opcoesCli() const
    {
        if (servidor)
            return {QStringLiteral("--database"), ServidorPostgres::url(*servidor)};
        return {QStringLiteral("--data"), pasta};
    }
};

class BancosDeTeste
{
public:
    // Starts the cluster once; false (see motivo()) when it cannot run here.
    bool iniciarServidor()
    {
        if (!m_tentado) {
            m_tentado = true;
            if (!m_servidor.start())
                m_semServidor =
                    QStringLiteral("no PostgreSQL server for the tests: ") + m_servidor.motivo();
        }
        m_motivo = m_semServidor;
        return m_servidor.disponivel();
    }

    // A new empty database of that engine; nothing when there is none (see motivo()). The
    // SQLite folders last until parar().
    std::optional<LocalBanco> novo(Motor motor)
    {
        LocalBanco local;
        if (motor == Motor::SQLite) {
            const QTemporaryDir &pasta = *m_pastas.emplace_back(std::make_unique<QTemporaryDir>());
            if (!pasta.isValid())
                return falhar(QStringLiteral("no temporary folder: ") + pasta.errorString());
            local.pasta = pasta.filePath(QStringLiteral("dados"));
            return local;
        }
        if (!iniciarServidor())
            return std::nullopt;
        local.servidor = m_servidor.novoBanco();
        if (!local.servidor)
            return falhar(QStringLiteral("no new database on the test server: ") +
                          m_servidor.motivo());
        return local;
    }

    QString motivo() const { return m_motivo; }

    void parar()
    {
        m_servidor.stop();
        m_pastas.clear();
    }

private:
    std::nullopt_t falhar(const QString &motivo)
    {
        m_motivo = motivo;
        return std::nullopt;
    }

    ServidorPostgres m_servidor;
    std::vector<std::unique_ptr<QTemporaryDir>> m_pastas;
    bool m_tentado = false;
    QString m_semServidor;
    QString m_motivo;
};
