/*
 * Opens a serial link by port name and reports the outcome as a PortStatus. A name that
 * SimulatedDeviceForPort recognises gets a VirtualSerialLink on the in-process simulator, and any
 * other name gets a QSerialPortLink. ProbePort and PortAvailable build on OpenPort by opening a
 * throwaway link with default settings and closing it at once. When a real port fails to open,
 * WhyNotOpen looks at the device file on Unix to tell a missing path or missing permission apart
 * from other failures.
 */
#include "device/link_factory.h"

#include "device/qserialport_link.h"
#include "device/sim/simulated_device.h"
#include "device/sim/virtual_link.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace
{
// Why a real port did not open: QSerialPort reports a missing permission and a port held by
// another program alike, so the device file itself is asked.
PortStatus WhyNotOpen(const QString &portName)
{
#ifdef Q_OS_UNIX
    const QString device = SerialDeviceName(portName);
    const QByteArray path = QFile::encodeName(device);
    // Only absolute device paths are inspected; a name without a leading slash falls through to
    // Failed.
    if (path.startsWith('/')) {
        if (!QFileInfo::exists(device))
            return PortStatus::NotFound;
        // errno is read only after access has failed; any error other than EACCES still gives
        // Failed.
        if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES)
            return PortStatus::NoPermission;
    }
#else
    Q_UNUSED(portName);
#endif
    return PortStatus::Failed;
}
} // namespace

bool IsSimulatedPort(const QString &portName)
{
    return SimulatedDeviceForPort(portName);
}

PortStatus OpenPort(std::unique_ptr<SerialLink> &link, const QString &portName, int baud,
                    int dataBits, char parity, int stopBits, bool softFlow, bool hardFlow,
                    int rxBuffer)
{
    try {
        // Dropping the old link first closes it before a new one opens, and keeps the promise that
        // the link is empty on every non-Open return, including the empty-name case.
        link.reset();
        if (portName.trimmed().isEmpty())
            return PortStatus::NotFound;
        // Simulated names are matched before any real port is tried, and such a link takes only
        // the baud rate from the settings.
        if (SimulatedDevice *device = SimulatedDeviceForPort(portName)) {
            auto virtualLink = std::make_unique<VirtualSerialLink>(*device, portName);
            if (!virtualLink->open(baud))
                return PortStatus::Failed; // another link holds the simulated line
            link = std::move(virtualLink);
            return PortStatus::Open;
        }
        auto portLink = std::make_unique<QSerialPortLink>();
        if (!portLink->open(SerialDeviceName(portName), baud, dataBits, parity, stopBits, softFlow,
                            hardFlow, rxBuffer))
            return WhyNotOpen(portName);
        link = std::move(portLink);
        return PortStatus::Open;
    } catch (const std::exception &) {
        link.reset();
        return PortStatus::Failed;
    }
}

PortStatus ProbePort(const QString &portName)
{
    std::unique_ptr<SerialLink> link;
    const PortStatus status = OpenPort(link, portName);
    ClosePort(link);
    return status;
}

bool PortAvailable(const QString &portName)
{
    return ProbePort(portName) == PortStatus::Open;
}
