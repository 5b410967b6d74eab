#include "core/arquivo_saida.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>

namespace
{
// Beside the database file: its lock (the data module's name for it) and SQLite's journals.
const QStringList SufixosDoBanco{QString(), QStringLiteral(".lock"), QStringLiteral("-journal"),
                                 QStringLiteral("-wal"), QStringLiteral("-shm")};
// The system's own limit on a chain of symbolic links.
constexpr int MaxLigacoes = 40;

#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
constexpr Qt::CaseSensitivity Grafia = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity Grafia = Qt::CaseSensitive;
#endif

// The file system's reading of a name: Qt reads a name that starts with ':' as one of the
// program's built-in resources, the system as a file in the current folder; an output is always
// the latter, so the checks and the write see the same file.
QString caminhoNoDisco(const QString &caminho)
{
    return caminho.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + caminho : caminho;
}

QString pastaReal(const QString &pasta)
{
    const QString real = QFileInfo(pasta).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QFileInfo(pasta).absoluteFilePath()) : real;
}

QString naPastaReal(const QString &caminho)
{
    const QFileInfo info(caminho);
    return QDir(pastaReal(info.path())).filePath(info.fileName());
}

// The file a write to `caminho` reaches, in the two readings of a path: as the system resolves
// it (".." after a linked folder leads out of the link's target) and with ".." removed from the
// text first. Symbolic links to the file are followed, as QSaveFile follows them, even when
// their target does not exist yet (a journal).
QStringList destinos(const QString &caminho)
{
    QFileInfo info(caminhoNoDisco(QDir::fromNativeSeparators(caminho)));
    for (int i = 0; i < MaxLigacoes && info.isSymLink(); ++i)
        info.setFile(info.symLinkTarget());
    const QString alvo = info.filePath();
    return {naPastaReal(alvo),
            naPastaReal(QDir::cleanPath(QDir::current().absoluteFilePath(alvo)))};
}

const QString MotivoBanco = QStringLiteral("o arquivo faz parte do banco de dados do programa");
const QString MotivoNaoComum =
    QStringLiteral("o destino já existe e não é um arquivo comum (é um dispositivo, uma fila, uma "
                   "pasta ou outro arquivo especial); escolha outro nome");
} // namespace

namespace
{
// Why the name cannot be examined, in the operator's words.
QString motivoSemExame(int erro)
{
    switch (erro) {
    case EACCES:
        return QStringLiteral("sem permissão para acessar a pasta do arquivo");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    case ELOOP:
        return QStringLiteral("o nome leva a um ciclo de ligações simbólicas");
    case ENAMETOOLONG:
        return QStringLiteral("o nome é longo demais");
    default:
        return QStringLiteral("o destino não pôde ser examinado (erro %1 do sistema)").arg(erro);
    }
}
} // namespace

QString motivoDestinoRecusado(const QString &caminho)
{
    // stat follows every symbolic link, as the write does: the file that would be replaced.
    struct stat info = {};
    if (::stat(QFile::encodeName(caminho).constData(), &info) != 0)
        return errno == ENOENT ? QString() : motivoSemExame(errno); // absent: a new file
    return S_ISREG(info.st_mode) ? QString() : MotivoNaoComum;
}

bool destinoNaoComum(const QString &caminho)
{
    return !motivoDestinoRecusado(caminho).isEmpty();
}

bool arquivoDoBanco(const QString &caminho, const QString &arquivoBanco)
{
    if (arquivoBanco.isEmpty())
        return false;
    const QStringList alvos = destinos(caminho);
    for (const QString &sufixo : SufixosDoBanco)
        for (const QString &protegido : destinos(arquivoBanco + sufixo))
            for (const QString &alvo : alvos)
                if (alvo.compare(protegido, Grafia) == 0)
                    return true;
    return false;
}

ArquivoSaida::ArquivoSaida(const QString &caminho, const QString &arquivoBanco)
    : m_caminho(caminho), m_arquivoBanco(arquivoBanco), m_arquivo(caminhoNoDisco(caminho))
{
}

bool ArquivoSaida::falhar(const QString &motivo)
{
    if (m_erro.isEmpty())
        m_erro = mensagemFalhaGravacao(m_caminho, motivo);
    if (m_arquivo.isOpen()) {
        // Discards the temporary file now; the target keeps what it had.
        m_arquivo.cancelWriting();
        m_arquivo.commit();
    }
    return false;
}

bool ArquivoSaida::abrir()
{
    if (m_caminho.isEmpty())
        return falhar(QStringLiteral("nenhum nome de arquivo"));
    if (arquivoDoBanco(m_caminho, m_arquivoBanco))
        return falhar(MotivoBanco);
    if (const QString motivo = motivoDestinoRecusado(m_caminho); !motivo.isEmpty())
        return falhar(motivo);
    // Unbuffered: a failed write is seen at the write itself, not in a flush at the end.
    if (!m_arquivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return falhar(m_arquivo.errorString());
    return true;
}

bool ArquivoSaida::escrever(const QByteArray &bloco)
{
    if (!m_erro.isEmpty())
        return false;
    if (!m_arquivo.isOpen())
        return falhar(QStringLiteral("o arquivo não foi aberto"));
    // Each pass writes at least one byte; a short write (the disk filling up) is repeated so the
    // next write reports why it stopped.
    for (qint64 feito = 0; feito < bloco.size();) {
        const qint64 n = m_arquivo.write(bloco.constData() + feito, bloco.size() - feito);
        if (n <= 0)
            return falhar(m_arquivo.errorString());
        feito += n;
    }
    return true;
}

bool ArquivoSaida::concluir()
{
    if (!m_erro.isEmpty())
        return false;
    if (!m_arquivo.isOpen())
        return falhar(QStringLiteral("o arquivo não foi aberto"));
    if (!m_arquivo.flush() || m_arquivo.error() != QFileDevice::NoError)
        return falhar(m_arquivo.errorString());
    // Asked again just before the rename: what took the name while the file was written (a
    // device node, a FIFO, a link to one) is never replaced.
    if (const QString motivo = motivoDestinoRecusado(m_caminho); !motivo.isEmpty())
        return falhar(motivo);
    if (!m_arquivo.commit())
        return falhar(m_arquivo.errorString());
    return true;
}

QString gravarArquivoSaida(const QString &caminho, const QString &arquivoBanco,
                           const QByteArray &conteudo)
{
    ArquivoSaida arquivo(caminho, arquivoBanco);
    if (arquivo.abrir() && arquivo.escrever(conteudo) && arquivo.concluir())
        return {};
    return arquivo.erro();
}

QString mensagemFalhaGravacao(const QString &caminho, const QString &motivo)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.")
        .arg(QDir::toNativeSeparators(caminho), motivo);
}
