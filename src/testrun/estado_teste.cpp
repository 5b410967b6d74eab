/*
 * Copies the settings into a run's state, resets its counters, and stores the record's
 * age-predicted heart-rate maxima.
 */
#include "testrun/estado_teste.h"

#include "testrun/formulas.h"

int AmostrasPorMinuto(int tempoAmostragem)
{
    // Guards the division: a 10 s period gives 6, and a period of 0 gives 0 instead of dividing by
    // zero.
    return tempoAmostragem > 0 ? 60 / tempoAmostragem : 0;
}

void PrepararTeste(EstadoTeste &estado, const ParametrosTeste &parametros, TDados &dados)
{
    // A period of 0 or 90 becomes 10, so AmostrasMinuto below is always at least 1.
    const bool periodoValido = parametros.TempoAmostragem >= 1 && parametros.TempoAmostragem <= 60;
    estado.TempoAmostragem =
        quint8(periodoValido ? parametros.TempoAmostragem : TempoAmostragemPadrao);
    // Clamped to fit quint16: -5 becomes 0, and 70000 becomes 65535.
    estado.TempoRegressivo = quint16(qBound(0, parametros.TempoRegressivo, 65535));
    estado.AquisicaoFC = parametros.AquisicaoFC;
    estado.IC = parametros.IC;

    estado.PacotesAmostra = 0;
    estado.SegundosTeste = 0;
    estado.AmostrasMinuto = quint8(AmostrasPorMinuto(estado.TempoAmostragem));
    estado.HalfPulseCarry = 0;
    estado.EstagioAtual = 1;
    estado.PulsosAmostra = 0;
    estado.Recuperacao = false;

    dados.FCMaxPrevistaCiclo = FCMaxPrevistaCicloDaIdade(dados.Idade);
    dados.FCMaxPrevistaEsteira = FCMaxPrevistaEsteiraDaIdade(dados.Idade);
}
