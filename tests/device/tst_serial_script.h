#pragma once
// A serial link that plays back a fixed byte stream and records what is written, for tests of
// the packet reader. Reads never wait: once the stream is used up they fail at once, as a
// time-out would, or as a failed port does after failAtEnd() (a device unplugged).
#include "device/serial_link.h"

#include <cstring>

class ScriptSerialLink : public SerialLink
{
public:
    explicit ScriptSerialLink(QByteArray stream = {}) : m_stream(std::move(stream)) {}

    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }
    QString portName() const override { return QStringLiteral("SCRIPT"); }
    bool readByte(quint8 &byte, int) override
    {
        if (!m_open || m_pos >= m_stream.size())
            return false;
        byte = quint8(m_stream.at(m_pos++));
        return true;
    }
    bool readExact(quint8 *dest, int count, int) override
    {
        if (!m_open || count < 0)
            return false;
        const qsizetype n = std::min<qsizetype>(count, m_stream.size() - m_pos);
        std::memcpy(dest, m_stream.constData() + m_pos, size_t(n));
        m_pos += n;
        return n == count;
    }
    bool peekByte(quint8 &byte) override
    {
        if (!m_open || m_pos >= m_stream.size())
            return false;
        byte = quint8(m_stream.at(m_pos));
        return true;
    }
    bool write(const QByteArray &bytes) override
    {
        m_written.append(bytes);
        return m_open;
    }
    bool purge() override
    {
        m_pos = m_stream.size();
        return m_open;
    }
    qint64 bytesAvailable() override { return m_stream.size() - m_pos; }
    bool setDataTerminalReady(bool) override { return m_open; }
    bool setRequestToSend(bool) override { return m_open; }
    bool readFailed() const override
    {
        return !m_open || (m_failAtEnd && m_pos >= m_stream.size());
    }

    void failAtEnd() { m_failAtEnd = true; }
    qsizetype position() const { return m_pos; }
    QByteArray written() const { return m_written; }

private:
    QByteArray m_stream;
    qsizetype m_pos = 0;
    QByteArray m_written;
    bool m_open = true;
    bool m_failAtEnd = false;
};

inline std::unique_ptr<SerialLink> ScriptLink(const QByteArray &hex)
{
    return std::make_unique<ScriptSerialLink>(QByteArray::fromHex(hex));
}
