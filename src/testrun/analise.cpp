/*
 * Analyses a test in place on TDados. A first pass over the samples fills per-sample differences
 * and the test maxima. The maximal VO2 is then either read from the maximal-load sample or
 * projected to the predicted maximal heart rate. A second pass then derives every per-sample
 * percentage and estimate from that VO2. The order matters: the projection reads DifFC,
 * FCMaxAmostra and the stage runs from the first pass, and the second pass divides by VO2Maximo,
 * FCMaxAtingida and the reserve factors set before it. Samples are indexed from 1, and Amostras[0]
 * serves as the predecessor of the first sample.
 */
#include "testrun/analise.h"

#include "testrun/estado_teste.h"
#include "testrun/formulas.h"

#include <algorithm>
#include <cmath>

QString MensagemAvaliacaoSalva(qint32 avaliacao)
{
    return QStringLiteral("Avaliação %1 foi salva com sucesso!").arg(avaliacao);
}

namespace
{

// A reserve (a difference of heart rates) is used as a divisor: 1 when it is not positive.
qint32 FatorReserva(int diferenca)
{
    // A resting rate of 70 and a predicted maximum of 190 give 120; a resting rate at or above the
    // maximum gives 1.
    return diferenca > 0 ? diferenca : 1;
}

// Pace as minutes.seconds (6.30 = 6 min 30 s) from a speed in km/h; 0 when stopped.
double TempoPorKm(double velocidade)
{
    if (velocidade <= 0)
        return 0;
    // At 9.23 km/h t is 6.5 min; the fraction 0.5 min is 30 s, written as .30, which gives 6.30.
    const double t = 60 / velocidade;
    const double inteiro = std::trunc(t);
    return inteiro + (t - inteiro) * 60 / 100;
}

const TAmostra &AmostraOuVazia(const TDados &dados, int i)
{
    static const TAmostra vazia{};
    // Indices from 0 up to the sample count (capped at MaxAmostras) return the stored sample;
    // negative indices, such as window starts before the first sample, and indices past the count
    // return a zeroed sample.
    if (i < 0 || i > std::min(dados.NumAmostras, MaxAmostras))
        return vazia;
    return dados.Amostras[i];
}

// Projects a regular submaximal test to the predicted maximal heart rate and returns the
// projected maximal VO2.
double Projetar(TDados &d, const TProtocolo &p, const PrimeiraPassagem &passagem,
                int tempoAmostragem, int amostrasMinuto, quint16 fcEstimada)
{
    const int n = d.NumAmostras;
    // The larger of the first completed run and the final run; when the load never changed, the
    // first is 0 and the final run is used as the stage length.
    d.AmostrasEstagio = std::max(passagem.primeiraSequencia, passagem.sequenciaFinal);

    // Stage increment: first sample of stage 2 minus last sample of stage 1. A test that kept
    // one load has no second stage; its increment is 0 rather than the negative of its load.
    double incremento = 0;
    // The bound keeps AmostrasEstagio + 1 within the stored samples.
    if (d.AmostrasEstagio >= 1 && d.AmostrasEstagio < n)
        incremento = CargaNaUnidade(d.Amostras[d.AmostrasEstagio + 1], p) -
                     CargaNaUnidade(d.Amostras[d.AmostrasEstagio], p);
    d.CargaIncrAmostra = Dividir(incremento, d.AmostrasEstagio);

    // Mean heart-rate rise per sample over the three minutes ending at the peak; positions
    // before sample 1 add nothing.
    const int janela = 3 * amostrasMinuto;
    double soma = 0;
    // At 6 samples a minute the window is 18 samples; a peak at sample 10 gives k from -7 to 10,
    // and the sum is still divided by 18.
    for (int k = d.FCMaxAmostra - janela + 1; k <= d.FCMaxAmostra; ++k)
        soma += AmostraOuVazia(d, k).DifFC;
    d.MediaDifFC3m = Dividir(soma, janela);

    // These are the samples still needed to climb from the reached maximum to the predicted one at
    // the mean rise: 180 predicted, 160 reached and 1.5 per sample give 13.33 before
    // ArredondarPar. A flat or falling heart rate adds none.
    d.AmostrasAcrescidas =
        d.MediaDifFC3m > 0 ? ArredondarPar((fcEstimada - d.FCMaxAtingida) / d.MediaDifFC3m) : 0;
    d.TempoAcrescidoSeg = tempoAmostragem * d.AmostrasAcrescidas;
    d.TotalAmostrasProjetadas = d.FCMaxAmostra + d.AmostrasAcrescidas;
    d.TempoTotalProjetadoSeg = AmostraOuVazia(d, d.FCMaxAmostra).TempoTotal + d.TempoAcrescidoSeg;
    d.TempoTotalProjetadoMin = d.TempoTotalProjetadoSeg / 60.0;
    // Only whole stages add load: 13 added samples with 6-sample stages give 2 stages, so twice
    // the increment.
    d.EstagiosAcrescidos = d.AmostrasEstagio > 0
                               ? int(std::floor(double(d.AmostrasAcrescidas) / d.AmostrasEstagio))
                               : 0;
    d.CargaAcrescida = d.EstagiosAcrescidos * incremento;
    // When the protocol's unit is kgf·m, the added load is converted with WattsDeKgfm at the
    // protocol's rpm before it is added.
    d.CargaMaxProjetada = UnidadeKgfm(p) ? d.CargaMaxAtingida + WattsDeKgfm(d.CargaAcrescida, p.Rpm)
                                         : d.CargaMaxAtingida + d.CargaAcrescida;

    // Grows 0.5 % per projected minute, so 12 minutes give 1.06; only the cycle formula uses it.
    const double fatorTempo = d.TempoTotalProjetadoMin * 0.005 + 1;
    if (ProtocoloEsteira(p)) {
        d.CargaKgfmMaxProjetada = 0;
        return VO2Esteira(d.CargaMaxProjetada, AmostraOuVazia(d, d.FCMaxAmostra).Inclinacao,
                          d.TempoTotalProjetadoMin);
    }
    d.CargaKgfmMaxProjetada = KgfmDeWatts(d.CargaMaxProjetada, p.Rpm);
    // For 200, a weight of 70 and a factor of 1.06: (2.8 + 0.129) × 1000 / 70 × 1.06 ≈ 44.4.
    return Dividir((d.CargaMaxProjetada * 0.014 + 0.129) * 1000, d.Peso) * fatorTempo;
}

void SegundaPassagem(TDados &d, const TProtocolo &p)
{
    const bool esteira = ProtocoloEsteira(p);
    const double fcPrevista = esteira ? d.FCMaxPrevistaEsteira : d.FCMaxPrevistaCiclo;
    const double reservaIdade = esteira ? d.FatorFCReservaEsteira : d.FatorFCReservaCiclo;
    // A weight of 80 with 25 % fat gives 60.
    const double massaMagra = d.Peso - d.Peso * d.Gordura / 100;
    const int n = std::min(d.NumAmostras, MaxAmostras);
    for (int i = 1; i <= n; ++i) {
        TAmostra &a = d.Amostras[i];
        const double fc = a.FC;
        const double acimaRepouso = int(a.FC) - int(d.FCRepouso);
        a.PFCMaxima = Dividir(fc * 100, d.FCMaxAtingida);
        // Maps the heart-rate percentage to a VO2 percentage: 100 gives 100, 50 gives 30.
        a.PVO2FC = 1.4 * a.PFCMaxima - 40;
        a.VO2RelFC = d.VO2Maximo * a.PVO2FC / 100;
        a.VO2Absoluto = a.VO2RelFC * d.Peso / 1000;
        a.GastoEnergetico = a.VO2Absoluto * 5;
        a.VO2MassaMagra = Dividir(a.VO2Absoluto, massaMagra) * 1000;
        a.VEVO2 = Dividir(a.VE, a.VO2RelFC);
        a.VE4VO2 = Dividir(a.VE4, a.VO2RelFC);
        // R rises linearly from 0.71 at the resting heart rate and reaches 1.00 at the threshold
        // rate, because the slope is 0.29 over the threshold reserve.
        a.R = Dividir(0.29, d.FatorReservaLV2) * acimaRepouso + 0.71;
        a.MET = a.VO2RelFC / 3.5;
        // At R = 0.71 the share is 0.24, and it reaches the 100 cap at about R = 1.0.
        a.PGlicogenio = std::clamp((a.R - 0.71) * 3.44 * 100 + 0.24, 0.0, 100.0);
        a.PGordura = 100 - a.PGlicogenio;
        a.PFCReservaTeste = Dividir(acimaRepouso, d.FatorFCReservaTeste) * 100;
        a.PFCMaxIdade = Dividir(fc, fcPrevista) * 100;
        a.PFCReservaIdade = Dividir(acimaRepouso, reservaIdade) * 100;
        a.PFCLimiar = Dividir(fc, d.FCLimiar) * 100;
    }
}

} // namespace

PrimeiraPassagem ExecutarPrimeiraPassagem(TDados &d, const TProtocolo &p, int tempoAmostragem,
                                          int amostrasMinuto)
{
    PrimeiraPassagem r;
    const bool esteira = ProtocoloEsteira(p);
    const int n = std::clamp(d.NumAmostras, 0, MaxAmostras);

    int sequencia = 0;
    double cargaAnterior = 0;
    d.CargaMaxAtingida = 0;
    d.CargaMaxAmostra = 0;
    d.CargaMaxTempoSeg = 0;
    d.CargaMaxTempoMin = 0;
    d.FCMaxPrevistaCiclo = FCMaxPrevistaCicloDaIdade(d.Idade);
    d.FCMaxPrevistaEsteira = FCMaxPrevistaEsteiraDaIdade(d.Idade);
    d.FCMaxAtingida = 0;
    d.FCMaxAmostra = 0;

    for (int i = 1; i <= n; ++i) {
        TAmostra &a = d.Amostras[i];
        const TAmostra &anterior = d.Amostras[i - 1];

        // Stage regularity: runs of equal loads must all be as long as the first one. A change
        // on the very last sample is not judged.
        if (a.Carga == cargaAnterior) {
            ++sequencia;
        } else {
            if (r.primeiraSequencia > 0 && sequencia != r.primeiraSequencia && i != n)
                r.regular = false;
            if (r.primeiraSequencia == 0)
                r.primeiraSequencia = sequencia;
            sequencia = 1;
            cargaAnterior = a.Carga;
        }

        if (esteira) {
            // Here Carga is a speed in km/h: Carga / 0.06 is metres per minute (10 km/h gives
            // 166.7), multiplied by the sample's length in minutes.
            a.DistanciaPerAmostra = a.Carga / 0.06 * (tempoAmostragem / 60.0);
            a.DistanciaPerEsteira = anterior.DistanciaPerEsteira + a.DistanciaPerAmostra;
            a.Velocidade = a.Carga / 3.6;
            a.TempoKm = TempoPorKm(a.Carga);
        }
        a.DifVE = a.VE - anterior.VE;
        // Only samples whose time closes a minute get a mean VE; the others get 0.
        a.VEMed = FechaMinuto(a.TempoTotal) ? MediaVEMinuto(d, i, amostrasMinuto) : 0;
        a.DifVE4 = a.VE4 - anterior.VE4;
        a.DifFC = qint16(int(a.FC) - int(anterior.FC));
        // With >=, the latest sample of a tie wins, so the last sample of a plateau is taken as
        // the peak; the load maximum below works the same way.
        if (a.FC >= d.FCMaxAtingida) {
            d.FCMaxAtingida = a.FC;
            d.FCMaxAmostra = a.SeqAmostra;
        }
        if (a.Carga >= d.CargaMaxAtingida) {
            d.CargaMaxAtingida = a.Carga;
            d.CargaMaxAmostra = a.SeqAmostra;
            d.CargaMaxTempoSeg = a.TempoTotal;
            d.CargaMaxTempoMin = a.TempoTotal / 60.0;
        }
        a.VO2RelCarga = CalcularVO2RelCarga(p, d, a);
    }
    r.sequenciaFinal = sequencia;

    d.FatorFCReservaEsteira = FatorReserva(int(d.FCMaxPrevistaEsteira) - int(d.FCRepouso));
    d.FatorFCReservaCiclo = FatorReserva(int(d.FCMaxPrevistaCiclo) - int(d.FCRepouso));
    d.FatorFCReservaTeste = FatorReserva(int(d.FCMaxAtingida) - int(d.FCRepouso));
    // Like the integer factors, the threshold reserve falls back to 1 when it is not positive, but
    // it is kept as a double.
    const double lv2 = double(d.FCLimiar) - double(d.FCRepouso);
    d.FatorReservaLV2 = lv2 > 0 ? lv2 : 1.0;
    return r;
}

ResultadoAnalise AnalisarAvaliacao(TDados &d, const TProtocolo &p, const EntradaAnalise &entrada)
{
    ResultadoAnalise r;
    r.passagem = ExecutarPrimeiraPassagem(d, p, entrada.TempoAmostragem, entrada.AmostrasMinuto);
    const quint16 fcEstimada = FCMaxPrevista(d, p);
    const bool fcAcimaEstimada = d.FCMaxAtingida > fcEstimada;

    // The warnings apply only to a submaximal answer; a maximal answer is never projected in any
    // case.
    if (!entrada.maximo && !r.passagem.regular)
        r.avisos << AvisoEstagiosIrregulares;
    if (!entrada.maximo && fcAcimaEstimada)
        r.avisos << AvisoFCAcimaEstimada;

    // Without samples there is nothing to project from.
    if (entrada.maximo || !r.passagem.regular || fcAcimaEstimada || d.NumAmostras <= 0) {
        ZerarProjecao(d);
        // The measured value is the VO2RelCarga of the sample that reached the maximal load.
        d.VO2Maximo = AmostraOuVazia(d, d.CargaMaxAmostra).VO2RelCarga;
    } else {
        r.projetado = true;
        d.VO2Maximo =
            Projetar(d, p, r.passagem, entrada.TempoAmostragem, entrada.AmostrasMinuto, fcEstimada);
    }
    SegundaPassagem(d, p);

    // Follows the operator's answer, even when the projection was skipped and the test was
    // computed as maximal.
    r.TipoTeste = entrada.maximo ? TextoMaximo : TextoSubmaximo;
    r.TipoErgometro = ProtocoloEsteira(p) ? TextoEsteira : TextoCiclo;
    if (!entrada.AquisicaoFCArmazenada.isEmpty())
        r.AquisicaoFC = entrada.AquisicaoFCArmazenada;
    else
        r.AquisicaoFC = entrada.AquisicaoFC ? TextoAquisicaoAutomatica : TextoAquisicaoManual;
    r.FCMaximaIdade = fcEstimada;
    r.CargaMaxTempoSeg = AmostraOuVazia(d, d.CargaMaxAmostra).TempoTotal;
    // Truncated to whole minutes: 150 s gives 2.
    r.CargaMaxTempoMin = qint32(r.CargaMaxTempoSeg) / 60;
    return r;
}

int TempoAmostragemArmazenado(const TDados &d)
{
    int periodo = 0;
    if (d.NumAmostras >= 2)
        periodo = d.Amostras[2].TempoTotal - d.Amostras[1].TempoTotal;
    else if (d.NumAmostras == 1)
        periodo = d.Amostras[1].TempoTotal;
    // Samples at 10 s and 20 s give 10; a first gap of 0 s or 90 s falls back to
    // TempoAmostragemPadrao.
    return periodo >= 1 && periodo <= 60 ? periodo : TempoAmostragemPadrao;
}
