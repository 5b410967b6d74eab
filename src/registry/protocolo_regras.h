#pragma once
// Rules of a protocol's stage plan, free of widgets and tables: the cycle unit conversion, the
// generation of regular stage sequences, the 120-minute limit, the field checks of the editor
// and the values a protocol is stored with.
#include "data/cargas.h"
#include "data/records.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Protocolos
{
constexpr int Ciclo = 1;
constexpr int Esteira = 2;
constexpr int Regular = 1;
constexpr int Irregular = 2;
constexpr int DuracaoMaxima = 120; // minutes, the whole protocol
constexpr int MaxEstagiosEditor = 60;
constexpr int RpmMaximo = 200;

inline const QString Kgfm = QStringLiteral("kgfm");
inline const QString Watts = QStringLiteral("watts");
inline const QString KmH = QStringLiteral("km/h");

// The load units an ergometer offers: "kgfm", "watts" on the cycle, "km/h" on the treadmill.
QStringList unidades(int tipoErgometro);

// A stage's load in the protocol's unit: CargaKgfm when the unit is "kgfm", else Carga.
double cargaNaUnidade(const TEstagio &estagio, const QString &unidCarga);
void definirCargaNaUnidade(TEstagio &estagio, const QString &unidCarga, double valor);

// Stages de+1..NumEstagios, each a copy of the one before with its load (in the protocol's unit)
// raised by the previous stage's CargaIncr and its incline by its InclinacaoIncr.
void gerarEstagios(TProtocolo &protocolo, int de);

// Sum of the durations of stages 1..NumEstagios.
int somaDuracoes(const TProtocolo &protocolo);
bool excedeDuracao(int minutos);

// A new protocol as the registry and the parameters dialog create it: the given code, no name,
// cycle ergometer, regular stages, one stage, unit "kgfm", RPM 0, all stages cleared.
TProtocolo novoProtocolo(int codigo);

// Completes the record the way it is stored: DuracaoFim of every stage (running sum of the
// durations), both loads of every stage from the one entered in the protocol's unit (kgfm <->
// watts on the cycle, CargaKgfm 0 on the treadmill), and DuracaoTotal (end of the last stage).
// A cycle protocol needs Rpm > 0 here (see mensagemRpm).
void prepararGravacao(TProtocolo &protocolo);
// A cycle protocol stored with RPM 0 would have no valid load in one of its two units.
bool rpmInvalido(const TProtocolo &protocolo);

// "%6.2f" trimmed: how the editor shows every load and incline ("1,50").
QString formatar(double valor);

// The check made when one of the editor's numeric fields is left. An empty field becomes
// "0,00"; a valid value is rewritten by formatar(); an invalid one keeps its text and carries
// its message (caption "Erro").
enum class CampoNumerico { Carga, CargaIncr, Inclinacao, InclinacaoIncr };
struct SaidaCampo {
    QString texto;
    std::optional<QString> erro;
};
SaidaCampo sairCampo(CampoNumerico campo, const QString &texto);

// The value a field text is stored as: 0 when it does not convert.
double valorCampo(const QString &texto);

// Messages of the editor.
inline const QString MsgDuracao =
    QStringLiteral("A Duração Total do Protocolo não pode ser maior que 120 minutos!");
inline const QString MsgNome = QStringLiteral("O Nome deve ser informado!");
inline const QString MsgEstagioIncorreto =
    QStringLiteral("A Configuração do Estágio está incorreta. Verifique!");
inline const QString MsgRpm = QStringLiteral("O R.P.M. deve ser maior que 0!");
inline const QString PerguntaConfigurarProximos =
    QStringLiteral("Configurar próximos Estágios com base no Estágio Atual?");
inline const QString PerguntaCancelarEstagio = QStringLiteral("Cancelar Alterações no Estágio?");
inline const QString PerguntaAcrescentar =
    QStringLiteral("Acrescentar Estágio com base no último Estágio?");
inline const QString PerguntaRegulares =
    QStringLiteral("Tornar os Estágios Regulares com base no Estágio 1?");
} // namespace Protocolos
