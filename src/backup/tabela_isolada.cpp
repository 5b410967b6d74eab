/*
 * Implements both ends of the stream described in tabela_isolada.h. On the helper side, enviar
 * opens a Paradox::Tabela and writes the mark, the field list, the record count, every value and
 * the end mark, passing its buffer to the output in chunks of about 64 KiB. On the calling side,
 * TabelaParadoxIsolada starts the helper with QProcess and takes every byte through garantir,
 * lerBytes and lerNumero, which bound the total by m_limite and the helper's silence by
 * tempoMaximoSilencio(). Callers run abrir, then proximoRegistro once per record, then concluir.
 * Each failure goes through falhar, which keeps the first message and kills a running helper.
 */
#include "backup/tabela_isolada.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <atomic>
#include <cstring>
#include <limits>

namespace
{
// concluir checks the closing mark, so a stream that stops early never passes as a complete table.
const QByteArray Inicio("VPX1");
const QByteArray Fim("FIM!");

// This is the kind byte that leads each value. proximoRegistro rejects any other byte as a stream
// out of format.
enum Tipo : quint8 { Branco = 0, Inteiro = 1, Real = 2, Texto = 3, Dia = 4, SemValor = 5 };

// Most bytes of one text in the stream: a memo of TamanhoMaximoMemo bytes, 3 UTF-8 bytes each.
constexpr qint64 TamanhoMaximoTexto = 3 * Paradox::TamanhoMaximoMemo;
// The stream holds at most a few bytes per byte of the table's files (a whole number takes 9
// bytes for a field of at least 1, a text 3 per byte); more means records share a memo over and
// over, which no sound table does.
constexpr qint64 BytesPorByteDoArquivo = 16;
// This is headroom for the field list and the marks. For a 2048-byte .db with no .mb, the limit is
// 16 × 2048 + 1048576 = 1081344 bytes.
constexpr qint64 FolgaDoFluxo = 1024 * 1024;
// At most this many bytes of the helper's standard error become the error message.
constexpr int MaximoErro = 2000;

// These writers are the big-endian counterparts of qFromBigEndian in lerNumero, so both ends agree
// on byte order.
void escreverU16(QByteArray &b, quint16 v)
{
    char d[2];
    qToBigEndian(v, d);
    b.append(d, 2);
}

void escreverU32(QByteArray &b, quint32 v)
{
    char d[4];
    qToBigEndian(v, d);
    b.append(d, 4);
}

void escreverI64(QByteArray &b, qint64 v)
{
    char d[8];
    qToBigEndian(v, d);
    b.append(d, 8);
}

void escreverValor(QByteArray &b, const Paradox::ValorParadox &v)
{
    // This is tested before the variant's type because these values are null but still differ from
    // a blank field.
    if (v.semValor) {
        b.append(char(SemValor));
        return;
    }
    switch (v.valor.typeId()) {
    case QMetaType::LongLong:
        b.append(char(Inteiro));
        escreverI64(b, v.valor.toLongLong());
        return;
    case QMetaType::Double: {
        b.append(char(Real));
        const double d = v.valor.toDouble();
        qint64 bits = 0;
        // The double travels as its raw 8 bytes, and proximoRegistro copies them back the same
        // way, so the value arrives bit for bit.
        std::memcpy(&bits, &d, sizeof d);
        escreverI64(b, bits);
        return;
    }
    case QMetaType::QString: {
        const QByteArray texto = v.valor.toString().toUtf8();
        b.append(char(Texto));
        // The length counts UTF-8 bytes, not characters. The reader refuses lengths above
        // TamanhoMaximoTexto before reading the text.
        escreverU32(b, quint32(texto.size()));
        b.append(texto);
        return;
    }
    case QMetaType::QDate:
        b.append(char(Dia));
        // The reader turns this number back with QDate::fromJulianDay and fails on a day that
        // gives an invalid date.
        escreverI64(b, v.valor.toDate().toJulianDay());
        return;
    // A null QVariant, meaning a blank field, ends here along with any other type.
    default:
        b.append(char(Branco));
    }
}

bool gravarTudo(QIODevice &saida, const QByteArray &b)
{
    // A short write counts as a failure, which is how a closed pipe is noticed.
    return saida.write(b) == b.size();
}
} // namespace

namespace TabelaIsolada
{
namespace
{
// The value is atomic, so it can be set and read from different threads without a data race.
std::atomic<int> g_silencio{30};
} // namespace

int tempoMaximoSilencio()
{
    return g_silencio.load();
}

void definirTempoMaximoSilencio(int segundos)
{
    // The value is clamped to at least 1 second, so a timeout of 0 or a negative one is never
    // passed to the waits.
    g_silencio.store(std::max(segundos, 1));
}

bool enviar(const QString &arquivoDb, const QString &arquivoMb, QIODevice &saida, QString *erro)
{
    Paradox::Tabela tabela;
    if (!tabela.abrir(arquivoDb, arquivoMb)) {
        *erro = tabela.erro();
        return false;
    }
    // The whole header is built in the buffer before any record is read.
    QByteArray b = Inicio;
    escreverU16(b, quint16(tabela.campos().size()));
    for (const Paradox::Campo &c : tabela.campos()) {
        const QByteArray nome = c.nome.toLatin1();
        b.append(char(c.tipo));
        escreverU16(b, quint16(nome.size()));
        b.append(nome);
    }
    escreverU32(b, quint32(tabela.numRegistros()));
    for (int r = 0; r < tabela.numRegistros(); ++r) {
        if (!tabela.lerRegistro(r)) {
            *erro = tabela.erro();
            return false;
        }
        for (int i = 0; i < tabela.campos().size(); ++i) {
            Paradox::ValorParadox v;
            if (!tabela.valor(i, &v)) {
                *erro = QStringLiteral("registro %1: %2").arg(r + 1).arg(tabela.erro());
                return false;
            }
            escreverValor(b, v);
        }
        // The buffer is flushed once it reaches 64 KiB, which keeps memory bounded for large
        // tables. The remainder leaves with the end mark.
        if (b.size() >= 64 * 1024) {
            if (!gravarTudo(saida, b)) {
                *erro = QStringLiteral("a saída foi fechada");
                return false;
            }
            b.clear();
        }
    }
    // The end mark is written only after every record. On any earlier failure it is absent, and
    // concluir on the other side fails.
    b.append(Fim);
    if (!gravarTudo(saida, b)) {
        *erro = QStringLiteral("a saída foi fechada");
        return false;
    }
    return true;
}

QString programa()
{
#ifdef Q_OS_WIN
    const QString nome = QStringLiteral("ventrix-paradox.exe");
#else
    const QString nome = QStringLiteral("ventrix-paradox");
#endif
    // The folder of the running program is tried first.
    const QDir pasta(QCoreApplication::applicationDirPath());
    const QString aoLado = pasta.filePath(nome);
    if (QFileInfo(aoLado).isExecutable())
        return aoLado;
#ifdef VENTRIX_PARADOX_INSTALADO
    // An installed program: the helper is no user command and sits in the folder of the
    // installation's internal programs (../libexec/ventrix from the executables' folder).
    const QString instalado =
        QDir(pasta.filePath(QStringLiteral(VENTRIX_PARADOX_INSTALADO))).filePath(nome);
    if (QFileInfo(instalado).isExecutable())
        return QDir::cleanPath(instalado);
#endif
    // If no candidate is executable, this path is still returned, so the start failure in abrir
    // names it.
    return aoLado;
}
} // namespace TabelaIsolada

TabelaParadoxIsolada::TabelaParadoxIsolada() = default;

TabelaParadoxIsolada::~TabelaParadoxIsolada()
{
    // The destructor waits up to 5 seconds for the killed helper, so no running process outlives
    // the object.
    if (m_processo && m_processo->state() != QProcess::NotRunning) {
        m_processo->kill();
        m_processo->waitForFinished(5000);
    }
}

bool TabelaParadoxIsolada::falhar(const QString &erro)
{
    // Only the first message is kept, so the cause is not overwritten by later failures of the
    // same read.
    if (m_erro.isEmpty())
        m_erro = erro;
    if (m_processo && m_processo->state() != QProcess::NotRunning) {
        m_processo->kill();
        m_processo->waitForFinished(5000);
    }
    return false;
}

int TabelaParadoxIsolada::indiceCampo(const QString &nome) const
{
    for (int i = 0; i < m_campos.size(); ++i)
        if (m_campos[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TabelaParadoxIsolada::abrir(const QString &arquivoDb, const QString &arquivoMb)
{
    m_erro.clear();
    // The limit scales with the sizes of the table's files. A missing .mb adds nothing.
    m_limite =
        BytesPorByteDoArquivo * (QFileInfo(arquivoDb).size() +
                                 (QFileInfo::exists(arquivoMb) ? QFileInfo(arquivoMb).size() : 0)) +
        FolgaDoFluxo;
    m_processo = std::make_unique<QProcess>();
    m_processo->setProcessChannelMode(QProcess::SeparateChannels);
    m_processo->start(TabelaIsolada::programa(), {arquivoDb, arquivoMb});
    // The helper gets up to 30 seconds to start.
    if (!m_processo->waitForStarted(30000))
        return falhar(QStringLiteral("o leitor de tabelas Paradox (%1) não pôde ser iniciado: %2")
                          .arg(QDir::toNativeSeparators(TabelaIsolada::programa()),
                               m_processo->errorString()));
    QByteArray marca;
    quint16 numCampos = 0;
    // If lerBytes failed, garantir has already recorded why, and that message is kept. Otherwise
    // the mark was wrong.
    if (!lerBytes(Inicio.size(), &marca) || marca != Inicio || !lerNumero(&numCampos))
        return falhar(m_erro.isEmpty() ? QStringLiteral("o leitor de tabelas Paradox respondeu "
                                                        "fora do formato")
                                       : m_erro);
    if (numCampos < 1 || numCampos > 255)
        return falhar(QStringLiteral("o leitor de tabelas Paradox respondeu fora do formato"));
    for (int i = 0; i < numCampos; ++i) {
        quint8 tipo = 0;
        quint16 tamanhoNome = 0;
        QByteArray nome;
        // falhar has already run inside garantir on these failures, so the function just returns
        // false.
        if (!lerNumero(&tipo) || !lerNumero(&tamanhoNome) || !lerBytes(tamanhoNome, &nome))
            return false;
        Paradox::Campo c;
        c.tipo = tipo;
        c.nome = QString::fromLatin1(nome);
        m_campos << c;
    }
    quint32 registros = 0;
    if (!lerNumero(&registros))
        return false;
    // The count must fit an int, because m_numRegistros and m_entregues are ints.
    if (registros > quint32(std::numeric_limits<int>::max()))
        return falhar(QStringLiteral("o leitor de tabelas Paradox respondeu fora do formato"));
    m_numRegistros = int(registros);
    return true;
}

bool TabelaParadoxIsolada::garantir(qint64 bytes)
{
    // The cumulative limit is checked before any waiting. With 1000000 bytes consumed, a request
    // for 200000 against a limit of 1081344 fails without buffering anything.
    if (m_lidos + bytes > m_limite)
        return falhar(QStringLiteral("a tabela rende mais dados do que seus arquivos podem ter"));
    while (m_buffer.size() < bytes) {
        // Up to 256 KiB more than needed is asked for, to save round trips. The surplus stays in
        // m_buffer for later calls.
        const QByteArray chegou = m_processo->read(bytes - m_buffer.size() + 256 * 1024);
        if (!chegou.isEmpty()) {
            m_buffer += chegou;
            continue;
        }
        if (m_processo->state() == QProcess::NotRunning ||
            !m_processo->waitForReadyRead(TabelaIsolada::tempoMaximoSilencio() * 1000)) {
            // Data may have arrived just before the helper exited or the wait ran out, so the loop
            // reads it before giving up.
            if (m_processo->bytesAvailable() > 0)
                continue;
            // The helper is still running but has been silent for too long, so it is taken as
            // hung, and falhar kills it.
            if (m_processo->state() != QProcess::NotRunning)
                return falhar(QStringLiteral("a leitura da tabela parou por mais de %1 segundos "
                                             "(o arquivo parece danificado)")
                                  .arg(TabelaIsolada::tempoMaximoSilencio()));
            // The helper has ended. The process is reaped, and a crash gets a fixed message; a
            // normal exit reports the helper's own error text, or that the stream ended early.
            m_processo->waitForFinished(5000);
            const QString motivo =
                QString::fromUtf8(m_processo->readAllStandardError().left(MaximoErro)).trimmed();
            if (m_processo->exitStatus() != QProcess::NormalExit)
                return falhar(QStringLiteral("o leitor de tabelas Paradox parou no meio da "
                                             "leitura (o arquivo parece danificado)"));
            return falhar(motivo.isEmpty() ? QStringLiteral("a tabela terminou antes do fim")
                                           : motivo);
        }
    }
    return true;
}

bool TabelaParadoxIsolada::lerBytes(qint64 n, QByteArray *bytes)
{
    if (!garantir(n))
        return false;
    *bytes = m_buffer.left(n);
    m_buffer.remove(0, n);
    // m_lidos counts consumed bytes, not buffered ones, so the limit applies to what the caller
    // actually takes.
    m_lidos += n;
    return true;
}

template <class T> bool TabelaParadoxIsolada::lerNumero(T *valor)
{
    QByteArray b;
    if (!lerBytes(sizeof(T), &b))
        return false;
    *valor = qFromBigEndian<T>(b.constData());
    return true;
}

bool TabelaParadoxIsolada::proximoRegistro(QList<Paradox::ValorParadox> *valores)
{
    // Reading past the last record is an error rather than an empty result.
    if (m_entregues >= m_numRegistros)
        return falhar(QStringLiteral("a tabela não tem mais registros"));
    valores->clear();
    for (const Paradox::Campo &c : std::as_const(m_campos)) {
        Paradox::ValorParadox v;
        // The type comes from the field list in the header; the kind byte only tells how the value
        // is encoded.
        v.tipo = c.tipo;
        quint8 tipo = 0;
        if (!lerNumero(&tipo))
            return false;
        switch (tipo) {
        case Branco:
            break;
        case Inteiro: {
            qint64 n = 0;
            if (!lerNumero(&n))
                return false;
            v.valor = n;
            break;
        }
        case Real: {
            qint64 bits = 0;
            if (!lerNumero(&bits))
                return false;
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            v.valor = d;
            break;
        }
        case Texto: {
            quint32 tamanho = 0;
            QByteArray texto;
            if (!lerNumero(&tamanho))
                return false;
            // The length is checked before lerBytes, so a huge declared text fails at once instead
            // of being waited for. The bound is 3 MiB.
            if (tamanho > TamanhoMaximoTexto)
                return falhar(QStringLiteral("um texto da tabela é grande demais"));
            if (!lerBytes(tamanho, &texto))
                return false;
            v.valor = QString::fromUtf8(texto);
            break;
        }
        case Dia: {
            qint64 dia = 0;
            if (!lerNumero(&dia))
                return false;
            const QDate d = QDate::fromJulianDay(dia);
            if (!d.isValid())
                return falhar(QStringLiteral("o leitor de tabelas Paradox respondeu fora do "
                                             "formato"));
            v.valor = d;
            break;
        }
        case SemValor:
            v.semValor = true;
            break;
        default:
            // An unknown kind means the reader and the helper no longer agree on positions in the
            // stream.
            return falhar(QStringLiteral("o leitor de tabelas Paradox respondeu fora do formato"));
        }
        valores->append(v);
    }
    ++m_entregues;
    return true;
}

bool TabelaParadoxIsolada::concluir()
{
    QByteArray marca;
    // Every record must have been taken before the end mark is read. The helper then has the
    // silence timeout to exit normally with code 0.
    if (m_entregues != m_numRegistros || !lerBytes(Fim.size(), &marca) || marca != Fim)
        return falhar(m_erro.isEmpty()
                          ? QStringLiteral("o leitor de tabelas Paradox respondeu fora do formato")
                          : m_erro);
    if (!m_processo->waitForFinished(TabelaIsolada::tempoMaximoSilencio() * 1000))
        return falhar(QStringLiteral("o leitor de tabelas Paradox não terminou"));
    if (m_processo->exitStatus() != QProcess::NormalExit || m_processo->exitCode() != 0)
        return falhar(QStringLiteral("o leitor de tabelas Paradox terminou com erro"));
    return true;
}
