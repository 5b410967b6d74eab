// Two stations at once through ventrix-cli: two `simular --vezes 50` processes started together
// on one database. On a PostgreSQL server both store all their evaluations, each whole under a
// number of its own, and the evaluation stored before them stays as it was. On one SQLite folder
// the folder's lock refuses the second while the first runs (or it runs after it), and the file
// stays sound.
#include "data/data_module.h"
#include "support/servidor_postgres.h"
#include "support_teste.h"
#include "testrun/estado_teste.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <array>
#include <memory>

namespace
{
constexpr int Vezes = 50;
constexpr int Minutos = 1;
constexpr int AmostrasPorTeste = Minutos * 60 / TempoAmostragemPadrao;

// Person 1, 30 years old, 1,75 m; protocol 1, a cycle in watts of two 1-minute stages; the
// evaluation stored before the stations start: number 1, three samples, VO2 12,5.
void PrepararBanco(TfrmDM &dm)
{
    QVERIFY2(dm.TabelasAbertas, qPrintable(dm.ultimoErro()));
    AvaliadoLinha p;
    p.Avaliado = 1;
    p.NomeAval = QStringLiteral("JOÃO");
    p.Nascimento = QDate::currentDate().addDays(-qRound(30.5 * 365.6));
    p.Sexo = QStringLiteral("M");
    p.Altura = 1.75;
    QVERIFY(dm.inserirAvaliado(p));
    QVERIFY(dm.gravarProtocolo(ProtocoloEstagios(1, QStringLiteral("watts"), 60, {50, 100}, 1)));

    auto d = std::make_unique<TDados>();
    PreencherAvaliado(*d);
    d->VO2Maximo = 12.5;
    d->NumAmostras = 3;
    for (int i = 1; i <= 3; ++i) {
        d->Amostras[i].SeqAmostra = i;
        d->Amostras[i].TempoTotal = 10 * i;
    }
    AvMestreLinha linha;
    linha.lerDeDados(*d);
    QCOMPARE(dm.gravarAvaliacao(*d, linha, ModoGravacao::Nova).resultado,
             ResultadoGravacao::Gravada);
}

struct Estacao {
    int codigo = -1;
    QStringList numeros; // printed, one per stored evaluation
    QString erro;
};
} // namespace

class TestCliEstacoes : public QObject
{
    Q_OBJECT

    ServidorPostgres m_servidor;
    QString m_semServidor;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Both stations started at once with `base` (--data or --database) in a folder of their own
    // (settings, data of the user, the journals of a server's tests).
    QList<Estacao> simularAoMesmoTempo(const QStringList &base)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("xdg")));
        const QStringList args =
            base + QStringList{QStringLiteral("simular"), QStringLiteral("--avaliado"),
                               QStringLiteral("1"),       QStringLiteral("--protocolo"),
                               QStringLiteral("1"),       QStringLiteral("--minutos"),
                               QString::number(Minutos),  QStringLiteral("--fc-limiar"),
                               QStringLiteral("1"),       QStringLiteral("--vezes"),
                               QString::number(Vezes)};
        std::array<QProcess, 2> processos;
        for (QProcess &p : processos) {
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(m_dir->path());
            p.start(QStringLiteral(VENTRIX_CLI), args);
        }
        QList<Estacao> r;
        for (QProcess &p : processos) {
            Estacao e;
            if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
                e.codigo = p.exitCode();
            else
                p.kill(); // it hangs
            e.numeros = QString::fromUtf8(p.readAllStandardOutput())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            e.erro = QString::fromUtf8(p.readAllStandardError());
            r << e;
        }
        for (QProcess &p : processos)
            p.waitForFinished();
        return r;
    }

    // The stored evaluations: every number printed once, each with its row and all its samples,
    // evaluation 1 as it was, no sample row without its evaluation.
    static void conferirGravadas(const TfrmDM &dm, const QList<Estacao> &estacoes)
    {
        QSet<int> numeros;
        int impressos = 0;
        for (const Estacao &e : estacoes)
            for (const QString &n : e.numeros) {
                ++impressos;
                numeros.insert(n.toInt());
            }
        QCOMPARE(numeros.size(), impressos);
        QVERIFY(!numeros.contains(1) && !numeros.contains(0));
        QCOMPARE(dm.todasAvaliacoes().size(), impressos + 1);
        for (const int n : numeros) {
            QVERIFY2(dm.avaliacao(n), qPrintable(QString::number(n)));
            QCOMPARE(dm.amostras(n).size(), AmostrasPorTeste);
        }
        QCOMPARE(dm.avaliacao(1)->VO2Maximo, 12.5);
        QCOMPARE(dm.amostras(1).size(), 3);
        QCOMPARE(dm.database().contarLinhas(QStringLiteral("avdados")),
                 qint64(impressos) * AmostrasPorTeste + 3);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (!m_servidor.start())
            m_semServidor =
                QStringLiteral("PostgreSQL server rows skipped: ") + m_servidor.motivo();
    }
    void cleanupTestCase() { m_servidor.stop(); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    void duasEstacoesNoServidor()
    {
        if (!m_servidor.disponivel())
            QSKIP(qPrintable(m_semServidor));
        const std::optional<EnderecoServidor> e = m_servidor.novoBanco();
        QVERIFY2(e, qPrintable(m_servidor.motivo()));
        {
            TfrmDM dm(*e);
            PrepararBanco(dm);
        }
        // Concatenated: the encoded socket folder holds "%2F", which arg() would take for a
        // marker.
        const QString url = QStringLiteral("postgresql://") + e->usuario + QLatin1Char('@') +
                            QString::fromLatin1(QUrl::toPercentEncoding(e->host)) +
                            QLatin1Char(':') + QString::number(e->porta) + QLatin1Char('/') +
                            e->banco;
        const QList<Estacao> estacoes = simularAoMesmoTempo({QStringLiteral("--database"), url});
        for (const Estacao &s : estacoes) {
            QVERIFY2(s.codigo == 0, qPrintable(s.erro));
            QCOMPARE(s.numeros.size(), Vezes);
        }
        TfrmDM dm(*e);
        conferirGravadas(dm, estacoes);
        QCOMPARE(dm.database().verificarIntegridade(), QStringList{QStringLiteral("ok")});
    }

    void duasEstacoesNaMesmaPasta()
    {
        const QString pasta = m_dir->filePath(QStringLiteral("dados"));
        {
            TfrmDM dm(pasta);
            PrepararBanco(dm);
        }
        const QList<Estacao> estacoes = simularAoMesmoTempo({QStringLiteral("--data"), pasta});
        int completas = 0;
        for (const Estacao &s : estacoes) {
            if (s.codigo == 0) {
                QCOMPARE(s.numeros.size(), Vezes);
                ++completas;
                continue;
            }
            // Refused before anything ran: the folder was in use.
            QCOMPARE(s.codigo, 1);
            QVERIFY(s.numeros.isEmpty());
            QVERIFY2(s.erro.contains(QStringLiteral("em uso")), qPrintable(s.erro));
        }
        QVERIFY(completas >= 1);
        TfrmDM dm(pasta);
        conferirGravadas(dm, estacoes);
        QCOMPARE(dm.database().verificarIntegridade(), QStringList{QStringLiteral("ok")});
    }
};

QTEST_MAIN(TestCliEstacoes)
#include "tst_cli_estacoes.moc"
