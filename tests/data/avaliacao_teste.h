#pragma once
// Evaluations for the data module's tests: a record with distinct values in every sample field
// kind, its header row, and the save of both.
#include "data/data_module.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

inline qint64 contar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// An evaluation of n samples with distinct values in every field kind.
inline std::unique_ptr<TDados> avaliacaoCom(int numero, int n)
{
    auto d = std::make_unique<TDados>();
    d->Avaliacao = numero;
    d->Avaliado = 1;
    d->Grupo = 0;
    d->Data = deData(QDate(2008, 3, 5)) + 0.5;
    d->Avaliador = QStringLiteral("DR. TESTE");
    d->Idade = 34;
    d->Sexo = QLatin1Char('M');
    d->Peso = 72.5;
    d->Gordura = 12.3;
    d->Individuo = QStringLiteral("ATLETA");
    d->FCLimiar = 165;
    d->FCLimiarAmostra = n / 2;
    d->FCRepouso = 60;
    d->VO2Maximo = 55.25;
    d->NumAmostras = n;
    for (int i = 1; i <= n; ++i) {
        TAmostra &a = d->Amostras[i];
        a.SeqAmostra = i;
        a.TempoTotal = i * 10;
        a.Carga = 50 + i * 0.5;
        a.VE = 10 + i * 0.25;
        a.FC = quint16(80 + i % 100);
        a.DifFC = qint16(i % 2 ? -3 : 2);
        a.PFCLimiar = i / 3.0;
    }
    return d;
}

inline AvMestreLinha linhaDe(const TDados &d)
{
    AvMestreLinha l;
    l.lerDeDados(d);
    l.Protocolo = 3;
    l.TipoTeste = QStringLiteral("MÁXIMO");
    l.TipoErgometro = QStringLiteral("CICLO");
    l.AquisicaoFC = QStringLiteral("AUTOMÁTICA");
    l.UnidCarga = QStringLiteral("watts");
    l.RPM = 60;
    return l;
}

inline bool gravar(TfrmDM &dm, int numero, int n, const ModoGravacao &modo = ModoGravacao::Nova)
{
    const auto d = avaliacaoCom(numero, n);
    return dm.gravarAvaliacao(*d, linhaDe(*d), modo) == ResultadoGravacao::Gravada;
}
