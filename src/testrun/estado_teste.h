#pragma once
// State of a running test and its preparation from the settings values.
#include "chart/descriptions.h"
#include "data/records.h"

#include <QString>
#include <array>

// The settings a test starts from (section "Parametros"), already converted.
struct ParametrosTeste {
    int TempoAmostragem = 10; // seconds per sample
    int TempoRegressivo = 0;  // countdown seconds, 0 = none
    bool AquisicaoFC = false; // heart rate from the receiver (true) or typed (false)
    double IC = 1.0;          // litres per ventilation pulse
    OpcoesGrafico Grafico;    // curves of the live chart
};

// Reads them from the settings store ("IC" as a decimal-comma text, 1.0 when unreadable).
ParametrosTeste LerParametrosTeste();

// Sampling periods outside 1..60 s (only reachable by editing the settings store by hand) fall
// back to this one, so that every minute has at least one sample.
constexpr int TempoAmostragemPadrao = 10;
constexpr int TamanhoBufferFC = 10;

struct EstadoTeste {
    quint8 TempoAmostragem = TempoAmostragemPadrao;
    quint8 AmostrasMinuto = 60 / TempoAmostragemPadrao;
    quint16 TempoRegressivo = 0;
    bool AquisicaoFC = false;
    double IC = 1.0;
    quint8 EstagioAtual = 1;
    quint32 SegundosTeste = 0; // 32-bit: 1440 samples of 60 s exceed 16 bits
    quint8 PacotesAmostra = 0;
    quint32 PulsosAmostra = 0;
    quint16 HalfPulseCarry = 0;
    std::array<quint16, TamanhoBufferFC> BufferFC{};
    quint16 IndiceBufferFC = 0; // write index 1..10; 0 before the first beat
    quint16 FCMedia = 0;        // mean of BufferFC, the automatic heart rate
    quint16 FCManual = 0;       // last confirmed manual heart rate (what instFC shows)
    bool Recuperacao = false;
    QString AvaliadorAtual;
};

// Samples per minute of a sampling period (60 div period; 0 for a period of 0 or less).
int AmostrasPorMinuto(int tempoAmostragem);

// Run preparation: takes the settings values into the state, zeroes the counters, starts at
// stage 1 outside recovery, and stores the age-predicted maxima (from dados.Idade) in the record.
// The heart-rate buffer is filled when the acquisition starts (Aquisicao::iniciar).
void PrepararTeste(EstadoTeste &estado, const ParametrosTeste &parametros, TDados &dados);
