#pragma once
// Bluetooth LE heart-rate straps (Heart Rate Service 0x180D) through Qt Bluetooth: the search
// for straps (BuscaCintas) and the connection to one strap (ConexaoCinta). Both are event-driven
// QObjects: they live on the thread that runs them (the device thread in the program, the main
// thread of ventrix-cli) and never block it. The measurement's bytes are read by ble_medida.h.
//
// On Linux Qt talks to BlueZ over the D-Bus system bus: a station needs BlueZ running and a user
// its D-Bus policy lets in. Straps need no pairing: a Heart Rate Service strap notifies any
// central that subscribes.
#include "device/ble_medida.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QList>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

// Why Bluetooth cannot be used (none: it can).
enum class FalhaBluetooth : quint8 {
    Nenhuma,
    SemAdaptador, // no adapter (or it was removed)
    Desligado,    // the adapter is switched off
    SemPermissao, // BlueZ refused this user
    Outra,        // anything else: the detail says what
};

// The operator's message for a failure, with Qt's own detail where it helps.
QString MensagemFalhaBluetooth(FalhaBluetooth falha, const QString &detalhe = {});

// Whether this computer has a powered Bluetooth adapter now.
FalhaBluetooth VerificarAdaptadorBluetooth();

// One strap found by the search.
struct CintaEncontrada {
    QString endereco; // "AA:BB:CC:DD:EE:FF"
    QString nome;
    qint16 rssi = 0; // dBm, the latest seen

    bool operator==(const CintaEncontrada &) const = default;
};

// A search for straps: Bluetooth LE devices that advertise the Heart Rate Service. Devices that
// do not are never reported.
class BuscaCintas : public QObject
{
    Q_OBJECT
public:
    explicit BuscaCintas(QObject *parent = nullptr);
    ~BuscaCintas() override;

    // Searches for `ms` milliseconds. A failure (no adapter, switched off, no permission) ends
    // the search with `falhou`; otherwise `terminada` follows after the time.
    void iniciar(int ms);
    void parar();
    // The straps found so far, in the order first seen, each with its latest signal strength.
    QList<CintaEncontrada> cintas() const { return m_cintas; }

signals:
    void cintaEncontrada(const CintaEncontrada &cinta); // first seen, or seen again
    void terminada();
    void falhou(FalhaBluetooth falha, const QString &mensagem);

private:
    void visto(const QBluetoothDeviceInfo &info);
    void erro(QBluetoothDeviceDiscoveryAgent::Error e);

    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> m_agente;
    QList<CintaEncontrada> m_cintas;
};

// Where a connection to a strap stands.
enum class EstadoCinta : quint8 {
    Parada,     // not started, or stopped
    Procurando, // looking for the strap's advertisement
    Conectando, // connecting, reading its services, subscribing
    Recebendo,  // subscribed: measurements arrive
    Aguardando, // dropped or failed: the next attempt after a pause
};

// One strap by its address: finds it, connects, subscribes to its measurements and hands each
// one over; when it drops (or cannot be reached) it tries again after a pause, for as long as it
// is running. A measurement that LerMedidaFC refuses is reported as such, never as a value.
class ConexaoCinta : public QObject
{
    Q_OBJECT
public:
    struct Opcoes {
        int procuraMs = 10000;       // one search for the strap's advertisement
        int pausaMs = 2000;          // before the next attempt after a drop or failure
        int limiteConexaoMs = 20000; // connect, read services and subscribe within this
    };

    explicit ConexaoCinta(const QString &endereco, QObject *parent = nullptr);
    ConexaoCinta(const QString &endereco, Opcoes opcoes, QObject *parent = nullptr);
    ~ConexaoCinta() override;

    void iniciar();
    void parar();
    EstadoCinta estado() const { return m_estado; }
    QString endereco() const { return m_endereco.toString(); }
    // Connections made so far (1 after the first, 2 after one re-connection, ...).
    int conexoes() const { return m_conexoes; }

signals:
    void estadoMudou(EstadoCinta estado);
    void medida(const MedidaFC &medida);
    void valorRecusado(const QByteArray &valor);
    // An attempt failed; the connection tries again after its pause unless stopped.
    void falhou(FalhaBluetooth falha, const QString &mensagem);

private:
    void mudar(EstadoCinta e);
    void procurar();
    void conectar(const QBluetoothDeviceInfo &info);
    void servicosDescobertos();
    void servicoMudou(QLowEnergyService::ServiceState s);
    void falha(FalhaBluetooth falha, const QString &mensagem);
    void desfazer();

    QBluetoothAddress m_endereco;
    Opcoes m_opcoes;
    EstadoCinta m_estado = EstadoCinta::Parada;
    int m_conexoes = 0;
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> m_agente;
    std::unique_ptr<QLowEnergyController> m_controlador;
    std::unique_ptr<QLowEnergyService> m_servico;
    QTimer m_espera; // the pause before the next attempt
    QTimer m_limite; // the attempt's time limit
};

Q_DECLARE_METATYPE(MedidaFC)
