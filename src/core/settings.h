#pragma once
// The per-user settings store: one key ("Tavrel.Ventrix60"), one section ("Parametros"), every
// value a string. Section and value names are case-insensitive. Nothing is cached: each call
// opens the store, reads or writes, and closes it, so a write is visible to the next reader.
//
// Every value has one typed accessor pair below; its name is written once (Nome). Several
// values are read with different defaults by different readers: each reader's default is named
// beside the accessor, and the reader passes that name. Program code reads and writes settings
// only through these accessors; the untyped functions at the end are the store itself.
#include <QString>

namespace Settings
{
inline const QString Secao = QStringLiteral("Parametros");

// Value names of section Parametros.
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
inline const QString EC_OP = QStringLiteral("EC_OP");
// "EC_0" .. "EC_55": export field i selected.
QString EC(int indice);
// Our own: the demonstration mode (the in-process simulator's ports are offered).
inline const QString Simulador = QStringLiteral("Simulador");
// Our own: the database the program opens at start and the shared server's address.
inline const QString BancoDados = QStringLiteral("BancoDados");
inline const QString BancoServidor = QStringLiteral("BancoServidor");
inline const QString BancoPorta = QStringLiteral("BancoPorta");
inline const QString BancoNome = QStringLiteral("BancoNome");
inline const QString BancoUsuario = QStringLiteral("BancoUsuario");
} // namespace Nome

// --- Operator and program ---------------------------------------------------------------------

// Versão: the version of the program that last started; written at every start, never read.
void gravarVersao(const QString &versao);

// Laboratorio and Avaliador: laboratory and evaluator names ("" when absent).
QString lerLaboratorio();
void gravarLaboratorio(const QString &nome);
QString lerAvaliador();
void gravarAvaliador(const QString &nome);

// Simulador: the demonstration mode is on (false when absent).
bool lerSimulador();
void gravarSimulador(bool ligado);

// --- Devices ----------------------------------------------------------------------------------

// HardwareLimiar: hardware type of the threshold interface (1 framed packets, 2 text lines).
constexpr int HardwareLimiarPadrao = 1; // absent or not a number
int lerHardwareLimiar();
void gravarHardwareLimiar(int tipo);

// Serial and Serial2: port names of the threshold interface and the heart-rate receiver.
inline const QString SerialInicio = QStringLiteral("COM1");  // start of the program
inline const QString Serial2Inicio = QStringLiteral("COM2"); // start of the program
QString lerSerial(const QString &padrao);
void gravarSerial(const QString &porta);
QString lerSerial2(const QString &padrao);
void gravarSerial2(const QString &porta);

// AquisicaoFC: the heart rate comes from the receiver (true) or is typed (false).
constexpr bool AquisicaoFCPrograma = true; // start, after parameters, parameters dialog
constexpr bool AquisicaoFCTeste = false;   // test start
bool lerAquisicaoFC(bool padrao);
void gravarAquisicaoFC(bool automatica);

// --- Test parameters --------------------------------------------------------------------------

// Protocolo: number of the protocol of new tests (0: none chosen).
constexpr int ProtocoloInicio = 0;  // start of the program, after parameters
constexpr int ProtocoloDialogo = 1; // parameters dialog
int lerProtocolo(int padrao);
void gravarProtocolo(int protocolo);

// TempoAmostragem: sample period in seconds, stored as the dialog's item text ("05" .. "60").
// The parameters dialog reads the text, the test start the number.
inline const QString TempoAmostragemDialogo = QStringLiteral("10");
constexpr int TempoAmostragemTeste = 10;
QString lerTempoAmostragemTexto(); // TempoAmostragemDialogo when absent
int lerTempoAmostragem();          // TempoAmostragemTeste when absent or not a number
void gravarTempoAmostragem(const QString &itemTexto);

// TempoRegressivo: countdown before a test, in seconds (0 when absent).
int lerTempoRegressivo();
void gravarTempoRegressivo(int segundos);

// IC: calibration index, litres per sensor pulse, stored as the dialog's text ("1,0000").
// The parameters dialog reads the text, the test start the number (decimal comma).
inline const QString ICDialogo = QStringLiteral("1.00");
constexpr double ICTeste = 1.0;
QString lerICTexto(); // ICDialogo when absent
double lerIC();       // ICTeste when absent or when the text does not parse
void gravarIC(const QString &texto);

// --- Fields kept between tests ("Manter dados") -----------------------------------------------

// ManterDados: remember the person fields below for the next test (false when absent).
bool lerManterDados();
void gravarManterDados(bool manter);
// The remembered fields, as the new-evaluation dialog shows them ("" or 0 when absent).
QString lerAvaliado();
void gravarAvaliado(const QString &texto);
QString lerGrupo();
void gravarGrupo(const QString &texto);
QString lerPeso();
void gravarPeso(const QString &texto);
int lerFCRepouso();
void gravarFCRepouso(int bpm);
QString lerGordura();
void gravarGordura(const QString &texto);
QString lerIndividuo();
void gravarIndividuo(const QString &texto);
QString lerObs();
void gravarObs(const QString &texto);

// --- Chart and export -------------------------------------------------------------------------

// GraficoVE .. GraficoVO2: the curves of the live chart (VE, VE mean per minute and heart rate
// on when absent, VE4 and VO2 off).
bool lerGraficoVE();
void gravarGraficoVE(bool ligado);
bool lerGraficoVEMed();
void gravarGraficoVEMed(bool ligado);
bool lerGraficoVE4();
void gravarGraficoVE4(bool ligado);
bool lerGraficoFC();
void gravarGraficoFC(bool ligado);
bool lerGraficoVO2();
void gravarGraficoVO2(bool ligado);

// EC_0 .. EC_55: export field i selected (false when absent); EC_OP: 1 all fields, 2 the
// selected ones (1 when absent).
bool lerEC(int indice);
void gravarEC(int indice, bool selecionado);
int lerECOP();
void gravarECOP(int opcao);

// --- Database ---------------------------------------------------------------------------------

// BancoDados: the program works on this station's own database file ("Local", also when absent
// or unknown) or on a PostgreSQL server shared by several stations ("PostgreSQL").
enum class LocalBanco { Local, Servidor };
LocalBanco lerLocalBanco();
void gravarLocalBanco(LocalBanco local);

// The server's address: host name, address or local socket folder, port, database and user
// ("" when absent; the port's default is the reader's). A password is never stored here: libpq
// reads it from ~/.pgpass or PGPASSFILE, or the operator types it at start.
QString lerBancoServidor();
void gravarBancoServidor(const QString &host);
int lerBancoPorta(int padrao);
void gravarBancoPorta(int porta);
QString lerBancoNome();
void gravarBancoNome(const QString &banco);
QString lerBancoUsuario();
void gravarBancoUsuario(const QString &usuario);

// --- The store ----------------------------------------------------------------------------------

QString lerTexto(const QString &secao, const QString &nome, const QString &padrao);
void gravarTexto(const QString &secao, const QString &nome, const QString &valor);
int lerInteiro(const QString &secao, const QString &nome, int padrao);
void gravarInteiro(const QString &secao, const QString &nome, int valor);
bool lerBooleano(const QString &secao, const QString &nome, bool padrao);
void gravarBooleano(const QString &secao, const QString &nome, bool valor);

// Where the store lives (INI file path off Windows); tests point it elsewhere through
// XDG_CONFIG_HOME or QStandardPaths test mode.
QString localArmazenamento();
} // namespace Settings
