/*
 * Runs a test on the calling thread and drives the in-process simulated devices for it.
 * TesteSemJanela::executar feeds every packet that the acquisition step reads into Aquisicao
 * through two callbacks, and it loops until a callback sets an end or the interface goes quiet.
 * SimuladorInterno must first bring the devices to streaming through ligar. Its destructor stops
 * them and restores the pace and faults it found. The three search functions at the end pick a
 * threshold sample from the filled record.
 */
#include "testrun/teste_sem_janelas.h"

#include "device/sim/device_model.h"
#include "testrun/aquisicao.h"

#include <chrono>
#include <thread>

namespace
{
// Poller ticks allowed to bring both simulated devices up; one is enough when their ports are
// free (scan, identify, configure and start all happen in the first tick).
constexpr int TicksLigar = 3;
} // namespace

TesteSemJanela::TesteSemJanela(TDados &dados, const TProtocolo &protocolo, EstadoTeste &estado)
    : TesteSemJanela(dados, protocolo, estado, Opcoes{})
{
}

TesteSemJanela::TesteSemJanela(TDados &dados, const TProtocolo &protocolo, EstadoTeste &estado,
                               Opcoes opcoes)
    : m_dados(dados), m_protocolo(protocolo), m_estado(estado), m_opcoes(opcoes)
{
}

FimExecucao TesteSemJanela::executar(DeviceLinks &links)
{
    // Start signal: what came before it is discarded; the acquisition reads both links alone.
    PurgePort(links.m_interface.m_link);
    // The receiver is purged only when it is the heart-rate source; with manual heart rate or a
    // strap its link is not read.
    if (m_estado.AquisicaoFC && !m_opcoes.fonteFC)
        PurgePort(links.m_receiver.m_link);

    Aquisicao aquisicao(m_dados, m_protocolo, m_estado);
    aquisicao.iniciar();
    // The journal is attached between iniciar and encerrar and detached at the end; a null journal
    // means nothing is journalled.
    aquisicao.registrarDiario(m_opcoes.diario);
    m_errosDivisaoRpm = 0;

    bool segundo = false;
    std::optional<FimExecucao> fim;
    SaidasAquisicao saidas;
    saidas.batimentoReceiver = [&](quint16 periodo) { aquisicao.receberPeriodoReceiver(periodo); };
    // Runs for each interface packet. The end checks run in order, so the sample limit wins over
    // the minute limit, and the minute limit wins over the protocol's duration when both are
    // reached in the same packet.
    saidas.segundoInterface = [&](int pulsos) {
        segundo = true;
        const ResultadoPacote r = aquisicao.receberPulsos(pulsos);
        if (r.amostra && r.amostra->erroDivisaoRpm)
            ++m_errosDivisaoRpm;
        if (r.fim == FimTeste::LimiteAmostras)
            fim = FimExecucao::LimiteAmostras;
        else if (m_opcoes.limiteMinutos > 0 && r.minutos >= m_opcoes.limiteMinutos)
            fim = FimExecucao::LimiteMinutos;
        else if (r.fim == FimTeste::DuracaoTotal)
            fim = FimExecucao::DuracaoTotal;
    };
    // The step calls the callbacks on this thread inside executar, so `segundo` and `fim`,
    // captured by reference, are current when it returns.
    PassoAquisicao passo(std::move(saidas), m_estado.AquisicaoFC, m_opcoes.timeoutLeitura);
    if (m_opcoes.fonteFC)
        passo.usarFonteFC(m_opcoes.fonteFC);

    // Pacing: packet k is taken no earlier than k / ritmo seconds after the start.
    using Relogio = std::chrono::steady_clock;
    const Relogio::time_point comeco = Relogio::now();
    qint64 pacotes = 0;
    int passosSemDados = 0;
    while (!fim) {
        segundo = false;
        passo.executar(links);
        // Counts steps in a row without an interface packet; any packet resets it, and reaching
        // maxPassosSemDados ends the run as SemDados.
        passosSemDados = segundo ? 0 : passosSemDados + 1;
        // Sleeps against the absolute start time, so slow steps do not add up as drift. Example:
        // with ritmo 10, packet 3 waits until 300000 µs after the start. No sleep follows the
        // packet that ends the run.
        if (segundo && m_opcoes.ritmo > 0 && !fim) {
            ++pacotes;
            std::this_thread::sleep_until(
                comeco + std::chrono::microseconds(pacotes * 1'000'000 / m_opcoes.ritmo));
        }
        if (passosSemDados >= m_opcoes.maxPassosSemDados)
            fim = FimExecucao::SemDados;
    }
    aquisicao.encerrar();
    aquisicao.registrarDiario(nullptr);
    return *fim;
}

// The current rate and faults of each device are saved before they change, so the destructor can
// restore them.
SimuladorInterno::SimuladorInterno(double litrosPorPulso, const SimPhysiology &pessoa)
    : m_ritmoInterface(SimulatedInterface().rate()), m_ritmoReceiver(SimulatedReceiver().rate()),
      m_falhasInterface(SimulatedInterface().faults()),
      m_falhasReceiver(SimulatedReceiver().faults())
{
    SimFaults falhas;
    // A calibration of zero or less falls back to 1 litre per pulse.
    falhas.litresPerPulse = litrosPorPulso > 0 ? litrosPorPulso : 1.0;
    falhas.physiology = pessoa;
    // Both devices are reset and get the same calibration, the same person and rate 0.
    for (SimulatedDevice *d : {&SimulatedInterface(), &SimulatedReceiver()}) {
        d->reset();
        d->setFaults(falhas);
        d->setRate(0);
    }
    // The links are preset to the packet interface with automatic heart rate on the simulator's
    // two ports, the ports that ligar's poller lists.
    m_links.m_hardwareType = HardwareType::Packets;
    m_links.m_aquisicaoFC = true;
    m_links.m_interface.m_port = SimPortInterface;
    m_links.m_receiver.m_port = SimPortReceiver;
}

// The stop commands go out before the ports close; afterwards the devices get back the rate and
// faults saved at construction.
SimuladorInterno::~SimuladorInterno()
{
    // As the program does on exit: stop command to each device, links closed.
    SendPacket(m_links.m_interface.m_link, CmdStop);
    SendPacket(m_links.m_receiver.m_link, CmdStop);
    ClosePort(m_links.m_interface.m_link);
    ClosePort(m_links.m_receiver.m_link);
    SimulatedInterface().setFaults(m_falhasInterface);
    SimulatedInterface().setRate(m_ritmoInterface);
    SimulatedReceiver().setFaults(m_falhasReceiver);
    SimulatedReceiver().setRate(m_ritmoReceiver);
}

bool SimuladorInterno::ligar(QString *erro)
{
    SensorPoller::Environment ambiente;
    ambiente.listPorts = [] { return SimulatedPortNames(); };
    ambiente.wait = [](int) {};                            // the simulator answers at once
    ambiente.storeScanResult = [](const DeviceLinks &) {}; // the settings are not touched
    SensorPoller poller(m_links, ambiente);
    const auto transmitindo = [this] {
        return m_links.m_interface.m_state == DeviceState::Streaming &&
               m_links.m_receiver.m_state == DeviceState::Streaming;
    };
    // At most TicksLigar ticks, stopping once both devices stream. When the interface is down, the
    // error names it first; otherwise it names the receiver.
    for (int i = 0; i < TicksLigar && !transmitindo(); ++i)
        poller.tick();
    if (transmitindo())
        return true;
    if (erro)
        *erro = m_links.m_interface.m_state != DeviceState::Streaming
                    ? MsgInterfaceNaoEncontrada
                    : MsgFrequencimetroNaoEncontrado;
    return false;
}

int SegundoQuebraVentilacaoSimulada(const SimPhysiology &pessoa)
{
    constexpr int Limite = MaxAmostras * 60; // the longest test there can be
    // The realistic person's ventilation bends at every stage change: its second break is known.
    if (pessoa.realistic)
        return SimBreakOnset(pessoa, 2);
    SimPhysiology semVariacao = pessoa;
    semVariacao.noiseLevel = 0;
    const auto ve = [&](int s) { return SimVentilation(s, semVariacao); };
    // The rise over the first second with noise off is the resting slope. The break is the first
    // second whose rise exceeds it by more than a relative 1e-9, so rounding between equal rises
    // is not taken for a break. When no second qualifies, Limite is returned.
    const double repouso = ve(1) - ve(0);
    for (int s = 1; s < Limite; ++s)
        if (ve(s + 1) - ve(s) > repouso * (1 + 1e-9))
            return s;
    return Limite;
}

int AmostraQuebraVentilacaoSimulada(const TDados &dados, const SimPhysiology &pessoa)
{
    const int quebra = SegundoQuebraVentilacaoSimulada(pessoa);
    // Example: a break at 300 s with 15 s samples gives sample 21, which ends at 315 s; the sample
    // ending at exactly 300 s does not count.
    for (int i = 1; i <= std::min(dados.NumAmostras, MaxAmostras); ++i)
        if (dados.Amostras[i].TempoTotal > quebra)
            return i;
    return 0;
}

int PrimeiraAmostraComFC(const TDados &dados, int fc)
{
    // Samples are scanned in order, so the first that reaches fc wins even if later ones fall
    // below it.
    for (int i = 1; i <= std::min(dados.NumAmostras, MaxAmostras); ++i)
        if (dados.Amostras[i].FC >= fc)
            return i;
    return 0;
}
