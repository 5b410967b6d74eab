#include "testrun/passo_aquisicao.h"

#include <QMetaObject>
#include <QPointer>
#include <memory>

namespace
{

// Sets or clears one picture flag, so each status colour can be switched independently of the
// others.
void Mostrar(StatusPictures &imagens, StatusPicture imagem, bool visivel)
{
    imagens.setFlag(imagem, visivel);
}

} // namespace

void ReceiverDadosRecebidos(DeviceLinks &l)
{
    // Any good data packet ends the silent streak, so the next failure counts from 1 again.
    l.m_receiver.m_failures = 0;
    Mostrar(l.m_receiver.m_pictures, StatusPicture::Green, true);
    Mostrar(l.m_receiver.m_pictures, StatusPicture::Orange, false);
}

static void ReceiverAtualizarVermelho(DeviceLinks &l)
{
    // Red is the complement of orange, so after failures 1 to 10 red shows even while green is
    // still on.
    Mostrar(l.m_receiver.m_pictures, StatusPicture::Red,
            !l.m_receiver.m_pictures.testFlag(StatusPicture::Orange));
}

AcaoReceiver ReceiverFalhaLeitura(DeviceLinks &l)
{
    // The counter counts consecutive failed reads, and each value triggers at most one action. For
    // example, the 11th to 20th failures switch green to orange, and 21, 22 and 23 ask for stop,
    // identify and start in turn. Beyond 23 no action is returned until a reset.
    const int falhas = ++l.m_receiver.m_failures;
    AcaoReceiver acao = AcaoReceiver::Nenhuma;
    if (falhas >= 11 && falhas <= 20) {
        Mostrar(l.m_receiver.m_pictures, StatusPicture::Green, false);
        Mostrar(l.m_receiver.m_pictures, StatusPicture::Orange, true);
    } else if (falhas == 21) {
        acao = AcaoReceiver::Parar;
    } else if (falhas == 22) {
        acao = AcaoReceiver::Identificar;
    } else if (falhas == 23) {
        acao = AcaoReceiver::Iniciar;
    }
    ReceiverAtualizarVermelho(l);
    return acao;
}

void ReceiverResultadoIdentificacao(DeviceLinks &l, bool ok)
{
    if (!ok) {
        // Stepping back to 21 makes the next failure 22 again, so identification is retried on
        // every later failure until it succeeds. Dropping orange makes red show.
        --l.m_receiver.m_failures;
        Mostrar(l.m_receiver.m_pictures, StatusPicture::Orange, false);
    }
    ReceiverAtualizarVermelho(l);
}

void ReceiverResultadoInicio(DeviceLinks &l, bool ok)
{
    if (ok)
        l.m_receiver.m_failures = 0;
    else
        --l.m_receiver.m_failures;
    ReceiverAtualizarVermelho(l);
}

static void InterfaceVerificarFalhas(DeviceLinks &l)
{
    // Only 11 to 20 force red alone; past 20 the pictures are left as they were.
    if (l.m_interface.m_failures >= 11 && l.m_interface.m_failures <= 20) {
        Mostrar(l.m_interface.m_pictures, StatusPicture::Green, false);
        Mostrar(l.m_interface.m_pictures, StatusPicture::Orange, false);
        Mostrar(l.m_interface.m_pictures, StatusPicture::Red, true);
    }
}

void InterfaceDadosRecebidos(DeviceLinks &l, int pulsos)
{
    l.m_interface.m_failures = 0;
    Mostrar(l.m_interface.m_pictures, StatusPicture::Green, pulsos > 0);
    Mostrar(l.m_interface.m_pictures, StatusPicture::Orange, pulsos == 0);
    // The count was just cleared, so this call leaves the green/orange choice in place.
    InterfaceVerificarFalhas(l);
}

void InterfaceFalhaLeitura(DeviceLinks &l)
{
    ++l.m_interface.m_failures;
    InterfaceVerificarFalhas(l);
}

SaidasAquisicao SaidasEnfileiradas(QObject *contexto, std::function<void(int)> aoSegundo,
                                   std::function<void(quint16)> aoBatimento)
{
    // The QPointer is created here, on the context's thread, and only copied on the device
    // thread; it is read back on the context's thread, where the object can be checked safely.
    QPointer<QObject> alvo(contexto);
    SaidasAquisicao s;
    // Runs on the device thread and only queues the call. The inner lambda re-checks the QPointer
    // on the context's thread, so packets arriving after the context is destroyed are dropped.
    s.segundoInterface = [alvo, aoSegundo](int pulsos) {
        QMetaObject::invokeMethod(
            alvo.data(),
            [alvo, aoSegundo, pulsos] {
                if (alvo && aoSegundo)
                    aoSegundo(pulsos);
            },
            Qt::QueuedConnection);
    };
    s.batimentoReceiver = [alvo, aoBatimento](quint16 periodo) {
        QMetaObject::invokeMethod(
            alvo.data(),
            [alvo, aoBatimento, periodo] {
                if (alvo && aoBatimento)
                    aoBatimento(periodo);
            },
            Qt::QueuedConnection);
    };
    return s;
}

PassoAquisicao::PassoAquisicao(SaidasAquisicao saidas, bool aquisicaoFC, int timeoutMs)
    : m_saidas(std::move(saidas)), m_aquisicaoFC(aquisicaoFC), m_timeoutMs(timeoutMs)
{
}

void PassoAquisicao::executar(DeviceLinks &l)
{
    // A configured beat source takes precedence over the serial receiver. The interface is read in
    // either case.
    if (m_aquisicaoFC && m_fonteFC)
        lerFonteFC(l);
    else if (m_aquisicaoFC && l.m_receiver.linkOpen())
        lerReceiver(l);
    if (l.m_interface.linkOpen())
        lerInterface(l);
}

void PassoAquisicao::lerReceiver(DeviceLinks &l)
{
    ReplyBuffer reply{};
    // Timeout is bounded by m_timeoutMs (200 ms by default), so a silent receiver does not stall
    // the interface read.
    if (ReadReply(l.m_receiver.m_link, reply, 0, m_timeoutMs) == ReplyStatus::Received) {
        if (ReplyCommand(reply) == CommandData) {
            ReceiverDadosRecebidos(l);
            if (m_saidas.batimentoReceiver)
                m_saidas.batimentoReceiver(PeriodoReceiver(reply));
        }
        return; // a packet with another command changes nothing
    }
    executarAcaoReceiver(l, ReceiverFalhaLeitura(l));
}

void PassoAquisicao::lerFonteFC(DeviceLinks &l)
{
    // The source is queried even when there is no sink, so it still drives the receiver panel.
    const QList<quint16> periodos = m_fonteFC(l.m_receiver);
    if (!m_saidas.batimentoReceiver)
        return;
    for (quint16 p : periodos)
        m_saidas.batimentoReceiver(p);
}

void PassoAquisicao::executarAcaoReceiver(DeviceLinks &l, AcaoReceiver acao)
{
    const std::unique_ptr<SerialLink> &link = l.m_receiver.m_link;
    switch (acao) {
    case AcaoReceiver::Nenhuma:
        break;
    case AcaoReceiver::Parar:
        PurgePort(link);
        SendPacket(link, CmdStop);
        break;
    case AcaoReceiver::Identificar:
        ReceiverResultadoIdentificacao(
            l, Exchange(link, IdentifyRequest(DeviceIdReceiver, m_timeoutMs)) ==
                   ExchangeResult::Answered);
        break;
    case AcaoReceiver::Iniciar:
        ReceiverResultadoInicio(
            l, Exchange(link, CommandRequest(CmdStart, CommandStart, m_timeoutMs)) ==
                   ExchangeResult::Answered);
        break;
    }
}

void PassoAquisicao::lerInterface(DeviceLinks &l)
{
    // The older text-line hardware (type 2) gives the test no packets.
    if (l.m_hardwareType != HardwareType::Packets)
        return;
    ReplyBuffer reply{};
    if (ReadReply(l.m_interface.m_link, reply, 0, m_timeoutMs) == ReplyStatus::Received &&
        ReplyCommand(reply) == CommandData) {
        // The carry goes in through a local int and is stored back, so a half pulse left over from
        // one count reaches the next one.
        int carry = HalfPulseCarry;
        const int pulsos = PulsosComCarry(ContagemInterface(reply), carry);
        HalfPulseCarry = quint16(carry);
        InterfaceDadosRecebidos(l, pulsos);
        if (m_saidas.segundoInterface)
            m_saidas.segundoInterface(pulsos);
    } else {
        InterfaceFalhaLeitura(l);
    }
}

DeviceThread::Job CriarPassoAquisicao(SaidasAquisicao saidas, bool aquisicaoFC, int timeoutMs,
                                      FonteBatimentos fonteFC)
{
    // Shared ownership lets every copy of the job use the same step and therefore the same carry.
    auto passo = std::make_shared<PassoAquisicao>(std::move(saidas), aquisicaoFC, timeoutMs);
    if (fonteFC)
        passo->usarFonteFC(std::move(fonteFC));
    return [passo](DeviceLinks &l) { passo->executar(l); };
}
