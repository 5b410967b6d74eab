/*
 * Reads and writes the program's settings as text through a new QSettings for each call: under the
 * current user's registry key on Windows, and as an INI file in the generic config folder
 * elsewhere. Group and key names match without regard to case and keep whatever spelling is
 * already stored. Integers and booleans are stored as decimal text and read back with the rule
 * used for typed numbers; absent or unparseable text gives the caller's default. Each write calls
 * sync, so the next read sees it; the typed accessors below only bind a name and a default.
 */
#include "core/settings.h"

#include "core/format.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <memory>
#include <optional>

namespace Settings
{
namespace
{
const QString Chave = QStringLiteral("Tavrel.Ventrix60");

std::unique_ptr<QSettings> abrir()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + Chave,
                                       QSettings::NativeFormat);
#else
    const QString caminho = localArmazenamento();
    // Creates the INI file's folder before opening it.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    return std::make_unique<QSettings>(caminho, QSettings::IniFormat);
#endif
}

// The stored spelling of a name that matches `nome` without regard to case, or `nome` itself
// when nothing matches (a new entry keeps the caller's spelling).
QString grafiaExistente(const QStringList &existentes, const QString &nome)
{
    for (const QString &e : existentes)
        if (e.compare(nome, Qt::CaseInsensitive) == 0)
            return e;
    return nome;
}

// Full key ("Secao/Nome") of a value, matched without regard to case.
QString chaveDe(QSettings &s, const QString &secao, const QString &nome)
{
    const QString grupo = grafiaExistente(s.childGroups(), secao);
    s.beginGroup(grupo);
    const QString valor = grafiaExistente(s.childKeys(), nome);
    s.endGroup();
    return grupo + QLatin1Char('/') + valor;
}

// nullopt only when the key is absent; a stored empty value comes back as an empty string, not as
// absent.
std::optional<QString> lerBruto(const QString &secao, const QString &nome)
{
    auto s = abrir();
    const QString chave = chaveDe(*s, secao, nome);
    if (!s->contains(chave))
        return std::nullopt;
    const QVariant valor = s->value(chave);
    // An INI line written by hand with an unquoted comma ("IC=0,5000") comes back split into a
    // list; every value here is one string, so it is joined again.
    if (valor.typeId() == QMetaType::QStringList)
        return valor.toStringList().join(QLatin1Char(','));
    return valor.toString();
}
} // namespace

QString localArmazenamento()
{
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_CURRENT_USER\\") + Chave;
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + Chave + QStringLiteral(".ini");
#endif
}

// A stored empty string wins over `padrao`.
QString lerTexto(const QString &secao, const QString &nome, const QString &padrao)
{
    return lerBruto(secao, nome).value_or(padrao);
}

void gravarTexto(const QString &secao, const QString &nome, const QString &valor)
{
    auto s = abrir();
    s->setValue(chaveDe(*s, secao, nome), valor);
    s->sync();
}

// Text that is not a whole int, such as "1,5" or a number past int range, gives `padrao`.
int lerInteiro(const QString &secao, const QString &nome, int padrao)
{
    const auto texto = lerBruto(secao, nome);
    if (!texto)
        return padrao;
    return Formato::lerInteiro(*texto).value_or(padrao);
}

void gravarInteiro(const QString &secao, const QString &nome, int valor)
{
    gravarTexto(secao, nome, QString::number(valor));
}

// Any nonzero integer is true; unparseable text gives `padrao`.
bool lerBooleano(const QString &secao, const QString &nome, bool padrao)
{
    return lerInteiro(secao, nome, padrao ? 1 : 0) != 0;
}

void gravarBooleano(const QString &secao, const QString &nome, bool valor)
{
    gravarTexto(secao, nome, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------
// Typed accessors.

QString Nome::EC(int indice)
{
    // Index 3 gives the key "EC_3".
    return QStringLiteral("EC_") + QString::number(indice);
}

void gravarVersao(const QString &versao)
{
    gravarTexto(Secao, Nome::Versao, versao);
}

QString lerLaboratorio()
{
    return lerTexto(Secao, Nome::Laboratorio, QString());
}

void gravarLaboratorio(const QString &nome)
{
    gravarTexto(Secao, Nome::Laboratorio, nome);
}

QString lerAvaliador()
{
    return lerTexto(Secao, Nome::Avaliador, QString());
}

void gravarAvaliador(const QString &nome)
{
    gravarTexto(Secao, Nome::Avaliador, nome);
}

bool lerSimulador()
{
    return lerBooleano(Secao, Nome::Simulador, false);
}

void gravarSimulador(bool ligado)
{
    gravarBooleano(Secao, Nome::Simulador, ligado);
}

int lerHardwareLimiar()
{
    return lerInteiro(Secao, Nome::HardwareLimiar, HardwareLimiarPadrao);
}

void gravarHardwareLimiar(int tipo)
{
    gravarInteiro(Secao, Nome::HardwareLimiar, tipo);
}

QString lerSerial(const QString &padrao)
{
    return lerTexto(Secao, Nome::Serial, padrao);
}

void gravarSerial(const QString &porta)
{
    gravarTexto(Secao, Nome::Serial, porta);
}

QString lerSerial2(const QString &padrao)
{
    return lerTexto(Secao, Nome::Serial2, padrao);
}

void gravarSerial2(const QString &porta)
{
    gravarTexto(Secao, Nome::Serial2, porta);
}

bool lerAquisicaoFC(bool padrao)
{
    return lerBooleano(Secao, Nome::AquisicaoFC, padrao);
}

void gravarAquisicaoFC(bool automatica)
{
    gravarBooleano(Secao, Nome::AquisicaoFC, automatica);
}

int lerProtocolo(int padrao)
{
    return lerInteiro(Secao, Nome::Protocolo, padrao);
}

void gravarProtocolo(int protocolo)
{
    gravarInteiro(Secao, Nome::Protocolo, protocolo);
}

// The same key is read as text with the dialog default here and as an integer with the test
// default below; stored text that is not an integer makes the integer reader return
// TempoAmostragemTeste.
QString lerTempoAmostragemTexto()
{
    return lerTexto(Secao, Nome::TempoAmostragem, TempoAmostragemDialogo);
}

int lerTempoAmostragem()
{
    return lerInteiro(Secao, Nome::TempoAmostragem, TempoAmostragemTeste);
}

void gravarTempoAmostragem(const QString &itemTexto)
{
    gravarTexto(Secao, Nome::TempoAmostragem, itemTexto);
}

int lerTempoRegressivo()
{
    return lerInteiro(Secao, Nome::TempoRegressivo, 0);
}

void gravarTempoRegressivo(int segundos)
{
    gravarInteiro(Secao, Nome::TempoRegressivo, segundos);
}

// Returns the stored text as written; lerIC below parses the same key.
QString lerICTexto()
{
    return lerTexto(Secao, Nome::IC, ICDialogo);
}

// Read through lerNumero, so "0,5" and "0.5" both give 0.5. A hand-written "IC=0,5000" that came
// back as a list is joined to "0,5000" by lerBruto and reads as 0.5.
double lerIC()
{
    const auto texto = lerBruto(Secao, Nome::IC);
    if (!texto)
        return ICTeste;
    return Formato::lerNumero(*texto).value_or(ICTeste);
}

void gravarIC(const QString &texto)
{
    gravarTexto(Secao, Nome::IC, texto);
}

bool lerManterDados()
{
    return lerBooleano(Secao, Nome::ManterDados, false);
}

void gravarManterDados(bool manter)
{
    gravarBooleano(Secao, Nome::ManterDados, manter);
}

QString lerAvaliado()
{
    return lerTexto(Secao, Nome::Avaliado, QString());
}

void gravarAvaliado(const QString &texto)
{
    gravarTexto(Secao, Nome::Avaliado, texto);
}

QString lerGrupo()
{
    return lerTexto(Secao, Nome::Grupo, QString());
}

void gravarGrupo(const QString &texto)
{
    gravarTexto(Secao, Nome::Grupo, texto);
}

QString lerPeso()
{
    return lerTexto(Secao, Nome::Peso, QString());
}

void gravarPeso(const QString &texto)
{
    gravarTexto(Secao, Nome::Peso, texto);
}

int lerFCRepouso()
{
    return lerInteiro(Secao, Nome::FCRepouso, 0);
}

void gravarFCRepouso(int bpm)
{
    gravarInteiro(Secao, Nome::FCRepouso, bpm);
}

QString lerGordura()
{
    return lerTexto(Secao, Nome::Gordura, QString());
}

void gravarGordura(const QString &texto)
{
    gravarTexto(Secao, Nome::Gordura, texto);
}

QString lerIndividuo()
{
    return lerTexto(Secao, Nome::Individuo, QString());
}

void gravarIndividuo(const QString &texto)
{
    gravarTexto(Secao, Nome::Individuo, texto);
}

QString lerObs()
{
    return lerTexto(Secao, Nome::Obs, QString());
}

void gravarObs(const QString &texto)
{
    gravarTexto(Secao, Nome::Obs, texto);
}

bool lerGraficoVE()
{
    return lerBooleano(Secao, Nome::GraficoVE, true);
}

void gravarGraficoVE(bool ligado)
{
    gravarBooleano(Secao, Nome::GraficoVE, ligado);
}

bool lerGraficoVEMed()
{
    return lerBooleano(Secao, Nome::GraficoVEMed, true);
}

void gravarGraficoVEMed(bool ligado)
{
    gravarBooleano(Secao, Nome::GraficoVEMed, ligado);
}

bool lerGraficoVE4()
{
    return lerBooleano(Secao, Nome::GraficoVE4, false);
}

void gravarGraficoVE4(bool ligado)
{
    gravarBooleano(Secao, Nome::GraficoVE4, ligado);
}

bool lerGraficoFC()
{
    return lerBooleano(Secao, Nome::GraficoFC, true);
}

void gravarGraficoFC(bool ligado)
{
    gravarBooleano(Secao, Nome::GraficoFC, ligado);
}

bool lerGraficoVO2()
{
    return lerBooleano(Secao, Nome::GraficoVO2, false);
}

void gravarGraficoVO2(bool ligado)
{
    gravarBooleano(Secao, Nome::GraficoVO2, ligado);
}

bool lerEC(int indice)
{
    return lerBooleano(Secao, Nome::EC(indice), false);
}

void gravarEC(int indice, bool selecionado)
{
    gravarBooleano(Secao, Nome::EC(indice), selecionado);
}

int lerECOP()
{
    return lerInteiro(Secao, Nome::EC_OP, 1);
}

void gravarECOP(int opcao)
{
    gravarInteiro(Secao, Nome::EC_OP, opcao);
}

namespace
{
const QString TextoLocal = QStringLiteral("Local");
const QString TextoServidor = QStringLiteral("PostgreSQL");
} // namespace

// Only the server spelling, trimmed and compared without regard to case, selects Servidor; absent
// or unknown text selects Local.
LocalBanco lerLocalBanco()
{
    const QString texto = lerTexto(Secao, Nome::BancoDados, TextoLocal).trimmed();
    return texto.compare(TextoServidor, Qt::CaseInsensitive) == 0 ? LocalBanco::Servidor
                                                                  : LocalBanco::Local;
}

// Always writes one of the two canonical spellings, which lerLocalBanco reads back.
void gravarLocalBanco(LocalBanco local)
{
    gravarTexto(Secao, Nome::BancoDados,
                local == LocalBanco::Servidor ? TextoServidor : TextoLocal);
}

QString lerBancoServidor()
{
    return lerTexto(Secao, Nome::BancoServidor, QString());
}

void gravarBancoServidor(const QString &host)
{
    gravarTexto(Secao, Nome::BancoServidor, host);
}

// A non-integer stored port gives `padrao`.
int lerBancoPorta(int padrao)
{
    return lerInteiro(Secao, Nome::BancoPorta, padrao);
}

void gravarBancoPorta(int porta)
{
    gravarInteiro(Secao, Nome::BancoPorta, porta);
}

QString lerBancoNome()
{
    return lerTexto(Secao, Nome::BancoNome, QString());
}

void gravarBancoNome(const QString &banco)
{
    gravarTexto(Secao, Nome::BancoNome, banco);
}

QString lerBancoUsuario()
{
    return lerTexto(Secao, Nome::BancoUsuario, QString());
}

void gravarBancoUsuario(const QString &usuario)
{
    gravarTexto(Secao, Nome::BancoUsuario, usuario);
}

} // namespace Settings
