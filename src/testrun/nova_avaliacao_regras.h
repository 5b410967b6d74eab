#pragma once
// The new-evaluation dialog without its widgets: the texts of its fields as the test start
// reads and remembers them, the rules of the weight and body-fat fields, the checks of
// "&Iniciar Avaliação" in their order, and the group / season lookups.
#include "data/records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct AvaliadoLinha;
struct GrupoLinha;

// Messages of the dialog.
namespace MsgNovaAvaliacao
{
inline const QString PesoInvalido = QStringLiteral("O Peso informado não é válido!");
inline const QString GorduraInvalida = QStringLiteral("O % de Gordura informado não é válido!");
inline const QString AvaliadoFalta = QStringLiteral("O Avaliado deve ser informado!");
inline const QString GrupoFalta = QStringLiteral("O Grupo deve ser informado!");
inline const QString PesoZero = QStringLiteral("O Peso deve ser maior que 0!");
inline const QString AlturaForaFaixa =
    QStringLiteral("A Altura deve ser maior que 0,5 e menor 2,7!");
inline const QString FCRepousoZero = QStringLiteral("A FC de Repouso deve ser maior que 0!");
inline const QString GorduraForaFaixa = QStringLiteral("O % de Gordura deve ser entre 0 e 100!");
inline const QString IndividuoFalta = QStringLiteral("O Tipo de Indivíduo deve ser informado!");
inline const QString SemProtocolo = QStringLiteral("Nenhum Protocolo foi selecionado!");
// A value above 0 outside the plausible range of a person (FaixasCorporais), the range named.
QString PesoForaFaixa();      // "O Peso deve estar entre 10 e 300 kg!"
QString FCRepousoForaFaixa(); // "A FC de Repouso deve estar entre 20 e 200 bpm!"
QString GorduraImplausivel(); // "O % de Gordura deve estar entre 2 e 70!"
// "Erro ao carregar Protocolo" immediately followed by the code.
QString ErroCarregarProtocolo(int protocolo);
} // namespace MsgNovaAvaliacao

// Subject categories, in the order they are offered (the list shows them sorted).
inline const QStringList CategoriasIndividuo = {QStringLiteral("ATIVO"), QStringLiteral("ATLETA"),
                                                QStringLiteral("SEDENTÁRIO"),
                                                QStringLiteral("CICLISTA")};
inline const QString NomeGrupoIndividual = QStringLiteral("INDIVIDUAL");
// Range of the "FC Rep." spin field.
constexpr int FCRepousoMaxima = 200;

// The body data a person tested here can have, one definition for the new-evaluation dialog, the
// edit dialog, ventrix-cli edit and simular (ValidarNovaAvaliacao): wide enough for children and
// for the heaviest, leanest or fittest subjects a lab tests, narrow enough to refuse a typing
// slip such as a weight of 99 999 999 kg.
namespace FaixasCorporais
{
constexpr double PesoMinimo = 10, PesoMaximo = 300;      // kg
constexpr double AlturaMinima = 0.5, AlturaMaxima = 2.7; // m
constexpr int FCRepousoMinima = 20;                      // bpm; the field's maximum above
constexpr double GorduraMinima = 2, GorduraMaxima = 70;  // % of the body weight
} // namespace FaixasCorporais

// The field texts of the dialog that the test start reads, remembers ("Manter dados") and copies
// into the evaluation record.
struct CamposNovaAvaliacao {
    QString avaliador;
    QString avaliado; // the person code as text; empty when no person is chosen
    QString grupo;    // the group name; empty when none is chosen
    QString idade;
    QString sexo;   // "FEMININO" / "MASCULINO"
    QString altura; // "1,75"
    QString peso;
    int fcRepouso = 0;
    QString gordura;
    QString individuo; // empty when none is chosen
    QString obs;
    bool manterDados = false;
};

// The category as the list holds it, whatever the case it was typed in; nothing when it is none
// of the four.
std::optional<QString> CategoriaIndividuo(const QString &texto);
// "O Tipo de Indivíduo deve ser ATIVO, ATLETA, SEDENTÁRIO, CICLISTA!": a category typed outside
// the list (command line).
QString CategoriaIndividuoInvalida();
// "A FC de Repouso deve ser no máximo 200!": a resting heart rate typed above the spin range.
QString FCRepousoAcimaMaxima();

// What the dialog shows of a chosen person: the person code, the age on `hoje`, the sex in full
// ("FEMININO" / "MASCULINO") and, unless `comAltura` is false, the height "%6.2f" trimmed.
void MostrarAvaliado(const AvaliadoLinha &pessoa, const QDate &hoje, CamposNovaAvaliacao &campos,
                     bool comAltura = true);

// Leaving the weight or body-fat field: the new text, or the error to show (focus stays).
struct SaidaCampo {
    QString texto;
    std::optional<QString> erro;
};
// Weight: empty becomes "0,0"; a number of at least 0 is shown "%6.1f" trimmed.
SaidaCampo SairPeso(const QString &texto);
// Body fat: empty becomes "0,0"; a number from 0 to 100 is shown "%6.1f" trimmed.
SaidaCampo SairGordura(const QString &texto);

// The field that gets the focus after a failed check.
enum class CampoNovaAvaliacao { Nenhum, Avaliado, Grupo, Peso, FCRepouso, Gordura, Individuo };
struct FalhaNovaAvaliacao {
    QString texto;
    CampoNovaAvaliacao campo = CampoNovaAvaliacao::Nenhum;
};
// Checks 1 to 8 of "&Iniciar Avaliação" in their order (the protocol is checked by the dialog
// afterwards). On success the weight text is rewritten in the shortest general format
// ("70,0" -> "70"). Weight, resting heart rate and body fat are also refused outside their
// plausible ranges (FaixasCorporais), each at its own check with its own field.
std::optional<FalhaNovaAvaliacao> ValidarNovaAvaliacao(CamposNovaAvaliacao &campos);

// Groups: the seasons of every group named exactly `nome`, in table order.
QStringList TemporadasDoGrupo(const QList<GrupoLinha> &grupos, const QString &nome);
// The first group whose name matches without regard to case.
std::optional<GrupoLinha> GrupoPorNome(const QList<GrupoLinha> &grupos, const QString &nome);
// The first group with exactly that name and season.
std::optional<GrupoLinha> GrupoPorTemporada(const QList<GrupoLinha> &grupos, const QString &nome,
                                            const QString &temporada);

// "Manter dados": the remembered fields (settings Avaliado, Grupo, FCRepouso, Peso, Gordura,
// Individuo, Obs) and the box itself (ManterDados).
bool LerManterDados();
CamposNovaAvaliacao LerDadosMantidos();
// After a confirmed dialog: the evaluator ("Avaliador"), the box, and when it is ticked the
// remembered fields.
void GravarCamposConfirmados(const CamposNovaAvaliacao &campos);
// The subject's data into the evaluation header (the group was set while it was chosen).
void CopiarCamposParaDados(const CamposNovaAvaliacao &campos, TDados &dados);
