#pragma once
// Test fixture of the window tests: a data module on a temporary data folder (or a database it
// is given) and a settings store in a temporary configuration folder, with helpers that fill the
// tables.
#include "data/data_module.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

struct BaseTemporaria {
    QTemporaryDir dados, config;
    std::unique_ptr<TfrmDM> dm;

    // On `banco` when given (a database of either engine), else on the temporary data folder.
    explicit BaseTemporaria(std::unique_ptr<TfrmDM> banco = nullptr) : dm(std::move(banco))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        if (!dm)
            dm = std::make_unique<TfrmDM>(dados.path());
    }

    void avaliado(int codigo, const QString &nome, const QString &apelido = QString(),
                  const QDate &nascimento = QDate(1990, 1, 1),
                  const QString &sexo = QStringLiteral("M"), double altura = 1.8)
    {
        AvaliadoLinha a;
        a.Avaliado = codigo;
        a.NomeAval = nome;
        a.Apelido = apelido;
        a.Nascimento = nascimento;
        a.Sexo = sexo;
        a.Altura = altura;
        QVERIFY2(dm->inserirAvaliado(a), qPrintable(dm->ultimoErro()));
    }

    void grupo(int codigo, const QString &nome, const QString &temporada = QString())
    {
        GrupoLinha g;
        g.Grupo = codigo;
        g.Nome = nome;
        g.Temporada = temporada;
        QVERIFY2(dm->inserirGrupo(g), qPrintable(dm->ultimoErro()));
    }

    void protocolo(const TProtocolo &p)
    {
        QVERIFY2(dm->gravarProtocolo(p), qPrintable(dm->ultimoErro()));
    }

    // A cycle protocol in watts at 60 rpm with `estagios` stages of 2 minutes, 50 W apart.
    void protocolo(int codigo, const QString &nome, int estagios = 2)
    {
        TProtocolo p;
        p.Protocolo = codigo;
        p.Nome = nome;
        p.TipoErgometro = 1;
        p.TipoEstagio = 1;
        p.NumEstagios = estagios;
        p.UnidCarga = QStringLiteral("watts");
        p.Rpm = 60;
        for (int i = 1; i <= estagios; ++i)
            p.Estagios[i] = {2, 2 * i, 50.0 * i, 0, 50, 0, 0};
        p.DuracaoTotal = 2 * estagios;
        protocolo(p);
    }

    // An evaluation (without samples) of that person, group and protocol.
    void avaliacao(int numero, int avaliado, int grupo, int protocolo)
    {
        TDados dados;
        AvMestreLinha linha;
        linha.Avaliacao = numero;
        linha.Avaliado = avaliado;
        linha.Grupo = grupo;
        linha.Protocolo = protocolo;
        linha.Data = QDate(2024, 5, 2);
        QCOMPARE(dm->gravarAvaliacao(dados, linha, ModoGravacao::Nova), ResultadoGravacao::Gravada);
    }
};
