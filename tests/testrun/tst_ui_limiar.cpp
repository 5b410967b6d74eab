// The heart-rate threshold editor: its table and write-back with the load conversions, the
// pointer read-out, the threshold choice by chart click and row double-click, edit mode, row
// deletion, the checks and questions of "&Confirmar" and "C&ancelar", and the suggested
// threshold marked on the chart and taken by "Usar Sugestão".
#include "chart/descriptions.h"
#include "support/messages_recorder.h"
#include "support_teste.h"
#include "testrun/tabela_limiar_regras.h"
#include "testrun/ui/fc_limiar.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <memory>

namespace
{
// `n` samples of 15 s with FC 100 + i, VE 10 + i and the loads of a 100 W protocol.
std::unique_ptr<TDados> Amostras(int n)
{
    // Samples are numbered from 1. Sample i has time 15·i s and FC 100 + i, so sample 12 has FC
    // 112 and sample 42 sits at 630 s. CargaKgfm is the watts value divided by 0.98 and 60, about
    // 1.70 for 100 W.
    auto d = std::make_unique<TDados>();
    PreencherAvaliado(*d);
    d->NumAmostras = n;
    for (int i = 1; i <= n; ++i) {
        TAmostra &a = d->Amostras[i];
        a.SeqAmostra = i;
        a.TempoTotal = 15 * i;
        a.Carga = 100;
        a.CargaKgfm = 100 / 0.98 / 60;
        a.VE = 10 + i;
        a.VE4 = CalcularVE4(a.VE);
        a.FC = quint16(100 + i);
    }
    return d;
}

// As Amostras, with ventilation that turns steeply upward after sample `quebra`.
std::unique_ptr<TDados> AmostrasComQuebra(int n, int quebra)
{
    // Only the samples after the break gain ventilation, by 4 per sample: with n = 40 and quebra =
    // 25, sample 26 gains 4 and sample 40 gains 60, reaching VE 110.
    auto d = Amostras(n);
    for (int i = quebra + 1; i <= n; ++i)
        d->Amostras[i].VE += 4.0 * (i - quebra);
    return d;
}

// Columns of the chart that hold a pixel of the suggestion's colour.
QList<int> ColunasDaMarca(const QImage &imagem)
{
    // Each column is scanned from the top and left at its first pixel of exactly the suggestion's
    // ARGB colour, so a column is listed at most once and blended edge pixels do not count.
    QList<int> colunas;
    const QRgb cor = CorArgb(CorGrafico::Sugestao);
    for (int x = 0; x < imagem.width(); ++x)
        for (int y = 0; y < imagem.height(); ++y)
            if (imagem.pixel(x, y) == cor) {
                colunas << x;
                break;
            }
    return colunas;
}

// Converts a sample's elapsed time into a chart pixel through the time series' scale, counted from
// the plot's left edge.
int xDaAmostra(const TGrafico &g, int amostra, int tempoAmostragem)
{
    // The result is truncated toward zero; the tests that need the pointer inside a given sample
    // add one pixel to it.
    return g.PlotLeft + int(amostra * tempoAmostragem * g.XAxis.Series[1].PixelsPerUnit);
}
} // namespace

// Most tests use the watts field: protocol 1 in watts with stages of 100 and 150.
class TestUiLimiar : public QObject
{
    Q_OBJECT

    TProtocolo watts = ProtocoloEstagios(1, "watts", 60, {100, 150});

private slots:
    // The rows come from the shared TabelaLinhaEditor helper, which supplies the ergometer, unit,
    // load and the expected watts and kgfm.
    void gravarConverteCargaNaUnidadeDoProtocolo_data() { TabelaLinhaEditor(); }
    // Table rows are 0-based and samples 1-based, so row 1 is sample 2. A load typed in the
    // protocol's unit is stored both in watts and in kgfm; VE 50 gives VE4 0.625 through
    // CalcularVE4, and reading the table again shows the load in the protocol's unit once more.
    void gravarConverteCargaNaUnidadeDoProtocolo()
    {
        QFETCH(int, ergometro);
        QFETCH(QString, unidade);
        QFETCH(double, carga);
        QFETCH(double, watts);
        QFETCH(double, kgfm);
        const TProtocolo p = ProtocoloEstagios(ergometro, unidade, 60, {carga});
        auto d = Amostras(3);
        QList<LinhaLimiar> linhas = PreencherTabelaLimiar(*d, p);
        linhas[1].Carga = carga;
        linhas[1].VE = 50;
        GravarTabelaLimiar(linhas, *d, p);
        QCOMPARE(d->Amostras[2].Carga, watts);
        QVERIFY(qAbs(d->Amostras[2].CargaKgfm - kgfm) < 1e-9);
        QCOMPARE(d->Amostras[2].VE4, 0.625);
        QCOMPARE(PreencherTabelaLimiar(*d, p)[1].Carga, carga); // shown in the protocol's unit
    }

    // Keeping rows 0 to 28 leaves 29 samples, which puts the threshold at sample 35 beyond the
    // kept data. GravarTabelaLimiar returns true here, where it clears that threshold, and zeroes
    // sample 30's time and FC.
    void excluirAPartirDaLinha30De40LimpaLimiarPosterior()
    {
        auto d = Amostras(40);
        d->FCLimiar = 135;
        d->FCLimiarAmostra = 35;
        const QList<LinhaLimiar> linhas = PreencherTabelaLimiar(*d, watts).mid(0, 29);
        QVERIFY(GravarTabelaLimiar(linhas, *d, watts));
        QCOMPARE(d->NumAmostras, 29);
        QCOMPARE(int(d->FCLimiar), 0);
        QCOMPARE(d->FCLimiarAmostra, 0);
        QCOMPARE(d->Amostras[30].TempoTotal, 0);
        QCOMPARE(int(d->Amostras[30].FC), 0);
        // A threshold inside the kept samples stays.
        d->FCLimiar = 110;
        d->FCLimiarAmostra = 10;
        // Same rows again with the threshold at sample 10: the call returns false and FCLimiar
        // keeps 110.
        QVERIFY(!GravarTabelaLimiar(linhas, *d, watts));
        QCOMPARE(int(d->FCLimiar), 110);
    }

    // The rows give the order of the checks: a zero FC in the table is reported before the
    // threshold text is looked at, and both "0" and "1A" count as invalid.
    void confirmacaoVerificaNaOrdem_data()
    {
        QTest::addColumn<int>("fcZeroNaLinha");
        QTest::addColumn<QString>("limiar");
        QTest::addColumn<QString>("erro");
        QTest::newRow("a row with FC 0 comes first") << 3 << "" << MsgLimiar::FCZero;
        QTest::newRow("empty threshold") << 0 << "" << MsgLimiar::LimiarNaoDefinido;
        QTest::newRow("threshold 0") << 0 << "0" << MsgLimiar::LimiarInvalido;
        QTest::newRow("not a number") << 0 << "1A" << MsgLimiar::LimiarInvalido;
        QTest::newRow("valid") << 0 << "150" << QString();
    }
    void confirmacaoVerificaNaOrdem()
    {
        QFETCH(int, fcZeroNaLinha);
        QFETCH(QString, limiar);
        QFETCH(QString, erro);
        auto d = Amostras(5);
        if (fcZeroNaLinha)
            d->Amostras[fcZeroNaLinha].FC = 0;
        quint16 fc = 0;
        const auto falha = VerificarConfirmacaoLimiar(PreencherTabelaLimiar(*d, watts), limiar, fc);
        QCOMPARE(falha ? falha->texto : QString(), erro);
        if (!falha)
            QCOMPARE(int(fc), 150);
    }

    // AmostraSobPonteiro clamps to the test: a pointer left of the plot gives sample 1, the last
    // pixel column gives the last sample (40), and with no samples the answer is 0.
    void ponteiroEscolheAmostraDentroDoTeste()
    {
        auto d = Amostras(40);
        TfrmFCLimiar dlg(*d, watts, 15);
        const TGrafico &g = dlg.grafico();
        QVERIFY(g.XAxis.Series[1].PixelsPerUnit > 0);
        QCOMPARE(AmostraSobPonteiro(0, g, 15, 40), 1); // left of the plot
        QCOMPARE(AmostraSobPonteiro(TfrmFCLimiar::LarguraGrafico - 1, g, 15, 40), 40);
        QCOMPARE(AmostraSobPonteiro(xDaAmostra(g, 12, 15) + 1, g, 15, 40), 12);
        QCOMPARE(AmostraSobPonteiro(10, g, 15, 0), 0);

        // Moving the pointer shows sample 12's FC (100 + 12) and moves the grid to it; the click
        // copies that value into the threshold field and records sample 12.
        dlg.imGfcMouseMove(xDaAmostra(g, 12, 15) + 1);
        QCOMPARE(dlg.cpFCGrafico()->text(), QStringLiteral("112"));
        QCOMPARE(dlg.linhaAtual(), 12); // the grid follows the pointer in view mode
        dlg.imGfcClick();
        QCOMPARE(dlg.cpFCLimiar()->text(), QStringLiteral("112"));
        QCOMPARE(d->FCLimiarAmostra, 12);
    }

    // The suggested sample is marked on the chart and captioned; "Usar Sugestão" chooses it as
    // a click on the chart does; nothing is stored by the suggestion itself.
    void sugestaoMarcadaEUsadaComoUmClique()
    {
        // The break is at sample 25, whose FC is 125 and whose time is 25·15 = 375 s, shown as
        // 06:15.
        auto d = AmostrasComQuebra(40, 25);
        TfrmFCLimiar dlg(*d, watts, 15);
        QVERIFY(dlg.sugestao().encontrada);
        QCOMPARE(dlg.sugestao().amostra, 25);
        QCOMPARE(dlg.lbSugestao()->text(), QStringLiteral("Sugestão: FC 125 bpm (06:15)"));
        // Both breaks listed; this ventilation has only the steep one.
        QVERIFY2(dlg.lbQuebras()->text().startsWith(QStringLiteral(
                     "LV1 sugerido: sem limiar    LV2 sugerido: FC 125 bpm (06:15 ± ")),
                 qPrintable(dlg.lbQuebras()->text()));
        QVERIFY(dlg.btUsarSugestao()->isEnabled());
        // Every marked column must lie within 8 pixels of sample 25's x, which rules out a mark
        // drawn anywhere else.
        const QList<int> colunas = ColunasDaMarca(dlg.imagemGrafico());
        QVERIFY(!colunas.isEmpty());
        const int x = xDaAmostra(dlg.grafico(), 25, 15);
        for (int c : colunas) // the dashed line and the ring round the point
            QVERIFY2(std::abs(c - x) <= 8, qPrintable(QString::number(c)));
        QCOMPARE(d->FCLimiarAmostra, 0);
        QVERIFY(dlg.cpFCLimiar()->text().isEmpty());

        dlg.btUsarSugestao()->click();
        QCOMPARE(dlg.cpFCLimiar()->text(), QStringLiteral("125"));
        QCOMPARE(dlg.cpFCGrafico()->text(), QStringLiteral("125"));
        QCOMPARE(dlg.linhaAtual(), 25);
        QCOMPARE(d->FCLimiarAmostra, 25);
        QCOMPARE(int(d->FCLimiar), 0); // only "&Confirmar" sets it

        // The evaluator's click still decides.
        dlg.imGfcMouseMove(xDaAmostra(dlg.grafico(), 12, 15) + 1);
        // Pointing at sample 12 and clicking replaces the suggested sample 25 with sample 12 and
        // FC 112.
        dlg.imGfcClick();
        QCOMPARE(dlg.cpFCLimiar()->text(), QStringLiteral("112"));
        QCOMPARE(d->FCLimiarAmostra, 12);
    }

    // A straight ventilation: no mark, the caption says so and the button is off.
    void semLimiarNaoMarcaNemEscolhe()
    {
        // Without AmostrasComQuebra the ventilation rises by exactly 1 per sample, so there is no
        // break to suggest.
        auto d = Amostras(40);
        TfrmFCLimiar dlg(*d, watts, 15);
        QVERIFY(!dlg.sugestao().encontrada);
        QCOMPARE(dlg.lbSugestao()->text(), QStringLiteral("Sugestão: sem limiar"));
        QCOMPARE(dlg.lbQuebras()->text(),
                 QStringLiteral("LV1 sugerido: sem limiar    LV2 sugerido: sem limiar"));
        QVERIFY(!dlg.btUsarSugestao()->isEnabled());
        QVERIFY(ColunasDaMarca(dlg.imagemGrafico()).isEmpty());
        // The handler is called directly, getting round the disabled button, and it still chooses
        // nothing.
        dlg.btUsarSugestaoClick();
        QVERIFY(dlg.cpFCLimiar()->text().isEmpty());
        QCOMPARE(d->FCLimiarAmostra, 0);
    }

    // In edit mode the button answers as a click on the chart: the edit-mode error.
    void usarSugestaoEmEdicaoMostraOErroDoClique()
    {
        MessagesRecorder rec;
        auto d = AmostrasComQuebra(40, 25);
        TfrmFCLimiar dlg(*d, watts, 15);
        // Edit mode turns the button's choice into the same edit-mode error a chart click gives.
        dlg.btEditarTabela()->click();
        dlg.btUsarSugestao()->click();
        QCOMPARE(rec.count(MessageKind::Error), 1);
        QCOMPARE(rec.last().text, MsgLimiar::SelecaoEmEdicao);
        QVERIFY(dlg.cpFCLimiar()->text().isEmpty());
        QCOMPARE(d->FCLimiarAmostra, 0);
    }

    // The suggestion follows the samples: with the rows after the break deleted it is gone.
    void sugestaoRefeitaAposGravarTabela()
    {
        MessagesRecorder rec(true);
        auto d = AmostrasComQuebra(40, 25);
        TfrmFCLimiar dlg(*d, watts, 15);
        QVERIFY(dlg.sugestao().encontrada);
        dlg.btEditarTabela()->click();
        // Row 24 is sample 25. Deleting from it onward keeps 24 samples and takes the break with
        // it, so the suggestion, its caption, its button and its mark on the chart are all gone.
        dlg.dbInfo()->setCurrentIndex(dlg.dbInfo()->model()->index(24, 0));
        dlg.btExcluirRegistros()->click();
        QCOMPARE(d->NumAmostras, 24);
        QVERIFY(!dlg.sugestao().encontrada);
        QCOMPARE(dlg.lbSugestao()->text(), QStringLiteral("Sugestão: sem limiar"));
        QVERIFY(!dlg.btUsarSugestao()->isEnabled());
        QVERIFY(ColunasDaMarca(dlg.imagemGrafico()).isEmpty());
    }

    // With 42 samples the last row is at 630 s (10:30). Under a kgfm protocol the load column
    // shows CargaKgfm with one decimal, so 2 reads "2,0", and its header carries the unit on a
    // second line.
    void tabelaMostraTempoECargaFormatados()
    {
        auto d = Amostras(42);
        const TProtocolo kgfm = ProtocoloEstagios(1, "kgfm", 60, {2});
        d->Amostras[42].CargaKgfm = 2;
        TfrmFCLimiar dlg(*d, kgfm, 15);
        QAbstractItemModel *m = dlg.dbInfo()->model();
        QCOMPARE(m->rowCount(), 42);
        QCOMPARE(m->index(41, 0).data().toString(), QStringLiteral("10:30")); // 630 s
        QCOMPARE(m->index(41, 1).data().toString(), QStringLiteral("2,0"));
        QCOMPARE(m->index(41, 4).data().toString(), QStringLiteral("142"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Carga\nkgfm"));
    }

    // Edit mode shows the save button and enables deletion; a chart click there gives the
    // SelecaoEmEdicao error and leaves both the threshold field and the chosen sample empty.
    void cliqueNoGraficoEmEdicaoNaoEscolhe()
    {
        MessagesRecorder rec;
        auto d = Amostras(10);
        TfrmFCLimiar dlg(*d, watts, 15);
        dlg.btEditarTabela()->click();
        QVERIFY(dlg.modoEdicao());
        QVERIFY(dlg.btSalvarDados()->isVisibleTo(&dlg));
        QVERIFY(dlg.btExcluirRegistros()->isEnabled());
        dlg.imGfcMouseMove(xDaAmostra(dlg.grafico(), 5, 15));
        dlg.imGfcClick();
        QCOMPARE(rec.count(MessageKind::Error), 1);
        QCOMPARE(rec.last().text, MsgLimiar::SelecaoEmEdicao);
        QVERIFY(dlg.cpFCLimiar()->text().isEmpty());
        QCOMPARE(d->FCLimiarAmostra, 0);
        dlg.dbInfoDblClick(); // no choice by the table either
        QVERIFY(dlg.cpFCLimiar()->text().isEmpty());
    }

    // Row 6 is sample 7, so the double-click picks FC 107.
    void duploCliqueNaLinhaEscolheSuaFC()
    {
        auto d = Amostras(10);
        TfrmFCLimiar dlg(*d, watts, 15);
        dlg.dbInfo()->setCurrentIndex(dlg.dbInfo()->model()->index(6, 0));
        dlg.dbInfoDblClick();
        QCOMPARE(dlg.cpFCLimiar()->text(), QStringLiteral("107"));
        QCOMPARE(d->FCLimiarAmostra, 7);
    }

    // The model refuses an FC that is not a number and an incline above 100 %, and the time column
    // is never editable. "Não" to the save question keeps edit mode and writes nothing. "Sim"
    // writes VE 50 (VE4 0.625) and 98 W, about 1.667 kgfm, ends edit mode and disables deletion.
    void salvarTabelaPerguntaEGravaNoRegistro()
    {
        MessagesRecorder rec;
        auto d = Amostras(10);
        TfrmFCLimiar dlg(*d, watts, 15);
        dlg.btEditarTabela()->click();
        QAbstractItemModel *m = dlg.dbInfo()->model();
        QVERIFY(m->setData(m->index(2, 3), QStringLiteral("50,0"))); // VE
        QVERIFY(m->setData(m->index(2, 1), QStringLiteral("98")));   // load in watts
        QVERIFY(!m->setData(m->index(2, 4), QStringLiteral("x")));   // FC must be a number
        QVERIFY(!m->setData(m->index(2, 2), QStringLiteral("150"))); // incline above 100 %
        QVERIFY(!(m->flags(m->index(2, 0)) & Qt::ItemIsEditable));   // time never edited

        rec.answers << false;
        dlg.btSalvarDados()->click();
        QCOMPARE(rec.last().text, QStringLiteral("Salvar alterações na Tabela?"));
        QVERIFY(dlg.modoEdicao());
        QCOMPARE(d->Amostras[3].VE, 13.0); // "Não": nothing written

        rec.answers << true;
        dlg.btSalvarDados()->click();
        QVERIFY(!dlg.modoEdicao());
        QCOMPARE(d->Amostras[3].VE, 50.0);
        QCOMPARE(d->Amostras[3].VE4, 0.625);
        QCOMPARE(d->Amostras[3].Carga, 98.0);
        QVERIFY(qAbs(d->Amostras[3].CargaKgfm - 98 / 0.98 / 60) < 1e-9);
        QCOMPARE(dlg.linhaAtual(), 1);
        QVERIFY(!dlg.btExcluirRegistros()->isEnabled());
    }

    // A cell takes only what its field holds, as it is typed: what the field cannot hold never
    // shows, so nothing typed is dropped without the operator seeing it.
    void celulaAceitaSoOQueOCampoGuarda_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<double>("gravado"); // in sample 3, whose FC is 103 and VE 13
        QTest::newRow("FC: letras") << 4 << "1a5x0"
                                    << "150" << 150.0;
        QTest::newRow("FC: vírgula") << 4 << "9,5"
                                     << "95" << 95.0;
        QTest::newRow("FC: 16 bits") << 4 << "70000"
                                     << "7000" << 7000.0;
        QTest::newRow("FC: só letras mantém o valor") << 4 << "abc"
                                                      << "" << 103.0;
        QTest::newRow("carga: duas decimais") << 1 << "12,345"
                                              << "12,34" << 12.34;
        QTest::newRow("carga: sinal e expoente") << 1 << "-1e5"
                                                 << "15" << 15.0;
        QTest::newRow("inclinação: até 100") << 2 << "150"
                                             << "15" << 15.0;
        QTest::newRow("VE: ponto") << 3 << "45.5"
                                   << "455" << 455.0;
        QTest::newRow("VE: uma vírgula") << 3 << "4,5,5"
                                         << "4,55" << 4.55;
    }
    // The editor opens on row 2 (sample 3); selecting all and Backspace empty it, and keyClicks
    // types one character at a time so each one meets the filter.
    void celulaAceitaSoOQueOCampoGuarda()
    {
        QFETCH(int, coluna);
        QFETCH(QString, digitado);
        QFETCH(QString, mostrado);
        QFETCH(double, gravado);
        MessagesRecorder rec(true);
        auto d = Amostras(10);
        TfrmFCLimiar dlg(*d, watts, 15);
        dlg.btEditarTabela()->click();
        const QModelIndex celula = dlg.dbInfo()->model()->index(2, coluna);
        dlg.dbInfo()->setCurrentIndex(celula);
        dlg.dbInfo()->edit(celula);
        auto *editor = qobject_cast<QLineEdit *>(dlg.dbInfo()->indexWidget(celula));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, digitado);
        QCOMPARE(editor->text(), mostrado);
        dlg.btSalvarDados()->click();
        // The save question is the only message, so no typed value raised an error of its own.
        QCOMPARE(rec.messages.size(), 1); // only the question
        const TAmostra &a = d->Amostras[3];
        // Indexed by column: 0 is the time column, which is never written, so it holds a
        // placeholder.
        const double valor[] = {0, a.Carga, a.Inclinacao, a.VE, double(a.FC)};
        QCOMPARE(valor[coluna], gravado);
    }

    // Enter on a cell that holds no number yet (emptied, or the comma alone) ends the edit as
    // leaving the cell does: the cell keeps its value and Enter goes on to the next row, as it
    // does after a number. The operator is never held in the cell.
    void enterEmCelulaSemNumeroMantemOValorEDesce_data()
    {
        // Sample 3's incline is never set by Amostras and stays 0, and its load is 100, which is
        // why those are the values kept.
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<double>("gravado"); // in sample 3, whose FC is 103 and VE 13
        QTest::newRow("VE vazia") << 3 << "" << 13.0;
        QTest::newRow("VE só a vírgula") << 3 << "," << 13.0;
        QTest::newRow("carga só a vírgula") << 1 << "," << 100.0;
        QTest::newRow("inclinação vazia") << 2 << "" << 0.0;
        QTest::newRow("FC vazia") << 4 << "" << 103.0;
        QTest::newRow("VE com número") << 3 << "50" << 50.0;
    }
    void enterEmCelulaSemNumeroMantemOValorEDesce()
    {
        QFETCH(int, coluna);
        QFETCH(QString, digitado);
        QFETCH(double, gravado);
        MessagesRecorder rec(true);
        auto d = Amostras(10);
        TfrmFCLimiar dlg(*d, watts, 15);
        dlg.btEditarTabela()->click();
        const QModelIndex celula = dlg.dbInfo()->model()->index(2, coluna);
        dlg.dbInfo()->setCurrentIndex(celula);
        dlg.dbInfo()->edit(celula);
        QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(dlg.dbInfo()->indexWidget(celula));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, digitado);
        QCOMPARE(editor->text(), digitado);
        // Return must close the editor and move the current index to the same column on the next
        // row.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(editor.isNull()); // the edit is over
        QVERIFY(!dlg.dbInfo()->indexWidget(celula));
        QCOMPARE(dlg.dbInfo()->currentIndex(), dlg.dbInfo()->model()->index(3, coluna));
        dlg.btSalvarDados()->click();
        QCOMPARE(rec.texts(), QStringList{MsgLimiar::PerguntaAlteracoes(true)});
        const TAmostra &a = d->Amostras[3];
        const double valor[] = {0, a.Carga, a.Inclinacao, a.VE, double(a.FC)};
        QCOMPARE(valor[coluna], gravado);
    }

    // In view mode a row is one choice: the table opens with the whole first row highlighted.
    void abreComALinhaInteiraSelecionada()
    {
        // The recorder is built with true, as in the other tests where questions come up without
        // queued answers.
        MessagesRecorder rec(true);
        auto d = Amostras(10);
        TfrmFCLimiar dlg(*d, watts, 15);
        QItemSelectionModel *selecao = dlg.dbInfo()->selectionModel();
        // The whole first row is selected: one selected index for each column.
        QVERIFY(selecao->isRowSelected(0, {}));
        QCOMPARE(selecao->selectedIndexes().size(), dlg.dbInfo()->model()->columnCount());
        dlg.btEditarTabela()->click();
        dlg.btCancelarDados()->click();
        QVERIFY(selecao->isRowSelected(0, {}));
    }

    // Sets row 0's FC to 0 in the model only, then cancels: the model shows 101 again and sample 1
    // was never written.
    void cancelarTabelaDescartaEdicoes()
    {
        MessagesRecorder rec(true);
        auto d = Amostras(10);
        TfrmFCLimiar dlg(*d, watts, 15);
        dlg.btEditarTabela()->click();
        QAbstractItemModel *m = dlg.dbInfo()->model();
        m->setData(m->index(0, 4), QStringLiteral("0"));
        dlg.btCancelarDados()->click();
        QCOMPARE(rec.last().text, QStringLiteral("Cancelar alterações na Tabela?"));
        QCOMPARE(m->index(0, 4).data().toString(), QStringLiteral("101"));
        QCOMPARE(int(d->Amostras[1].FC), 101);
    }

    // Switching the table to edit mode and back leaves the window as it was: its size does not
    // jump with the buttons and headers that change.
    void modoEdicaoNaoMudaTamanhoDaJanela()
    {
        // A hundred samples give a long table; processEvents lets the layout settle before each
        // size is compared.
        MessagesRecorder rec(true);
        auto d = Amostras(100);
        TfrmFCLimiar dlg(*d, watts, 15);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QSize antes = dlg.size();
        dlg.btEditarTabela()->click();
        QCoreApplication::processEvents();
        QCOMPARE(dlg.size(), antes);
        dlg.btCancelarDados()->click();
        QCoreApplication::processEvents();
        QCOMPARE(dlg.size(), antes);
    }

    // The threshold field is filled by hand so the test can see that the delete empties it.
    // Deleting from row 29 (sample 30) keeps 29 samples and clears the threshold at sample 35 in
    // both the dialog and the data.
    void excluirRegistrosRemoveLinhaAtualESeguintes()
    {
        MessagesRecorder rec(true);
        auto d = Amostras(40);
        d->FCLimiar = 135;
        d->FCLimiarAmostra = 35;
        TfrmFCLimiar dlg(*d, watts, 15);
        dlg.cpFCLimiar()->setText(QStringLiteral("135"));
        dlg.btEditarTabela()->click();
        dlg.dbInfo()->setCurrentIndex(dlg.dbInfo()->model()->index(29, 0));
        dlg.btExcluirRegistros()->click();
        QCOMPARE(rec.last().text, QStringLiteral("Confirma a exclusão?"));
        QCOMPARE(d->NumAmostras, 29);
        QCOMPARE(dlg.RowCount(), 29);
        QVERIFY(dlg.cpFCLimiar()->text().isEmpty());
        QCOMPARE(int(d->FCLimiar), 0);
        QCOMPARE(d->FCLimiarAmostra, 0);
    }

    // Confirming with no threshold gives the LimiarNaoDefinido error under the caption "Erro".
    // After sample 4 (FC 104) is chosen, "Não" keeps the dialog open and "Sim" accepts it and
    // stores 104 and sample 4.
    void confirmarPerguntaEDefineLimiar()
    {
        MessagesRecorder rec;
        auto d = Amostras(10);
        TfrmFCLimiar dlg(*d, watts, 15);
        dlg.show();
        dlg.btConfirmar()->click();
        QCOMPARE(rec.last().text, MsgLimiar::LimiarNaoDefinido);
        QCOMPARE(rec.last().caption, QStringLiteral("Erro"));

        dlg.imGfcMouseMove(xDaAmostra(dlg.grafico(), 4, 15) + 1);
        dlg.imGfcClick();
        rec.answers << false;
        dlg.btConfirmar()->click();
        QCOMPARE(rec.last().text, QStringLiteral("Salvar Avaliação?"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(int(d->FCLimiar), 0); // FCLimiar changes only on a confirmed "Confirmar"

        rec.answers << true;
        dlg.btConfirmar()->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(int(d->FCLimiar), 104);
        QCOMPARE(d->FCLimiarAmostra, 4);
    }

    // Confirming in edit mode first asks about the table edits. Saving them writes the zero FC
    // into sample 2, and the FCZero check then stops the confirmation.
    void confirmarEmEdicaoPerguntaPelasAlteracoesAntes()
    {
        MessagesRecorder rec;
        auto d = Amostras(5);
        TfrmFCLimiar dlg(*d, watts, 15);
        dlg.abrirEmEdicao(103);
        QVERIFY(dlg.modoEdicao());
        QAbstractItemModel *m = dlg.dbInfo()->model();
        m->setData(m->index(1, 4), QStringLiteral("0"));
        rec.answers << true; // save the table edits
        dlg.btConfirmar()->click();
        QCOMPARE(rec.texts(), QStringList({"Salvar alterações na Tabela?", MsgLimiar::FCZero}));
        QCOMPARE(int(d->Amostras[2].FC), 0);
    }

    // Neither close() nor Escape closes the dialog; only "C&ancelar" answered with "Sim" does, and
    // the result is Rejected.
    void fecharSoDepoisDeConfirmarOuCancelar()
    {
        MessagesRecorder rec;
        auto d = Amostras(5);
        TfrmFCLimiar dlg(*d, watts, 15);
        dlg.show();
        QVERIFY(!dlg.close());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        rec.answers << false;
        dlg.btCancelar()->click();
        QCOMPARE(rec.last().text, QStringLiteral("Cancelar Avaliação?"));
        QVERIFY(dlg.isVisible());
        rec.answers << true;
        dlg.btCancelar()->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // Choosing VE4 changes the code of the second Y series and redraws the chart at the dialog's
    // fixed chart size.
    void ve4RedesenhaComOutraCurva()
    {
        auto d = Amostras(20);
        TfrmFCLimiar dlg(*d, watts, 15);
        QCOMPARE(int(dlg.grafico().YAxis.Series[1].Code), 8);
        const QImage antes = dlg.imagemGrafico().copy();
        dlg.rbVE4()->setChecked(true);
        QCOMPARE(int(dlg.grafico().YAxis.Series[1].Code), 11);
        QVERIFY(dlg.imagemGrafico() != antes);
        QCOMPARE(dlg.imagemGrafico().size(),
                 QSize(TfrmFCLimiar::LarguraGrafico, TfrmFCLimiar::AlturaGrafico));
    }
};

// QTEST_MAIN builds a full application object, which the dialog, its table and its chart need.
QTEST_MAIN(TestUiLimiar)
#include "tst_ui_limiar.moc"
