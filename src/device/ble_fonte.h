#pragma once
// A heart-rate strap as the heart-rate source of the device side: what the serial receiver's
// beat periods, failure count and status pictures are for the receiver, FonteCinta is for a
// strap. FonteCinta is plain logic fed with the strap's events (tests feed it directly);
// FonteCintaBluetooth joins it to a ConexaoCinta on the thread that runs it (the device thread:
// the window never waits for Bluetooth).
//
// Beat periods: each RR interval of a measurement, in ms, or, when the strap sends none, the
// period its heart rate stands for. A measurement taken without skin contact gives none: the
// heart rate is not updated then, and samples keep the last heart rate as with a silent receiver.
//
// Status of the receiver's panel (Device of the heart-rate source), as atualizar() sets it:
//   connected, a usable measurement in the last LimiteSemMedidaMs  green   (state Streaming)
//   connected, none usable lately (contact lost or silent)          orange  (found, not receiving)
//   not connected                                                   red     (state NoDevice)
// The failure count is the whole seconds since the last usable measurement (or since the
// connection was lost); a strap connected but silent for ReconectarMs is connected again.
#include "device/ble_cinta.h"
#include "device/devices.h"
#include "device/fonte_batimentos.h"

#include <QElapsedTimer>
#include <QList>
#include <functional>

class FonteCinta
{
public:
    static constexpr qint64 LimiteSemMedidaMs = 3000;
    static constexpr qint64 ReconectarMs = 20000;
    static constexpr qsizetype MaximoPeriodos = 64; // kept between two steps; older ones go

    // The connection's state changed: receiving (true) or not.
    void conectada(bool sim, qint64 agoraMs);
    // One measurement of the strap at `agoraMs`.
    void medida(const MedidaFC &m, qint64 agoraMs);
    // The beat periods (ms) since the last call, in the order received.
    QList<quint16> tomarPeriodos();
    // Sets the receiver panel's state, failure count and pictures at `agoraMs`. True when the
    // strap, connected, sent nothing for ReconectarMs and should be connected again.
    bool atualizar(Device &receiver, qint64 agoraMs);
    // The last heart rate taken with skin contact (or from a strap that does not tell), 0 before.
    quint16 ultimaFC() const { return m_ultimaFC; }

private:
    bool m_conectada = false;
    qint64 m_desde = 0;         // connection changed or last usable measurement
    qint64 m_ultimaMedida = -1; // any measurement, usable or not
    qint64 m_ultimaUsavel = -1;
    quint16 m_ultimaFC = 0;
    QList<quint16> m_periodos;
};

// The strap `endereco` as a running heart-rate source: connects (and reconnects) on its own;
// every acquisition step or poller tick takes its beat periods and calls atualizar().
class FonteCintaBluetooth : public QObject
{
    Q_OBJECT
public:
    FonteCintaBluetooth(const QString &endereco, ConexaoCinta::Opcoes opcoes = {},
                        QObject *parent = nullptr);

    void iniciar() { m_conexao.iniciar(); }
    void parar() { m_conexao.parar(); }
    QList<quint16> tomarPeriodos() { return m_fonte.tomarPeriodos(); }
    // FonteCinta::atualizar at this moment; connects again when that says so.
    void atualizar(Device &receiver);
    const FonteCinta &fonte() const { return m_fonte; }
    const ConexaoCinta &conexao() const { return m_conexao; }

signals:
    // Why the last attempt failed (shown to the operator by whoever listens).
    void falhou(FalhaBluetooth falha, const QString &mensagem);

private:
    FonteCinta m_fonte;
    ConexaoCinta m_conexao;
    QElapsedTimer m_relogio;
};

// The strap `endereco` as the acquisition step's heart-rate source: its FonteCintaBluetooth is
// made at the first call, on the thread that calls (the device thread), started, and ended with
// the step.
FonteBatimentos FonteCintaNoPasso(const QString &endereco, ConexaoCinta::Opcoes opcoes = {});
