/*
 * Tests one port for the heart-rate receiver or the threshold interface as the port dialog needs.
 * The test opens the port and tries identify exchanges with retries. For the interface it then
 * falls back to listening for text-line hardware at another speed. The results become availability
 * labels, list item text and user messages. A list item holds the port, a "*" mark when it matches
 * the stored port, and the availability after ';'; PortFromItem takes it apart again. Every wait
 * goes through an optional ExchangePause, so a caller can cut a test short; without one the thread
 * sleeps.
 */
#include "device/port_test.h"

#include "device/link_factory.h"
#include "device/port_list.h"

#include <QThread>

namespace
{
const QString TextoDisponivel = QStringLiteral("Disponível");
const QString TextoNaoDisponivel = QStringLiteral("Não disponível");
const QString TextoSemPermissao = QStringLiteral("Sem permissão");
const QString MarcaUltimaPorta = QStringLiteral("*");

// Receiver test.
constexpr int ReceiverFirstTimeout = 1000;
constexpr int ReceiverRetries = 10;
constexpr int ReceiverRetryPause = 250;
constexpr int ReceiverRetryTimeout = 250;
// Interface test.
constexpr int InterfaceTimeout = 300;
constexpr int InterfaceRetries = 2;
constexpr int InterfaceRetryPause = 200;
// Text-line probe: 19200 baud, one stop bit, until 28 bytes wait (two lines) or four pauses.
constexpr int Type2Baud = 19200;
constexpr int OneStopBit = 0;
constexpr int Type2BytesWanted = 28;
constexpr int Type2Waits = 4;
constexpr int Type2WaitMs = 500;
constexpr int Type2ChunkTimeout = 1000;

// With no pause supplied, the sleep blocks the calling thread and always reports that the test may
// go on; only a supplied pause can stop it.
bool Pause(const ExchangePause &pause, int ms)
{
    if (pause)
        return pause(ms);
    QThread::msleep(ms);
    return true;
}

// Only NoPermission is told apart; NotFound and Failed both become CannotOpen.
PortTestResult OpenFailure(PortStatus status)
{
    PortTestResult r;
    r.outcome = status == PortStatus::NoPermission ? PortTestOutcome::NoPermission
                                                   : PortTestOutcome::CannotOpen;
    return r;
}

// Stop whatever the device streams, let the line settle, then identify again.
bool RetryIdentify(const std::unique_ptr<SerialLink> &link, quint8 id, int pauseBeforePurge,
                   int pauseAfterPurge, int timeoutMs, const ExchangePause &pause)
{
    SendPacket(link, CmdStop);
    // A cut-short pause counts as no answer, and the calling loop goes on to its next retry.
    if (!Pause(pause, pauseBeforePurge))
        return false;
    return Exchange(link, IdentifyRequest(id, timeoutMs, pauseAfterPurge), pause) ==
           ExchangeResult::Answered;
}

// The text-line hardware streams 14-character lines at 19200 baud without being asked.
bool ProbeTextLineHardware(std::unique_ptr<SerialLink> &link, const QString &port,
                           const ExchangePause &pause)
{
    // The link is reopened here at 19200 baud, so the caller's link may come back as a different
    // object.
    ClosePort(link);
    if (OpenPort(link, port, Type2Baud, DefaultDataBits, DefaultParity, OneStopBit, false, false,
                 DefaultRxBuffer) != PortStatus::Open)
        return false;
    link->setDataTerminalReady(true);
    link->setRequestToSend(false);
    // The purge drops whatever arrived before the new line settings, so only bytes that arrive
    // afterwards are counted.
    PurgePort(link);
    qint64 waiting = link->bytesAvailable();
    // The loop waits at most 4 × 500 ms, stopping early once 28 bytes are waiting. A negative byte
    // count also ends the wait and is treated as nothing to read.
    for (int i = 0; i < Type2Waits && waiting >= 0 && waiting < Type2BytesWanted; ++i) {
        if (!Pause(pause, Type2WaitMs))
            return false;
        waiting = link->bytesAvailable();
    }
    qint64 left = std::max<qint64>(waiting, 0);
    bool good = false;
    // Any good chunk proves the hardware: its lines end in CR LF, so 14-byte chunks drift
    // against them and a later chunk may straddle two lines. A read that brings nothing ends
    // the loop, so it always ends.
    while (left > 0) {
        QString chunk;
        if (!ReadChunk(link, chunk, Type2ChunkTimeout) || chunk.isEmpty())
            break;
        good = good || LinhaTipo2Valida(chunk);
        // A chunk longer than what is left drives left to zero or below, which also ends the loop.
        left -= chunk.size();
    }
    return good;
}
} // namespace

// NotAvailable falls through to the shared "not available" text after the switch.
QString AvailabilityText(PortAvailability a)
{
    switch (a) {
    case PortAvailability::Available:
        return TextoDisponivel;
    case PortAvailability::NoPermission:
        return TextoSemPermissao;
    case PortAvailability::NotAvailable:
        break;
    }
    return TextoNaoDisponivel;
}

// ProbePort opens and closes the port with default settings; a missing port and a port that failed
// both read as NotAvailable.
PortAvailability ProbeAvailability(const QString &port)
{
    switch (ProbePort(port)) {
    case PortStatus::Open:
        return PortAvailability::Available;
    case PortStatus::NoPermission:
        return PortAvailability::NoPermission;
    case PortStatus::NotFound:
    case PortStatus::Failed:
        break;
    }
    return PortAvailability::NotAvailable;
}

QList<PortEntry> ListPortEntries()
{
    QList<PortEntry> entries;
    // Each listed port is opened and closed in list order, so building the list takes as long as
    // all the probes together.
    for (const QString &port : ListSerialPortNames())
        entries.append({port, ProbeAvailability(port)});
    return entries;
}

bool SamePortName(const QString &a, const QString &b)
{
    // Case-insensitive, so a stored "com3" marks the entry "COM3".
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString PortItemText(const PortEntry &entry, const QString &storedPort)
{
    // For example, port "COM3", stored "com3" and Available give "COM3*;Disponível".
    QString item = entry.port;
    if (SamePortName(entry.port, storedPort))
        item += MarcaUltimaPorta;
    return item + QLatin1Char(';') + AvailabilityText(entry.availability);
}

QString PortFromItem(const QString &item)
{
    // Splitting at the last ';' keeps an earlier ';' inside the name. An item without ';' is taken
    // whole, then a trailing mark is removed, so "COM3*;Disponível" gives "COM3".
    const qsizetype separator = item.lastIndexOf(QLatin1Char(';'));
    QString port = separator < 0 ? item : item.left(separator);
    if (port.endsWith(MarcaUltimaPorta))
        port.chop(MarcaUltimaPorta.size());
    return port;
}

PortTestResult TestReceiverPort(const QString &port, const ExchangePause &pause)
{
    std::unique_ptr<SerialLink> link;
    if (const PortStatus opened = OpenPort(link, port); opened != PortStatus::Open)
        return OpenFailure(opened);
    bool found = Exchange(link, IdentifyRequest(DeviceIdReceiver, ReceiverFirstTimeout, 0, false),
                          pause) == ExchangeResult::Answered;
    // Up to 10 retries follow a first try. When nothing answers, the named timeouts and pauses
    // alone add up to 1000 + 10 × (250 + 250) = 6000 ms.
    for (int i = 0; i < ReceiverRetries && !found; ++i)
        found = RetryIdentify(link, DeviceIdReceiver, ReceiverRetryPause, 0, ReceiverRetryTimeout,
                              pause);
    ClosePort(link);
    PortTestResult r;
    r.outcome = found ? PortTestOutcome::Found : PortTestOutcome::NotAnswering;
    return r;
}

PortTestResult TestInterfacePort(const QString &port, const ExchangePause &pause)
{
    std::unique_ptr<SerialLink> link;
    if (const PortStatus opened = OpenPort(link, port); opened != PortStatus::Open)
        return OpenFailure(opened);
    PortTestResult r;
    bool found = Exchange(link, IdentifyRequest(DeviceIdInterface, InterfaceTimeout), pause) ==
                 ExchangeResult::Answered;
    // One try plus at most two retries, each with 200 ms before and after the purge and a 300 ms
    // timeout.
    for (int i = 0; i < InterfaceRetries && !found; ++i)
        found = RetryIdentify(link, DeviceIdInterface, InterfaceRetryPause, InterfaceRetryPause,
                              InterfaceTimeout, pause);
    // The text-line probe runs only when no identify was answered. That hardware is reported as
    // Incompatible, but its type is still returned.
    if (found) {
        r.outcome = PortTestOutcome::Found;
        r.hardwareType = HardwareType::Packets;
    } else if (ProbeTextLineHardware(link, port, pause)) {
        r.outcome = PortTestOutcome::Incompatible;
        r.hardwareType = HardwareType::TextLines;
    } else {
        r.outcome = PortTestOutcome::NotAnswering;
    }
    // This closes whichever link is left, including one that ProbeTextLineHardware reopened at
    // 19200 baud.
    ClosePort(link);
    return r;
}

PortTestResult TestPort(DeviceKind kind, const QString &port, const ExchangePause &pause)
{
    return kind == DeviceKind::Receiver ? TestReceiverPort(port, pause)
                                        : TestInterfacePort(port, pause);
}

QString PortDialogCaption(DeviceKind kind)
{
    return kind == DeviceKind::Receiver ? QStringLiteral("Comunicação - FC")
                                        : QStringLiteral("Comunicação - Limiar");
}

QString MensagemSemPermissao(const QString &port)
{
    return QStringLiteral("Sem permissão para abrir a porta %1.\nNeste sistema as portas seriais "
                          "pertencem ao grupo dialout: adicione o usuário ao grupo dialout "
                          "(por exemplo: sudo usermod -aG dialout NOME_DO_USUARIO) e entre "
                          "novamente no sistema.")
        .arg(port);
}

PortTestMessage MessageForTest(DeviceKind kind, const QString &port, const PortTestResult &r)
{
    switch (r.outcome) {
    case PortTestOutcome::CannotOpen:
        // Only this message and the one for a found device name the port; the incompatible message
        // does not.
        return {MessageKind::Error, QStringLiteral("Impossível estabelecer Comunicação na porta ") +
                                        port + QLatin1Char('.')};
    case PortTestOutcome::NoPermission:
        return {MessageKind::Error, MensagemSemPermissao(port)};
    case PortTestOutcome::Found:
        return {MessageKind::Information,
                QStringLiteral("Comunicação com Equipamento estabelecida com sucesso na porta ") +
                    port + QLatin1Char('!')};
    case PortTestOutcome::Incompatible:
        return {MessageKind::Error,
                QStringLiteral(
                    "O Equipamento encontrado não é compatível com esta versão do Ventrix!")};
    case PortTestOutcome::NotAnswering:
        break;
    }
    // The two branches of the test word this message apart ("estabelicida" for the receiver).
    return {MessageKind::Error,
            kind == DeviceKind::Receiver
                ? QStringLiteral("Porta Serial encontrada, mas Comunicação com o Equipamento não "
                                 "pôde ser estabelicida!\nVerifique se o Equipamento está ligado "
                                 "e os cabos conectados corretamente.")
                : QStringLiteral("Porta Serial encontrada, mas Comunicação com o Equipamento não "
                                 "pôde ser estabelecida!\nVerifique se o Equipamento está ligado "
                                 "e os cabos conectados corretamente.")};
}
