/*
 * Turns the data packets of a running test into test time and closed samples of the evaluation
 * record. receberContagem halves a raw count through the carry and hands the result to
 * receberPulsos. receberPulsos counts the second and adds up the pulses; when the sampling period
 * fills, it calls FecharAmostra, then checks the stage warning and the end of the test. Receiver
 * beats feed a ring of BufferFC cells, and their mean is the heart rate a sample takes. iniciar
 * resets that ring and the manual rate; without it they keep their earlier values.
 */
#include "testrun/aquisicao.h"

#include "device/packets.h"
#include "testrun/diario_teste.h"
#include "testrun/formulas.h"

#include <algorithm>

Aquisicao::Aquisicao(TDados &dados, const TProtocolo &protocolo, EstadoTeste &estado)
    : m_dados(dados), m_protocolo(protocolo), m_estado(estado)
{
}

void Aquisicao::iniciar()
{
    // With index 0 the first beat writes cell 0, since receberPeriodoReceiver increments before it
    // writes to index - 1.
    m_estado.IndiceBufferFC = 0;
    m_estado.BufferFC.fill(m_dados.FCRepouso);
    // The mean of a buffer full of the resting rate: a sample closed before the first beat
    // carries the resting rate, not a value left from an earlier test.
    m_estado.FCMedia = m_dados.FCRepouso;
    m_estado.FCManual = m_dados.FCRepouso;
    m_encerrado = false;
}

const TEstagio &Aquisicao::estagio(int numero) const
{
    // Stage numbers start at 1; a number outside 1..MaxEstagios gets this all-zero stage, so its
    // loads and DuracaoFim read as 0.
    static const TEstagio vazio{};
    if (numero < 1 || numero > MaxEstagios)
        return vazio;
    return m_protocolo.Estagios[numero];
}

ResultadoPacote Aquisicao::receberContagem(quint16 contagem)
{
    // The carry goes in and comes back through an int, so an odd count left over by this packet is
    // kept for the next call.
    int carry = m_estado.HalfPulseCarry;
    const int pulsos = PulsosComCarry(contagem, carry);
    m_estado.HalfPulseCarry = quint16(carry);
    return receberPulsos(pulsos);
}

ResultadoPacote Aquisicao::receberPulsos(int pulsos)
{
    ResultadoPacote r;
    // After encerrar no second or pulse is counted, but the end and the clock are still reported.
    if (!m_encerrado) {
        r.pulsos = pulsos;
        m_estado.SegundosTeste += 1;
        m_estado.PacotesAmostra += 1;
        // A negative count adds nothing to the sample, though r.pulsos keeps the raw value.
        m_estado.PulsosAmostra += quint32(std::max(pulsos, 0));
        // With TempoAmostragem 15, the 15th packet closes a sample. With the record full,
        // FecharAmostra returns number 0, leaves the counters as they are and no sample is
        // reported.
        if (m_estado.PacotesAmostra >= m_estado.TempoAmostragem) {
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

LeituraFC Aquisicao::receberPeriodoReceiver(quint16 periodoMs)
{
    // The index runs 1..TamanhoBufferFC and names cell index - 1, so after the last cell it wraps
    // to 1, which is cell 0 again.
    m_estado.IndiceBufferFC =
        m_estado.IndiceBufferFC >= TamanhoBufferFC ? 1 : m_estado.IndiceBufferFC + 1;
    // A period of 0 cannot be divided: the cell keeps its value.
    if (periodoMs != 0)
        m_estado.BufferFC[m_estado.IndiceBufferFC - 1] = quint16(FCDoPeriodo(periodoMs));
    quint32 soma = 0;
    for (quint16 fc : m_estado.BufferFC)
        soma += fc;
    // The mean covers every cell, including those still at the resting rate, so FCMedia moves to
    // the receiver's rate over TamanhoBufferFC beats; the division truncates.
    m_estado.FCMedia = quint16(soma / TamanhoBufferFC);
    return {m_estado.FCMedia, PercentualFCMaxPrevista(m_estado.FCMedia, m_dados, m_protocolo)};
}

void Aquisicao::iniciarRecuperacao()
{
    m_estado.Recuperacao = true;
}

ResultadoFCManual Aquisicao::confirmarFCManual(int valor)
{
    ResultadoFCManual r;
    if (valor < 0 || valor > FCManualMaxima)
        return r;
    m_estado.FCManual = quint16(valor);
    r.valido = true;
    r.fc = m_estado.FCManual;
    r.percentualFCMax = PercentualFCMaxPrevista(valor, m_dados, m_protocolo);
    return r;
}

std::optional<int> Aquisicao::passoFCManual(int atual, int passo)
{
    // Only the sign of passo counts: the step is always 1, and a passo of 0 gives nothing.
    if (passo > 0 && atual < FCManualMaxima)
        return atual + 1;
    if (passo < 0 && atual > 0)
        return atual - 1;
    return std::nullopt;
}

AmostraFechada Aquisicao::FecharAmostra()
{
    AmostraFechada r;
    if (m_dados.NumAmostras >= MaxAmostras)
        return r;
    const bool esteira = ProtocoloEsteira(m_protocolo);
    const bool kgfm = UnidadeKgfm(m_protocolo);

    m_dados.NumAmostras += 1;
    const int i = m_dados.NumAmostras;
    r.numero = i;
    TAmostra &a = m_dados.Amostras[i];
    // The cell is cleared first, so every field this method does not set stays 0.
    a = TAmostra{};
    a.SeqAmostra = i;
    // Sample i ends at TempoAmostragem * i seconds; with 15 s, sample 4 ends at 60 s.
    a.TempoTotal = m_estado.TempoAmostragem * i;

    // Load of the current stage.
    const TEstagio &atual = estagio(m_estado.EstagioAtual);
    if (m_estado.Recuperacao) {
        a.Carga = 0;
        a.CargaKgfm = 0;
    } else if (!kgfm) {
        a.Carga = atual.Carga;
        if (esteira) {
            a.CargaKgfm = 0;
        } else if (m_protocolo.Rpm == 0) {
            r.erroDivisaoRpm = true; // CargaKgfm stays 0
        } else {
            a.CargaKgfm = KgfmDeWatts(a.Carga, m_protocolo.Rpm);
        }
    } else {
        a.CargaKgfm = atual.CargaKgfm;
        a.Carga = WattsDeKgfm(a.CargaKgfm, m_protocolo.Rpm);
    }
    if (esteira)
        a.Inclinacao = atual.Inclinacao;

    // Ventilation.
    a.VE = CalcularVE(m_estado.PulsosAmostra, m_estado.TempoAmostragem, m_estado.IC);
    // Only a sample that ends a whole minute gets VEMed; the others leave it 0.
    if (FechaMinuto(a.TempoTotal)) {
        a.VEMed = MediaVEMinuto(m_dados, i, m_estado.AmostrasMinuto);
        r.minutoCompleto = true;
    }
    a.VE4 = CalcularVE4(a.VE);

    // Heart rate and its running maximum (ties move the maximum to the later sample).
    a.FC = m_estado.AquisicaoFC ? m_estado.FCMedia : m_estado.FCManual;
    if (a.FC >= m_dados.FCMaxAtingida) {
        m_dados.FCMaxAtingida = a.FC;
        m_dados.FCMaxAmostra = i;
    }
    // The maximum already includes this sample, so the sample that sets it gets 100.
    if (m_dados.FCMaxAtingida > 0)
        a.PFCMaxima = a.FC * 100.0 / m_dados.FCMaxAtingida;

    // Stage change: the sample that passes the stage's end carries the next stage's load.
    if (a.TempoTotal > estagio(m_estado.EstagioAtual).DuracaoFim * 60) {
        // With DuracaoFim 3 and 15 s samples, sample 13 (195 s) is the first past 180 s. At the
        // last stage the number stays, so every later sample reports trocaEstagio again.
        if (m_estado.EstagioAtual < m_protocolo.NumEstagios)
            m_estado.EstagioAtual += 1;
        r.trocaEstagio = true;
        if (m_estado.Recuperacao) {
            a.Carga = 0;
            a.CargaKgfm = 0;
        } else {
            const TEstagio &novo = estagio(m_estado.EstagioAtual);
            a.Carga = novo.Carga;
            a.CargaKgfm = novo.CargaKgfm;
        }
        r.cargaExibida = kgfm ? a.CargaKgfm : a.Carga;
    }

    // VO2 from the load; on a treadmill with the incline of the (possibly new) stage.
    if (esteira)
        a.Inclinacao = estagio(m_estado.EstagioAtual).Inclinacao;
    // VO2 is taken from the sample's final load and incline, after any stage change.
    a.VO2RelCarga = CalcularVO2RelCarga(m_protocolo, m_dados, a);

    // The counters of the next sampling period start at zero.
    m_estado.PacotesAmostra = 0;
    m_estado.PulsosAmostra = 0;
    if (m_diario)
        m_diario->anexarAmostra(m_dados, i);
    return r;
}

FimTeste Aquisicao::verificarFim() const
{
    if (m_dados.NumAmostras >= MaxAmostras)
        return FimTeste::LimiteAmostras;
    // DuracaoTotal is compared with whole minutes: 10 ends the test at the 600th second.
    if (minutos() >= m_protocolo.DuracaoTotal)
        return FimTeste::DuracaoTotal;
    return FimTeste::Nenhum;
}

int Aquisicao::minutos() const
{
    return int(m_estado.SegundosTeste / 60);
}

std::optional<AvisoEstagio> Aquisicao::verificarAvisoEstagio() const
{
    const int fim = estagio(m_estado.EstagioAtual).DuracaoFim * 60;
    // Signed 64-bit, so a stage ending before second 5 gives a negative target that never matches.
    // The warning fires at one second only, so segundos is always 5.
    if (qint64(m_estado.SegundosTeste) != qint64(fim) - 5)
        return std::nullopt;
    AvisoEstagio aviso;
    aviso.estagiosRestantes = m_protocolo.NumEstagios - m_estado.EstagioAtual;
    aviso.segundos = fim - int(m_estado.SegundosTeste);
    const TEstagio &proximo = estagio(m_estado.EstagioAtual + 1);
    if (UnidadeWatts(m_protocolo)) {
        aviso.figura = FiguraCarga::Watts;
        aviso.cargaProxima = proximo.Carga;
    } else if (ProtocoloEsteira(m_protocolo)) {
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
    // 61 minutes and 5 seconds give "01:01:05".
    return dois(minutos / 60) + QLatin1Char(':') + dois(minutos % 60) + QLatin1Char(':') +
           dois(resto);
}
