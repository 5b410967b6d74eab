// ventrix-cli sensor --port PORT --seconds N [--calibracao LITROS]: brings the threshold
// interface up as the poller does (identify, configure, start), reads it for N seconds as the
// sensor test does and stops it at the end. One line per data packet:
//   count=C pulses=P total=T
// With --calibracao the pulses are counted as the calibration dialog counts them and the last
// line is the calibration index, litres per pulse: ic=X (four decimals, decimal point).
#include "cli.h"
#include "device/exchange.h"
#include "device/leitura_sensor.h"
#include "device/link_factory.h"
#include "device/port_test.h"

#include <QElapsedTimer>
#include <QThread>
#include <climits>
#include <cmath>

namespace
{
constexpr int DefaultSeconds = 10;
constexpr int MaxSeconds = 24 * 60 * 60;
constexpr double MaxLitros = 9999.9;
// The poller's bring-up exchanges (pause before sending, time-out of the reply).
constexpr int IdentifyPause = 200;
constexpr int ConfigurePause = 250;
constexpr int StartPause = 200;
constexpr int ReplyTimeout = 500;
constexpr int AfterStartPause = 250;

bool InterfaceUp(const std::unique_ptr<SerialLink> &link)
{
    if (Exchange(link, IdentifyRequest(DeviceIdInterface, ReplyTimeout, IdentifyPause)) !=
        ExchangeResult::Answered)
        return false;
    if (Exchange(link, CommandRequest(CmdConfigureInterface, CommandConfigure, ReplyTimeout,
                                      ConfigurePause)) != ExchangeResult::Answered)
        return false;
    if (Exchange(link, CommandRequest(CmdStart, CommandStart, ReplyTimeout, StartPause)) !=
        ExchangeResult::Answered)
        return false;
    QThread::msleep(AfterStartPause);
    return true;
}

std::optional<double> LitrosOption(const QStringList &args)
{
    QString text = cliOption(args, QStringLiteral("--calibracao"));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double litros = text.toDouble(&ok);
    if (!ok || !std::isfinite(litros) || litros < 0 || litros > MaxLitros) {
        cliError(QStringLiteral("--calibracao: litros entre 0 e 9999.9"));
        return std::nullopt;
    }
    return litros;
}

int sensor(const CliContext &c)
{
    const QString port = cliOption(c.args, QStringLiteral("--port"));
    if (port.isEmpty()) {
        cliError(QStringLiteral(
            "uso: ventrix-cli sensor --port PORTA --seconds N [--calibracao LITROS]"));
        return 2;
    }
    const std::optional<int> seconds =
        cliIntOption(c.args, QStringLiteral("--seconds"), DefaultSeconds, 1, MaxSeconds);
    if (!seconds)
        return 2;
    std::optional<double> litros;
    if (c.args.contains(QStringLiteral("--calibracao"))) {
        litros = LitrosOption(c.args);
        if (!litros)
            return 2;
    }

    std::unique_ptr<SerialLink> link;
    if (const PortStatus opened = OpenPort(link, port); opened != PortStatus::Open) {
        cliPrint(opened == PortStatus::NoPermission ? MensagemSemPermissao(port)
                                                    : QStringLiteral("cannot open ") + port);
        return 2;
    }
    if (!InterfaceUp(link)) {
        SendPacket(link, CmdStop);
        ClosePort(link);
        cliPrint(QStringLiteral("no device"));
        return 1;
    }

    PurgePort(link);
    LeitorPulsos leitor(HardwareType::Packets, LeituraTipo2::Linha);
    quint16 total = 0;    // the sensor test's counter, wrapping at 65536
    qint64 pulsosCal = 0; // the calibration's count
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = qint64(*seconds) * 1000;
    for (qint64 left = limit; left > 0; left = limit - clock.elapsed()) {
        const LeituraPulsos leitura =
            leitor.ler(link, int(std::min<qint64>(left, LeitorPulsos::TimeoutLeitura)));
        if (!leitura.recebida)
            continue;
        total = quint16(total + leitura.pulsos);
        pulsosCal += leitura.pulsos;
        cliPrint(QStringLiteral("count=%1 pulses=%2 total=%3")
                     .arg(leitura.contagem)
                     .arg(leitura.pulsos)
                     .arg(total));
    }
    SendPacket(link, CmdStop);
    ClosePort(link);
    if (litros)
        cliPrint(QStringLiteral("ic=") +
                 QString::number(
                     IndiceCalibracao(*litros, int(std::min<qint64>(pulsosCal, INT_MAX))), 'f', 4));
    return 0;
}

CliCommandRegistration
    reg(QStringLiteral("sensor"),
        QStringLiteral("sensor --port PORTA --seconds N [--calibracao LITROS]"),
        QStringLiteral("liga a interface e lê os pulsos do sensor por N segundos: uma linha "
                       "\"count=C pulses=P total=T\" por pacote; com --calibracao termina com "
                       "\"ic=X\" (litros por pulso)"),
        CliArgumentos{{{QStringLiteral("--port"), QStringLiteral("PORTA")},
                       {QStringLiteral("--seconds"), QStringLiteral("N")},
                       {QStringLiteral("--calibracao"), QStringLiteral("LITROS")}}},
        sensor);
} // namespace
