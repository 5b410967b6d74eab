/*
 * Turns a strap's connection changes and measurements into the beat periods, failure count and
 * status pictures the device side reads from a heart-rate receiver. FonteCinta only keeps times
 * given by its caller in ms; FonteCintaBluetooth feeds it ConexaoCinta's signals stamped by its
 * own elapsed timer, and restarts the connection when atualizar reports long silence.
 * FonteCintaNoPasso creates that source at the step's first call.
 */
#include "device/ble_fonte.h"

#include <memory>

void FonteCinta::conectada(bool sim, qint64 agoraMs)
{
    // A change restarts the failure count and forgets earlier measurements, so a new connection
    // shows orange until a usable measurement arrives.
    if (sim == m_conectada)
        return;
    m_conectada = sim;
    m_desde = agoraMs;
    m_ultimaMedida = -1;
    m_ultimaUsavel = -1;
}

void FonteCinta::medida(const MedidaFC &m, qint64 agoraMs)
{
    m_ultimaMedida = agoraMs;
    // Without skin contact the time still counts as a measurement, which holds off reconnection,
    // but no periods or heart rate are taken.
    if (m.contato == ContatoPele::Ausente)
        return;
    QList<quint16> novos;
    if (!m.rr.isEmpty()) {
        // RR intervals take precedence; one that rounds to 0 ms is dropped. Example: RR 1024 gives
        // 1000 ms.
        for (quint16 rr : m.rr)
            if (const int ms = RRMilissegundos(rr); ms > 0)
                novos.append(quint16(ms));
    } else if (const quint16 p = PeriodoDaFC(m.fc); p > 0) {
        novos.append(p);
    }
    if (novos.isEmpty())
        return; // a heart rate of 0 and no RR: nothing to take
    m_ultimaUsavel = agoraMs;
    m_desde = agoraMs;
    m_ultimaFC = m.fc;
    m_periodos += novos;
    // Only the newest MaximoPeriodos are kept when nobody takes them.
    if (m_periodos.size() > MaximoPeriodos)
        m_periodos.remove(0, m_periodos.size() - MaximoPeriodos);
}

QList<quint16> FonteCinta::tomarPeriodos()
{
    return std::exchange(m_periodos, {});
}

bool FonteCinta::atualizar(Device &receiver, qint64 agoraMs)
{
    const qint64 semUsavel = std::max<qint64>(0, agoraMs - m_desde);
    // Whole seconds without a usable measurement: 4500 ms gives 4.
    receiver.m_failures = int(std::min<qint64>(semUsavel / 1000, 1 << 30));
    StatusPictures &p = receiver.m_pictures;
    p &= ~StatusPictures(StatusPicture::Red | StatusPicture::Green | StatusPicture::Orange |
                         StatusPicture::Black);
    if (!m_conectada) {
        receiver.m_state = DeviceState::NoDevice;
        p |= StatusPicture::Red;
        return false;
    }
    receiver.m_state = DeviceState::Streaming;
    const bool recente = m_ultimaUsavel >= 0 && agoraMs - m_ultimaUsavel <= LimiteSemMedidaMs;
    p |= recente ? StatusPicture::Green : StatusPicture::Orange;
    // Silence counts from any last measurement, or from the connection change when none came.
    const qint64 silencio = agoraMs - (m_ultimaMedida >= 0 ? m_ultimaMedida : m_desde);
    return silencio >= ReconectarMs;
}

FonteCintaBluetooth::FonteCintaBluetooth(const QString &endereco, ConexaoCinta::Opcoes opcoes,
                                         QObject *parent)
    : QObject(parent), m_conexao(endereco, opcoes)
{
    m_relogio.start();
    connect(&m_conexao, &ConexaoCinta::estadoMudou, this, [this](EstadoCinta e) {
        m_fonte.conectada(e == EstadoCinta::Recebendo, m_relogio.elapsed());
    });
    connect(&m_conexao, &ConexaoCinta::medida, this,
            [this](const MedidaFC &m) { m_fonte.medida(m, m_relogio.elapsed()); });
    connect(&m_conexao, &ConexaoCinta::falhou, this, &FonteCintaBluetooth::falhou);
}

void FonteCintaBluetooth::atualizar(Device &receiver)
{
    if (m_fonte.atualizar(receiver, m_relogio.elapsed())) {
        m_conexao.parar();
        m_conexao.iniciar();
    }
}

FonteBatimentos FonteCintaNoPasso(const QString &endereco, ConexaoCinta::Opcoes opcoes)
{
    // Shared so every copy of the returned function uses one source, made at the first call on the
    // calling thread.
    auto fonte = std::make_shared<std::unique_ptr<FonteCintaBluetooth>>();
    return [fonte, endereco, opcoes](Device &receiver) {
        if (!*fonte) {
            *fonte = std::make_unique<FonteCintaBluetooth>(endereco, opcoes);
            (*fonte)->iniciar();
        }
        (*fonte)->atualizar(receiver);
        return (*fonte)->tomarPeriodos();
    };
}
