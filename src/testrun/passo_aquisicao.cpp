#include "testrun/passo_aquisicao.h"

#include <QMetaObject>
#include <QPointer>
#include <memory>

namespace
{

void Mostrar(StatusPictures &imagens, StatusPicture imagem, bool visivel)
{
    imagens.setFlag(imagem, visivel);
}

} // namespace

void ReceptorDadosRecebidos(DeviceLinks &l)
{
    l.ReceiverFailures = 0;
    Mostrar(l.ReceiverPictures, StatusPicture::Green, true);
    Mostrar(l.ReceiverPictures, StatusPicture::Orange, false);
}

static void ReceptorAtualizarVermelho(DeviceLinks &l)
{
    Mostrar(l.ReceiverPictures, StatusPicture::Red,
            !l.ReceiverPictures.testFlag(StatusPicture::Orange));
}

AcaoReceptor ReceptorFalhaLeitura(DeviceLinks &l)
{
    const int falhas = ++l.ReceiverFailures;
    AcaoReceptor acao = AcaoReceptor::Nenhuma;
    if (falhas >= 11 && falhas <= 20) {
        Mostrar(l.ReceiverPictures, StatusPicture::Green, false);
        Mostrar(l.ReceiverPictures, StatusPicture::Orange, true);
    } else if (falhas == 21) {
        acao = AcaoReceptor::Parar;
    } else if (falhas == 22) {
        acao = AcaoReceptor::Identificar;
    } else if (falhas == 23) {
        acao = AcaoReceptor::Iniciar;
    }
    ReceptorAtualizarVermelho(l);
    return acao;
}

void ReceptorResultadoIdentificacao(DeviceLinks &l, bool ok)
{
    if (!ok) {
        --l.ReceiverFailures;
        Mostrar(l.ReceiverPictures, StatusPicture::Orange, false);
    }
    ReceptorAtualizarVermelho(l);
}

void ReceptorResultadoInicio(DeviceLinks &l, bool ok)
{
    if (ok)
        l.ReceiverFailures = 0;
    else
        --l.ReceiverFailures;
    ReceptorAtualizarVermelho(l);
}

static void InterfaceVerificarFalhas(DeviceLinks &l)
{
    if (l.InterfaceFailures >= 11 && l.InterfaceFailures <= 20) {
        Mostrar(l.InterfacePictures, StatusPicture::Green, false);
        Mostrar(l.InterfacePictures, StatusPicture::Orange, false);
        Mostrar(l.InterfacePictures, StatusPicture::Red, true);
    }
}

void InterfaceDadosRecebidos(DeviceLinks &l, int pulsos)
{
    l.InterfaceFailures = 0;
    Mostrar(l.InterfacePictures, StatusPicture::Green, pulsos > 0);
    Mostrar(l.InterfacePictures, StatusPicture::Orange, pulsos == 0);
    InterfaceVerificarFalhas(l);
}

void InterfaceFalhaLeitura(DeviceLinks &l)
{
    ++l.InterfaceFailures;
    InterfaceVerificarFalhas(l);
}

SaidasAquisicao SaidasEnfileiradas(QObject *contexto, std::function<void(int)> aoSegundo,
                                   std::function<void(quint16)> aoBatimento)
{
    // The QPointer is created here, on the context's thread, and only copied on the device
    // thread; it is read back on the context's thread, where the object can be checked safely.
    QPointer<QObject> alvo(contexto);
    SaidasAquisicao s;
    s.segundoInterface = [alvo, aoSegundo](int pulsos) {
        QMetaObject::invokeMethod(
            alvo.data(),
            [alvo, aoSegundo, pulsos] {
                if (alvo && aoSegundo)
                    aoSegundo(pulsos);
            },
            Qt::QueuedConnection);
    };
    s.batimentoReceptor = [alvo, aoBatimento](quint16 periodo) {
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
    : saidas_(std::move(saidas)), aquisicaoFC_(aquisicaoFC), timeoutMs_(timeoutMs)
{
}

void PassoAquisicao::executar(DeviceLinks &l)
{
    if (aquisicaoFC_ && LinkOpen(l.ReceiverLink))
        lerReceptor(l);
    if (LinkOpen(l.InterfaceLink))
        lerInterface(l);
}

void PassoAquisicao::lerReceptor(DeviceLinks &l)
{
    ReplyBuffer reply{};
    if (ReadReply(l.ReceiverLink, reply, 0, timeoutMs_)) {
        if (ReplyCommand(reply) == CommandData) {
            ReceptorDadosRecebidos(l);
            if (saidas_.batimentoReceptor)
                saidas_.batimentoReceptor(PeriodoReceptor(reply));
        }
        return; // a packet with another command changes nothing
    }
    executarAcaoReceptor(l, ReceptorFalhaLeitura(l));
}

void PassoAquisicao::executarAcaoReceptor(DeviceLinks &l, AcaoReceptor acao)
{
    ReplyBuffer reply{};
    switch (acao) {
    case AcaoReceptor::Nenhuma:
        break;
    case AcaoReceptor::Parar:
        PurgePort(l.ReceiverLink);
        SendPacket(l.ReceiverLink, CmdStop);
        break;
    case AcaoReceptor::Identificar: {
        PurgePort(l.ReceiverLink);
        SendPacket(l.ReceiverLink, CmdIdentify);
        const bool ok = ReadReply(l.ReceiverLink, reply, CommandIdentify, timeoutMs_) &&
                        ReplyDeviceId(reply) == DeviceIdReceiver;
        ReceptorResultadoIdentificacao(l, ok);
        break;
    }
    case AcaoReceptor::Iniciar:
        PurgePort(l.ReceiverLink);
        SendPacket(l.ReceiverLink, CmdStart);
        ReceptorResultadoInicio(l, ReadReply(l.ReceiverLink, reply, CommandStart, timeoutMs_));
        break;
    }
}

void PassoAquisicao::lerInterface(DeviceLinks &l)
{
    // The older text-line hardware (type 2) gives the test no packets.
    if (l.HardwareType != 1)
        return;
    ReplyBuffer reply{};
    if (ReadReply(l.InterfaceLink, reply, 0, timeoutMs_) && ReplyCommand(reply) == CommandData) {
        int carry = HalfPulseCarry;
        const int pulsos = PulsosComCarry(ContagemInterface(reply), carry);
        HalfPulseCarry = quint16(carry);
        InterfaceDadosRecebidos(l, pulsos);
        if (saidas_.segundoInterface)
            saidas_.segundoInterface(pulsos);
    } else {
        InterfaceFalhaLeitura(l);
    }
}

DeviceThread::Job CriarPassoAquisicao(SaidasAquisicao saidas, bool aquisicaoFC, int timeoutMs)
{
    auto passo = std::make_shared<PassoAquisicao>(std::move(saidas), aquisicaoFC, timeoutMs);
    return [passo](DeviceLinks &l) { passo->executar(l); };
}
