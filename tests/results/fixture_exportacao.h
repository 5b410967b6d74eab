#pragma once
// Small builders for the export tests: evaluation rows and samples in memory, a data folder
// holding them, a file's bytes, and the Python interpreter that reads files back.
#include "data/data_module.h"
#include "data/records.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>
#include <utility>

// A sample at `segundos` with the given (field code, value) pairs.
inline TAmostra amostraExportacao(int seq, int segundos,
                                  std::initializer_list<std::pair<int, double>> valores = {})
{
    TAmostra a;
    a.SeqAmostra = seq;
    a.TempoTotal = segundos;
    for (const auto &[codigo, valor] : valores)
        GravarCampo(a, codigo, valor);
    return a;
}

constexpr int CodigoFC = 13;

// The evaluation of the worked example: number 12 of 5 June 2009, two samples (15 s at 95 bpm,
// 30 s at 97 bpm).
inline AvMestreLinha linhaExemplo(const QString &ergometro = QStringLiteral("CICLO"))
{
    AvMestreLinha l;
    l.Avaliacao = 12;
    l.Data = QDate(2009, 6, 5);
    l.TipoErgometro = ergometro;
    l.TipoTeste = QStringLiteral("MÁXIMO");
    l.AquisicaoFC = QStringLiteral("AUTOMÁTICA");
    l.Protocolo = 1;
    return l;
}

inline QList<TAmostra> amostrasExemplo()
{
    return {amostraExportacao(1, 15, {{CodigoFC, 95}}), amostraExportacao(2, 30, {{CodigoFC, 97}})};
}

// The worked example's text file with the fields "Avaliação", "Data", "Tempo" and "FC" (chooser
// entries 1, 11, 24, 37) and that separator, byte for byte.
inline const QList<int> CamposExemplo = {1, 11, 24, 37};
inline QByteArray arquivoExemplo(char separador)
{
    QByteArray r = "Avalia\xE7\xE3o\tData\r\n"
                   "\t\r\n"
                   "12\t05/06/2009\r\n"
                   "\r\n"
                   "Tempo\tFC\r\n"
                   "(min)\t(bpm)\r\n"
                   "00:15\t95\r\n"
                   "00:30\t97\r\n";
    return r.replace('\t', separador);
}

// Every sample field set to a value of its own with a fraction (integer fields whole), so a
// read-back shows which field went where. The fractions are binary ones, so the decimal text
// is exact.
inline TAmostra amostraCompleta(int seq)
{
    TAmostra a;
    a.SeqAmostra = seq;
    for (int codigo = 1; codigo < CodigoUltimoCampo; ++codigo)
        GravarCampo(a, codigo,
                    CampoInteiro(codigo) ? 90 + codigo + seq : codigo * 1.25 + seq * 0.5);
    a.TempoTotal = 10 * seq;
    return a;
}

// A data folder with one person and one group, where evaluations are stored.
struct BancoExportacao {
    QTemporaryDir pasta;
    std::unique_ptr<TfrmDM> dm;

    BancoExportacao()
    {
        dm = std::make_unique<TfrmDM>(pasta.filePath(QStringLiteral("dados")));
        AvaliadoLinha p;
        p.Avaliado = 1;
        p.NomeAval = QStringLiteral("JOÃO DA SILVA");
        p.Apelido = QStringLiteral("JOÃO");
        p.Sexo = QStringLiteral("M");
        p.Altura = 1.78;
        p.Modalidade = QStringLiteral("CICLISMO");
        p.Posicao = QStringLiteral("SPRINTER");
        dm->inserirAvaliado(p);
        GrupoLinha g;
        g.Grupo = 1;
        g.Nome = QStringLiteral("EQUIPE A");
        g.Temporada = QStringLiteral("2009");
        dm->inserirGrupo(g);
    }
    QString pastaDados() const { return pasta.filePath(QStringLiteral("dados")); }
    QString arquivo(const QString &nome) const { return pasta.filePath(nome); }

    // Stores the row with its samples; false when the data module refused.
    bool gravar(AvMestreLinha linha, const QList<TAmostra> &amostras)
    {
        auto dados = std::make_unique<TDados>();
        if (linha.Avaliado == 0)
            linha.Avaliado = 1;
        if (linha.Grupo == 0)
            linha.Grupo = 1;
        linha.copiarParaDados(*dados);
        dados->NumAmostras = int(amostras.size());
        for (int i = 0; i < amostras.size(); ++i)
            dados->Amostras[i + 1] = amostras[i];
        return dm->gravarAvaliacao(*dados, linha, ModoGravacao::Nova) == ResultadoGravacao::Gravada;
    }
};

inline QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A Python 3 that has the module (the system's first: a user's own interpreter may lack the
// Debian packages); empty when there is none.
inline QString pythonCom(const QString &modulo)
{
    QStringList candidatos{QStringLiteral("/usr/bin/python3")};
    const QString doPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!doPath.isEmpty())
        candidatos << doPath;
    for (const QString &py : candidatos) {
        QProcess p;
        p.start(py, {QStringLiteral("-c"), QStringLiteral("import ") + modulo});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return py;
    }
    return {};
}

// What tests/results/ler_exportacao.py prints for `args` run by `python`; empty on failure.
inline QJsonObject lerComPython(const QString &python, const QString &script,
                                const QStringList &args)
{
    QProcess p;
    p.start(python, QStringList{script} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
