#include "testrun/diario_teste.h"

#include "data/cabecalho_avaliacao.h"
#include "data/data_module.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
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

bool lerAmostra(QDataStream &s, TDados &dados)
{
    qint32 numero = 0;
    s >> numero;
    if (s.status() != QDataStream::Ok || numero != dados.NumAmostras + 1 || numero > MaxAmostras)
        return false;
    TAmostra a;
    for (int codigo = 0; codigo < NumCamposAmostra; ++codigo) {
        double v = 0;
        s >> v;
        if (!std::isfinite(v))
            return false;
        GravarCampo(a, codigo, v);
    }
    quint16 fcMax = 0;
    qint32 fcMaxAmostra = 0;
    s >> fcMax >> fcMaxAmostra;
    if (s.status() != QDataStream::Ok || !s.atEnd() || fcMaxAmostra < 0 || fcMaxAmostra > numero)
        return false;
    dados.Amostras[numero] = a;
    dados.NumAmostras = numero;
    dados.FCMaxAtingida = fcMax;
    dados.FCMaxAmostra = fcMaxAmostra;
    return true;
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

std::optional<DiarioLido> LerDiario(const QString &caminho, QString *erro)
{
    const auto falha = [&](const QString &motivo) -> std::optional<DiarioLido> {
        if (erro)
            *erro = msgErroDiario(caminho, motivo);
        return std::nullopt;
    };
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return falha(f.errorString());
    // A journal holds at most a header and 1440 samples of a few hundred bytes each.
    constexpr qint64 TamanhoMaximoArquivo = 64LL << 20;
    if (f.size() > TamanhoMaximoArquivo)
        return falha(QStringLiteral("arquivo grande demais para um diário"));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return falha(f.errorString());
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
        if (!temCabecalho)
            ok = tipo == quint8(Tipo::Cabecalho) && lerCabecalho(s, d);
        else if (tipo == quint8(Tipo::Amostra))
            ok = lerAmostra(s, *d.dados);
        else if (tipo == quint8(Tipo::Descartado))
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

QString PastaDiariosDe(const QString &pastaDados)
{
    return QDir(pastaDados).filePath(PastaDiarios);
}

QStringList ArquivosDiario(const QString &pastaDados)
{
    QStringList nomes = QDir(PastaDiariosDe(pastaDados))
                            .entryList({QLatin1Char('*') + Extensao}, QDir::Files, QDir::Name);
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
    QString motivo;
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_WRONLY | O_APPEND);
    if (fd < 0) {
        if (erro)
            *erro = msgErroDiario(caminho, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const bool ok = escreverTudo(fd, registro(payloadDescartado()), motivo);
    const bool fechado = ::close(fd) == 0;
    if ((!ok || !fechado) && erro)
        *erro = msgErroDiario(caminho, ok ? QStringLiteral("falha ao fechar") : motivo);
    return ok && fechado;
}

bool RemoverDiariosDescartados(const QString &pastaDados, QString *erro)
{
    bool tudo = true;
    for (const QString &nome : ArquivosDiario(pastaDados)) {
        const QString caminho = CaminhoDiario(pastaDados, nome);
        if (caminho.isEmpty())
            continue;
        const std::optional<DiarioLido> d = LerDiario(caminho, nullptr);
        if (!d || !d->descartado)
            continue;
        if (!QFile::remove(caminho)) {
            tudo = false;
            if (erro)
                *erro = MsgDiarioNaoRemovido(caminho);
        }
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

QString MsgDiarioNaoRemovido(const QString &caminho)
{
    return msgErroDiario(caminho, QStringLiteral("não foi possível removê-lo"));
}

QString ObsRecuperada(const QString &obs)
{
    const QString base = obs.trimmed();
    return base.isEmpty() ? MarcaRecuperada : base + QLatin1Char(' ') + MarcaRecuperada;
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

void DiarioTeste::fecharEscritor()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_parar = true;
        }
        m_mudou.notify_all();
        m_thread.join();
    }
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
    fecharEscritor();
    if (!QFile::remove(m_caminho)) {
        if (erro)
            *erro = MsgDiarioNaoRemovido(m_caminho);
        return false;
    }
    return true;
}

bool DiarioTeste::marcarDescartado(QString *erro)
{
    const bool escrito = esperar();
    fecharEscritor();
    if (!escrito) {
        if (erro)
            *erro = this->erro();
        return false;
    }
    return MarcarDiarioDescartado(m_caminho, erro);
}
