#pragma once
// The chart settings: which curves the live chart of the next test shows. Kept in the settings
// store as the boolean values GraficoVE, GraficoVEMed, GraficoVE4, GraficoFC and GraficoVO2.
#include "chart/descriptions.h"

OpcoesGrafico LerOpcoesGrafico();
void GravarOpcoesGrafico(const OpcoesGrafico &opcoes);
