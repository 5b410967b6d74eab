#include "testrun/diario_teste.h"

#include "core/format.h"
#include "data/cabecalho_avaliacao.h"
#include "data/data_module.h"
#include "registry/protocolo_regras.h"
#include "testrun/limites_amostra.h"
#include "testrun/nova_avaliacao_regras.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace
{
constexpr char Marca[8] = {'V', 'X', 'D', 'I', 'A', 'R', '0', '1'};
constexpr int TamanhoMarca = 8;
constexpr int TamanhoPrefixo = 8; // length + CRC
// No record comes near this: a larger length is damage, not a record.
constexpr quint32 TamanhoMaximoRegistro = 1 << 20;
const QString Extensao = QStringLiteral(".vxd");

enum class Tipo : quint8 { Cabecalho = 1, Amostra = 2, Descartado = 3 };

quint32 Crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> tabela = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (char b : bytes)
        crc = tabela[(crc ^ quint8(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void escreverLE(QByteArray &saida, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        saida.append(char((v >> (8 * i)) & 0xFF));
}

quint32 lerLE(const char *p)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

QByteArray registro(const QByteArray &payload)
{
    QByteArray r;
    r.reserve(TamanhoPrefixo + payload.size());
    escreverLE(r, quint32(payload.size()));
    escreverLE(r, Crc32(payload));
    r.append(payload);
    return r;
}

void prepararStream(QDataStream &s)
{
    s.setVersion(QDataStream::Qt_6_0);
    s.setByteOrder(QDataStream::LittleEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

// The header fields of the evaluation record, by the evaluation header's one list of fields
// (those the record holds); their number first, so a journal of another list is refused.
void escreverCamposDados(QDataStream &s, const TDados &d)
{
    AvMestreLinha linha;
    qint32 n = 0;
    for (const CampoCabecalho &c : CamposCabecalho())
        n += c.temDados();
    s << n;
    for (const CampoCabecalho &c : CamposCabecalho()) {
        if (!c.temDados())
            continue;
        c.deDados(d, linha);
        std::visit([&](auto membro) { s << linha.*membro; }, c.linha);
    }
}

bool lerCamposDados(QDataStream &s, TDados &d)
{
    qint32 n = 0;
    s >> n;
    qint32 esperados = 0;
    for (const CampoCabecalho &c : CamposCabecalho())
        esperados += c.temDados();
    if (n != esperados)
        return false;
    AvMestreLinha linha;
    for (const CampoCabecalho &c : CamposCabecalho()) {
        if (!c.temDados())
            continue;
        std::visit([&](auto membro) { s >> linha.*membro; }, c.linha);
        c.paraDados(linha, d);
    }
    return s.status() == QDataStream::Ok;
}

template <class P, class F> void camposProtocolo(P &p, F &&f)
{
    f(p.Protocolo), f(p.Nome), f(p.TipoErgometro), f(p.TipoEstagio), f(p.NumEstagios);
    f(p.UnidCarga), f(p.DuracaoTotal), f(p.Rpm);
}

template <class E, class F> void camposEstagio(E &e, F &&f)
{
    f(e.Duracao), f(e.DuracaoFim), f(e.Carga), f(e.CargaKgfm), f(e.CargaIncr), f(e.Inclinacao);
    f(e.InclinacaoIncr);
}

template <class C, class F> void camposCabecalhoDiario(C &c, F &&f)
{
    f(c.inicio), f(c.nomeAvaliado), f(c.nomeGrupo), f(c.tempoAmostragem), f(c.amostrasMinuto);
    f(c.aquisicaoFC), f(c.ic);
}

QByteArray payloadCabecalho(const CabecalhoDiario &c, const TDados &d, const TProtocolo &p)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    prepararStream(s);
    const auto escrever = [&s](const auto &v) { s << v; };
    s << quint8(Tipo::Cabecalho);
    camposCabecalhoDiario(c, escrever);
    escreverCamposDados(s, d);
    camposProtocolo(p, escrever);
    const int n = std::clamp(int(p.NumEstagios), 0, MaxEstagios);
    for (int i = 1; i <= n; ++i)
        camposEstagio(p.Estagios[i], escrever);
    return b;
}

QByteArray payloadAmostra(const TDados &d, int numero)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    prepararStream(s);
    s << quint8(Tipo::Amostra) << qint32(numero);
    const TAmostra &a = d.Amostras[numero];
    for (int codigo = 0; codigo < NumCamposAmostra; ++codigo)
        s << ValorCampo(a, codigo);
    s << d.FCMaxAtingida << d.FCMaxAmostra;
    return b;
}

QByteArray payloadDescartado()
{
    return QByteArray(1, char(Tipo::Descartado));
}

bool lerCabecalho(QDataStream &s, DiarioLido &d)
{
    const auto ler = [&s](auto &v) { s >> v; };
    camposCabecalhoDiario(d.cabecalho, ler);
    if (!lerCamposDados(s, *d.dados))
        return false;
    camposProtocolo(*d.protocolo, ler);
    if (s.status() != QDataStream::Ok || d.protocolo->NumEstagios < 0 ||
        d.protocolo->NumEstagios > MaxEstagios || d.cabecalho.tempoAmostragem < 1 ||
        d.cabecalho.tempoAmostragem > 60)
        return false;
    for (int i = 1; i <= d.protocolo->NumEstagios; ++i)
        camposEstagio(d.protocolo->Estagios[i], ler);
    return s.status() == QDataStream::Ok && s.atEnd();
}

// What a test could not have started from: the sampling figures the test start derives from the
// sampling period, a weight the test start refuses, an RPM the protocol editor does not take
// (the loads are bounded through it).
QString cabecalhoImplausivel(const DiarioLido &d)
{
    const int esperadas = AmostrasPorMinuto(d.cabecalho.tempoAmostragem);
    if (d.cabecalho.amostrasMinuto != esperadas)
        return QStringLiteral("o cabeçalho diz %1 amostras por minuto com amostras de %2 s")
            .arg(d.cabecalho.amostrasMinuto)
            .arg(d.cabecalho.tempoAmostragem);
    using namespace FaixasCorporais;
    const double peso = d.dados->Peso;
    // The test start refuses a weight outside a person's range; one read from a forged header
    // would divide every VO2 of the evaluation.
    if (!(peso >= PesoMinimo && peso <= PesoMaximo))
        return QStringLiteral("o avaliado do diário tem peso %1 kg, fora da faixa de %2 a %3 kg")
            .arg(Formato::geral(peso), Formato::geral(PesoMinimo), Formato::geral(PesoMaximo));
    if (d.protocolo->Rpm < 0 || d.protocolo->Rpm > Protocolos::RpmMaximo)
        return QStringLiteral("o protocolo do diário tem RPM %1, fora do limite de 0 a %2")
            .arg(d.protocolo->Rpm)
            .arg(Protocolos::RpmMaximo);
    return {};
}

// The fields a running test leaves at 0 in a sample (the analysis computes them): every field
// but those the acquisition sets when it closes the sample.
bool campoDaAquisicao(int codigo)
{
    using namespace Amostra;
    switch (codigo) {
    case SeqAmostra:
    case TempoTotal:
    case Carga:
    case CargaKgfm:
    case Inclinacao:
    case VE:
    case VEMed:
    case VE4:
    case FC:
    case PFCMaxima:
    case VO2RelCarga:
        return true;
    default:
        return false;
    }
}

enum class LeituraAmostra { Lida, Ilegivel, Implausivel };

// A sample record: readable (its number the next one, every value finite) and plausible (what
// the acquisition could have closed: its number and time, the sample limits, zeros where the
// test writes none). An implausible sample says why in `motivo`.
LeituraAmostra lerAmostra(QDataStream &s, DiarioLido &d, QString &motivo)
{
    TDados &dados = *d.dados;
    qint32 numero = 0;
    s >> numero;
    if (s.status() != QDataStream::Ok || numero != dados.NumAmostras + 1 || numero > MaxAmostras)
        return LeituraAmostra::Ilegivel;
    TAmostra a;
    QString foraDoCampo;
    for (int codigo = 0; codigo < NumCamposAmostra; ++codigo) {
        double v = 0;
        s >> v;
        if (!std::isfinite(v))
            return LeituraAmostra::Ilegivel;
        GravarCampo(a, codigo, v);
        // A value its field cannot hold (a heart rate of 1e300 in 16 bits) or one the test
        // never writes.
        if (foraDoCampo.isEmpty() &&
            (ValorCampo(a, codigo) != v || (!campoDaAquisicao(codigo) && v != 0)))
            foraDoCampo = QStringLiteral("o campo %1 tem o valor %2, impossível numa amostra")
                              .arg(NomeCampoAmostra(codigo), Formato::geral(v));
    }
    quint16 fcMax = 0;
    qint32 fcMaxAmostra = 0;
    s >> fcMax >> fcMaxAmostra;
    if (s.status() != QDataStream::Ok || !s.atEnd() || fcMaxAmostra < 0 || fcMaxAmostra > numero)
        return LeituraAmostra::Ilegivel;
    if (foraDoCampo.isEmpty() && a.SeqAmostra != numero)
        foraDoCampo = QStringLiteral("o número da amostra é %1").arg(a.SeqAmostra);
    if (foraDoCampo.isEmpty() && a.TempoTotal != qint64(numero) * d.cabecalho.tempoAmostragem)
        foraDoCampo = QStringLiteral("o tempo da amostra é %1 s, não %2 s")
                          .arg(a.TempoTotal)
                          .arg(qint64(numero) * d.cabecalho.tempoAmostragem);
    if (foraDoCampo.isEmpty())
        foraDoCampo = ForaDosLimitesAmostra(a, *d.protocolo);
    if (!foraDoCampo.isEmpty()) {
        motivo = QStringLiteral("a amostra %1 não é plausível: %2").arg(numero).arg(foraDoCampo);
        return LeituraAmostra::Implausivel;
    }
    dados.Amostras[numero] = a;
    dados.NumAmostras = numero;
    dados.FCMaxAtingida = fcMax;
    dados.FCMaxAmostra = fcMaxAmostra;
    return LeituraAmostra::Lida;
}

bool escreverTudo(int fd, const QByteArray &bytes, QString &erro)
{
    const char *p = bytes.constData();
    qsizetype resta = bytes.size();
    while (resta > 0) {
        const ssize_t n = ::write(fd, p, size_t(resta));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            erro = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        p += n;
        resta -= n;
    }
    if (::fdatasync(fd) != 0) {
        erro = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

// A new file's name must itself be durable: the folder is synced too.
bool sincronizarPasta(const QString &pasta)
{
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// The lock a journal's writer holds for its whole life: an open-file-description lock on the
// whole file (fcntl F_OFD_SETLK), so it belongs to the descriptor, goes when the descriptor
// closes (also when the process is killed) and conflicts between two descriptors of one process
// as between two processes. Taken without waiting.
struct flock travaInteira(short tipo)
{
    struct flock trava = {};
    trava.l_type = tipo;
    trava.l_whence = SEEK_SET;
    trava.l_start = 0;
    trava.l_len = 0; // to the end, however far the file grows
    return trava;
}

bool travar(int fd)
{
    struct flock trava = travaInteira(F_WRLCK);
    return ::fcntl(fd, F_OFD_SETLK, &trava) == 0;
}

// Whether a failed lock means that the file system keeps no record locks (some network and
// FUSE mounts), rather than that another descriptor holds it.
bool travaIndisponivel(int erro)
{
    return erro == ENOLCK || erro == EINVAL || erro == EOPNOTSUPP || erro == ENOSYS;
}

// Whether another descriptor holds the writer's lock, asked without taking any lock.
bool travadoPorOutro(int fd)
{
    struct flock trava = travaInteira(F_RDLCK);
    return ::fcntl(fd, F_OFD_GETLK, &trava) == 0 && trava.l_type != F_UNLCK;
}

// A journal holds at most a header and 1440 samples of a few hundred bytes each.
constexpr qsizetype TamanhoMaximoArquivo = 64 << 20;

const QString &msgNaoComum()
{
    static const QString texto = QStringLiteral("não é um arquivo comum (um dispositivo, uma "
                                                "fila ou uma pasta), não é lido");
    return texto;
}

// The bytes of an open regular file, from its start (whatever the descriptor's offset), never
// more than a journal can hold, counted by the bytes read.
std::optional<QByteArray> lerDescritor(int fd, QString &motivo)
{
    QByteArray bytes;
    char bloco[64 * 1024];
    for (;;) {
        const ssize_t n = ::pread(fd, bloco, sizeof bloco, off_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            motivo = QString::fromLocal8Bit(std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0)
            return bytes;
        if (bytes.size() + n > TamanhoMaximoArquivo) {
            motivo = QStringLiteral("arquivo grande demais para um diário");
            return std::nullopt;
        }
        bytes.append(bloco, n);
    }
}

// The bytes of a journal file. Only a regular file is read (a name linked to a device or a FIFO
// is refused before it is opened, and the opened descriptor is checked again), never more than
// a journal can hold, counted by the bytes read: a device reports a size of 0 and never ends.
// `emUso` (when given) tells whether a live writer holds the file's lock; `arquivo` receives
// the opened file's status.
std::optional<QByteArray> lerArquivoComum(const QString &caminho, QString &motivo, bool *emUso,
                                          struct stat *arquivo)
{
    const QByteArray nome = QFile::encodeName(caminho);
    struct stat info = {};
    if (::stat(nome.constData(), &info) != 0) {
        motivo = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        motivo = msgNaoComum();
        return std::nullopt;
    }
    // Non-blocking: a name switched to a FIFO meanwhile never holds the open.
    const int fd = ::open(nome.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        motivo = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    const auto fechar = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &info) != 0) {
        motivo = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        motivo = msgNaoComum();
        return std::nullopt;
    }
    *arquivo = info;
    // A writer's lock on it: the test is still running. Only asked, never taken, so a reader
    // never stands in a writer's way.
    if (emUso)
        *emUso = travadoPorOutro(fd);
    return lerDescritor(fd, motivo);
}

QString msgErroDiario(const QString &caminho, const QString &motivo)
{
    return QStringLiteral("Erro no diário do teste %1: %2").arg(caminho, motivo);
}
} // namespace

CabecalhoDiario CabecalhoDoTeste(const TfrmDM &dm, const TDados &dados, const EstadoTeste &estado)
{
    CabecalhoDiario c;
    c.inicio = QDateTime::currentDateTime();
    if (const std::optional<AvaliadoLinha> pessoa = dm.avaliado(dados.Avaliado))
        c.nomeAvaliado = pessoa->NomeAval;
    if (const std::optional<GrupoLinha> grupo = dm.grupo(dados.Grupo))
        c.nomeGrupo = grupo->Nome;
    c.tempoAmostragem = estado.TempoAmostragem;
    c.amostrasMinuto = estado.AmostrasMinuto;
    c.aquisicaoFC = estado.AquisicaoFC;
    c.ic = estado.IC;
    return c;
}

// --- Reading ---------------------------------------------------------------------------------

namespace
{
// A journal from its bytes (read from `caminho`).
std::optional<DiarioLido> interpretarDiario(const QByteArray &bytes, const QString &caminho,
                                            QString *erro)
{
    const auto falha = [&](const QString &motivo) -> std::optional<DiarioLido> {
        if (erro)
            *erro = msgErroDiario(caminho, motivo);
        return std::nullopt;
    };
    if (bytes.size() < TamanhoMarca || std::memcmp(bytes.constData(), Marca, TamanhoMarca) != 0)
        return falha(QStringLiteral("não é um diário de teste"));

    DiarioLido d;
    d.nome = QFileInfo(caminho).fileName();
    d.dados = std::make_unique<TDados>();
    d.protocolo = std::make_unique<TProtocolo>();
    bool temCabecalho = false;
    qsizetype pos = TamanhoMarca;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < TamanhoPrefixo) {
            d.caudaDescartada = true;
            break;
        }
        const quint32 tamanho = lerLE(bytes.constData() + pos);
        const quint32 crc = lerLE(bytes.constData() + pos + 4);
        if (tamanho == 0 || tamanho > TamanhoMaximoRegistro ||
            qsizetype(tamanho) > bytes.size() - pos - TamanhoPrefixo) {
            d.caudaDescartada = true;
            break;
        }
        const QByteArray payload = bytes.mid(pos + TamanhoPrefixo, tamanho);
        if (Crc32(payload) != crc) {
            d.caudaDescartada = true;
            break;
        }
        QDataStream s(payload);
        prepararStream(s);
        quint8 tipo = 0;
        s >> tipo;
        bool ok = false;
        if (!temCabecalho) {
            ok = tipo == quint8(Tipo::Cabecalho) && lerCabecalho(s, d);
            const QString motivo = ok ? cabecalhoImplausivel(d) : QString();
            if (!motivo.isEmpty())
                return falha(motivo);
        } else if (tipo == quint8(Tipo::Amostra)) {
            // A whole record, its CRC right, that holds impossible values was written so: the
            // journal is refused whole, never stored in part.
            QString motivo;
            const LeituraAmostra leitura = lerAmostra(s, d, motivo);
            if (leitura == LeituraAmostra::Implausivel)
                return falha(motivo);
            ok = leitura == LeituraAmostra::Lida;
        } else if (tipo == quint8(Tipo::Descartado))
            ok = d.descartado = s.atEnd();
        if (!ok) {
            if (!temCabecalho)
                break;
            d.caudaDescartada = true;
            break;
        }
        temCabecalho = true;
        pos += TamanhoPrefixo + tamanho;
    }
    if (!temCabecalho)
        return falha(QStringLiteral("o cabeçalho do diário está ilegível"));
    return d;
}
} // namespace

std::optional<DiarioLido> LerDiario(const QString &caminho, QString *erro)
{
    QString motivo;
    bool emUso = false;
    struct stat arquivo = {};
    const std::optional<QByteArray> lidos = lerArquivoComum(caminho, motivo, &emUso, &arquivo);
    if (!lidos) {
        if (erro)
            *erro = msgErroDiario(caminho, motivo);
        return std::nullopt;
    }
    std::optional<DiarioLido> d = interpretarDiario(*lidos, caminho, erro);
    if (d) {
        d->emUso = emUso;
        d->dispositivo = quint64(arquivo.st_dev);
        d->inode = quint64(arquivo.st_ino);
    }
    return d;
}

QString PastaDiariosDe(const QString &pastaDados)
{
    return QDir(pastaDados).filePath(PastaDiarios);
}

QStringList ArquivosDiario(const QString &pastaDados)
{
    // Devices, FIFOs and broken links too (QDir's "system" entries): listed, so the reader
    // reports them instead of leaving them unseen.
    QStringList nomes =
        QDir(PastaDiariosDe(pastaDados))
            .entryList({QLatin1Char('*') + Extensao}, QDir::Files | QDir::System, QDir::Name);
    // Only names a journal can have, so every listed name can be given back to CaminhoDiario.
    nomes.removeIf([&](const QString &nome) { return CaminhoDiario(pastaDados, nome).isEmpty(); });
    return nomes;
}

QString CaminhoDiario(const QString &pastaDados, const QString &nome)
{
    static const QRegularExpression nomeValido(QStringLiteral("^[A-Za-z0-9_-]{1,100}\\.vxd$"));
    if (!nomeValido.match(nome).hasMatch())
        return {};
    return QDir(PastaDiariosDe(pastaDados)).filePath(nome);
}

bool MarcarDiarioDescartado(const QString &caminho, QString *erro)
{
    // Under a claim, like a store: never a journal a running test or a recoverer holds, never
    // one already stored and removed.
    ReservaDiario reserva;
    return reserva.reservar(caminho, erro) && reserva.marcarDescartado(erro);
}

bool RemoverDiariosDescartados(const QString &pastaDados, QString *erro)
{
    bool tudo = true;
    for (const QString &nome : ArquivosDiario(pastaDados)) {
        const QString caminho = CaminhoDiario(pastaDados, nome);
        if (caminho.isEmpty())
            continue;
        const std::optional<DiarioLido> d = LerDiario(caminho, nullptr);
        if (!d || !d->descartado || d->emUso)
            continue;
        // Removed under a claim, and only the file read: one a recoverer holds stays.
        ReservaDiario reserva;
        if (!reserva.reservar(caminho, nullptr) || !reserva.mesmoArquivo(*d))
            continue;
        if (!reserva.remover(erro))
            tudo = false;
    }
    return tudo;
}

QString PerguntaRecuperar(const DiarioLido &diario)
{
    return QStringLiteral("Foi encontrada uma avaliação interrompida de %1 (%2, %3 amostras). "
                          "Deseja recuperá-la?")
        .arg(diario.cabecalho.nomeAvaliado,
             diario.cabecalho.inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
        .arg(diario.dados->NumAmostras);
}

QString PerguntaDescartarInterrompida(const DiarioLido &diario)
{
    return QStringLiteral("Descartar a avaliação interrompida de %1? Ela só poderá ser recuperada "
                          "até o início da próxima avaliação.")
        .arg(diario.cabecalho.nomeAvaliado);
}

QString MsgDiarioEmUso(const QString &caminho)
{
    return QStringLiteral("O diário %1 é de um teste ainda em andamento (em uso por outro programa "
                          "nesta pasta de dados); ele não é recuperado nem descartado.")
        .arg(caminho);
}

QString MsgDiarioJaGravado(const QString &caminho)
{
    return QStringLiteral("O diário %1 já foi gravado ou removido por outro programa; nada foi "
                          "gravado.")
        .arg(caminho);
}

QString MsgDiarioNaoRemovido(const QString &caminho)
{
    return msgErroDiario(caminho, QStringLiteral("não foi possível removê-lo"));
}

QString ObsRecuperada(const QString &obs)
{
    const QString base = obs.trimmed();
    return base.isEmpty() ? MarcaRecuperada : base + QLatin1Char(' ') + MarcaRecuperada;
}

// --- Claiming ----------------------------------------------------------------------------------

ReservaDiario::~ReservaDiario()
{
    liberar();
}

void ReservaDiario::liberar()
{
    if (m_fd >= 0)
        ::close(m_fd); // the lock goes with the descriptor; nothing was written through it unsynced
    m_fd = -1;
}

bool ReservaDiario::reservar(const QString &caminho, QString *erro)
{
    liberar();
    const auto falha = [&](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    // Only a regular file (asked before the open, so a device is never opened, and of the
    // opened descriptor); non-blocking, so a FIFO under the name never holds the open.
    const QByteArray nome = QFile::encodeName(caminho);
    struct stat info = {};
    if (::stat(nome.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return falha(msgErroDiario(caminho, msgNaoComum()));
    const int fd = ::open(nome.constData(), O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return falha(MsgDiarioJaGravado(caminho));
        return falha(msgErroDiario(caminho, QString::fromLocal8Bit(std::strerror(errno))));
    }
    auto fechar = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &info) != 0)
        return falha(msgErroDiario(caminho, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(info.st_mode))
        return falha(msgErroDiario(caminho, msgNaoComum()));
    if (!travar(fd)) {
        if (errno == EAGAIN || errno == EACCES)
            return falha(MsgDiarioEmUso(caminho));
        if (!travaIndisponivel(errno))
            return falha(msgErroDiario(caminho, QString::fromLocal8Bit(std::strerror(errno))));
        // A file system without record locks: claimed unlocked, as its writer wrote it.
        qWarning("Diário %s sem trava: %s", qPrintable(caminho), std::strerror(errno));
    }
    // Asked again under the lock: a recoverer that held it before unlinked the file it stored.
    if (::fstat(fd, &info) != 0)
        return falha(msgErroDiario(caminho, QString::fromLocal8Bit(std::strerror(errno))));
    if (info.st_nlink == 0)
        return falha(MsgDiarioJaGravado(caminho));
    fechar.dismiss();
    m_caminho = caminho;
    m_fd = fd;
    m_dispositivo = quint64(info.st_dev);
    m_inode = quint64(info.st_ino);
    return true;
}

std::optional<DiarioLido> ReservaDiario::ler(QString *erro) const
{
    if (m_fd < 0) {
        if (erro)
            *erro = MsgDiarioJaGravado(m_caminho);
        return std::nullopt;
    }
    QString motivo;
    const std::optional<QByteArray> lidos = lerDescritor(m_fd, motivo);
    if (!lidos) {
        if (erro)
            *erro = msgErroDiario(m_caminho, motivo);
        return std::nullopt;
    }
    std::optional<DiarioLido> d = interpretarDiario(*lidos, m_caminho, erro);
    if (d) {
        d->dispositivo = m_dispositivo;
        d->inode = m_inode;
    }
    return d;
}

bool ReservaDiario::mesmoArquivo(const DiarioLido &lido) const
{
    return m_fd >= 0 && lido.dispositivo == m_dispositivo && lido.inode == m_inode;
}

bool ReservaDiario::remover(QString *erro)
{
    if (m_fd < 0) {
        if (erro)
            *erro = MsgDiarioNaoRemovido(m_caminho);
        return false;
    }
    // Only the claimed file: a file put under its name meanwhile stays.
    const QByteArray nome = QFile::encodeName(m_caminho);
    struct stat info = {};
    const bool mesmo = ::lstat(nome.constData(), &info) == 0 &&
                       quint64(info.st_dev) == m_dispositivo && quint64(info.st_ino) == m_inode;
    const bool removido = mesmo && ::unlink(nome.constData()) == 0;
    liberar();
    if (!removido) {
        if (erro)
            *erro = MsgDiarioNaoRemovido(m_caminho);
        return false;
    }
    return true;
}

bool ReservaDiario::marcarDescartado(QString *erro)
{
    if (m_fd < 0) {
        if (erro)
            *erro = MsgDiarioJaGravado(m_caminho);
        return false;
    }
    QString motivo;
    const bool ok = escreverTudo(m_fd, registro(payloadDescartado()), motivo);
    const bool fechado = ::close(m_fd) == 0;
    m_fd = -1;
    if (!ok || !fechado) {
        if (erro)
            *erro = msgErroDiario(m_caminho, ok ? QStringLiteral("falha ao fechar") : motivo);
        return false;
    }
    return true;
}

// --- Writing ---------------------------------------------------------------------------------

std::unique_ptr<DiarioTeste> DiarioTeste::criar(const QString &pastaDados,
                                                const CabecalhoDiario &cabecalho,
                                                const TDados &dados, const TProtocolo &protocolo,
                                                QString *erro)
{
    const QString pasta = PastaDiariosDe(pastaDados);
    if (!QDir().mkpath(pasta)) {
        if (erro)
            *erro = msgErroDiario(pasta, QStringLiteral("não foi possível criar a pasta"));
        return nullptr;
    }
    // The name begins with the start, so the journals list in the order the tests began; the
    // process id keeps two programs of one second apart.
    const QString nome = QStringLiteral("%1-%2-%3%4")
                             .arg(cabecalho.inicio.toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(dados.Avaliacao)
                             .arg(::getpid())
                             .arg(Extensao);
    const QString caminho = QDir(pasta).filePath(nome);
    const int fd = ::open(QFile::encodeName(caminho).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (erro)
            *erro = msgErroDiario(caminho, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    // The writer holds the journal's lock for its whole life: a program that starts meanwhile
    // on the same data folder sees a live test, not an interrupted one. The lock goes with the
    // descriptor, so a writer killed in any way leaves no lock behind.
    if (!travar(fd)) {
        if (!travaIndisponivel(errno)) {
            const QString motivo = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            QFile::remove(caminho); // only what this call created
            if (erro)
                *erro = msgErroDiario(caminho, motivo);
            return nullptr;
        }
        // A file system without record locks (some network mounts): the test goes on as before
        // locks existed; only a program started meanwhile could take it for an interrupted one.
        qWarning("Diário %s sem trava: %s", qPrintable(caminho), std::strerror(errno));
    }
    QByteArray inicio(Marca, TamanhoMarca);
    inicio.append(registro(payloadCabecalho(cabecalho, dados, protocolo)));
    QString motivo;
    if (!escreverTudo(fd, inicio, motivo) || !sincronizarPasta(pasta)) {
        ::close(fd);
        QFile::remove(caminho); // only what this call wrote
        if (erro)
            *erro = msgErroDiario(caminho,
                                  motivo.isEmpty() ? QStringLiteral("falha ao gravar") : motivo);
        return nullptr;
    }
    return std::unique_ptr<DiarioTeste>(new DiarioTeste(caminho, fd));
}

DiarioTeste::DiarioTeste(QString caminho, int fd) : m_caminho(std::move(caminho)), m_fd(fd)
{
    m_thread = std::thread([this] { escritor(); });
}

DiarioTeste::~DiarioTeste()
{
    fecharEscritor();
}

void DiarioTeste::pararEscrita()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_parar = true;
        }
        m_mudou.notify_all();
        m_thread.join();
    }
}

void DiarioTeste::fecharEscritor()
{
    pararEscrita();
    if (m_fd >= 0) {
        if (::close(m_fd) != 0) {
            std::lock_guard lock(m_mutex);
            if (m_erro.isEmpty())
                m_erro = msgErroDiario(m_caminho, QStringLiteral("falha ao fechar"));
        }
        m_fd = -1;
    }
}

void DiarioTeste::anexarAmostra(const TDados &dados, int numero)
{
    if (numero < 1 || numero > MaxAmostras)
        return;
    QByteArray r = registro(payloadAmostra(dados, numero));
    {
        std::lock_guard lock(m_mutex);
        m_fila.push_back(std::move(r));
    }
    m_mudou.notify_all();
}

void DiarioTeste::escritor()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_mudou.wait(lock, [this] { return m_parar || !m_fila.empty(); });
        if (m_fila.empty())
            return; // stopping with nothing left
        const QByteArray r = std::move(m_fila.front());
        m_fila.pop_front();
        m_escrevendo = true;
        const bool falhou = !m_erro.isEmpty();
        lock.unlock();
        QString motivo;
        // After a failure nothing more is appended: a gap would make later samples unreadable.
        const bool ok = falhou || escreverTudo(m_fd, r, motivo);
        lock.lock();
        if (!ok && m_erro.isEmpty())
            m_erro = msgErroDiario(m_caminho, motivo);
        m_escrevendo = false;
        m_mudou.notify_all();
    }
}

bool DiarioTeste::esperar()
{
    std::unique_lock lock(m_mutex);
    m_mudou.wait(lock, [this] { return m_fila.empty() && !m_escrevendo; });
    return m_erro.isEmpty();
}

QString DiarioTeste::erro() const
{
    std::lock_guard lock(m_mutex);
    return m_erro;
}

bool DiarioTeste::remover(QString *erro)
{
    esperar();
    // Unlinked while the writer still holds the lock: no reader ever finds the journal of a
    // stored test unlocked, and so taken for an interrupted one.
    const bool removido = QFile::remove(m_caminho);
    fecharEscritor();
    if (!removido) {
        if (erro)
            *erro = MsgDiarioNaoRemovido(m_caminho);
        return false;
    }
    return true;
}

bool DiarioTeste::marcarDescartado(QString *erro)
{
    const bool escrito = esperar();
    pararEscrita();
    if (!escrito) {
        fecharEscritor();
        if (erro)
            *erro = this->erro();
        return false;
    }
    // Marked through the writer's own descriptor, under its lock: no reader finds the journal
    // unlocked and not yet marked.
    QString motivo;
    const bool marcado = escreverTudo(m_fd, registro(payloadDescartado()), motivo);
    fecharEscritor();
    if (!marcado) {
        if (erro)
            *erro = msgErroDiario(m_caminho, motivo);
        return false;
    }
    if (const QString fechamento = this->erro(); !fechamento.isEmpty()) {
        if (erro)
            *erro = fechamento;
        return false;
    }
    return true;
}
