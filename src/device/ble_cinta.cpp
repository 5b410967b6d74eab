/*
 * Finds Bluetooth LE heart-rate straps and keeps a connection to one of them. BuscaCintas runs one
 * discovery agent, keeps only devices that advertise the Heart Rate Service, and holds one entry
 * per address with its latest name and RSSI. ConexaoCinta walks one attempt through its states:
 * procurar waits for the strap's advertisement, conectar opens a central controller,
 * servicosDescobertos builds the heart-rate service, servicoMudou writes its configuration
 * descriptor, and the descriptor write marks it Recebendo. Every failure goes through falha, which
 * undoes the attempt with desfazer, enters Aguardando and lets m_espera call procurar again;
 * m_limite bounds the time from connecting to subscribing.
 */
#include "device/ble_cinta.h"

#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>

namespace
{
// The standard Heart Rate Service UUID, used both to filter advertisements and to create the
// service object on the connected device.
const QBluetoothUuid ServicoFC(QBluetoothUuid::ServiceClassUuid::HeartRate);
const QBluetoothUuid CaracteristicaMedida(QBluetoothUuid::CharacteristicType::HeartRateMeasurement);
// The two bytes little-endian 0x0001, which in a standard GATT client configuration descriptor
// turns notifications on.
const QByteArray InscricaoNotificacoes = QByteArray::fromHex("0100");

// Both conditions must hold: a strap that does not list the Heart Rate UUID in what it advertises
// is never added by the search.
bool AnunciaServicoFC(const QBluetoothDeviceInfo &info)
{
    return (info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration) &&
           info.serviceUuids().contains(ServicoFC);
}

// Only three discovery errors have their own kind; every other error becomes Outra, and the
// callers add Qt's error text as detail.
FalhaBluetooth FalhaDaBusca(QBluetoothDeviceDiscoveryAgent::Error e)
{
    switch (e) {
    case QBluetoothDeviceDiscoveryAgent::PoweredOffError:
        return FalhaBluetooth::Desligado;
    case QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError:
        return FalhaBluetooth::SemAdaptador;
    case QBluetoothDeviceDiscoveryAgent::MissingPermissionsError:
        return FalhaBluetooth::SemPermissao;
    default:
        return FalhaBluetooth::Outra;
    }
}

// Objects handed back to Qt's event loop for deletion: a controller or agent must not be
// deleted inside one of its own signals.
template <class T> void Descartar(std::unique_ptr<T> &p)
{
    // A null pointer is allowed, so discarding twice, or discarding what was never made, does
    // nothing.
    if (!p)
        return;
    // Cuts every connection from the object's signals first, so nothing it emits while stopping or
    // before its deletion reaches the owner's handlers.
    p->disconnect();
    // The unique_ptr gives up ownership before deleteLater, so the object is deleted once, by the
    // event loop.
    p.release()->deleteLater();
}
} // namespace

// Only Outra uses the detail; the three specific kinds give fixed texts, and Nenhuma gives an
// empty string.
QString MensagemFalhaBluetooth(FalhaBluetooth falha, const QString &detalhe)
{
    switch (falha) {
    case FalhaBluetooth::Nenhuma:
        return {};
    case FalhaBluetooth::SemAdaptador:
        return QStringLiteral("Nenhum adaptador Bluetooth foi encontrado neste computador (ou o "
                              "serviço Bluetooth, BlueZ, não está em execução). A cinta "
                              "Bluetooth não pode ser usada; o frequencímetro serial continua "
                              "disponível.");
    case FalhaBluetooth::Desligado:
        return QStringLiteral("O Bluetooth está desligado. Ligue o adaptador Bluetooth e tente "
                              "novamente; o frequencímetro serial continua disponível.");
    case FalhaBluetooth::SemPermissao:
        return QStringLiteral("Sem permissão para usar o Bluetooth. O serviço BlueZ precisa "
                              "estar em execução e permitir este usuário (política D-Bus do "
                              "bluetoothd); o frequencímetro serial continua disponível.");
    case FalhaBluetooth::Outra:
        // Falls out of the switch to the detail message, as does any value outside the listed
        // kinds.
        break;
    }
    return detalhe.isEmpty() ? QStringLiteral("Falha no Bluetooth.")
                             : QStringLiteral("Falha no Bluetooth: %1").arg(detalhe);
}

// SemAdaptador only when the system lists no adapter at all; with adapters listed, the first valid
// one not powered off gives Nenhuma, and otherwise the answer is Desligado, even when none is
// valid. Example: one adapter off and one on gives Nenhuma.
FalhaBluetooth VerificarAdaptadorBluetooth()
{
    const QList<QBluetoothHostInfo> adaptadores = QBluetoothLocalDevice::allDevices();
    if (adaptadores.isEmpty())
        return FalhaBluetooth::SemAdaptador;
    for (const QBluetoothHostInfo &a : adaptadores) {
        QBluetoothLocalDevice local(a.address());
        if (local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff)
            return FalhaBluetooth::Nenhuma;
    }
    return FalhaBluetooth::Desligado;
}

// --- BuscaCintas -----------------------------------------------------------------------------

BuscaCintas::BuscaCintas(QObject *parent) : QObject(parent) {}

BuscaCintas::~BuscaCintas()
{
    // Stops and hands back a running agent so it does not outlive the search.
    parar();
}

void BuscaCintas::iniciar(int ms)
{
    // A second iniciar ends the running search and starts the list over.
    parar();
    m_cintas.clear();
    const FalhaBluetooth adaptador = VerificarAdaptadorBluetooth();
    // Queued so that a listener connected right after iniciar still receives the failure; the
    // search then ends without terminada.
    if (adaptador != FalhaBluetooth::Nenhuma) {
        // Reported from the event loop, as every other outcome of the search.
        QMetaObject::invokeMethod(
            this, [this, adaptador] { emit falhou(adaptador, MensagemFalhaBluetooth(adaptador)); },
            Qt::QueuedConnection);
        return;
    }
    m_agente = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
    // Qt runs a discovery with a timeout of 0 until it is stopped, so at least 1 ms keeps the
    // search bounded when ms is 0 or negative.
    m_agente->setLowEnergyDiscoveryTimeout(std::max(ms, 1));
    connect(m_agente.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            &BuscaCintas::visto);
    // An update (new RSSI, name) is handled as another sighting, so the entry's signal strength
    // stays current.
    connect(
        m_agente.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
        [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { visto(info); });
    connect(m_agente.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            &BuscaCintas::erro);
    // The agent is discarded from inside its own finished signal, which is what Descartar allows;
    // terminada follows.
    connect(m_agente.get(), &QBluetoothDeviceDiscoveryAgent::finished, this, [this] {
        Descartar(m_agente);
        emit terminada();
    });
    // Only the Low Energy method: classic Bluetooth devices are not searched.
    m_agente->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void BuscaCintas::parar()
{
    if (m_agente)
        m_agente->stop();
    // After this the agent's later signals no longer reach this object, so terminada does not
    // follow a stopped search.
    Descartar(m_agente);
}

void BuscaCintas::visto(const QBluetoothDeviceInfo &info)
{
    if (!AnunciaServicoFC(info))
        return;
    const QString endereco = info.address().toString();
    // Matched by address text, so each strap appears once however often it is seen.
    for (CintaEncontrada &c : m_cintas) {
        if (c.endereco == endereco) {
            c.rssi = info.rssi();
            // An advertisement without a name keeps the name seen before.
            if (!info.name().isEmpty())
                c.nome = info.name();
            // Emitted on every sighting, not only the first, so listeners follow RSSI changes.
            emit cintaEncontrada(c);
            return;
        }
    }
    // New straps go to the end, which gives the first-seen order of cintas().
    m_cintas.append({endereco, info.name(), info.rssi()});
    emit cintaEncontrada(m_cintas.last());
}

void BuscaCintas::erro(QBluetoothDeviceDiscoveryAgent::Error e)
{
    // Read before Descartar, which empties m_agente.
    const QString detalhe = m_agente ? m_agente->errorString() : QString();
    const FalhaBluetooth falha = FalhaDaBusca(e);
    // With the agent gone, finished no longer arrives: an error ends the search with falhou
    // instead of terminada.
    Descartar(m_agente);
    emit falhou(falha, MensagemFalhaBluetooth(falha, detalhe));
}

// --- ConexaoCinta ----------------------------------------------------------------------------

ConexaoCinta::ConexaoCinta(const QString &endereco, QObject *parent)
    : ConexaoCinta(endereco, Opcoes(), parent)
{
}

// The address is kept as a QBluetoothAddress and compared with each sighting in procurar.
ConexaoCinta::ConexaoCinta(const QString &endereco, Opcoes opcoes, QObject *parent)
    : QObject(parent), m_endereco(endereco), m_opcoes(opcoes)
{
    // Registered so MedidaFC can travel through queued connections between threads.
    qRegisterMetaType<MedidaFC>();
    m_espera.setSingleShot(true);
    m_limite.setSingleShot(true);
    connect(&m_espera, &QTimer::timeout, this, &ConexaoCinta::procurar);
    // Running out of time is handled as any other failure, so it also leads to a new attempt after
    // the pause.
    connect(&m_limite, &QTimer::timeout, this, [this] {
        falha(FalhaBluetooth::Outra, QStringLiteral("a cinta não respondeu a tempo."));
    });
}

ConexaoCinta::~ConexaoCinta()
{
    parar();
}

void ConexaoCinta::mudar(EstadoCinta e)
{
    // Setting the same state again emits nothing.
    if (m_estado == e)
        return;
    m_estado = e;
    emit estadoMudou(e);
}

void ConexaoCinta::iniciar()
{
    // Ignored in every state but Parada, so no second attempt can run beside one in progress; from
    // Aguardando the pending pause starts the next one.
    if (m_estado != EstadoCinta::Parada)
        return;
    procurar();
}

void ConexaoCinta::parar()
{
    // Both timers stop first, so neither a pending retry nor the time limit fires after the stop.
    m_espera.stop();
    m_limite.stop();
    desfazer();
    // Parada is set last; failure reports that arrive after it are ignored by falha.
    mudar(EstadoCinta::Parada);
}

void ConexaoCinta::desfazer()
{
    if (m_agente)
        m_agente->stop();
    Descartar(m_agente);
    Descartar(m_servico);
    if (m_controlador) {
        // Its signals go first: the disconnection asked for here is no drop to report.
        m_controlador->disconnect();
        // Disconnection is asked only of a controller that is not already unconnected.
        if (m_controlador->state() != QLowEnergyController::UnconnectedState)
            m_controlador->disconnectFromDevice();
    }
    Descartar(m_controlador);
}

// A failed attempt: undo it, say why, and try again after the pause.
void ConexaoCinta::falha(FalhaBluetooth f, const QString &mensagem)
{
    if (m_estado == EstadoCinta::Parada || m_estado == EstadoCinta::Aguardando)
        return; // stopped meanwhile, or a second report of the same failure
    // The limit stops so it cannot fire again during the pause.
    m_limite.stop();
    desfazer();
    mudar(EstadoCinta::Aguardando);
    // When the pause ends, m_espera calls procurar for the next attempt.
    m_espera.start(m_opcoes.pausaMs);
    // Emitted after the state change, so listeners already see Aguardando.
    emit falhou(f, mensagem);
}

// Looks for the strap's advertisement first, so that BlueZ knows it (a strap that was off or
// away is forgotten after a while) and the connection goes to the device as it is now.
void ConexaoCinta::procurar()
{
    // Set before the adapter check because falha ignores Parada and Aguardando: without it, a
    // missing adapter at a retry would be dropped and no further attempt scheduled. With it, the
    // connection checks again every pausaMs.
    mudar(EstadoCinta::Procurando);
    const FalhaBluetooth adaptador = VerificarAdaptadorBluetooth();
    if (adaptador != FalhaBluetooth::Nenhuma) {
        falha(adaptador, MensagemFalhaBluetooth(adaptador));
        return;
    }
    m_agente = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
    // At least 1 ms, for the same reason as in BuscaCintas::iniciar.
    m_agente->setLowEnergyDiscoveryTimeout(std::max(m_opcoes.procuraMs, 1));
    auto visto = [this](const QBluetoothDeviceInfo &info) {
        // After the first match conectar leaves Procurando, so later sightings of the same strap
        // are ignored.
        if (m_estado != EstadoCinta::Procurando || info.address() != m_endereco)
            return;
        m_agente->stop();
        conectar(info);
    };
    connect(m_agente.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, visto);
    connect(
        m_agente.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
        [visto](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { visto(info); });
    connect(m_agente.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [this](QBluetoothDeviceDiscoveryAgent::Error e) {
                const FalhaBluetooth f = FalhaDaBusca(e);
                falha(f, MensagemFalhaBluetooth(f, m_agente ? m_agente->errorString() : QString()));
            });
    // Still Procurando at the end means the strap was not seen within procuraMs; after a match the
    // state is Conectando and this does nothing.
    connect(m_agente.get(), &QBluetoothDeviceDiscoveryAgent::finished, this, [this] {
        if (m_estado == EstadoCinta::Procurando)
            falha(FalhaBluetooth::Outra,
                  QStringLiteral("a cinta %1 não foi encontrada.").arg(m_endereco.toString()));
    });
    m_agente->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void ConexaoCinta::conectar(const QBluetoothDeviceInfo &info)
{
    // Runs inside the agent's own sighting signal, which is why the agent is discarded and not
    // deleted.
    Descartar(m_agente);
    mudar(EstadoCinta::Conectando);
    // One limit for connecting, discovering services and subscribing together; it stops only when
    // the descriptor write succeeds or the attempt fails.
    m_limite.start(m_opcoes.limiteConexaoMs);
    // The controller Qt creates is owned here until desfazer hands it back.
    m_controlador.reset(QLowEnergyController::createCentral(info));
    QLowEnergyController *c = m_controlador.get();
    // Services can only be discovered once the link is up.
    connect(c, &QLowEnergyController::connected, this, [c] { c->discoverServices(); });
    connect(c, &QLowEnergyController::discoveryFinished, this, &ConexaoCinta::servicosDescobertos);
    connect(c, &QLowEnergyController::errorOccurred, this,
            [this, c](QLowEnergyController::Error e) {
                // Adapter and permission errors keep their own kinds; all others become Outra.
                const FalhaBluetooth f = e == QLowEnergyController::InvalidBluetoothAdapterError
                                             ? FalhaBluetooth::SemAdaptador
                                         : e == QLowEnergyController::MissingPermissionsError
                                             ? FalhaBluetooth::SemPermissao
                                             : FalhaBluetooth::Outra;
                falha(f, MensagemFalhaBluetooth(f, c->errorString()));
            });
    // A drop in any phase, including while receiving, is a failure that leads to a new attempt.
    connect(c, &QLowEnergyController::disconnected, this, [this] {
        falha(FalhaBluetooth::Outra,
              QStringLiteral("a cinta %1 desconectou.").arg(m_endereco.toString()));
    });
    c->connectToDevice();
}

void ConexaoCinta::servicosDescobertos()
{
    // Null when the device does not offer the Heart Rate Service.
    m_servico.reset(m_controlador->createServiceObject(ServicoFC));
    if (!m_servico) {
        falha(FalhaBluetooth::Outra,
              QStringLiteral("o dispositivo %1 não oferece o serviço de frequência cardíaca.")
                  .arg(m_endereco.toString()));
        return;
    }
    QLowEnergyService *s = m_servico.get();
    connect(s, &QLowEnergyService::stateChanged, this, &ConexaoCinta::servicoMudou);
    connect(s, &QLowEnergyService::characteristicChanged, this,
            [this](const QLowEnergyCharacteristic &c, const QByteArray &valor) {
                // Only the measurement characteristic is read; a value LerMedidaFC refuses goes
                // out as valorRecusado.
                if (c.uuid() != CaracteristicaMedida)
                    return;
                if (const std::optional<MedidaFC> m = LerMedidaFC(valor))
                    emit medida(*m);
                else
                    emit valorRecusado(valor);
            });
    // The only descriptor written is the measurement's configuration, so its write ends the
    // attempt; the state check counts each connection once.
    connect(s, &QLowEnergyService::descriptorWritten, this,
            [this](const QLowEnergyDescriptor &, const QByteArray &) {
                if (m_estado != EstadoCinta::Conectando)
                    return;
                m_limite.stop();
                ++m_conexoes;
                mudar(EstadoCinta::Recebendo);
            });
    // The service error code is reported as a number.
    connect(s, &QLowEnergyService::errorOccurred, this, [this](QLowEnergyService::ServiceError e) {
        falha(FalhaBluetooth::Outra,
              QStringLiteral("erro %1 no serviço de frequência cardíaca.").arg(int(e)));
    });
    // The attempt continues in servicoMudou once the details are discovered.
    s->discoverDetails();
}

void ConexaoCinta::servicoMudou(QLowEnergyService::ServiceState estado)
{
    if (estado != QLowEnergyService::RemoteServiceDiscovered)
        return;
    const QLowEnergyCharacteristic c = m_servico->characteristic(CaracteristicaMedida);
    const QLowEnergyDescriptor d =
        c.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
    // Without the configuration descriptor the measurement cannot be subscribed to.
    if (!c.isValid() || !d.isValid()) {
        falha(FalhaBluetooth::Outra,
              QStringLiteral("a cinta %1 não oferece as medidas de frequência cardíaca.")
                  .arg(m_endereco.toString()));
        return;
    }
    // Success shows up as descriptorWritten; if it never comes, m_limite ends the attempt.
    m_servico->writeDescriptor(d, InscricaoNotificacoes);
}
