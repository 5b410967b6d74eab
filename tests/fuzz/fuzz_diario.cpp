// The test journal reader (LerDiario) on any file. A journal is the mark, then records of
// [length][CRC-32][payload]: a record is accepted whole with a good CRC or dropped, and nothing
// after a dropped record is read. So the samples read are never more than the intact sample
// records before the first damaged one, every value read is finite, the header's bounds hold,
// a file without the mark or an intact header is refused with a message, the tail is reported
// dropped unless every byte belongs to an intact record, and the same file cut right after its
// intact records reads the same. The file is never changed.
#include "fuzz_apoio.h"
#include "testrun/diario_teste.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{
constexpr char Marca[8] = {'V', 'X', 'D', 'I', 'A', 'R', '0', '1'};

quint32 Crc32(const char *p, qsizetype n)
{
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < n; ++i) {
        crc ^= quint8(p[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

quint32 LE32(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
           quint32(quint8(p[3])) << 24;
}

// The intact records after the mark, up to the first one cut short or failing its CRC.
struct Moldura {
    bool marca = false;
    int registros = 0;
    int amostras = 0;     // records of kind 2
    int descartes = 0;    // records of kind 3
    int primeiroTipo = 0; // kind of the first record
    qsizetype fim = 0;    // end of the last intact record
};

Moldura LerMoldura(const QByteArray &b)
{
    Moldura m;
    if (b.size() < 8 || std::memcmp(b.constData(), Marca, 8) != 0)
        return m;
    m.marca = true;
    qsizetype pos = 8;
    while (b.size() - pos >= 8) {
        const quint32 tamanho = LE32(b.constData() + pos);
        if (tamanho == 0 || qint64(tamanho) > b.size() - pos - 8)
            break;
        if (Crc32(b.constData() + pos + 8, tamanho) != LE32(b.constData() + pos + 4))
            break;
        const int tipo = quint8(b.at(pos + 8));
        if (m.registros == 0)
            m.primeiroTipo = tipo;
        m.amostras += tipo == 2;
        m.descartes += tipo == 3;
        ++m.registros;
        pos += 8 + tamanho;
    }
    m.fim = pos;
    return m;
}

void ConferirLido(const DiarioLido &d, const Moldura &m, qsizetype tamanho)
{
    VX_FUZZ_PROMESSA(m.marca && m.registros >= 1 && m.primeiroTipo == 1);
    VX_FUZZ_PROMESSA(d.dados && d.protocolo);
    const TDados &dados = *d.dados;
    VX_FUZZ_PROMESSA(dados.NumAmostras >= 0 && dados.NumAmostras <= MaxAmostras);
    VX_FUZZ_PROMESSA(dados.NumAmostras <= m.amostras);
    VX_FUZZ_PROMESSA(dados.FCMaxAmostra >= 0 && dados.FCMaxAmostra <= dados.NumAmostras);
    VX_FUZZ_PROMESSA(!d.descartado || m.descartes > 0);
    VX_FUZZ_PROMESSA(d.protocolo->NumEstagios >= 0 && d.protocolo->NumEstagios <= MaxEstagios);
    VX_FUZZ_PROMESSA(d.cabecalho.tempoAmostragem >= 1 && d.cabecalho.tempoAmostragem <= 60);
    if (!d.caudaDescartada)
        VX_FUZZ_PROMESSA(m.fim == tamanho);
    for (int i = 1; i <= dados.NumAmostras; ++i)
        for (int c = 0; c < NumCamposAmostra; ++c)
            VX_FUZZ_PROMESSA(std::isfinite(ValorCampo(dados.Amostras[i], c)));
}

bool MesmasAmostras(const DiarioLido &a, const DiarioLido &b)
{
    if (a.dados->NumAmostras != b.dados->NumAmostras || a.descartado != b.descartado ||
        a.dados->FCMaxAtingida != b.dados->FCMaxAtingida ||
        a.dados->FCMaxAmostra != b.dados->FCMaxAmostra ||
        a.cabecalho.nomeAvaliado != b.cabecalho.nomeAvaliado)
        return false;
    for (int i = 1; i <= a.dados->NumAmostras; ++i)
        for (int c = 0; c < NumCamposAmostra; ++c)
            if (ValorCampo(a.dados->Amostras[i], c) != ValorCampo(b.dados->Amostras[i], c))
                return false;
    return true;
}

QByteArray LerArquivo(const QString &caminho)
{
    QFile f(caminho);
    VX_FUZZ_PROMESSA(f.open(QIODevice::ReadOnly));
    return f.readAll();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzApoio::iniciarAplicacao(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QByteArray entrada = FuzzApoio::bytes(dados, tamanho);
    const QString caminho = FuzzApoio::gravarEntrada(QStringLiteral("diario.vxd"), dados, tamanho);
    const Moldura m = LerMoldura(entrada);

    QString erro;
    const std::optional<DiarioLido> d = LerDiario(caminho, &erro);
    VX_FUZZ_PROMESSA(LerArquivo(caminho) == entrada);
    if (!d) {
        VX_FUZZ_PROMESSA(!erro.isEmpty());
        return 0;
    }
    ConferirLido(*d, m, entrada.size());

    // Cut right after the intact records: the same journal, nothing dropped.
    if (m.fim < entrada.size()) {
        const QString cortado =
            FuzzApoio::gravarEntrada(QStringLiteral("cortado.vxd"), dados, size_t(m.fim));
        const std::optional<DiarioLido> c = LerDiario(cortado, &erro);
        VX_FUZZ_PROMESSA(c.has_value());
        ConferirLido(*c, m, m.fim);
        VX_FUZZ_PROMESSA(MesmasAmostras(*d, *c));
    }
    return 0;
}
