#pragma once
// The formulas of a test, each stated once: the acquisition, the end-of-test analysis and the
// threshold editor all compute through these.
#include "data/cargas.h"
#include "data/records.h"

// a / b, or 0 when b is 0 or the quotient is not a finite number: a stored value is never an
// infinity or NaN.
double Dividir(double numerador, double denominador);
// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int ArredondarPar(double valor);

// Ergometer and load unit of a protocol. Every protocol that is not a treadmill
// (TipoErgometro 2) is treated as a cycle ergometer.
bool ProtocoloEsteira(const TProtocolo &protocolo);
bool UnidadeKgfm(const TProtocolo &protocolo);
bool UnidadeWatts(const TProtocolo &protocolo);

// Ventilation of a sample in l/min: pulses of the period x litres per pulse, scaled to a minute.
double CalcularVE(quint32 pulsos, int tempoAmostragem, double ic);
// VE^4 / 10 000 000.
double CalcularVE4(double ve);
// True when a sample ending at this test time ends a whole minute (it carries VEMed).
bool FechaMinuto(qint32 tempoTotal);
// Mean VE of the `amostrasMinuto` samples ending at sample i (entries before sample 1 count as
// zeros); 0 when amostrasMinuto is not positive.
double MediaVEMinuto(const TDados &dados, int i, int amostrasMinuto);

// VO2 from a treadmill speed (km/h) and incline (%) after `minutos` of test, ml/kg/min.
double VO2Esteira(double velocidade, double inclinacao, double minutos);
// VO2 estimated from the load of a sample (VO2RelCarga), ml/kg/min: the treadmill formula, or on
// a cycle 12 x Carga / Peso for the category "CICLISTA" and (12 x Carga + 300) / Peso otherwise.
double CalcularVO2RelCarga(const TProtocolo &protocolo, const TDados &dados,
                           const TAmostra &amostra);

// Age-predicted maximal heart rates: 210 - age (cycle), 220 - age (treadmill), never below 0.
quint16 FCMaxPrevistaCicloDaIdade(int idade);
quint16 FCMaxPrevistaEsteiraDaIdade(int idade);
// The predicted maximum of the protocol's ergometer, from the record's FCMaxPrevista fields.
quint16 FCMaxPrevista(const TDados &dados, const TProtocolo &protocolo);
// A heart rate as percent of that predicted maximum (the live "% FC Máx." display); 0 when the
// prediction is 0.
double PercentualFCMaxPrevista(int fc, const TDados &dados, const TProtocolo &protocolo);

// A sample's load in the protocol's unit: CargaKgfm in a kgfm protocol, Carga otherwise (what
// the threshold editor shows and the projection's stage increment is measured in).
double CargaNaUnidade(const TAmostra &amostra, const TProtocolo &protocolo);
// Writes a row of the threshold editor back into a sample: the load in the protocol's unit
// (with the other unit converted on a cycle, CargaKgfm 0 on a treadmill), the incline, VE with
// its VE4, and FC.
void AplicarLinhaEditor(TAmostra &amostra, const TProtocolo &protocolo, double carga,
                        double inclinacao, double ve, quint16 fc);
