#pragma once
// Fixture of the browser tests: a data module (in a temporary folder, or on the database it is
// given) with three persons, a group and stored evaluations whose samples the analysis can work
// on (a regular cycle or treadmill test of 21 samples at 10 s, the heart rate rising 1 to 2 bpm
// per sample).
#include "support/base_temporaria.h"
#include "support/motores_teste.h"
#include "testrun/analise.h"
#include "testrun/formulas.h"

#include <QSqlQuery>
#include <memory>

// In a test of a class holding `m_bancos` (BancosDeTeste) and `base`: base becomes the fixture on
// a new database of the row's engine, or the row skips and says why.
#define ABRIR_BASE()                                                                               \
    do {                                                                                           \
        const std::optional<LocalBanco> local = MotoresTeste::novoBanco(m_bancos);                 \
        if (!local)                                                                                \
            QSKIP(qPrintable(m_bancos.motivo()));                                                  \
        base = std::make_unique<FixtureConsulta>(local->abrir());                                  \
    } while (false)

struct FixtureConsulta : BaseTemporaria {
    // Person 1 MARIA DA SILVA (F, 1,65 m, 30 years old), 2 JOÃO SOUZA (M, 1,80 m), 3 PEDRO
    // SILVEIRA (M, 1,75 m); group 1 EQUIPE, season 2008.
    explicit FixtureConsulta(std::unique_ptr<TfrmDM> banco = nullptr)
        : BaseTemporaria(std::move(banco))
    {
        const QDate hoje = QDate::currentDate();
        avaliado(1, QStringLiteral("MARIA DA SILVA"), QStringLiteral("MARI"),
                 hoje.addDays(-qRound(30.5 * 365.6)), QStringLiteral("F"), 1.65);
        avaliado(2, QStringLiteral("JOÃO SOUZA"), QStringLiteral("JS"),
                 hoje.addDays(-qRound(40.5 * 365.6)), QStringLiteral("M"), 1.80);
        avaliado(3, QStringLiteral("PEDRO SILVA NETO"), QString(),
                 hoje.addDays(-qRound(25.5 * 365.6)), QStringLiteral("M"), 1.75);
        grupo(1, QStringLiteral("EQUIPE"), QStringLiteral("2008"));
    }

    struct Avaliacao {
        int numero = 1;
        int avaliado = 1;
        int grupo = 0;
        bool ciclo = true;
        QDate data = QDate(2008, 3, 5);
        int idade = 30;
        double peso = 70;
        double gordura = 15;
        int amostras = 21;
        int periodo = 10; // seconds between samples
        double vo2 = 40;
        QString avaliador = QStringLiteral("ANA");
        QString tipoTeste = TextoMaximo;
    };

    // Stores an evaluation with its samples (loads 50, 100, 150, 200 W by stage of 6 samples on
    // a cycle; 6, 8, 10, 12 km/h with 1 % incline on a treadmill).
    void avaliacao(const Avaliacao &a)
    {
        auto d = std::make_unique<TDados>();
        d->Avaliacao = a.numero;
        d->Avaliado = a.avaliado;
        d->Grupo = a.grupo;
        d->Data = deData(a.data);
        d->Idade = a.idade;
        d->Sexo = QLatin1Char('M');
        d->Peso = a.peso;
        d->Gordura = a.gordura;
        d->FCRepouso = 60;
        d->Individuo = QStringLiteral("ATIVO");
        d->Avaliador = a.avaliador;
        d->VO2Maximo = a.vo2;
        d->NumAmostras = a.amostras;
        int fc = 120;
        for (int i = 1; i <= a.amostras; ++i) {
            TAmostra &s = d->Amostras[i];
            const int estagio = std::min((i - 1) / 6, 3);
            fc += i % 2 ? 2 : 1;
            s.SeqAmostra = i;
            s.TempoTotal = a.periodo * i;
            s.Carga = a.ciclo ? 50.0 * (estagio + 1) : 6.0 + 2 * estagio;
            s.CargaKgfm = a.ciclo ? KgfmDeWatts(s.Carga, 60) : 0;
            s.Inclinacao = a.ciclo ? 0 : 1;
            s.VE = 20 + 1.5 * i;
            s.VE4 = CalcularVE4(s.VE);
            s.FC = quint16(fc);
            s.VO2RelCarga = 10 + i;
        }
        d->FCLimiar = d->Amostras[std::min(12, a.amostras)].FC;
        d->FCLimiarAmostra = std::min(12, a.amostras);
        AvMestreLinha linha;
        linha.lerDeDados(*d);
        linha.Protocolo = 1;
        linha.TipoTeste = a.tipoTeste;
        linha.TipoErgometro = a.ciclo ? TextoCiclo : TextoEsteira;
        linha.AquisicaoFC = TextoAquisicaoAutomatica;
        linha.UnidCarga = a.ciclo ? QStringLiteral("watts") : QStringLiteral("km/h");
        linha.RPM = a.ciclo ? 60 : 0;
        QCOMPARE(dm->gravarAvaliacao(*d, linha, ModoGravacao::Nova), ResultadoGravacao::Gravada);
    }

    // Evaluation 1: MARIA DA SILVA, cycle, 2008, 30 years, VO2 40,0; 2: JOÃO SOUZA, treadmill,
    // group EQUIPE, 2009, 40 years, 52,5; 3: PEDRO SILVA NETO, cycle, 2010, 4 years, 31,25.
    void tresAvaliacoes()
    {
        avaliacao({});
        avaliacao({.numero = 2,
                   .avaliado = 2,
                   .grupo = 1,
                   .ciclo = false,
                   .data = QDate(2009, 10, 10),
                   .idade = 40,
                   .vo2 = 52.5});
        avaliacao(
            {.numero = 3, .avaliado = 3, .data = QDate(2010, 1, 20), .idade = 4, .vo2 = 31.25});
    }

    int contar(const QString &sql)
    {
        QSqlQuery q(dm->database().conexao());
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
};
