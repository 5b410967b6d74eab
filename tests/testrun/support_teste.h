#pragma once
// Small fixtures shared by the test-run tests: protocols with equal stages and a subject.
#include "data/records.h"
#include "testrun/formulas.h"

#include <QList>
#include <QTest>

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

// Rows of the threshold editor's load write-back: a row typed in the protocol's unit becomes the
// sample's watts and kgfm (cycle at 60 rpm) or km/h (treadmill). Used by the formula test and the
// editor window test, so both hold the same cases.
inline void TabelaLinhaEditor()
{
    QTest::addColumn<int>("ergometro");
    QTest::addColumn<QString>("unidade");
    QTest::addColumn<double>("carga");
    QTest::addColumn<double>("watts");
    QTest::addColumn<double>("kgfm");
    QTest::newRow("watts at 60 rpm") << 1 << "watts" << 98.0 << 98.0 << 98 / 0.98 / 60;
    QTest::newRow("kgfm at 60 rpm") << 1 << "kgfm" << 2.0 << 117.6 << 2.0;
    QTest::newRow("treadmill km/h") << 2 << "km/h" << 10.0 << 10.0 << 0.0;
}
