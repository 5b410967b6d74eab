#pragma once
// The evaluation browser's two export buttons, as one entry point each:
// - text ("Exportar Avaliação para arquivo Texto..."): field chooser, save dialog (".txt" tab,
//   ".csv" or any other name semicolon), the delimited text file;
// - spreadsheet ("Exportar Avaliação para o Excel..."): save dialog, the .xlsx workbook, then the
//   desktop's spreadsheet program opens it when one is registered (none is no error).
// Both export the current evaluation as stored (its row and its samples), show their progress
// in the browser's progress window as "Exportando...", and give the browser back its normal
// state whatever happens (progress window closed, the browser's own `exportando(false)`).
// A written file is announced: "Exportado para <file>" with the button "Abrir Pasta", which
// shows the file's folder (a station without a spreadsheet program still learns where the file
// is). Failures are shown in the error box with the reason; nothing is left under the chosen
// name.
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;
class TfrmDM;
class TfrmProgBar;

struct AmbienteExportacao {
    QWidget *janela = nullptr;        // the browser: parent of the dialogs
    const TfrmDM *dm = nullptr;       // where the evaluation is read
    QString pasta;                    // first folder of a save dialog of its own
    QFileDialog *dSalvar = nullptr;   // the browser's save dialog; null: one of its own
    TfrmProgBar *progresso = nullptr; // the browser's progress window
    // Called with true before the export starts (the browser disables its close button) and
    // with false once it is over.
    std::function<void(bool exportando)> exportando;
    // Opens a written workbook; empty: the desktop's program for the file, if any. False when
    // nothing could take the file.
    std::function<bool(const QString &arquivo)> abrirPlanilha;
    // Shows a folder ("Abrir Pasta"); empty: the desktop's file manager. False when it could
    // not be shown.
    std::function<bool(const QString &pasta)> abrirPasta;
};

// The button of the message that ends an export, and the message's text for `arquivo`.
inline const QString BotaoAbrirPasta = QStringLiteral("Abrir Pasta");
QString mensagemExportado(const QString &arquivo);

// The text export of evaluation `avaliacao`; true when a file was written.
bool exportarTextoDaConsulta(const AmbienteExportacao &ambiente, int avaliacao);
// The spreadsheet export of evaluation `avaliacao`; true when a file was written.
bool exportarPlanilhaDaConsulta(const AmbienteExportacao &ambiente, int avaliacao);

// Prepares a save dialog for each export (Qt's own dialog, asking before it replaces a file)
// with its types and proposed name: "Ventrix60-Avaliação12.txt" with the types ".txt" and
// ".csv", or "Ventrix-Avaliação12.xlsx". Choosing a type gives the typed name that type's
// extension. The dialog keeps its folder.
void prepararDialogoExportarTexto(QFileDialog *dlg, int avaliacao);
void prepararDialogoExportarPlanilha(QFileDialog *dlg, int avaliacao);
