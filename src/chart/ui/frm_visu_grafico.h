#pragma once
// The chart viewer ("Gráfico"): a tool window in which the evaluation browser shows the chart of
// one quantity of a stored evaluation. The chart can be copied to the clipboard or exported to a
// JPG, BMP, SVG or PDF file.
//
// The browser creates it once (hidden), gives it its own size and position, and for each chart:
//   viewer->show(); viewer->mostrarAguarde(true);
//   ... load the samples into TDados ...
//   viewer->desenharGrandeza(dados, codigo, ciclo);  // describe, clear, draw, hide "Aguarde..."
#include "chart/renderer.h"
#include "chart/ui/exportacao.h"

#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

class FaixaTitulo;
class ImagemGrafico;
class QFileDialog;
class QFrame;
class QLabel;
class QToolButton;

class TfrmVisuGrafico : public QWidget
{
    Q_OBJECT
public:
    // Takes the size of the main window's client area (the registered main window, or `main`).
    explicit TfrmVisuGrafico(QWidget *parent = nullptr, QWidget *main = nullptr);
    ~TfrmVisuGrafico() override;

    // The viewer's chart description and the chart bitmap of `imGrafico`.
    TGrafico &grafico() { return *m_grafico; }
    QImage &bitmap();

    void mostrarAguarde(bool visivel);
    // The chart of quantity `codigo` (1..31) of the evaluation: the stored-evaluation chart
    // description, the bitmap cleared to white at the control's size, DrawChart with context 2,
    // framing 1, rounding 1; then "Aguarde..." hides and the picture is refreshed.
    void desenharGrandeza(const TDados &dados, int codigo, bool ciclo);

    // The save dialog of the export ("Exportar como"): the four types, the first selected;
    // choosing a type changes the extension of the name typed in the dialog. Owned by the caller.
    QFileDialog *criarDialogoExportar();
    // Writes the chart as type 1..4 under `nome` (extension replaced by the type's); an error
    // box when it cannot be written. Returns the file written or an empty string.
    QString exportar(const QString &nome, int tipo);
    // The database file the export never overwrites (with its lock and journals): the data
    // module's TfrmDM::arquivoBanco(); the program's own data folder's until set.
    void definirArquivoBanco(const QString &arquivoBanco) { m_arquivoBanco = arquivoBanco; }

    FaixaTitulo *lbGrafico;
    QFrame *pnBotoes;
    QToolButton *btAreaTransf;
    QToolButton *btSalvar;
    QToolButton *btFechar;
    ImagemGrafico *imGrafico;
    QLabel *lbAguarde;

public slots:
    void btAreaTransfClick();
    void btSalvarClick();
    void btFecharClick();

protected:
    void resizeEvent(QResizeEvent *ev) override;

private:
    void organizar();

    std::unique_ptr<TGrafico> m_grafico;
    QString m_arquivoBanco;
    DesenhoVetorial m_vetorial; // the chart shown, for the SVG and PDF export
    QSize m_tamanhoVetorial;
};
