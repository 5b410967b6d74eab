// The progress window, the progress report page (ventrix-cli report --evolucao, read back with
// pdftotext) and ventrix-cli history show the same numbers for the same person.
#include "fixture_evolucao.h"
#include "results/ui/frm_evolucao.h"
#include "support/processo.h"

#include <QProcess>
#include <QTableWidget>
#include <QTest>

namespace
{
using Saida = SaidaProcesso;

Saida rodar(const QString &pasta, const QStringList &argumentos)
{
    // The data folder option goes before the subcommand and its arguments.
    return rodarProcesso(QStringLiteral(VENTRIX_CLI),
                         QStringList{QStringLiteral("--data"), pasta} + argumentos);
}
} // namespace

class TstEvolucaoMesmosNumeros : public QObject
{
    Q_OBJECT

private slots:
    void janelaRelatorioEHistoricoMostramOsMesmosNumeros()
    {
        // An empty path means the tool was not found, and the test is skipped rather than failed.
        const QString pdftotext = fixture::ferramentaPoppler("pdftotext");
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) não instalado");
        fixture::BancoEvolucao banco;
        if (QTest::currentTestFailed())
            return;

        // The window's table: per evaluation number, the five values history prints.
        QHash<int, QStringList> naJanela;
        {
            auto dados = std::make_unique<TDados>();
            QString erro;
            auto e = CarregarEvolucao(*banco.dm, 1, *dados, erro);
            QVERIFY2(e, qPrintable(erro));
            TfrmEvolucao janela(*banco.dm, *e);
            const QStringList titulos = TfrmEvolucao::titulosTabela();
            QList<int> colunas;
            for (const GrandezaEvolucao g :
                 {GrandezaEvolucao::VO2MaximoRelativo, GrandezaEvolucao::FCLimiar,
                  GrandezaEvolucao::CargaLV1, GrandezaEvolucao::CargaLV2,
                  GrandezaEvolucao::FCMaxAtingida})
                colunas << 5 + int(std::find(GrandezasEvolucao.begin(), GrandezasEvolucao.end(),
                                             g) -
                                   GrandezasEvolucao.begin());
            QTableWidget *t = janela.tabela();
            for (int i = 0; i < t->rowCount(); ++i) {
                QStringList v;
                for (const int c : colunas)
                    v << t->item(i, c)->text();
                naJanela.insert(t->item(i, 0)->text().toInt(), v);
            }
        }
        banco.dm.reset(); // the folder is the command's now

        const Saida historico = rodar(banco.dados.path(), {"history", "--avaliado", "1"});
        QCOMPARE(historico.codigo, 0);
        // There is one history line per row of the window's table.
        QCOMPARE(historico.linhas().size(), naJanela.size());

        const QString pdf = banco.config.filePath(QStringLiteral("evolucao.pdf"));
        const Saida relatorio =
            rodar(banco.dados.path(), {"report", "--avaliado", "1", "--evolucao", "--out", pdf});
        QCOMPARE(relatorio.codigo, 0);
        const auto texto =
            fixture::rodar(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(texto);
        QStringList linhasPdf;
        for (const QString &l : QString::fromUtf8(*texto).split('\n'))
            linhasPdf << l.simplified();
        QVERIFY(QString::fromUtf8(*texto).contains(QStringLiteral("Evolução do Avaliado")));

        for (const QString &linha : historico.linhas()) {
            const QStringList campos = linha.split('\t');
            // Nine tab-separated fields: number, date, ergometer and type, then the five values
            // that mid(4) takes.
            QCOMPARE(campos.size(), 9);
            QStringList valores = campos.mid(4);
            // History prints a decimal point while the window and report use a comma, so points
            // are turned into commas before comparing.
            for (QString &v : valores)
                v.replace('.', ',');
            const int numero = campos[0].toInt();
            QCOMPARE(valores, naJanela.value(numero));
            // The report's table row: number, date, ergometer, type, then the same values.
            const QString ergometro = campos[2] == QLatin1String("CICLO")
                                          ? QStringLiteral("Ciclo")
                                          : QStringLiteral("Esteira");
            const QString esperado =
                QStringList{campos[0], campos[1], ergometro, campos[3]}.join(' ') + ' ' +
                valores.join(' ') + ' ';
            // The trailing space on both sides stops a value from matching the start of a longer
            // one, for example "4" against "45".
            bool achou = false;
            for (const QString &l : std::as_const(linhasPdf))
                achou = achou || (l + ' ').startsWith(esperado);
            QVERIFY2(achou, qPrintable(esperado));
        }
    }
};

QTEST_MAIN(TstEvolucaoMesmosNumeros)
#include "tst_evolucao_mesmos_numeros.moc"
