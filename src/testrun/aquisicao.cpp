#include "testrun/aquisicao.h"

#include "device/packets.h"
#include "testrun/diario_teste.h"
#include "testrun/formulas.h"

#include <algorithm>

Aquisicao::Aquisicao(TDados &dados, const TProtocolo &protocolo, EstadoTeste &estado)
    : dados_(dados), protocolo_(protocolo), estado_(estado)
{
}

void Aquisicao::iniciar()
{
    estado_.IndiceBufferFC = 0;
    estado_.BufferFC.fill(dados_.FCRepouso);
    // The mean of a buffer full of the resting rate: a sample closed before the first beat
    // carries the resting rate, not a value left from an earlier test.
    estado_.FCMedia = dados_.FCRepouso;
    estado_.FCManual = dados_.FCRepouso;
    encerrado_ = false;
}

const TEstagio &Aquisicao::estagio(int numero) const
{
    static const TEstagio vazio{};
    if (numero < 1 || numero > MaxEstagios)
        return vazio;
    return protocolo_.Estagios[numero];
}

ResultadoPacote Aquisicao::onInterfacePacket(quint16 contagem)
{
    int carry = estado_.HalfPulseCarry;
    const int pulsos = PulsosComCarry(contagem, carry);
    estado_.HalfPulseCarry = quint16(carry);
    return onInterfacePulses(pulsos);
}

ResultadoPacote Aquisicao::onInterfacePulses(int pulsos)
{
    ResultadoPacote r;
    if (!encerrado_) {
        r.pulsos = pulsos;
        estado_.SegundosTeste += 1;
        estado_.PacotesAmostra += 1;
        estado_.PulsosAmostra += quint32(std::max(pulsos, 0));
        if (estado_.PacotesAmostra >= estado_.TempoAmostragem) {
            const AmostraFechada fechada = FecharAmostra();
            if (fechada.numero > 0)
                r.amostra = fechada;
        }
        r.avisoEstagio = verificarAvisoEstagio();
    }
    r.fim = verificarFim();
    r.minutos = minutos();
    return r;
}

LeituraFC Aquisicao::onReceiverPeriod(quint16 periodoMs)
{
    estado_.IndiceBufferFC =
        estado_.IndiceBufferFC >= TamanhoBufferFC ? 1 : estado_.IndiceBufferFC + 1;
    // A period of 0 cannot be divided: the cell keeps its value.
    if (periodoMs != 0)
        estado_.BufferFC[estado_.IndiceBufferFC - 1] = quint16(FCDoPeriodo(periodoMs));
    quint32 soma = 0;
    for (quint16 fc : estado_.BufferFC)
        soma += fc;
    estado_.FCMedia = quint16(soma / TamanhoBufferFC);
    return {estado_.FCMedia, PercentualFCMaxPrevista(estado_.FCMedia, dados_, protocolo_)};
}

void Aquisicao::iniciarRecuperacao()
{
    estado_.Recuperacao = true;
}

ResultadoFCManual Aquisicao::confirmarFCManual(int valor)
{
    ResultadoFCManual r;
    if (valor < 0 || valor > FCManualMaxima)
        return r;
    estado_.FCManual = quint16(valor);
    r.valido = true;
    r.fc = estado_.FCManual;
    r.percentualFCMax = PercentualFCMaxPrevista(valor, dados_, protocolo_);
    return r;
}

std::optional<int> Aquisicao::passoFCManual(int atual, int passo)
{
    if (passo > 0 && atual < FCManualMaxima)
        return atual + 1;
    if (passo < 0 && atual > 0)
        return atual - 1;
    return std::nullopt;
}

AmostraFechada Aquisicao::FecharAmostra()
{
    AmostraFechada r;
    if (dados_.NumAmostras >= MaxAmostras)
        return r;
    const bool esteira = ProtocoloEsteira(protocolo_);
    const bool kgfm = UnidadeKgfm(protocolo_);

    dados_.NumAmostras += 1;
    const int i = dados_.NumAmostras;
    r.numero = i;
    TAmostra &a = dados_.Amostras[i];
    a = TAmostra{};
    a.SeqAmostra = i;
    a.TempoTotal = estado_.TempoAmostragem * i;

    // Load of the current stage.
    const TEstagio &atual = estagio(estado_.EstagioAtual);
    if (estado_.Recuperacao) {
        a.Carga = 0;
        a.CargaKgfm = 0;
    } else if (!kgfm) {
        a.Carga = atual.Carga;
        if (esteira) {
            a.CargaKgfm = 0;
        } else if (protocolo_.Rpm == 0) {
            r.erroDivisaoRpm = true; // CargaKgfm stays 0
        } else {
            a.CargaKgfm = KgfmDeWatts(a.Carga, protocolo_.Rpm);
        }
    } else {
        a.CargaKgfm = atual.CargaKgfm;
        a.Carga = WattsDeKgfm(a.CargaKgfm, protocolo_.Rpm);
    }
    if (esteira)
        a.Inclinacao = atual.Inclinacao;

    // Ventilation.
    a.VE = CalcularVE(estado_.PulsosAmostra, estado_.TempoAmostragem, estado_.IC);
    if (FechaMinuto(a.TempoTotal)) {
        a.VEMed = MediaVEMinuto(dados_, i, estado_.AmostrasMinuto);
        r.minutoCompleto = true;
    }
    a.VE4 = CalcularVE4(a.VE);

    // Heart rate and its running maximum (ties move the maximum to the later sample).
    a.FC = estado_.AquisicaoFC ? estado_.FCMedia : estado_.FCManual;
    if (a.FC >= dados_.FCMaxAtingida) {
        dados_.FCMaxAtingida = a.FC;
        dados_.FCMaxAmostra = i;
    }
    if (dados_.FCMaxAtingida > 0)
        a.PFCMaxima = a.FC * 100.0 / dados_.FCMaxAtingida;

    // Stage change: the sample that passes the stage's end carries the next stage's load.
    if (a.TempoTotal > estagio(estado_.EstagioAtual).DuracaoFim * 60) {
        if (estado_.EstagioAtual < protocolo_.NumEstagios)
            estado_.EstagioAtual += 1;
        r.trocaEstagio = true;
        if (estado_.Recuperacao) {
            a.Carga = 0;
            a.CargaKgfm = 0;
        } else {
            const TEstagio &novo = estagio(estado_.EstagioAtual);
            a.Carga = novo.Carga;
            a.CargaKgfm = novo.CargaKgfm;
        }
        r.cargaExibida = kgfm ? a.CargaKgfm : a.Carga;
    }

    // VO2 from the load; on a treadmill with the incline of the (possibly new) stage.
    if (esteira)
        a.Inclinacao = estagio(estado_.EstagioAtual).Inclinacao;
    a.VO2RelCarga = CalcularVO2RelCarga(protocolo_, dados_, a);

    estado_.PacotesAmostra = 0;
    estado_.PulsosAmostra = 0;
    if (diario_)
        diario_->anexarAmostra(dados_, i);
    return r;
}

FimTeste Aquisicao::verificarFim() const
{
    if (dados_.NumAmostras >= MaxAmostras)
        return FimTeste::LimiteAmostras;
    if (minutos() >= protocolo_.DuracaoTotal)
        return FimTeste::DuracaoTotal;
    return FimTeste::Nenhum;
}

int Aquisicao::minutos() const
{
    return int(estado_.SegundosTeste / 60);
}

std::optional<AvisoEstagio> Aquisicao::verificarAvisoEstagio() const
{
    const int fim = estagio(estado_.EstagioAtual).DuracaoFim * 60;
    if (qint64(estado_.SegundosTeste) != qint64(fim) - 5)
        return std::nullopt;
    AvisoEstagio aviso;
    aviso.estagiosRestantes = protocolo_.NumEstagios - estado_.EstagioAtual;
    aviso.segundos = fim - int(estado_.SegundosTeste);
    const TEstagio &proximo = estagio(estado_.EstagioAtual + 1);
    if (UnidadeWatts(protocolo_)) {
        aviso.figura = FiguraCarga::Watts;
        aviso.cargaProxima = proximo.Carga;
    } else if (ProtocoloEsteira(protocolo_)) {
        aviso.figura = FiguraCarga::KmH;
        aviso.cargaProxima = proximo.Carga;
    } else {
        aviso.figura = FiguraCarga::Kgfm;
        aviso.cargaProxima = proximo.CargaKgfm;
    }
    return aviso;
}

QString TextoRelogio(quint32 segundos)
{
    const quint32 minutos = segundos / 60;
    const quint32 resto = segundos % 60;
    const auto dois = [](quint32 v) { return FormatarZeros(2, 0, double(v)); };
    if (minutos <= 60)
        return QStringLiteral("00:") + dois(minutos) + QLatin1Char(':') + dois(resto);
    return dois(minutos / 60) + QLatin1Char(':') + dois(minutos % 60) + QLatin1Char(':') +
           dois(resto);
}
