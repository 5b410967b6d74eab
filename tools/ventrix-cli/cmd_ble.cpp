// ventrix-cli ble: Bluetooth LE heart-rate straps (Heart Rate Service 0x180D).
//   ble scan [--seconds N]                      one line per strap: ADDRESS<TAB>NAME<TAB>RSSI
//   ble monitor --address ADDR [--seconds N]    one line per measurement as it arrives:
//                                               fc=BPM contato=sim|nao|? rr=MS,MS...
// The monitor prints the heart rate even while the strap senses no skin contact (a test ignores
// it then). A strap that drops is connected again while the seconds last. No adapter (or an
// adapter removed meanwhile), Bluetooth switched off or no permission: a message and exit 1;
// monitor also exits 1 when no measurement came.
#include "cli.h"
#include "device/ble_cinta.h"

#include <QBluetoothAddress>
#include <QCoreApplication>
#include <QTimer>

namespace
{
constexpr int DefaultSeconds = 10;
constexpr int MaxSeconds = 24 * 60 * 60; // keeps seconds * 1000 within an int

const QString Uso = QStringLiteral("ble scan [--seconds N] | ble monitor --address ADDR "
                                   "[--seconds N]");

int usoErrado()
{
    cliError(QStringLiteral("uso: ventrix-cli ") + Uso);
    return 2;
}

QString textoContato(ContatoPele c)
{
    switch (c) {
    case ContatoPele::Presente:
        return QStringLiteral("sim");
    case ContatoPele::Ausente:
        return QStringLiteral("nao");
    case ContatoPele::NaoInformado:
        break;
    }
    return QStringLiteral("?");
}

QString linhaMedida(const MedidaFC &m)
{
    QStringList rr;
    for (quint16 r : m.rr)
        rr << QString::number(RRMilissegundos(r));
    return QStringLiteral("fc=%1 contato=%2 rr=%3")
        .arg(m.fc)
        .arg(textoContato(m.contato), rr.join(QLatin1Char(',')));
}

bool falhaDeAdaptador(FalhaBluetooth f)
{
    return f == FalhaBluetooth::SemAdaptador || f == FalhaBluetooth::Desligado ||
           f == FalhaBluetooth::SemPermissao;
}

int scan(int seconds)
{
    BuscaCintas busca;
    int codigo = 0;
    QObject::connect(&busca, &BuscaCintas::falhou, [&codigo](FalhaBluetooth, const QString &m) {
        cliError(m);
        codigo = 1;
        QCoreApplication::quit();
    });
    QObject::connect(&busca, &BuscaCintas::terminada, qApp, &QCoreApplication::quit);
    busca.iniciar(seconds * 1000);
    QCoreApplication::exec();
    if (codigo != 0)
        return codigo;
    for (const CintaEncontrada &c : busca.cintas())
        cliPrint(QStringLiteral("%1\t%2\t%3").arg(c.endereco, c.nome).arg(c.rssi));
    return 0;
}

int monitor(const QString &endereco, int seconds)
{
    ConexaoCinta cinta(endereco);
    int codigo = 0;
    int medidas = 0;
    QObject::connect(&cinta, &ConexaoCinta::medida, [&medidas](const MedidaFC &m) {
        ++medidas;
        cliPrint(linhaMedida(m));
    });
    QObject::connect(&cinta, &ConexaoCinta::valorRecusado, [](const QByteArray &v) {
        cliError(
            QStringLiteral("medida inválida recusada: %1").arg(QString::fromLatin1(v.toHex())));
    });
    QObject::connect(&cinta, &ConexaoCinta::falhou,
                     [&codigo, &cinta](FalhaBluetooth f, const QString &m) {
                         cliError(m);
                         if (falhaDeAdaptador(f)) {
                             codigo = 1;
                             cinta.parar();
                             QCoreApplication::quit();
                         }
                     });
    QObject::connect(&cinta, &ConexaoCinta::estadoMudou, [&cinta](EstadoCinta e) {
        if (e == EstadoCinta::Recebendo)
            cliError(QStringLiteral("conectado a %1").arg(cinta.endereco()));
    });
    cinta.iniciar();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    cinta.parar();
    if (codigo == 0 && medidas == 0) {
        cliError(QStringLiteral("Nenhuma medida recebida da cinta %1.").arg(endereco));
        codigo = 1;
    }
    return codigo;
}

int ble(const CliContext &c)
{
    const QString acao = c.args.value(0);
    const std::optional<int> seconds =
        cliIntOption(c.args, QStringLiteral("--seconds"), DefaultSeconds, 1, MaxSeconds);
    if (!seconds)
        return 2;
    const QString endereco = cliOption(c.args, QStringLiteral("--address"));
    if (acao == QStringLiteral("scan")) {
        if (!endereco.isEmpty())
            return usoErrado();
        return scan(*seconds);
    }
    if (acao == QStringLiteral("monitor")) {
        if (endereco.isEmpty())
            return usoErrado();
        if (QBluetoothAddress(endereco).isNull()) {
            cliError(QStringLiteral("Endereço Bluetooth inválido: %1").arg(endereco));
            return 2;
        }
        return monitor(QBluetoothAddress(endereco).toString(), *seconds);
    }
    return usoErrado();
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("ble"), Uso,
        QStringLiteral("procura cintas Bluetooth de frequência cardíaca ou mostra as medidas de "
                       "uma cinta"),
        CliArgumentos{{{QStringLiteral("--seconds"), QStringLiteral("N")},
                       {QStringLiteral("--address"), QStringLiteral("ADDR")}},
                      1},
        ble);
