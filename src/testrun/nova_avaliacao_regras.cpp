/*
 * Rules behind the new-evaluation form: field texts are parsed and formatted, the whole form is
 * checked field by field against FaixasCorporais, groups are looked up by name and season, and the
 * confirmed fields are kept in Settings and copied into the test's TDados record. The form fields
 * travel as CamposNovaAvaliacao texts; a failed check comes back as a message plus the field to
 * focus.
 */
#include "testrun/nova_avaliacao_regras.h"

#include "core/format.h"
#include "core/settings.h"
#include "data/data_module.h"
#include "registry/cadastros.h"
#include "testrun/idade.h"

#include <algorithm>
#include <limits>

namespace
{
// Empty or unreadable text gives 0, which the checks below treat as a missing value.
double numeroOuZero(const QString &texto)
{
    return Formato::lerNumero(texto).value_or(0);
}

// Blank text becomes "0,0" with no error; unreadable, negative or above-maximo text is returned
// unchanged with the error so the operator can correct it; otherwise "%6.1f" formats it, e.g.
// 72.36 gives 72.4.
SaidaCampo sairNumero(const QString &texto, double maximo, const QString &erro)
{
    if (texto.trimmed().isEmpty())
        return {QStringLiteral("0,0"), std::nullopt};
    const std::optional<double> v = Formato::lerNumero(texto);
    if (!v || *v < 0 || *v > maximo)
        return {texto, erro};
    return {Formato::printfTrim("%6.1f", *v), std::nullopt};
}
} // namespace

QString MsgNovaAvaliacao::ErroCarregarProtocolo(int protocolo)
{
    return QStringLiteral("Erro ao carregar Protocolo") + QString::number(protocolo);
}

QString MsgNovaAvaliacao::PesoForaFaixa()
{
    using namespace FaixasCorporais;
    return QStringLiteral("O Peso deve estar entre %1 e %2 kg!")
        .arg(Formato::geral(PesoMinimo), Formato::geral(PesoMaximo));
}

QString MsgNovaAvaliacao::FCRepousoForaFaixa()
{
    return QStringLiteral("A FC de Repouso deve estar entre %1 e %2 bpm!")
        .arg(FaixasCorporais::FCRepousoMinima)
        .arg(FCRepousoMaxima);
}

QString MsgNovaAvaliacao::GorduraImplausivel()
{
    using namespace FaixasCorporais;
    return QStringLiteral("O % de Gordura deve estar entre %1 e %2!")
        .arg(Formato::geral(GorduraMinima), Formato::geral(GorduraMaxima));
}

// The typed text is trimmed and upper-cased before the exact comparison, and the list's own entry
// is returned.
std::optional<QString> CategoriaIndividuo(const QString &texto)
{
    for (const QString &c : CategoriasIndividuo)
        if (c == texto.trimmed().toUpper())
            return c;
    return std::nullopt;
}

QString CategoriaIndividuoInvalida()
{
    return QStringLiteral("O Tipo de Indivíduo deve ser %1!")
        .arg(CategoriasIndividuo.join(QStringLiteral(", ")));
}

QString FCRepousoAcimaMaxima()
{
    return QStringLiteral("A FC de Repouso deve ser no máximo %1!").arg(FCRepousoMaxima);
}

// Altura is filled only when comAltura is set; the other fields are always overwritten.
void MostrarAvaliado(const AvaliadoLinha &pessoa, const QDate &hoje, CamposNovaAvaliacao &campos,
                     bool comAltura)
{
    campos.avaliado = QString::number(pessoa.Avaliado);
    campos.idade = QString::number(CalcularIdade(pessoa.Nascimento, hoje));
    campos.sexo = Cadastros::sexoPorExtenso(pessoa.Sexo);
    if (comAltura)
        campos.altura = Formato::printfTrim("%6.2f", pessoa.Altura);
}

SaidaCampo SairPeso(const QString &texto)
{
    // No upper bound here; the weight's range is checked in ValidarNovaAvaliacao.
    return sairNumero(texto, std::numeric_limits<double>::max(), MsgNovaAvaliacao::PesoInvalido);
}

SaidaCampo SairGordura(const QString &texto)
{
    return sairNumero(texto, 100, MsgNovaAvaliacao::GorduraInvalida);
}

// The first failing check in this order wins.
std::optional<FalhaNovaAvaliacao> ValidarNovaAvaliacao(CamposNovaAvaliacao &c)
{
    using M = CampoNovaAvaliacao;
    using namespace FaixasCorporais;
    if (c.avaliado.isEmpty())
        return FalhaNovaAvaliacao{MsgNovaAvaliacao::AvaliadoFalta, M::Avaliado};
    if (c.grupo.isEmpty())
        return FalhaNovaAvaliacao{MsgNovaAvaliacao::GrupoFalta, M::Grupo};
    const double peso = numeroOuZero(c.peso);
    // Also catches NaN and the 0 that unreadable text gives.
    if (!(peso > 0))
        return FalhaNovaAvaliacao{MsgNovaAvaliacao::PesoZero, M::Peso};
    if (peso < PesoMinimo || peso > PesoMaximo)
        return FalhaNovaAvaliacao{MsgNovaAvaliacao::PesoForaFaixa(), M::Peso};
    const double altura = numeroOuZero(c.altura);
    // No field is named for focus on a height failure.
    if (altura < AlturaMinima || altura > AlturaMaxima)
        return FalhaNovaAvaliacao{MsgNovaAvaliacao::AlturaForaFaixa, M::Nenhum};
    if (c.fcRepouso < 1)
        return FalhaNovaAvaliacao{MsgNovaAvaliacao::FCRepousoZero, M::FCRepouso};
    if (c.fcRepouso < FCRepousoMinima || c.fcRepouso > FCRepousoMaxima)
        return FalhaNovaAvaliacao{MsgNovaAvaliacao::FCRepousoForaFaixa(), M::FCRepouso};
    const double gordura = numeroOuZero(c.gordura);
    // 0 or 101 gets the general message; a value in (0, 100] outside the plausible range gets
    // GorduraImplausivel.
    if (!(gordura > 0) || gordura > 100)
        return FalhaNovaAvaliacao{MsgNovaAvaliacao::GorduraForaFaixa, M::Gordura};
    if (gordura < GorduraMinima || gordura > GorduraMaxima)
        return FalhaNovaAvaliacao{MsgNovaAvaliacao::GorduraImplausivel(), M::Gordura};
    // Runs before the Individuo check, so a failure there still leaves the weight rewritten.
    c.peso = Formato::geral(peso);
    if (c.individuo.isEmpty())
        return FalhaNovaAvaliacao{MsgNovaAvaliacao::IndividuoFalta, M::Individuo};
    return std::nullopt;
}

// Case-sensitive match; seasons in list order, duplicates kept.
QStringList TemporadasDoGrupo(const QList<GrupoLinha> &grupos, const QString &nome)
{
    QStringList temporadas;
    for (const GrupoLinha &g : grupos)
        if (g.Nome == nome)
            temporadas.append(g.Temporada);
    return temporadas;
}

// Case-insensitive, first match only, unlike GrupoPorTemporada's exact comparison.
std::optional<GrupoLinha> GrupoPorNome(const QList<GrupoLinha> &grupos, const QString &nome)
{
    for (const GrupoLinha &g : grupos)
        if (g.Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return g;
    return std::nullopt;
}

std::optional<GrupoLinha> GrupoPorTemporada(const QList<GrupoLinha> &grupos, const QString &nome,
                                            const QString &temporada)
{
    for (const GrupoLinha &g : grupos)
        if (g.Nome == nome && g.Temporada == temporada)
            return g;
    return std::nullopt;
}

bool LerManterDados()
{
    return Settings::lerManterDados();
}

CamposNovaAvaliacao LerDadosMantidos()
{
    CamposNovaAvaliacao c;
    // All kept fields are read whatever the flag says.
    c.manterDados = LerManterDados();
    c.avaliado = Settings::lerAvaliado();
    c.grupo = Settings::lerGrupo();
    c.fcRepouso = Settings::lerFCRepouso();
    c.peso = Settings::lerPeso();
    c.gordura = Settings::lerGordura();
    c.individuo = Settings::lerIndividuo();
    c.obs = Settings::lerObs();
    return c;
}

void GravarCamposConfirmados(const CamposNovaAvaliacao &c)
{
    // When not keeping data, earlier stored fields are left as they were, not cleared.
    Settings::gravarAvaliador(c.avaliador);
    Settings::gravarManterDados(c.manterDados);
    if (!c.manterDados)
        return;
    Settings::gravarAvaliado(c.avaliado);
    Settings::gravarGrupo(c.grupo);
    Settings::gravarPeso(c.peso);
    Settings::gravarFCRepouso(c.fcRepouso);
    Settings::gravarGordura(c.gordura);
    Settings::gravarIndividuo(c.individuo);
    Settings::gravarObs(c.obs);
}

void CopiarCamposParaDados(const CamposNovaAvaliacao &c, TDados &dados)
{
    dados.Avaliador = c.avaliador;
    // Unreadable text stores 0.
    dados.Avaliado = Formato::lerInteiro(c.avaliado).value_or(0);
    dados.Idade = Formato::lerInteiro(c.idade).value_or(0);
    // Only the first character is kept; empty text gives a space.
    dados.Sexo = c.sexo.isEmpty() ? QLatin1Char(' ') : c.sexo.at(0);
    dados.Peso = numeroOuZero(c.peso);
    dados.Altura = numeroOuZero(c.altura);
    // Clamping before the cast keeps out-of-range values from wrapping, e.g. 70000 becomes 65535
    // and -5 becomes 0.
    dados.FCRepouso = quint16(std::clamp(c.fcRepouso, 0, 65535));
    dados.Gordura = numeroOuZero(c.gordura);
    dados.Individuo = c.individuo;
    dados.Obs = c.obs;
}
