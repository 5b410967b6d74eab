// The reading side of the import of the earlier program's Paradox tables: the stream the helper
// ventrix-paradox sends (TabelaParadoxIsolada) and the conversion of its values to our columns
// (ImportacaoParadox::converterValor). Here the helper is a program that passes the input on
// unchanged ("ventrix-paradox" beside this target is /bin/cat), so the input is the stream.
//
// Promises: an opened table has 1 to 255 fields; each record read has one value per field, a
// blank or an unusable field as a null value, a text of at most 3 MiB, a valid date; the end is
// accepted only after the last record. A converted value fits its column: a whole number within
// 32 bits, a finite real, an ISO date, a text no longer than the column; a value that does not fit
// is refused with a reason.
#include "backup/importacao_paradox.h"
#include "backup/tabela_isolada.h"
#include "fuzz_apoio.h"

#include <cmath>
#include <limits>

namespace
{
// One column of each kind, texts the shortest.
QList<Esquema::Coluna> Colunas()
{
    QList<Esquema::Coluna> r;
    for (Esquema::Tipo tipo : {Esquema::Tipo::Inteiro, Esquema::Tipo::Inteiro16,
                               Esquema::Tipo::Real, Esquema::Tipo::Data, Esquema::Tipo::Texto}) {
        const Esquema::Coluna *escolhida = nullptr;
        for (const Esquema::Tabela &t : Esquema::tabelas())
            for (const Esquema::Coluna &c : t.colunas)
                if (c.armazenada() && c.tipo == tipo &&
                    (!escolhida || (tipo == Esquema::Tipo::Texto && c.tamanho > 0 &&
                                    (escolhida->tamanho == 0 || c.tamanho < escolhida->tamanho))))
                    escolhida = &c;
        if (escolhida)
            r << *escolhida;
    }
    return r;
}

void ConferirConversao(const Paradox::ValorParadox &v, const Esquema::Coluna &c)
{
    QVariant saida;
    QString erro;
    if (!ImportacaoParadox::converterValor(v, c, &saida, &erro)) {
        VX_FUZZ_PROMESSA(!erro.isEmpty());
        return;
    }
    if (saida.isNull()) {
        VX_FUZZ_PROMESSA(c.tipo != Esquema::Tipo::Texto);
        return;
    }
    switch (c.tipo) {
    case Esquema::Tipo::Inteiro:
    case Esquema::Tipo::Inteiro16: {
        VX_FUZZ_PROMESSA(saida.typeId() == QMetaType::LongLong);
        const qint64 n = saida.toLongLong();
        VX_FUZZ_PROMESSA(n >= std::numeric_limits<qint32>::min() &&
                         n <= std::numeric_limits<qint32>::max());
        break;
    }
    case Esquema::Tipo::Real:
        VX_FUZZ_PROMESSA(saida.typeId() == QMetaType::Double && std::isfinite(saida.toDouble()));
        break;
    case Esquema::Tipo::Data:
        VX_FUZZ_PROMESSA(QDate::fromString(saida.toString(), Qt::ISODate).isValid());
        break;
    case Esquema::Tipo::Texto:
        VX_FUZZ_PROMESSA(saida.typeId() == QMetaType::QString);
        VX_FUZZ_PROMESSA(c.tamanho <= 0 || saida.toString().size() <= c.tamanho);
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzApoio::iniciarAplicacao(argc, argv);
    // The helper beside this target must be the pass-through one, never the real reader.
    const QFileInfo ajudante(TabelaIsolada::programa());
    if (ajudante.absolutePath() != QCoreApplication::applicationDirPath() ||
        ajudante.symLinkTarget() != QStringLiteral("/bin/cat")) {
        std::fprintf(stderr, "ventrix-paradox ao lado do alvo não é /bin/cat\n");
        std::abort();
    }
    TabelaIsolada::definirTempoMaximoSilencio(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    static const QList<Esquema::Coluna> colunas = Colunas();
    const QString db = FuzzApoio::gravarEntrada(QStringLiteral("tabela.db"), dados, tamanho);
    const QString mb = FuzzApoio::gravarEntrada(QStringLiteral("tabela.mb"), nullptr, 0);

    TabelaParadoxIsolada px;
    if (!px.abrir(db, mb)) {
        VX_FUZZ_PROMESSA(!px.erro().isEmpty());
        return 0;
    }
    VX_FUZZ_PROMESSA(px.campos().size() >= 1 && px.campos().size() <= 255);
    VX_FUZZ_PROMESSA(px.numRegistros() >= 0);
    for (int i = 0; i < px.campos().size(); ++i)
        VX_FUZZ_PROMESSA(px.indiceCampo(px.campos()[i].nome) <= i);

    int lidos = 0;
    QList<Paradox::ValorParadox> valores;
    while (lidos < px.numRegistros()) {
        if (!px.proximoRegistro(&valores)) {
            VX_FUZZ_PROMESSA(!px.erro().isEmpty());
            break;
        }
        ++lidos;
        VX_FUZZ_PROMESSA(valores.size() == px.campos().size());
        for (int i = 0; i < valores.size(); ++i) {
            const Paradox::ValorParadox &v = valores[i];
            VX_FUZZ_PROMESSA(v.tipo == px.campos()[i].tipo);
            if (v.semValor)
                VX_FUZZ_PROMESSA(!v.valor.isValid());
            if (v.valor.typeId() == QMetaType::QString)
                VX_FUZZ_PROMESSA(v.valor.toString().size() <= 3 * Paradox::TamanhoMaximoMemo);
            if (v.valor.typeId() == QMetaType::QDate)
                VX_FUZZ_PROMESSA(v.valor.toDate().isValid());
            for (const Esquema::Coluna &c : colunas)
                ConferirConversao(v, c);
        }
    }
    const bool concluida = px.concluir();
    if (concluida)
        VX_FUZZ_PROMESSA(lidos == px.numRegistros());
    else
        VX_FUZZ_PROMESSA(!px.erro().isEmpty());
    return 0;
}
