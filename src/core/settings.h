#pragma once
// The per-user settings store: one key ("Tavrel.Ventrix60"), one section ("Parametros"), every
// value a string. Section and value names are case-insensitive. Nothing is cached: each call
// opens the store, reads or writes, and closes it, so a write is visible to the next reader.
#include <QString>

namespace Settings
{
inline const QString Secao = QStringLiteral("Parametros");

// Value names of section Parametros. Defaults differ between readers, so each reader passes its
// own; the common ones are listed in Padrao below.
namespace Nome
{
inline const QString Versao = QStringLiteral("Versão");
inline const QString Laboratorio = QStringLiteral("Laboratorio");
inline const QString Avaliador = QStringLiteral("Avaliador");
inline const QString HardwareLimiar = QStringLiteral("HardwareLimiar");
inline const QString Serial = QStringLiteral("Serial");
inline const QString Serial2 = QStringLiteral("Serial2");
inline const QString AquisicaoFC = QStringLiteral("AquisicaoFC");
inline const QString Protocolo = QStringLiteral("Protocolo");
inline const QString TempoAmostragem = QStringLiteral("TempoAmostragem");
inline const QString TempoRegressivo = QStringLiteral("TempoRegressivo");
inline const QString IC = QStringLiteral("IC");
inline const QString ManterDados = QStringLiteral("ManterDados");
inline const QString Avaliado = QStringLiteral("Avaliado");
inline const QString Grupo = QStringLiteral("Grupo");
inline const QString Peso = QStringLiteral("Peso");
inline const QString FCRepouso = QStringLiteral("FCRepouso");
inline const QString Gordura = QStringLiteral("Gordura");
inline const QString Individuo = QStringLiteral("Individuo");
inline const QString Obs = QStringLiteral("Obs");
inline const QString GraficoVE = QStringLiteral("GraficoVE");
inline const QString GraficoVEMed = QStringLiteral("GraficoVEMed");
inline const QString GraficoVE4 = QStringLiteral("GraficoVE4");
inline const QString GraficoFC = QStringLiteral("GraficoFC");
inline const QString GraficoVO2 = QStringLiteral("GraficoVO2");
inline const QString Simulador = QStringLiteral("Simulador");
inline const QString EC_OP = QStringLiteral("EC_OP");
// "EC_0" .. "EC_55": export field i selected.
inline QString EC(int indice)
{
    return QStringLiteral("EC_") + QString::number(indice);
}
} // namespace Nome

// Defaults of the readers at start-up and test start (dialogs may use their own).
namespace Padrao
{
inline const QString SerialInicio = QStringLiteral("COM1");
inline const QString Serial2Inicio = QStringLiteral("COM2");
constexpr int HardwareLimiar = 1;
constexpr bool AquisicaoFCInicio = true;
constexpr bool AquisicaoFCTeste = false;
constexpr int ProtocoloInicio = 0;
constexpr int ProtocoloDialogo = 1;
constexpr int TempoAmostragemTeste = 10;
inline const QString TempoAmostragemDialogo = QStringLiteral("10");
constexpr int TempoRegressivo = 0;
constexpr double ICTeste = 1.0;
inline const QString ICDialogo = QStringLiteral("1.00");
constexpr bool GraficoVE = true;
constexpr bool GraficoVEMed = true;
constexpr bool GraficoVE4 = false;
constexpr bool GraficoFC = true;
constexpr bool GraficoVO2 = false;
constexpr int EC_OP = 1;
} // namespace Padrao

QString lerTexto(const QString &secao, const QString &nome, const QString &padrao);
void gravarTexto(const QString &secao, const QString &nome, const QString &valor);
int lerInteiro(const QString &secao, const QString &nome, int padrao);
void gravarInteiro(const QString &secao, const QString &nome, int valor);
bool lerBooleano(const QString &secao, const QString &nome, bool padrao);
void gravarBooleano(const QString &secao, const QString &nome, bool valor);

// Calibration index as stored ("1,0000"): parsed with the decimal comma; `padrao` when the text
// does not parse.
double lerIC(double padrao);

// Where the store lives (INI file path off Windows); tests point it elsewhere through
// XDG_CONFIG_HOME or QStandardPaths test mode.
QString localArmazenamento();
} // namespace Settings
