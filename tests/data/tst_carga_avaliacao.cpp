// Loading a stored evaluation into a record (CarregarAmostras), on both engines: every stored
// sample up to the record's 1440, in order, over whatever the record held; more than 1440 is a
// failure with its one message (the first 1440 stay in the record); a failed read is a failure,
// never an empty evaluation; an evaluation that is not stored leaves the record alone.
#include "avaliacao_teste.h"
#include "data/carga_avaliacao.h"
#include "support/motores_teste.h"

#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <memory>

// Opens an empty database of the row's engine as `dm`, or skips the row.
#define ABRIR_BANCO(dm)                                                                            \
    const std::optional<LocalBanco> local_##dm = MotoresTeste::novoBanco(m_bancos);                \
    if (!local_##dm)                                                                               \
        QSKIP(qPrintable(m_bancos.motivo()));                                                      \
    const std::unique_ptr<TfrmDM> banco_##dm = local_##dm->abrir();                                \
    QVERIFY2(banco_##dm->TabelasAbertas, qPrintable(banco_##dm->ultimoErro()));                    \
    TfrmDM &dm = *banco_##dm

namespace
{
// Evaluation `numero` stored with `n` sample rows: the first (at most 1440) saved with the
// evaluation, the rest added as rows the record has no room for (an earlier program's or a
// damaged file's).
bool gravarComLinhas(TfrmDM &dm, int numero, int n)
{
    if (!gravar(dm, numero, std::min(n, MaxAmostras)))
        return false;
    QSqlQuery q(dm.database().conexao());
    for (int i = MaxAmostras + 1; i <= n; ++i) {
        if (!q.prepare(QStringLiteral(
                "INSERT INTO avdados (Avaliacao, SeqAmostra, TempoTotal) VALUES (?, ?, ?)")))
            return false;
        q.addBindValue(numero);
        q.addBindValue(i);
        q.addBindValue(i * 10);
        if (!q.exec())
            return false;
    }
    return true;
}
} // namespace

class TstCargaAvaliacao : public QObject
{
    Q_OBJECT

    BancosDeTeste m_bancos;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_bancos.iniciarServidor();
    }
    void initTestCase_data() { MotoresTeste::linhas(); }
    void cleanupTestCase() { m_bancos.parar(); }

    void umaRegraParaMaisDe1440Amostras_data()
    {
        QTest::addColumn<int>("gravadas");
        QTest::addColumn<bool>("carrega");
        QTest::newRow("sem amostras") << 0 << true;
        QTest::newRow("uma") << 1 << true;
        QTest::newRow("abaixo de 1440") << MaxAmostras - 1 << true;
        QTest::newRow("1440") << MaxAmostras << true;
        QTest::newRow("1441") << MaxAmostras + 1 << false;
        QTest::newRow("1500") << 1500 << false;
    }
    void umaRegraParaMaisDe1440Amostras()
    {
        QFETCH(int, gravadas);
        QFETCH(bool, carrega);
        ABRIR_BANCO(dm);
        QVERIFY(gravarComLinhas(dm, 3, gravadas));
        auto dados = std::make_unique<TDados>();
        // What the record held before: another evaluation's samples and header.
        const auto antes = avaliacaoCom(9, MaxAmostras);
        *dados = *antes;

        const CargaAvaliacao c = CarregarAvaliacao(dm, 3, *dados);
        QCOMPARE(c.ok(), carrega);
        QCOMPARE(c.erro, carrega ? QString() : MsgCarga::LimiteSobreposicao);
        QVERIFY(c.registroAlterado);
        QVERIFY(c.linha);
        QCOMPARE(c.linha->Avaliacao, 3);
        const int carregadas = std::min(gravadas, MaxAmostras);
        QCOMPARE(c.amostras, carregadas);
        QCOMPARE(dados->NumAmostras, carregadas);
        QCOMPARE(dados->Avaliacao, 9); // the header is the caller's
        const auto gravada = avaliacaoCom(3, carregadas);
        for (int i = 0; i <= MaxAmostras; ++i) {
            // Entries 1..carregadas are the stored samples in order; every other one is clear.
            const TAmostra &esperada = i <= carregadas ? gravada->Amostras[size_t(i)] : TAmostra{};
            QCOMPARE(dados->Amostras[size_t(i)].SeqAmostra, esperada.SeqAmostra);
            QCOMPARE(dados->Amostras[size_t(i)].TempoTotal, esperada.TempoTotal);
            QCOMPARE(dados->Amostras[size_t(i)].VE, esperada.VE);
            QCOMPARE(dados->Amostras[size_t(i)].DifFC, esperada.DifFC);
        }
    }

    void somenteAsAmostrasDeixamOCabecalho()
    {
        ABRIR_BANCO(dm);
        QVERIFY(gravar(dm, 2, 5));
        auto dados = std::make_unique<TDados>();
        dados->Avaliacao = 77;
        const CargaAvaliacao c = CarregarAmostrasAvaliacao(dm, 2, *dados);
        QVERIFY2(c.ok(), qPrintable(c.erro));
        QVERIFY(!c.linha);
        QCOMPARE(c.amostras, 5);
        QCOMPARE(dados->Avaliacao, 77);
        QCOMPARE(dados->Amostras[5].TempoTotal, 50);
    }

    void avaliacaoInexistenteNaoTocaORegistro()
    {
        ABRIR_BANCO(dm);
        QVERIFY(gravar(dm, 1, 4));
        auto dados = std::make_unique<TDados>();
        QVERIFY(CarregarAvaliacao(dm, 1, *dados).ok());
        const CargaAvaliacao c = CarregarAvaliacao(dm, 999, *dados);
        QVERIFY(!c.ok());
        QCOMPARE(c.erro, QStringLiteral("Avaliação 999 não encontrada."));
        QCOMPARE(c.erro, MsgCarga::NaoEncontrada(999));
        QVERIFY(!c.registroAlterado);
        QCOMPARE(dados->NumAmostras, 4);
        QCOMPARE(dados->Amostras[4].SeqAmostra, 4);
    }

    void leituraQueFalhaEErroNaoAvaliacaoVazia()
    {
        ABRIR_BANCO(dm);
        QVERIFY(gravar(dm, 1, 4));
        {
            QSqlQuery q(dm.database().conexao());
            QVERIFY(q.exec(QStringLiteral("ALTER TABLE avdados RENAME TO avdados_fora")));
        }
        auto dados = std::make_unique<TDados>();
        const CargaAvaliacao amostras = CarregarAmostrasAvaliacao(dm, 1, *dados);
        QVERIFY(!amostras.ok());
        QVERIFY(!amostras.erro.isEmpty());
        QCOMPARE(dados->NumAmostras, 0);
        const CargaAvaliacao avaliacao = CarregarAvaliacao(dm, 1, *dados);
        QVERIFY(!avaliacao.ok());
        QVERIFY(!avaliacao.erro.isEmpty());
        QVERIFY(avaliacao.erro != MsgCarga::NaoEncontrada(1));
        QSqlQuery q(dm.database().conexao());
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE avdados_fora RENAME TO avdados")));
    }
};

QTEST_MAIN(TstCargaAvaliacao)
#include "tst_carga_avaliacao.moc"
