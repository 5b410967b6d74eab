#pragma once
// Test fixture of the registry windows: a data module on a temporary folder, a settings store in
// a temporary folder, and helpers that fill the tables and drive modal dialogs.
#include "data/data_module.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

struct BaseTemporaria {
    QTemporaryDir dados, config;
    std::unique_ptr<TfrmDM> dm;

    BaseTemporaria()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        dm = std::make_unique<TfrmDM>(dados.path());
    }

    void avaliado(int codigo, const QString &nome, const QString &apelido = QString())
    {
        AvaliadoLinha a;
        a.Avaliado = codigo;
        a.NomeAval = nome;
        a.Apelido = apelido;
        a.Nascimento = QDate(1990, 1, 1);
        a.Sexo = QStringLiteral("M");
        a.Altura = 1.8;
        QVERIFY2(dm->inserirAvaliado(a), qPrintable(dm->ultimoErro()));
    }

    void grupo(int codigo, const QString &nome)
    {
        GrupoLinha g;
        g.Grupo = codigo;
        g.Nome = nome;
        QVERIFY2(dm->inserirGrupo(g), qPrintable(dm->ultimoErro()));
    }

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
        QVERIFY2(dm->gravarProtocolo(p), qPrintable(dm->ultimoErro()));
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

// Runs `acao` on the modal dialog of type D once it shows (the dialog is then closed by the
// action itself, or rejected when the action leaves it open, so no test can hang).
template <class D> void quandoAbrir(std::function<void(D *)> acao)
{
    QTimer::singleShot(0, [acao] {
        auto *dlg = qobject_cast<D *>(QApplication::activeModalWidget());
        QVERIFY2(dlg, "the expected dialog is not showing");
        acao(dlg);
        if (dlg->isVisible())
            dlg->reject();
    });
}
