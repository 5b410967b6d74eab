#include "app/ui/single_instance.h"

#include "data/folder_lock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

namespace
{
constexpr int TempoConexaoMs = 500;
constexpr int TentativasConexao = 6; // the first copy may still be starting up
} // namespace

InstanciaUnica::InstanciaUnica(const QString &pasta, const QString &nome, QObject *parent)
    : QObject(parent)
{
    QDir().mkpath(pasta);
    const QString caminho = QDir(pasta).absoluteFilePath(nome + QStringLiteral(".lock"));
    // The socket name carries a digest of the lock's path: one name per user and data folder.
    const QByteArray resumo =
        QCryptographicHash::hash(caminho.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    m_nomeServidor = nome + QLatin1Char('-') + QString::fromLatin1(resumo);
    m_trava = std::make_unique<QLockFile>(caminho);
    m_trava->setStaleLockTime(0); // only a lock whose owner is gone is stale
    connect(&m_servidor, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_servidor.nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            s->disconnectFromServer();
            emit ativacaoPedida();
        }
    });
}

InstanciaUnica::~InstanciaUnica()
{
    m_servidor.close();
}

bool InstanciaUnica::primeira()
{
    m_erro.clear();
    switch (ArquivosPasta::obterTrava(*m_trava, &m_erro)) {
    case ArquivosPasta::Trava::Obtida:
        QLocalServer::removeServer(m_nomeServidor); // a socket left by a copy that crashed
        m_servidor.listen(m_nomeServidor);
        return true;
    case ArquivosPasta::Trava::EmUso:
        pedirAtivacao();
        break;
    case ArquivosPasta::Trava::Falha:
        break;
    }
    return false;
}

bool InstanciaUnica::pedirAtivacao()
{
    for (int i = 0; i < TentativasConexao; ++i) {
        QLocalSocket socket;
        socket.connectToServer(m_nomeServidor);
        if (socket.waitForConnected(TempoConexaoMs)) {
            socket.write("ativar\n");
            socket.waitForBytesWritten(TempoConexaoMs);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}
