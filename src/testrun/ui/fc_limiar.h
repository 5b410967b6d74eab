#pragma once
// "Frequência Cardíaca do Ventrix" (TfrmFCLimiar): the operator picks the heart rate at the
// anaerobic threshold on a VE (or VE4) chart of the evaluation, or from its table of samples,
// and may correct the samples before the evaluation is analysed. Works on the caller's
// evaluation and protocol records; ends with OK ("&Confirmar", FCLimiar set) or Cancel.
//
// Opened after a test in view mode, and from the evaluation browser in edit mode
// (abrirEmEdicao). The close box is refused until "&Confirmar" or "C&ancelar" succeeded.
//
// Beside the chart the editor offers a suggested threshold (testrun/limiar_sugerido.h): its
// sample is marked on the chart in its own colour, a caption gives its heart rate and time, and
// "Usar Sugestão" selects it as a click on the chart would. The evaluator's choice decides;
// the suggestion stores nothing by itself. It follows the samples: after the table is written
// back it is computed again.
#include "testrun/limiar_sugerido.h"
#include "testrun/tabela_limiar_regras.h"

#include <QDialog>
#include <QImage>
#include <memory>

class ImagemGrafico;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class ModeloTabelaLimiar;
class GradeLimiar;
struct TGrafico;

class TfrmFCLimiar : public QDialog
{
    Q_OBJECT
public:
    static constexpr int LarguraGrafico = 484;
    static constexpr int AlturaGrafico = 301;

    // `tempoAmostragem`: seconds between samples (the setting after a test; from the stored
    // samples in the browser).
    TfrmFCLimiar(TDados &dados, const TProtocolo &protocolo, int tempoAmostragem,
                 QWidget *parent = nullptr);
    ~TfrmFCLimiar() override;

    // The browser's entry: the stored threshold in the field and the table in edit mode.
    void abrirEmEdicao(quint16 fcLimiar);

    bool modoEdicao() const { return m_edicao; }
    int RowCount() const { return m_rowCount; }
    const QList<LinhaLimiar> &linhas() const;
    // Current row of the table, 1-based (0 when none).
    int linhaAtual() const;
    const QImage &imagemGrafico() const;
    const TGrafico &grafico() const { return *m_grafico; }

    QLineEdit *cpFCLimiar() const { return m_cpFCLimiar; }
    QLabel *cpFCGrafico() const { return m_cpFCGrafico; }
    QTableView *dbInfo() const;
    ImagemGrafico *imGfc() const { return m_imGfc; }
    QRadioButton *rbVE() const { return m_rbVE; }
    QRadioButton *rbVE4() const { return m_rbVE4; }
    QPushButton *btEditarTabela() const { return m_btEditarTabela; }
    QPushButton *btSalvarDados() const { return m_btSalvarDados; }
    QPushButton *btCancelarDados() const { return m_btCancelarDados; }
    QPushButton *btExcluirRegistros() const { return m_btExcluirRegistros; }
    QPushButton *btConfirmar() const { return m_btConfirmar; }
    QLabel *lbSugestao() const { return m_lbSugestao; }
    // Both suggested breaks with their uncertainty: "LV1 sugerido: …" and "LV2 sugerido: …".
    QLabel *lbQuebras() const { return m_lbQuebras; }
    QPushButton *btUsarSugestao() const { return m_btUsarSugestao; }
    const SugestaoLimiar &sugestao() const { return m_sugestao; }
    QPushButton *btCancelar() const { return m_btCancelar; }

public slots:
    void imGfcMouseMove(int x);
    void imGfcClick();
    void dbInfoDblClick();
    void btEditarTabelaClick();
    void btSalvarDadosClick();   // "Salvar"
    void btCancelarDadosClick(); // "Cancelar" of the table edits
    void btExcluirRegistrosClick();
    void btConfirmarClick();
    void btCancelarClick();
    // "Usar Sugestão": the pointer on the suggested sample, then a click.
    void btUsarSugestaoClick();
    // Esc: refused like the close box until the dialog may close.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *ev) override;

private:
    void FillTable();
    void WriteBackTable();
    void RedrawChart();
    void salvarOuCancelarTabela(bool salvar);
    void definirModoEdicao(bool edicao);
    void irParaLinha(int linha);
    void apontarAmostra(int amostra);
    void atualizarSugestao();

    TDados &m_dados;
    const TProtocolo &m_protocolo;
    int m_tempoAmostragem;
    std::unique_ptr<TGrafico> m_grafico;
    ModeloTabelaLimiar *m_modelo = nullptr;
    int m_rowCount = 0;
    bool m_edicao = false;
    bool m_fechamentoPermitido = false;
    SugestaoLimiar m_sugestao;

    QLineEdit *m_cpFCLimiar = nullptr;
    QLabel *m_cpFCGrafico = nullptr;
    GradeLimiar *m_dbInfo = nullptr;
    ImagemGrafico *m_imGfc = nullptr;
    QRadioButton *m_rbVE = nullptr;
    QRadioButton *m_rbVE4 = nullptr;
    QPushButton *m_btEditarTabela = nullptr;
    QPushButton *m_btSalvarDados = nullptr;
    QPushButton *m_btCancelarDados = nullptr;
    QPushButton *m_btExcluirRegistros = nullptr;
    QPushButton *m_btConfirmar = nullptr;
    QPushButton *m_btCancelar = nullptr;
    QLabel *m_lbSugestao = nullptr;
    QLabel *m_lbQuebras = nullptr;
    QPushButton *m_btUsarSugestao = nullptr;
};
