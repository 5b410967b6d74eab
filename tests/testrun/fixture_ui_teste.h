/*
 * Sets up each window test's environment: two temporary folders, one holding the data module's
 * files and one used as the config home. It also gives helpers that insert a subject, a group or a
 * protocol, and each helper fails the running test with the module's last error when the insert is
 * refused.
 */
#pragma once
// Fixture of the test windows: a data module and a settings store in temporary folders, with
// helpers that add persons, groups and protocols.
#include "data/data_module.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

struct BaseTesteUi {
    QTemporaryDir dados, config;
    std::unique_ptr<TfrmDM> dm;

    BaseTesteUi()
    {
        // XDG_CONFIG_HOME is set before the data module is built, so settings found through the
        // XDG config path land in the temporary folder. Swapping these two lines would let the
        // module see the real config home.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        dm = std::make_unique<TfrmDM>(dados.path());
    }

    void avaliado(int codigo, const QString &nome, const QString &apelido, const QDate &nascimento,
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
};
