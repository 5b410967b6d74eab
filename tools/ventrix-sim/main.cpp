// ventrix-sim: serves the simulated threshold interface and heart-rate receiver on two
// pseudo-terminals until it is ended (SIGTERM or SIGINT). It prints the two paths and announces
// them with its process id in <runtime folder>/ventrix-sim/ports, so the program's port list
// offers them while this process runs and the program's setting Simulador is on.
#include "core/versao.h"
#include "device/serial_link.h"
#include "device/sim/pty_server.h"
#include "device/sim/simulated_device.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Socket pair used as a self-pipe. The event loop watches index 0, and the signal handler writes
// to index 1. Both stay -1 until socketpair succeeds, and the handler is installed only after
// that, so it never writes to -1.
int signalPipe[2] = {-1, -1};

// Runs in signal context, so it only calls write(2). One byte makes the read end readable, the
// notifier fires and the loop quits. The byte is never read back, because a single quit is enough.
// The result is discarded because a handler has no way to report a failed write.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
}

// Compares the text exactly, case included, against the four names. On a match it stores the fault
// and returns true. Otherwise it leaves the fault unchanged and returns false. For example, "end"
// gives BadEndByte, while "End" or "ends" is rejected.
bool parseReplyFault(const QString &text, SimReplyFault &fault)
{
    static const QList<QPair<QString, SimReplyFault>> kinds = {
        {QStringLiteral("checksum"), SimReplyFault::BadChecksum},
        {QStringLiteral("end"), SimReplyFault::BadEndByte},
        {QStringLiteral("error"), SimReplyFault::ErrorCommand},
        {QStringLiteral("length"), SimReplyFault::Overlong},
    };
    for (const auto &[name, kind] : kinds)
        if (text == name) {
            fault = kind;
            return true;
        }
    return false;
}

// Returns 2 so that main can write "return fail(...)". Every option or setup error therefore exits
// with code 2 after one prefixed line on the standard error output.
int fail(const QString &message)
{
    QTextStream(stderr) << "ventrix-sim: " << message << Qt::endl;
    return 2;
}

// Writes value even when it returns false: "abc" stores 0 and "-3" stores -3. Each caller in main
// returns through fail when this is false, so the overwritten field is never used.
bool nonNegative(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ventrix-sim"));
    QCoreApplication::setApplicationVersion(versaoPrograma());

    // process() handles --help and --version itself and ends the process on an unknown option,
    // before any value below is read.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates the threshold interface (id 25) and the heart-rate receiver (id 41) on two "
        "pseudo-terminals.\nPrints \"interface: PATH\" and \"receiver: PATH\" and serves until "
        "ended (SIGTERM/SIGINT)."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Its default "1" means parser.value(rate) is never empty, so the check at the top of main
    // always runs, even without --rate.
    const QCommandLineOption rate(
        QStringLiteral("rate"),
        QStringLiteral("Data packets per second per device (default 1; 0 = as fast as the reader "
                       "takes them)."),
        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption silent(
        QStringLiteral("silent"),
        QStringLiteral("The device answers nothing and sends nothing (interface, receiver or both; "
                       "may be repeated)."),
        QStringLiteral("DEVICE"));
    const QCommandLineOption noise(QStringLiteral("noise"),
                                   QStringLiteral("N bytes of line noise before every packet."),
                                   QStringLiteral("N"));
    const QCommandLineOption badChecksum(
        QStringLiteral("bad-checksum"),
        QStringLiteral("Every N-th data packet carries a wrong checksum."), QStringLiteral("N"));
    const QCommandLineOption badReply(
        QStringLiteral("bad-reply"),
        QStringLiteral("Spoil every reply to identify, configure and start: checksum (wrong "
                       "checksum), end (wrong end byte), error (error reply 0xF2) or length "
                       "(announces 9 data bytes)."),
        QStringLiteral("KIND"));
    const QCommandLineOption zeroCount(
        QStringLiteral("zero-count"),
        QStringLiteral("The interface sends count 0 (device present, sensor not counting)."));
    const QCommandLineOption receiverStops(
        QStringLiteral("receiver-stops-after"),
        QStringLiteral("The receiver stops streaming after N data packets of each start, but still "
                       "answers identify."),
        QStringLiteral("N"));
    const QCommandLineOption type2(
        QStringLiteral("type2"),
        QStringLiteral("The interface is the older text-line hardware: 14-character lines at "
                       "19200 baud, no packets."));
    const QCommandLineOption identifiesIgnored(
        QStringLiteral("answer-identify-after"),
        QStringLiteral("Both devices leave the first N identify commands unanswered."),
        QStringLiteral("N"));
    const QCommandLineOption litres(
        QStringLiteral("litres-per-pulse"),
        QStringLiteral("Sensor calibration the ventilation model is expressed in (default 1.0)."),
        QStringLiteral("X"));
    const QCommandLineOption breakSecond(
        QStringLiteral("quebra"),
        QStringLiteral("Exercise second of the simulated person's ventilatory break (default "
                       "600; %1 to %2). The heart rate peaks five minutes after it.")
            .arg(SimMinBreakSecond)
            .arg(SimMaxBreakSecond),
        QStringLiteral("SEG"));
    const QCommandLineOption variation(
        QStringLiteral("ruido"),
        QStringLiteral("Breath-to-breath variation of the ventilation: 0 (none, default) to %1.")
            .arg(SimMaxNoiseLevel),
        QStringLiteral("NIVEL"));
    const QCommandLineOption firstBreak(
        QStringLiteral("quebra1"),
        QStringLiteral("The realistic person (oxygen uptake with first-order kinetics per stage, "
                       "two ventilatory breaks turning over about 20 s, breath-to-breath "
                       "variation of 6, 10 or 14 %, heart rate with its own kinetics): exercise "
                       "second of the first break (VT1), before --quebra (VT2)."),
        QStringLiteral("SEG"));
    const QCommandLineOption stage(
        QStringLiteral("estagio"),
        QStringLiteral("Realistic person: stage length of the protocol in seconds (default 60; "
                       "1 to 3600; a ramp as stages of 1 minute or less)."),
        QStringLiteral("SEG"));
    const QCommandLineOption pause(
        QStringLiteral("pausa"),
        QStringLiteral("Realistic person: seconds at zero load after every stage (default 0)."),
        QStringLiteral("SEG"));
    parser.addOptions({rate, silent, noise, badChecksum, badReply, zeroCount, receiverStops, type2,
                       litres, breakSecond, variation, identifiesIgnored, firstBreak, stage,
                       pause});
    parser.process(app);

    int packetsPerSecond = 1;
    if (!nonNegative(parser.value(rate), packetsPerSecond))
        return fail(QStringLiteral("--rate needs a whole number >= 0"));

    SimFaults interfaceFaults;
    SimFaults receiverFaults;
    // --silent may be repeated. "both" sets the flag on both devices, and any other word ends the
    // program with code 2, even after earlier valid words were applied.
    for (const QString &device : parser.values(silent)) {
        if (device == QLatin1String("interface") || device == QLatin1String("both"))
            interfaceFaults.silent = true;
        if (device == QLatin1String("receiver") || device == QLatin1String("both"))
            receiverFaults.silent = true;
        if (device != QLatin1String("interface") && device != QLatin1String("receiver") &&
            device != QLatin1String("both"))
            return fail(QStringLiteral("--silent takes interface, receiver or both"));
    }
    // Each numeric fault is parsed into the interface's settings and then copied to the receiver,
    // so both devices get the same value.
    if (parser.isSet(noise)) {
        if (!nonNegative(parser.value(noise), interfaceFaults.noiseBytes))
            return fail(QStringLiteral("--noise needs a whole number >= 0"));
        receiverFaults.noiseBytes = interfaceFaults.noiseBytes;
    }
    if (parser.isSet(badChecksum)) {
        if (!nonNegative(parser.value(badChecksum), interfaceFaults.badChecksumEvery))
            return fail(QStringLiteral("--bad-checksum needs a whole number >= 0"));
        receiverFaults.badChecksumEvery = interfaceFaults.badChecksumEvery;
    }
    if (parser.isSet(badReply)) {
        if (!parseReplyFault(parser.value(badReply), interfaceFaults.replyFault))
            return fail(QStringLiteral("--bad-reply takes checksum, end, error or length"));
        receiverFaults.replyFault = interfaceFaults.replyFault;
    }
    // The zero count and the type2 text-line mode apply only to the interface; the receiver's
    // settings keep their own values.
    interfaceFaults.zeroCount = parser.isSet(zeroCount);
    // nonNegative accepts 0, so 0 is rejected separately. "--receiver-stops-after 0" fails, while
    // "3" stops the stream after three data packets of each start.
    if (parser.isSet(receiverStops) &&
        (!nonNegative(parser.value(receiverStops), receiverFaults.stopStreamingAfter) ||
         receiverFaults.stopStreamingAfter == 0))
        return fail(QStringLiteral("--receiver-stops-after needs a whole number > 0"));
    interfaceFaults.type2 = parser.isSet(type2);
    if (parser.isSet(identifiesIgnored)) {
        if (!nonNegative(parser.value(identifiesIgnored), interfaceFaults.identifiesIgnored))
            return fail(QStringLiteral("--answer-identify-after needs a whole number >= 0"));
        receiverFaults.identifiesIgnored = interfaceFaults.identifiesIgnored;
    }
    if (parser.isSet(litres)) {
        bool ok = false;
        const double value = parser.value(litres).toDouble(&ok);
        if (!ok || value <= 0)
            return fail(QStringLiteral("--litres-per-pulse needs a number > 0"));
        // The chained assignment gives both devices the same calibration. Zero, a negative number
        // and text all fail.
        interfaceFaults.litresPerPulse = receiverFaults.litresPerPulse = value;
    }

    // Starts from SimPhysiology's own defaults; each option only overwrites the field it names.
    SimPhysiology person;
    if (parser.isSet(breakSecond) &&
        (!nonNegative(parser.value(breakSecond), person.breakSecond) ||
         person.breakSecond < SimMinBreakSecond || person.breakSecond > SimMaxBreakSecond))
        return fail(QStringLiteral("--quebra needs a whole number of seconds from %1 to %2")
                        .arg(SimMinBreakSecond)
                        .arg(SimMaxBreakSecond));
    if (parser.isSet(variation) && (!nonNegative(parser.value(variation), person.noiseLevel) ||
                                    person.noiseLevel > SimMaxNoiseLevel))
        return fail(QStringLiteral("--ruido takes 0 to %1").arg(SimMaxNoiseLevel));
    // --quebra is parsed before this block, so the comparison uses the --quebra value or, without
    // that option, SimPhysiology's default. For example, with --quebra 600, "--quebra1 600" fails
    // and "--quebra1 599" passes if 599 is not below SimMinBreakSecond.
    if (parser.isSet(firstBreak)) {
        person.realistic = true;
        if (!nonNegative(parser.value(firstBreak), person.firstBreakSecond) ||
            person.firstBreakSecond < SimMinBreakSecond ||
            person.firstBreakSecond >= person.breakSecond)
            return fail(QStringLiteral("--quebra1 needs a whole number of seconds from %1 to "
                                       "less than --quebra")
                            .arg(SimMinBreakSecond));
    }
    // This relies on realistic having been set just above. That makes --estagio valid only
    // together with --quebra1, whatever order the options were given in.
    if (parser.isSet(stage) &&
        (!person.realistic || !nonNegative(parser.value(stage), person.stageSeconds) ||
         person.stageSeconds < 1 || person.stageSeconds > 3600))
        return fail(QStringLiteral("--estagio needs --quebra1 and 1 to 3600 seconds"));
    if (parser.isSet(pause) &&
        (!person.realistic || !nonNegative(parser.value(pause), person.pauseSeconds) ||
         person.pauseSeconds > 3600))
        return fail(QStringLiteral("--pausa needs --quebra1 and 0 to 3600 seconds"));
    // The same physiology goes to both devices, which keeps the ventilation of one and the heart
    // rate of the other in step.
    interfaceFaults.physiology = receiverFaults.physiology = person;

    SimulatedDevice interface(DeviceKind::Interface);
    SimulatedDevice receiver(DeviceKind::Receiver);
    // Rate and faults are set before the servers start, so the first bytes either device sends
    // already follow them.
    interface.setRate(packetsPerSecond);
    receiver.setRate(packetsPerSecond);
    interface.setFaults(interfaceFaults);
    receiver.setFaults(receiverFaults);

    PtyDeviceServer interfaceServer(interface);
    PtyDeviceServer receiverServer(receiver);
    // If the receiver fails after the interface started, returning here still destroys
    // interfaceServer on the way out.
    if (!interfaceServer.start())
        return fail(interfaceServer.errorText());
    if (!receiverServer.start())
        return fail(receiverServer.errorText());

    // Clean exit on SIGTERM and SIGINT: the handler only writes to a pipe the loop watches.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return fail(QStringLiteral("socketpair failed"));
    // The notifier fires in the event loop, outside signal context, where quitting is allowed.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART restarts system calls that the signal interrupts instead of failing them. The
    // empty mask blocks no other signals while the handler runs.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    // The announcement is kept in memory so that the removal at the end can recognise its own
    // bytes.
    const QByteArray contents =
        SimulatorAnnouncement(QCoreApplication::applicationPid(),
                              {interfaceServer.slavePath(), receiverServer.slavePath()});
    const QString portsFile = SimulatorPortsFilePath();
    bool announced = false;
    // An empty path, or a folder that cannot be created, leaves the simulator unannounced.
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never sees a
    // half-written file.
    if (!portsFile.isEmpty() && QDir().mkpath(QFileInfo(portsFile).absolutePath())) {
        QSaveFile file(portsFile);
        announced = file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() &&
                    file.commit();
    }
    // Failing to announce is only a warning. The ports still work when their printed paths are
    // used directly.
    if (!announced)
        QTextStream(stderr) << "ventrix-sim: could not write " << portsFile << Qt::endl;

    {
        // The inner scope destroys the stream, and Qt::endl flushes it, before the loop starts.
        // The printed paths therefore reach a reading script at once.
        QTextStream out(stdout);
        out << "interface: " << interfaceServer.slavePath() << '\n'
            << "receiver: " << receiverServer.slavePath() << Qt::endl;
    }

    // Returns when the signal notifier calls quit.
    const int result = app.exec();

    // Remove the announcement unless another simulator has replaced it meanwhile.
    QFile file(portsFile);
    // The file is removed only if it still holds exactly this process's announcement. If another
    // simulator has rewritten it with its own process id and paths, the bytes differ and its file
    // stays. When nothing was announced, the file is not opened at all.
    if (announced && file.open(QIODevice::ReadOnly) && file.readAll() == contents) {
        file.close();
        file.remove();
    }
    return result;
}
