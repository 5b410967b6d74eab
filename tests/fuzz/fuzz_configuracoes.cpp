// The settings readers on any settings file (an INI file a person may have edited by hand): each
// typed value is the stored text read by the program's own number rule, or the reader's default
// when it is absent or does not convert; the calibration index is a finite number; reading never
// changes the file.
//
// The input is the file's contents.
#include "core/format.h"
#include "core/settings.h"
#include "fuzz_apoio.h"

#include <QStandardPaths>
#include <cmath>

using namespace Settings;

namespace
{
QByteArray LerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the store holds for a value, or nothing.
std::optional<QString> Texto(const QString &nome)
{
    static const QString ausente = QStringLiteral("\x01ausente\x01");
    const QString t = lerTexto(Secao, nome, ausente);
    if (t == ausente)
        return std::nullopt;
    return t;
}

int Inteiro(const QString &nome, int padrao)
{
    const std::optional<QString> t = Texto(nome);
    return t ? Formato::lerInteiro(*t).value_or(padrao) : padrao;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The store of the run lives in its temporary folder, never in the user's settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FuzzApoio::pastaTemporaria()));
    FuzzApoio::iniciarAplicacao(argc, argv);
    if (!localArmazenamento().startsWith(FuzzApoio::pastaTemporaria()))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QString arquivo = localArmazenamento();
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    const QByteArray entrada = FuzzApoio::bytes(dados, tamanho);
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(entrada) != entrada.size())
            std::abort();
    }

    VX_FUZZ_PROMESSA(lerHardwareLimiar() == Inteiro(Nome::HardwareLimiar, HardwareLimiarPadrao));
    VX_FUZZ_PROMESSA(lerProtocolo(ProtocoloDialogo) == Inteiro(Nome::Protocolo, ProtocoloDialogo));
    VX_FUZZ_PROMESSA(lerTempoAmostragem() ==
                     Formato::lerInteiro(lerTempoAmostragemTexto()).value_or(TempoAmostragemTeste));
    VX_FUZZ_PROMESSA(lerTempoRegressivo() == Inteiro(Nome::TempoRegressivo, 0));
    VX_FUZZ_PROMESSA(lerFCRepouso() == Inteiro(Nome::FCRepouso, 0));
    VX_FUZZ_PROMESSA(lerECOP() == Inteiro(Nome::EC_OP, 1));
    VX_FUZZ_PROMESSA(lerBancoPorta(5432) == Inteiro(Nome::BancoPorta, 5432));

    const double ic = lerIC();
    VX_FUZZ_PROMESSA(std::isfinite(ic));
    VX_FUZZ_PROMESSA(ic == Formato::lerNumero(lerICTexto()).value_or(ICTeste));

    VX_FUZZ_PROMESSA(lerSimulador() == (Inteiro(Nome::Simulador, 0) != 0));
    VX_FUZZ_PROMESSA(lerAquisicaoFC(true) == (Inteiro(Nome::AquisicaoFC, 1) != 0));
    VX_FUZZ_PROMESSA(lerManterDados() == (Inteiro(Nome::ManterDados, 0) != 0));
    VX_FUZZ_PROMESSA(lerGraficoVE() == (Inteiro(Nome::GraficoVE, 1) != 0));
    VX_FUZZ_PROMESSA(lerGraficoVO2() == (Inteiro(Nome::GraficoVO2, 0) != 0));
    for (int i = 0; i <= 55; i += 11)
        VX_FUZZ_PROMESSA(lerEC(i) == (Inteiro(Nome::EC(i), 0) != 0));

    const LocalBanco local = lerLocalBanco();
    VX_FUZZ_PROMESSA(local == LocalBanco::Local || local == LocalBanco::Servidor);
    (void)lerLaboratorio();
    (void)lerAvaliador();
    (void)lerSerial(SerialInicio);
    (void)lerSerial2(Serial2Inicio);
    (void)lerAvaliado();
    (void)lerPeso();
    (void)lerGordura();
    (void)lerObs();
    (void)lerBancoServidor();
    (void)lerBancoUsuario();

    VX_FUZZ_PROMESSA(LerArquivo(arquivo) == entrada);
    return 0;
}
