/*
 * Builds a person's evolution across stored evaluations. CarregarEvolucao reads the person, the
 * protocol names and that person's evaluations in date order, loading each one's samples into the
 * shared record to compute its results. AvaliacaoEvolucao takes a quantity's value from those
 * results or from the stored row. The remaining functions turn values into titles, units, text,
 * variations between two evaluations, series per ergometer, history lines and a dated chart. Load
 * quantities are kept apart by ergometer because cycle loads are in watts and treadmill loads in
 * km/h.
 */
#include "results/evolucao.h"

#include "core/format.h"
#include "data/carga_avaliacao.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace
{
// The stored test-type text of a submaximal test. submaximo() and ComoObteveVO2Maximo compare
// against it, and LinhaHistorico prints it.
const QString Submaximo = QStringLiteral("SUBMÁXIMO");
} // namespace

QString TituloGrandeza(GrandezaEvolucao g)
{
    switch (g) {
    case GrandezaEvolucao::VO2MaximoRelativo:
        return QStringLiteral("VO2 Máximo");
    case GrandezaEvolucao::VO2MaximoAbsoluto:
        return QStringLiteral("VO2 Máximo absoluto");
    case GrandezaEvolucao::FCLimiar:
        return QStringLiteral("FC Limiar");
    case GrandezaEvolucao::CargaLV1:
        return QStringLiteral("Carga em LV1");
    case GrandezaEvolucao::VO2LV1:
        return QStringLiteral("VO2 em LV1");
    case GrandezaEvolucao::CargaLV2:
        return QStringLiteral("Carga em LV2");
    case GrandezaEvolucao::VO2LV2:
        return QStringLiteral("VO2 em LV2");
    case GrandezaEvolucao::FCMaxAtingida:
        return QStringLiteral("FC Máxima Atingida");
    case GrandezaEvolucao::CargaMaxAtingida:
        return QStringLiteral("Carga Máxima Atingida");
    case GrandezaEvolucao::Peso:
        return QStringLiteral("Peso");
    case GrandezaEvolucao::Gordura:
        return QStringLiteral("Gordura");
    case GrandezaEvolucao::FCRepouso:
        return QStringLiteral("FC Repouso");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QString UnidadeGrandeza(GrandezaEvolucao g, bool ciclo)
{
    // Load quantities take their unit from the ergometer; every other unit ignores ciclo.
    if (GrandezaCarga(g))
        return ciclo ? QStringLiteral("watts") : QStringLiteral("km/h");
    switch (g) {
    case GrandezaEvolucao::VO2MaximoRelativo:
    case GrandezaEvolucao::VO2LV1:
    case GrandezaEvolucao::VO2LV2:
        return QStringLiteral("ml.kg.min-1");
    case GrandezaEvolucao::VO2MaximoAbsoluto:
        return QStringLiteral("l.min-1");
    case GrandezaEvolucao::FCLimiar:
    case GrandezaEvolucao::FCMaxAtingida:
    case GrandezaEvolucao::FCRepouso:
        return QStringLiteral("bpm");
    case GrandezaEvolucao::Peso:
        return QStringLiteral("kg");
    case GrandezaEvolucao::Gordura:
        return QStringLiteral("%");
    default:
        return {};
    }
}

bool GrandezaInteira(GrandezaEvolucao g)
{
    // The heart-rate quantities are whole numbers and are printed without decimals everywhere in
    // this file.
    return g == GrandezaEvolucao::FCLimiar || g == GrandezaEvolucao::FCMaxAtingida ||
           g == GrandezaEvolucao::FCRepouso;
}

bool GrandezaCarga(GrandezaEvolucao g)
{
    return g == GrandezaEvolucao::CargaLV1 || g == GrandezaEvolucao::CargaLV2 ||
           g == GrandezaEvolucao::CargaMaxAtingida;
}

ObtencaoVO2Maximo ComoObteveVO2Maximo(const AvMestreLinha &linha)
{
    ObtencaoVO2Maximo o;
    o.submaximo = linha.TipoTeste == Submaximo;
    o.ciclo = linha.TipoErgometro == QLatin1String("CICLO");
    // A projection is used only for a submaximal test with a positive projected load. For example,
    // a submaximal test with a projected load of 0 reports CargaMaxAtingida with no projected
    // maximum.
    o.projetado = o.submaximo && linha.CargaMaxProjetada > 0;
    o.fcMaximaPrevista = linha.FCMaximaIdade;
    o.carga = o.projetado ? linha.CargaMaxProjetada : linha.CargaMaxAtingida;
    return o;
}

QString TextoObtencaoVO2Maximo(const AvMestreLinha &linha)
{
    const ObtencaoVO2Maximo o = ComoObteveVO2Maximo(linha);
    // The load is printed with two decimals, leading spaces removed by printfTrim, followed by
    // watts on a cycle and km/h otherwise.
    const QString carga = Formato::printfTrim("%6.2f", o.carga) + QLatin1Char(' ') +
                          (o.ciclo ? QStringLiteral("watts") : QStringLiteral("km/h"));
    // Three wordings: projected, submaximal computed as maximal, and maximal.
    if (o.projetado)
        return QStringLiteral("VO2 Máximo projetado de teste submáximo: FC máxima prevista %1 "
                              "bpm, carga máxima projetada %2")
            .arg(o.fcMaximaPrevista)
            .arg(carga);
    if (o.submaximo)
        return QStringLiteral("VO2 Máximo medido na carga máxima atingida (%1): teste submáximo "
                              "calculado como máximo")
            .arg(carga);
    return QStringLiteral("VO2 Máximo medido na carga máxima atingida (%1)").arg(carga);
}

bool AvaliacaoEvolucao::submaximo() const
{
    return linha.TipoTeste == Submaximo;
}

double AvaliacaoEvolucao::valor(GrandezaEvolucao g) const
{
    const ResultadosAvaliacao &r = resultados;
    // Quantities from the analysis come from resultados. Threshold heart rate, weight, body fat
    // and resting rate come straight from the stored row.
    switch (g) {
    case GrandezaEvolucao::VO2MaximoRelativo:
        return r.VO2MaximoRelativo;
    case GrandezaEvolucao::VO2MaximoAbsoluto:
        return r.VO2MaximoAbsoluto;
    case GrandezaEvolucao::FCLimiar:
        return linha.FCLimiar;
    case GrandezaEvolucao::CargaLV1:
        return r.amostraLV1.Carga;
    case GrandezaEvolucao::VO2LV1:
        return r.amostraLV1.VO2RelCarga;
    case GrandezaEvolucao::CargaLV2:
        return r.amostraLV2.Carga;
    case GrandezaEvolucao::VO2LV2:
        return r.amostraLV2.VO2RelCarga;
    case GrandezaEvolucao::FCMaxAtingida:
        return r.FCMaxAtingida;
    case GrandezaEvolucao::CargaMaxAtingida:
        return r.CargaMaxAtingida;
    case GrandezaEvolucao::Peso:
        return linha.Peso;
    case GrandezaEvolucao::Gordura:
        return linha.Gordura;
    case GrandezaEvolucao::FCRepouso:
        return linha.FCRepouso;
    }
    return 0;
}

QString AvaliacaoEvolucao::texto(GrandezaEvolucao g) const
{
    // Heart rates print as "%6.0f" and everything else as "%6.2f", trimmed; for example, 142 gives
    // "142" and 38.456 gives "38.46".
    return Formato::printfTrim(GrandezaInteira(g) ? "%6.0f" : "%6.2f", valor(g));
}

QString MsgAvaliadoNaoEncontrado(int avaliado)
{
    return QStringLiteral("Avaliado %1 não encontrado.").arg(avaliado);
}

// The record dados is loaded again for each evaluation in turn, before that evaluation's results
// are computed. Any failure returns nothing, with the reason in erro.
std::optional<EvolucaoAvaliado> CarregarEvolucao(const TfrmDM &dm, int avaliado, TDados &dados,
                                                 QString &erro)
{
    EvolucaoAvaliado e;
    const std::optional<AvaliadoLinha> pessoa = dm.avaliado(avaliado);
    if (!pessoa) {
        // A missing person with no data-module error gets the not-found message.
        erro = dm.ultimoErro().isEmpty() ? MsgAvaliadoNaoEncontrado(avaliado) : dm.ultimoErro();
        return std::nullopt;
    }
    e.avaliado = *pessoa;

    const QList<ProtocoloLinha> protocolos = dm.protocolos();
    // The list reads signal failure only through dm.ultimoErro(), since an empty list is a valid
    // answer.
    if (!dm.ultimoErro().isEmpty()) {
        erro = dm.ultimoErro();
        return std::nullopt;
    }
    QHash<int, QString> nomes;
    for (const ProtocoloLinha &p : protocolos)
        nomes.insert(p.Protocolo, p.Nome);

    QList<AvMestreLinha> linhas = dm.todasAvaliacoes();
    if (!dm.ultimoErro().isEmpty()) {
        erro = dm.ultimoErro();
        return std::nullopt;
    }
    // Only this person's rows are kept. They are ordered by date and, on equal dates, by
    // evaluation number; the stable sort keeps any remaining ties in their read order.
    linhas.removeIf([avaliado](const AvMestreLinha &l) { return l.Avaliado != avaliado; });
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const AvMestreLinha &a, const AvMestreLinha &b) {
                         return a.Data != b.Data ? a.Data < b.Data : a.Avaliacao < b.Avaliacao;
                     });

    e.avaliacoes.reserve(linhas.size());
    for (const AvMestreLinha &linha : std::as_const(linhas)) {
        const CargaAvaliacao carga = CarregarAmostrasAvaliacao(dm, linha.Avaliacao, dados);
        // One failed load aborts the whole evolution. The message names the evaluation, as in
        // "Avaliação 12: " followed by the load's reason.
        if (!carga.ok()) {
            erro = QStringLiteral("Avaliação %1: %2").arg(linha.Avaliacao).arg(carga.erro);
            return std::nullopt;
        }
        AvaliacaoEvolucao a;
        a.linha = linha;
        a.resultados = CalcularResultados(linha, dados);
        // A protocol code with no name in the table gives an empty name.
        a.nomeProtocolo = nomes.value(linha.Protocolo);
        e.avaliacoes << std::move(a);
    }
    return e;
}

Variacao CalcularVariacao(double de, double para)
{
    Variacao v;
    v.absoluta = para - de;
    // The percentage stays empty when the starting value is 0 or either value is not finite.
    // Example: 40 to 44 gives 4 absolute and 10 percent.
    if (de != 0 && std::isfinite(de) && std::isfinite(para))
        v.percentual = v.absoluta * 100 / de;
    return v;
}

std::optional<Variacao> VariacaoEntre(const AvaliacaoEvolucao &de, const AvaliacaoEvolucao &para,
                                      GrandezaEvolucao g)
{
    // Loads on different ergometers have different units, so no load variation is given between a
    // cycle and a treadmill evaluation.
    if (GrandezaCarga(g) && de.ciclo() != para.ciclo())
        return std::nullopt;
    return CalcularVariacao(de.valor(g), para.valor(g));
}

QString TextoVariacao(const std::optional<Variacao> &v, GrandezaEvolucao g)
{
    const QString Nenhuma = QStringLiteral("—");
    if (!v)
        return Nenhuma;
    auto comSinal = [](const QString &t) {
        return t.startsWith(QLatin1Char('-')) ? t : QLatin1Char('+') + t;
    };
    // Example: absolute 4 and percent 10 give "+4.00 (+10.00 %)", and "+4 (+10.00 %)" for a heart
    // rate. A missing variation or percentage prints a dash. Negative numbers keep their own '-'.
    const QString abs =
        comSinal(Formato::printfTrim(GrandezaInteira(g) ? "%6.0f" : "%6.2f", v->absoluta));
    const QString pct = v->percentual ? comSinal(Formato::printfTrim("%6.2f", *v->percentual)) +
                                            QStringLiteral(" %")
                                      : Nenhuma;
    return QStringLiteral("%1 (%2)").arg(abs, pct);
}

QList<SerieEvolucao> SeriesPorErgometro(const EvolucaoAvaliado &e, GrandezaEvolucao g)
{
    QList<SerieEvolucao> series;
    // The cycle series comes first, then the treadmill one. An ergometer with no evaluations gives
    // no series, so the list has zero to two entries, each in the evaluations' date order.
    for (const bool ciclo : {true, false}) {
        SerieEvolucao s;
        s.ciclo = ciclo;
        for (const AvaliacaoEvolucao &a : e.avaliacoes)
            if (a.ciclo() == ciclo)
                s.pontos << PontoEvolucao{a.linha.Data, a.valor(g), a.linha.Avaliacao,
                                          a.submaximo()};
        if (!s.pontos.isEmpty())
            series << s;
    }
    return series;
}

QString NomeErgometro(bool ciclo)
{
    return ciclo ? QStringLiteral("Ciclo") : QStringLiteral("Esteira");
}

QString LinhaHistorico(const AvaliacaoEvolucao &a)
{
    // Unlike texto, asprintf pads nothing, so the numbers come out bare. The fields are
    // tab-separated: number, date, ergometer, test type, VO2 max, threshold heart rate, both
    // threshold loads and maximum heart rate.
    auto numero = [&a](GrandezaEvolucao g) {
        return QString::asprintf(GrandezaInteira(g) ? "%.0f" : "%.2f", a.valor(g));
    };
    return QStringList{QString::number(a.linha.Avaliacao),
                       a.linha.Data.toString(QStringLiteral("dd/MM/yyyy")),
                       a.ciclo() ? QStringLiteral("CICLO") : QStringLiteral("ESTEIRA"),
                       a.submaximo() ? Submaximo : QStringLiteral("MÁXIMO"),
                       numero(GrandezaEvolucao::VO2MaximoRelativo),
                       numero(GrandezaEvolucao::FCLimiar),
                       numero(GrandezaEvolucao::CargaLV1),
                       numero(GrandezaEvolucao::CargaLV2),
                       numero(GrandezaEvolucao::FCMaxAtingida)}
        .join(QLatin1Char('\t'));
}

GraficoDatado GraficoEvolucao(const EvolucaoAvaliado &e, GrandezaEvolucao g,
                              std::optional<bool> ciclo)
{
    // With no ergometer given, a load chart follows the ergometer of the last evaluation, the most
    // recent after the date sort, because the two ergometers' loads have different units. Other
    // quantities show both series.
    if (!ciclo && GrandezaCarga(g) && !e.avaliacoes.isEmpty())
        ciclo = e.avaliacoes.last().ciclo();
    GraficoDatado grafico;
    grafico.titulo = TituloGrandeza(g);
    // Chart values use one decimal, unlike texto's two.
    grafico.formatoValor = GrandezaInteira(g) ? QStringLiteral("%6.0f") : QStringLiteral("%6.1f");
    bool haSubmaximo = false;
    QStringList unidades;
    for (const SerieEvolucao &s : SeriesPorErgometro(e, g)) {
        // An explicit ergometer filters every quantity, not only loads.
        if (ciclo && s.ciclo != *ciclo)
            continue;
        SerieDatada d;
        d.cor = s.ciclo ? CorSerieCiclo : CorSerieEsteira;
        const QString unidade = UnidadeGrandeza(g, s.ciclo);
        d.legenda = NomeErgometro(s.ciclo);
        if (GrandezaCarga(g)) {
            // Load legends carry their unit. The chart's unit is built from the units of the load
            // series actually shown.
            d.legenda += QStringLiteral(" (%1)").arg(unidade);
            unidades << unidade;
        }
        for (const PontoEvolucao &p : s.pontos) {
            d.pontos << PontoDatado{p.data, p.valor, QString::number(p.avaliacao), p.submaximo};
            // Each point keeps its own submaximal flag; the note is added when at least one shown
            // point has it.
            haSubmaximo = haSubmaximo || p.submaximo;
        }
        grafico.series << d;
    }
    grafico.unidade =
        GrandezaCarga(g) ? unidades.join(QStringLiteral(" / ")) : UnidadeGrandeza(g, true);
    if (haSubmaximo)
        grafico.notaVazado = QStringLiteral("Teste submáximo");
    return grafico;
}
