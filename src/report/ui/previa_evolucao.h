#pragma once
// The preview of the progress report ("Evolução do Avaliado"): the standard print preview on
// the whole page, titled with the report's title, with the button "Salvar como PDF..." as the
// evaluation report's preview has.
#include "report/relatorio_evolucao.h"

#include <QPrintPreviewDialog>
#include <functional>

class QAction;
class TfrmDM;

class TfrmPreviaEvolucao : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    TfrmPreviaEvolucao(RelatorioEvolucao relatorio, const TfrmDM &dm, QWidget *parent = nullptr);

    // Chooses the PDF file (the standard save dialog, suggesting `sugestao`); empty when the
    // operator cancels. Tests put their own choice here.
    std::function<QString(QWidget *parent, const QString &sugestao)> escolherArquivoPdf;
    // "Salvar como PDF...": false when nothing was written (cancelled, or the error was shown).
    bool salvarPdf();

    QAction *acaoSalvarPdf() const { return m_salvarPdf; }
    const RelatorioEvolucao &relatorio() const { return m_relatorio; }

private:
    RelatorioEvolucao m_relatorio;
    const TfrmDM &m_dm;
    QAction *m_salvarPdf = nullptr;
};

// Builds the progress report of a person already read and shows its preview modally.
void ImprimirEvolucao(const TfrmDM &dm, const EvolucaoAvaliado &evolucao, QWidget *parent);
