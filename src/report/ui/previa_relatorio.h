#pragma once
// The preview of the evaluation report and the print command that opens it.
//
// TfrmPreviaRelatorio is the standard print preview (paging, zoom, single, facing and all
// pages, print to any installed printer) opened on the whole page, titled with the report's
// title, with one more button "Salvar como PDF..." that writes the same pages to a PDF file.
//
// ImprimirAvaliacao is what the browser's print button runs: the progress window "Gerando
// Relatório..." while the report is built, then the modal preview.
#include "report/relatorio_avaliacao.h"

#include <QPrintPreviewDialog>
#include <functional>

class QAction;
class QPrintPreviewWidget;
class TfrmDM;
class TfrmProgBar;

class TfrmPreviaRelatorio : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    TfrmPreviaRelatorio(RelatorioAvaliacao relatorio, const TfrmDM &dm, QWidget *parent = nullptr);

    // Chooses the PDF file: the standard save dialog, suggesting `sugestao`; empty when the
    // operator cancels. Tests put their own choice here.
    std::function<QString(QWidget *parent, const QString &sugestao)> escolherArquivoPdf;

    // "Salvar como PDF...": asks for the file and writes it; false when nothing was written
    // (cancelled, or the error was shown).
    bool salvarPdf();

    QPrintPreviewWidget *visualizacao() const;
    QAction *acaoSalvarPdf() const { return m_salvarPdf; }
    const RelatorioAvaliacao &relatorio() const { return m_relatorio; }

private:
    RelatorioAvaliacao m_relatorio;
    const TfrmDM &m_dm;
    QAction *m_salvarPdf = nullptr;
};

// Where the print command runs: the browser's window and progress window.
struct AmbienteImpressao {
    QWidget *janela = nullptr; // parent of the windows and message boxes
    TfrmProgBar *progresso =
        nullptr; // the browser's progress window; a window of its own when null
};

// What a print did.
struct Impressao {
    bool mostrada = false; // the preview was shown (else the error message was)
    // The load of the evaluation into the record (CarregarAvaliacao): the browser keeps its
    // charted-evaluation marker from it.
    CargaAvaliacao carga;

    explicit operator bool() const { return mostrada; }
};

// Prints evaluation `avaliacao` as the browser's print button does: the progress window
// "Gerando Relatório...", the evaluation loaded into `dados` (the program's current evaluation
// record, which keeps its samples afterwards), the three reports, and the modal preview until
// the operator closes it. When nothing can be shown the error message is shown instead.
Impressao ImprimirAvaliacao(TfrmDM &dm, int avaliacao, TDados &dados,
                            const AmbienteImpressao &ambiente = {});
