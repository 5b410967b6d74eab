#pragma once
// "Evolução do Avaliado" (TfrmEvolucao): a person's progress across their stored evaluations,
// opened from the browser (the person of the current evaluation) and from the persons registry.
// A table of the evaluations in date order, the chart of one chosen value against the test date
// (one series per ergometer, exported as PNG, SVG or PDF) and the comparison of two chosen
// evaluations (values side by side and their change). Submaximal tests are marked in the table
// and in the chart, and the line below the comparison says how each VO2 max was obtained. The
// values are those of results/evolucao.h, which computes them as each evaluation's report.
#include "results/evolucao.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TfrmEvolucao : public QDialog
{
    Q_OBJECT
public:
    TfrmEvolucao(const TfrmDM &dm, EvolucaoAvaliado evolucao, QWidget *parent = nullptr);

    // Reads the person's progress and shows the window modally; an error box when it cannot be
    // read (an unknown person, a table that cannot be read).
    static void abrir(const TfrmDM &dm, int avaliado, QWidget *parent);

    const EvolucaoAvaliado &evolucao() const { return m_evolucao; }

    // The value charted (a GrandezaEvolucao) and the two evaluations compared (indices into the
    // evaluations, in date order).
    void escolherGrandeza(GrandezaEvolucao g);
    void escolherComparacao(int primeira, int segunda);
    const QImage &imagemGrafico() const { return m_imagem; }

    // Writes the chart as "PNG", "SVG" or "PDF" under `nome` (extension replaced by the type's),
    // never over the database; an error box when it cannot be written. The file written, or empty.
    QString exportarGrafico(const QString &nome, const QString &tipo);
    // The save dialog's types, in this order.
    static QStringList filtrosExportacaoEvolucao();

    // Shows the one-page progress report; set by whoever can print (the browser's print path).
    std::function<void(const EvolucaoAvaliado &, QWidget *parent)> imprimir;

    QTableWidget *tabela() const { return m_tabela; }
    QComboBox *cbGrandeza() const { return m_cbGrandeza; }
    QComboBox *cbErgometro() const { return m_cbErgometro; }
    QComboBox *cbPrimeira() const { return m_cbPrimeira; }
    QComboBox *cbSegunda() const { return m_cbSegunda; }
    QTableWidget *comparacao() const { return m_comparacao; }
    QLabel *lbObtencao() const { return m_lbObtencao; }
    QLabel *lbGrafico() const { return m_lbGrafico; }
    QPushButton *btExportar() const { return m_btExportar; }
    QPushButton *btImprimir() const { return m_btImprimir; }

    // Column titles of the table, in order.
    static QStringList titulosTabela();

private:
    void preencherTabela();
    void desenharGrafico();
    void compararSelecionadas();
    void btExportarClick();

    const TfrmDM &m_dm;
    EvolucaoAvaliado m_evolucao;
    QImage m_imagem;
    QTableWidget *m_tabela = nullptr;
    QComboBox *m_cbGrandeza = nullptr;
    QComboBox *m_cbErgometro = nullptr;
    QLabel *m_lbGrafico = nullptr;
    QComboBox *m_cbPrimeira = nullptr;
    QComboBox *m_cbSegunda = nullptr;
    QTableWidget *m_comparacao = nullptr;
    QLabel *m_lbObtencao = nullptr;
    QPushButton *m_btExportar = nullptr;
    QPushButton *m_btImprimir = nullptr;
};
