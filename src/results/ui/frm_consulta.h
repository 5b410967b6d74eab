#pragma once
// "Consulta" (TfrmConsulta): the evaluation browser, opened modally from the main window's
// "&Visualizar" while the device poller is off. The evaluations grid (a click on a title sets
// that column's selection criterion), the samples grid of the current evaluation (a click on a
// title charts that variable in the chart viewer), deleting an evaluation, and the two edits
// that analyse a stored evaluation again ("Editar Avaliação", "Editar Dados"). The logic is
// Consulta's (results/consulta.h); this window holds the widgets and asks the operator.
//
// It owns the chart viewer and the progress window for its whole life. The print button prints
// the current evaluation's report; the two export buttons run the exports of
// results/ui/exportacao_consulta.h on it.
#include "results/consulta.h"
#include "results/edicao.h"

#include <QDialog>
#include <QSet>
#include <functional>
#include <optional>

struct AmbienteExportacao;
class FaixaTitulo;
class GradeAmostras;
class GradeConsulta;
class AvaliacaoCorrente;
class QFileDialog;
class QPushButton;
class QToolButton;
class TfrmProgBar;
class TfrmVisuGrafico;

class TfrmConsulta : public QDialog
{
    Q_OBJECT
public:
    // `dm`, `avaliacao`: the main window's data module and the current evaluation (records, edit
    // mode, current evaluator). `parent`: the main window, whose client size the browser takes and
    // on which it is centred.
    TfrmConsulta(TfrmDM &dm, AvaliacaoCorrente &avaliacao, QWidget *parent = nullptr);
    ~TfrmConsulta() override;

    Consulta &consulta() { return m_consulta; }

    // The question of the test type during a re-analysis ("Máximo" true / "Submáximo", nothing
    // when cancelled); TfrmTipoTeste by default, tests replace it.
    std::function<std::optional<bool>(QWidget *parent)> perguntarTipo;
    // Opens a workbook the spreadsheet export wrote; empty (the default): the desktop's
    // spreadsheet program, when one is registered. Tests replace it.
    std::function<bool(const QString &arquivo)> abrirPlanilha;
    // Shows the folder of an exported file ("Abrir Pasta"); empty (the default): the desktop's
    // file manager. Tests replace it.
    std::function<bool(const QString &pasta)> abrirPasta;

    // Binds a command to one of the tool-bar buttons print, spreadsheet export and text export;
    // a button without one stays disabled whatever the list holds.
    void ligarComando(QToolButton *botao, std::function<void()> comando);

    // The folder "Exportados" of the data folder, created when the browser opens, and the
    // save dialog that starts in it.
    QString pastaExportados() const { return m_pastaExportados; }
    QFileDialog *dSalvar() const { return m_dSalvar; }
    TfrmVisuGrafico *visuGrafico() const { return m_visuGrafico; }
    TfrmProgBar *progBar() const { return m_progBar; }

    GradeConsulta *dbAvaliacoes() const { return m_dbAvaliacoes; }
    GradeAmostras *dbResultados() const { return m_dbResultados; }
    QToolButton *btImprimir() const { return m_btImprimir; }
    QToolButton *btExportarExcel() const { return m_btExportarExcel; }
    QToolButton *btExportarTexto() const { return m_btExportarTexto; }
    QToolButton *btFechar() const { return m_btFechar; }
    QPushButton *btEditarAvaliacao() const { return m_btEditarAvaliacao; }
    QPushButton *btExcluir() const { return m_btExcluir; }
    QPushButton *btEditarDados() const { return m_btEditarDados; }
    QPushButton *btExcluirRegistros() const { return m_btExcluirRegistros; }

public slots:
    // The row-change refresh: the current row's samples, the cycle / treadmill columns and the
    // buttons that need a non-empty list.
    void dbAvaliacoesCellClick();
    void dbAvaliacoesTitleClick(int coluna);
    void dbResultadosTitleClick(int coluna);
    void btExcluirClick();
    // The evaluation report of the current evaluation: progress, its samples loaded as a chart
    // would (the charted-evaluation marker follows), the preview; the close button is off
    // meanwhile.
    void btImprimirClick();
    void btEditarAvaliacaoClick();
    void btEditarDadosClick();

protected:
    void showEvent(QShowEvent *ev) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void montarJanela();
    QToolButton *botaoFerramenta(const char *nome, const QIcon &icone, const QString &dica);
    void mostrarLinhaAtual();
    void ajustarColunasAmostras();
    void habilitarBotoes();
    // Both edits: the start, `editar` (the dialog or editor and the analysis; true when the
    // evaluation was stored), the end.
    void executarEdicao(
        const std::function<bool(const AvMestreLinha &, const PreparacaoEdicao &)> &editar);
    // The start of both edits: the samples into the record, the grid off, the header and
    // protocol fields and the timing; nothing when the flow ends here.
    std::optional<PreparacaoEdicao> iniciarEdicao(const AvMestreLinha &linha);
    // The analysis in edit mode and its save (twice when the save asks for it).
    bool analisar(const EntradaAnalise &entrada);
    // The end of both edits: edit mode off, the grid on, the protocol record as before, the
    // evaluation's row and samples shown anew (every row, when another station had changed it).
    void terminarEdicao(int avaliacao, bool gravada);
    // Both exports of the current evaluation: `exportacao` is the text or spreadsheet one.
    void exportar(bool (*exportacao)(const AmbienteExportacao &, int));

    TfrmDM &m_dm;
    AvaliacaoCorrente &m_avaliacao;
    Consulta m_consulta;
    std::unique_ptr<TProtocolo> m_protocoloAntesEdicao;
    bool m_alteradaEmOutraEstacao = false; // the edit's save was refused for that
    QSet<QToolButton *> m_semComando;
    QString m_pastaExportados;
    bool m_primeiraExibicao = true;

    FaixaTitulo *m_lbAvaliacoes = nullptr;
    FaixaTitulo *m_lbResultados = nullptr;
    GradeConsulta *m_dbAvaliacoes = nullptr;
    GradeAmostras *m_dbResultados = nullptr;
    QToolButton *m_btImprimir = nullptr;
    QToolButton *m_btExportarExcel = nullptr;
    QToolButton *m_btExportarTexto = nullptr;
    QToolButton *m_btFechar = nullptr;
    QPushButton *m_btEditarAvaliacao = nullptr;
    QPushButton *m_btExcluir = nullptr;
    QPushButton *m_btEditarDados = nullptr;
    QPushButton *m_btExcluirRegistros = nullptr;
    QFileDialog *m_dSalvar = nullptr;
    TfrmVisuGrafico *m_visuGrafico = nullptr;
    TfrmProgBar *m_progBar = nullptr;
};
