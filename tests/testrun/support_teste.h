#pragma once
// Small fixtures shared by the test-run tests: protocols with equal stages and a subject.
#include "data/records.h"
#include "testrun/formulas.h"

#include <QList>

// A protocol whose stages last `minutos` each, with the given loads (W, kgfm or km/h by unit).
inline TProtocolo ProtocoloEstagios(int ergometro, const QString &unidade, int rpm,
                                    const QList<double> &cargas, int minutos = 3,
                                    const QList<double> &inclinacoes = {})
{
    TProtocolo p;
    p.Protocolo = 1;
    p.Nome = QStringLiteral("TESTE");
    p.TipoErgometro = ergometro;
    p.TipoEstagio = 1;
    p.UnidCarga = unidade;
    p.Rpm = rpm;
    p.NumEstagios = int(cargas.size());
    for (int i = 1; i <= p.NumEstagios; ++i) {
        TEstagio &e = p.Estagios[i];
        e.Duracao = minutos;
        e.DuracaoFim = minutos * i;
        if (unidade == QLatin1String("kgfm")) {
            e.CargaKgfm = cargas[i - 1];
            e.Carga = WattsDeKgfm(e.CargaKgfm, rpm);
        } else {
            e.Carga = cargas[i - 1];
            e.CargaKgfm = ergometro == 1 ? KgfmDeWatts(e.Carga, rpm) : 0;
        }
        e.Inclinacao = i <= inclinacoes.size() ? inclinacoes[i - 1] : 0;
    }
    p.DuracaoTotal = minutos * p.NumEstagios;
    return p;
}

// A 30-year-old "ATIVO" subject of 70 kg, 15 % fat, resting heart rate 60.
inline void PreencherAvaliado(TDados &d)
{
    d.Avaliacao = 1;
    d.Avaliado = 1;
    d.Idade = 30;
    d.Sexo = QLatin1Char('M');
    d.Peso = 70;
    d.Altura = 1.75;
    d.Gordura = 15;
    d.FCRepouso = 60;
    d.Individuo = QStringLiteral("ATIVO");
}
