// ventrix-cli history: one line per evaluation of the person in date order (same date by
// number), each value the one the evaluation's own report computes; an unknown person exits 1
// with a message, a person without evaluations prints nothing and exits 0.
#include "fixture_evolucao.h"
#include "support/processo.h"

#include <QProcess>
#include <QTest>

namespace
{
using Saida = SaidaProcesso;

Saida rodar(const QString &pasta, const QStringList &argumentos)
{
    return rodarProcesso(QStringLiteral(VENTRIX_CLI),
                         QStringList{QStringLiteral("--data"), pasta} + argumentos);
}
} // namespace

class TstCliHistorico : public QObject
{
    Q_OBJECT
    std::unique_ptr<fixture::BancoEvolucao> m_banco;
    QStringList m_esperado; // the lines made from each evaluation's report, in date order

private slots:
    void initTestCase()
    {
        m_banco = std::make_unique<fixture::BancoEvolucao>();
        if (QTest::currentTestFailed())
            return;
        for (const int n : fixture::OrdemDatasEvolucao) {
            const auto d = fixture::relatorioDe(*m_banco->dm, n);
            QVERIFY(d);
            m_esperado << fixture::linhaHistoricoDoRelatorio(*d);
        }
        m_banco->dm.reset(); // the folder is the command's now
    }

    void umaLinhaPorAvaliacaoComOsValoresDoRelatorio()
    {
        const Saida s = rodar(m_banco->dados.path(), {"history", "--avaliado", "1"});
        QCOMPARE(s.codigo, 0);
        QCOMPARE(s.linhas(), m_esperado);
        // Both ergometers, both test types, a cycle load in watts.
        QVERIFY(s.linhas().join('\n').contains("\tCICLO\tSUBMÁXIMO\t"));
        QVERIFY(s.linhas().join('\n').contains("\tESTEIRA\tMÁXIMO\t"));
        QCOMPARE(s.linhas().first().section('\t', 1, 1), QStringLiteral("01/12/2023"));
    }

    void avaliadoSemAvaliacoesNaoImprimeNada()
    {
        const Saida s = rodar(m_banco->dados.path(), {"history", "--avaliado", "2"});
        QCOMPARE(s.codigo, 0);
        QVERIFY(s.linhas().isEmpty());
    }

    void avaliadoDesconhecidoSaiComUm()
    {
        const Saida s = rodar(m_banco->dados.path(), {"history", "--avaliado", "9"});
        QCOMPARE(s.codigo, 1);
        QVERIFY(s.linhas().isEmpty());
        QCOMPARE(s.ultimaLinhaErro(), QStringLiteral("Avaliado 9 não encontrado."));
    }

    void argumentoInvalidoSaiComDois_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::newRow("sem --avaliado") << QStringList{"history"};
        QTest::newRow("não é número") << QStringList{"history", "--avaliado", "X"};
        QTest::newRow("zero") << QStringList{"history", "--avaliado", "0"};
        QTest::newRow("opção desconhecida") << QStringList{"history", "--avaliado", "1", "--x"};
    }
    void argumentoInvalidoSaiComDois()
    {
        QFETCH(QStringList, argumentos);
        const Saida s = rodar(m_banco->dados.path(), argumentos);
        QCOMPARE(s.codigo, 2);
        QVERIFY(s.linhas().isEmpty());
    }
};

QTEST_MAIN(TstCliHistorico)
#include "tst_cli_historico.moc"
