#pragma once
// The heart-rate threshold editor without its widgets: the table of samples it shows and edits
// (time, load, incline, VE, FC), the write-back of the table into the evaluation record, the
// sample under the chart pointer, and the checks of "&Confirmar".
#include "chart/renderer.h"
#include "data/records.h"

#include <QList>
#include <QString>
#include <optional>

// One row of the editor's table.
struct LinhaLimiar {
    qint32 TempoTotal = 0; // seconds; shown "mm:ss", never edited
    double Carga = 0;      // CargaKgfm in a kgfm protocol, Carga otherwise
    double Inclinacao = 0;
    double VE = 0;
    quint16 FC = 0;
};

// Error texts of the editor.
namespace MsgLimiar
{
inline const QString FCZero = QStringLiteral("Frequência Cardíaca não pode ser 0!");
inline const QString LimiarNaoDefinido = QStringLiteral("Frequência Cardíaca Limiar não definida!");
inline const QString LimiarInvalido = QStringLiteral("Frequência Cardíaca Limiar inválida!");
inline const QString SalvarAvaliacao = QStringLiteral("Salvar Avaliação?");
inline const QString CancelarAvaliacao = QStringLiteral("Cancelar Avaliação?");
inline const QString ConfirmaExclusao = QStringLiteral("Confirma a exclusão?");
inline const QString SelecaoEmEdicao = QStringLiteral(
    "Para selecionar o FC Limiar os dados da Avaliação (tabela ao lado) não devem estar em modo "
    "de Edição!\nSalve ou Cancele as Alterações");
// "Salvar alterações na Tabela?" / "Cancelar alterações na Tabela?"
QString PerguntaAlteracoes(bool salvar);
} // namespace MsgLimiar

// FillTable: one row per sample 1..NumAmostras.
QList<LinhaLimiar> PreencherTabelaLimiar(const TDados &dados, const TProtocolo &protocolo);

// What an edit cell of the table takes while the operator types (numeric fields take only
// digits and the comma): digits, for the real columns one comma with at most two decimals, and
// no more than the sample limits allow (testrun/limites_amostra.h): load and VE up to 99999,99,
// incline 0 to 100 %, heart rate 0 to 65535 (16 bits). Anything else is refused as it is typed, so
// nothing typed is dropped later. An empty cell (or the comma alone) is incomplete: leaving it, or
// Enter, keeps the cell's value.
enum class ColunaEditavelLimiar { Carga, Inclinacao, VE, FC };
enum class EntradaCelulaLimiar { Recusada, Incompleta, Aceita };
EntradaCelulaLimiar ValidarCelulaLimiar(ColunaEditavelLimiar coluna, const QString &texto);

// WriteBackTable: row n into sample n (load converted to the protocol's other unit, VE4 from
// VE), NumAmostras := the row count, the entries after it cleared; when the threshold sample is
// gone, FCLimiar and FCLimiarAmostra become 0 and the result is true (empty the threshold field).
bool GravarTabelaLimiar(const QList<LinhaLimiar> &linhas, TDados &dados,
                        const TProtocolo &protocolo);

// The sample under the pointer at image column x: the time at x divided by the sampling
// interval, rounded, limited to 1..numAmostras; 0 when there are no samples.
int AmostraSobPonteiro(int x, const TGrafico &grafico, int tempoAmostragem, int numAmostras);

// "&Confirmar" checks after the table edits were settled: the first row with FC 0, an empty
// threshold field, a threshold that is not a non-zero integer. nullopt when all pass (then
// `fcLimiar` holds the threshold).
struct FalhaConfirmacaoLimiar {
    QString texto;
    bool focarLimiar = false; // the threshold field gets the focus
};
std::optional<FalhaConfirmacaoLimiar> VerificarConfirmacaoLimiar(const QList<LinhaLimiar> &linhas,
                                                                 const QString &textoLimiar,
                                                                 quint16 &fcLimiar);
