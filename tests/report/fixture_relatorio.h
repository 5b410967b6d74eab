#pragma once
// Fixtures of the report tests: a database in a temporary folder with a person, a group and two
// protocols (cycle and treadmill); evaluations either run on the in-process simulator or written
// directly with chosen samples; and the poppler tools that turn a PDF into text and pictures.
#include "data/data_module.h"
#include "testrun/estado_teste.h"
#include "testrun/simulacao.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

namespace fixture
{
constexpr int ProtocoloCiclo = 1;
constexpr int ProtocoloEsteira = 2;

inline const QString NomeAvaliado = QStringLiteral("JOÃO DA SILVA");
inline const QString NomeGrupo = QStringLiteral("EQUIPE A");

struct BancoRelatorio {
    QTemporaryDir dados, config;
    std::unique_ptr<TfrmDM> dm;

    BancoRelatorio()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        dm = std::make_unique<TfrmDM>(dados.path());
        preencher();
    }

    // Person 1 (30 years old, 1,75 m), group 1, protocol 1: cycle, 8 stages of 2 minutes rising
    // 25 W at 60 rpm; protocol 2: treadmill, 6 stages of 2 minutes from 6 km/h rising 1 km/h
    // with the incline rising 1 %.
    void preencher()
    {
        QVERIFY(dm->TabelasAbertas);
        AvaliadoLinha p;
        p.Avaliado = 1;
        p.NomeAval = NomeAvaliado;
        p.Apelido = QStringLiteral("JOÃOZINHO");
        p.Modalidade = QStringLiteral("CICLISMO");
        p.Posicao = QStringLiteral("ESCALADOR");
        p.Nascimento = QDate::currentDate().addDays(-qRound(30.5 * 365.25));
        p.Sexo = QStringLiteral("M");
        p.Altura = 1.75;
        QVERIFY2(dm->inserirAvaliado(p), qPrintable(dm->ultimoErro()));
        GrupoLinha g;
        g.Grupo = 1;
        g.Nome = NomeGrupo;
        g.Temporada = QStringLiteral("2024");
        QVERIFY2(dm->inserirGrupo(g), qPrintable(dm->ultimoErro()));

        TProtocolo c;
        c.Protocolo = ProtocoloCiclo;
        c.Nome = QStringLiteral("RAMPA CICLO");
        c.TipoErgometro = 1;
        c.TipoEstagio = 1;
        c.UnidCarga = QStringLiteral("watts");
        c.Rpm = 60;
        c.NumEstagios = 8;
        for (int i = 1; i <= c.NumEstagios; ++i)
            c.Estagios[i] = {2, 2 * i, 25.0 * i, 25.0 * i / 0.98 / 60, 25, 0, 0};
        c.DuracaoTotal = 16;
        QVERIFY2(dm->gravarProtocolo(c), qPrintable(dm->ultimoErro()));

        TProtocolo e;
        e.Protocolo = ProtocoloEsteira;
        e.Nome = QStringLiteral("RAMPA ESTEIRA");
        e.TipoErgometro = 2;
        e.TipoEstagio = 1;
        e.UnidCarga = QStringLiteral("km/h");
        e.NumEstagios = 6;
        for (int i = 1; i <= e.NumEstagios; ++i)
            e.Estagios[i] = {2, 2 * i, 5.0 + i, 0, 1, double(i), 1};
        e.DuracaoTotal = 12;
        QVERIFY2(dm->gravarProtocolo(e), qPrintable(dm->ultimoErro()));
    }

    // A whole test of person 1 on the simulator with that protocol; its number (0 on failure).
    int simular(int protocolo, const QString &individuo = QStringLiteral("ATIVO"))
    {
        PedidoSimulacao pedido;
        pedido.avaliado = 1;
        pedido.protocolo = protocolo;
        pedido.individuo = individuo;
        pedido.avaliador = QStringLiteral("DRA. ANA");
        ParametrosTeste parametros;
        parametros.TempoAmostragem = 10;
        parametros.AquisicaoFC = true;
        auto dados = std::make_unique<TDados>();
        auto registro = std::make_unique<TProtocolo>();
        const ResultadoSimulacao r = SimularAvaliacao(*dm, pedido, parametros, *dados, *registro);
        if (!r.ok)
            qWarning("simulação: %s", qPrintable(r.erro));
        return r.ok ? r.avaliacao : 0;
    }

    // An evaluation of `n` samples 10 s apart with rising load and heart rate, written as it
    // stands (no analysis); the row fields that matter to a test are given by `linha`.
    bool gravar(AvMestreLinha linha, int n)
    {
        auto dados = std::make_unique<TDados>();
        dados->Avaliacao = linha.Avaliacao;
        dados->NumAmostras = n;
        for (int i = 1; i <= n; ++i) {
            TAmostra &a = dados->Amostras[size_t(i)];
            a.SeqAmostra = i;
            a.TempoTotal = 10 * i;
            a.Carga = 25.0 * (1 + i / 12);
            a.CargaKgfm = a.Carga / 0.98 / 60;
            a.FC = quint16(80 + i % 120);
            a.VE = 10 + 0.05 * i;
            a.VO2RelCarga = 10 + 0.02 * i;
            a.VO2Absoluto = a.VO2RelCarga * 70 / 1000;
            a.GastoEnergetico = a.VO2Absoluto * 5;
            a.MET = a.VO2RelCarga / 3.5;
            a.PVO2FC = 0.04 * i;
        }
        if (linha.Avaliado == 0)
            linha.Avaliado = 1;
        if (linha.TipoErgometro.isEmpty())
            linha.TipoErgometro = QStringLiteral("CICLO");
        if (linha.Protocolo == 0)
            linha.Protocolo =
                linha.TipoErgometro == QLatin1String("CICLO") ? ProtocoloCiclo : ProtocoloEsteira;
        linha.Data = QDate(2024, 5, 2);
        return dm->gravarAvaliacao(*dados, linha, ModoGravacao::Nova) == ResultadoGravacao::Gravada;
    }
};

// The poppler tool of that name, or empty when it is not installed.
inline QString ferramentaPoppler(const char *nome)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(nome));
}

// Runs a tool and returns its standard output; nothing when it fails.
inline std::optional<QByteArray> rodar(const QString &programa, const QStringList &args)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s falhou: %s", qPrintable(programa), p.readAllStandardError().constData());
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}
} // namespace fixture
