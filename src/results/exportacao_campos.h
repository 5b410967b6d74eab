#pragma once
// The export fields: the entries of the field chooser (two section headings, the evaluation
// fields 1 to 22 and the sample fields from 24 on: 24 to 55 today), what each writes and for which
// ergometer, the chooser's rules without its widgets (EscolhaCampos) and the chooser's remembered
// choice in the settings store ("EC_0" .. "EC_55", "EC_OP").
//
// This table is the one list of export fields: the text export, the batch export, the chooser
// and ventrix-cli all read it. Its sample fields are the exported quantities of the sample
// quantity list (data/amostra_campos.h), in that list's order, with its names and units.
#include "data/amostra_campos.h"

#include <QString>
#include <array>
#include <optional>

struct AvMestreLinha;

constexpr int TituloAvaliacao = 0; // "----- Avaliação -----"
constexpr int TituloDados = 23;    // "----- Dados -----"
constexpr int NumCamposExportacao = TituloDados + 1 + NumCamposAmostraExportados;
constexpr int CampoObs = 22; // written without its separator

// The entry of an exported sample quantity; -1 when it is not exported.
constexpr int CampoExportacaoAmostra(int codigo)
{
    int i = TituloDados + 1;
    for (const CampoAmostra &c : CamposAmostra) {
        if (!c.exportado())
            continue;
        if (c.codigo == codigo)
            return i;
        ++i;
    }
    return -1;
}
// The load: its list text and unit follow the ergometer.
constexpr int CampoCargaAmostra = CampoExportacaoAmostra(Amostra::Carga);

// One yes/no per chooser entry, indexed like the list.
using ExportFlags = std::array<bool, NumCamposExportacao>;

enum class NivelCampo { Titulo, Avaliacao, Amostra };
enum class TipoValor {
    Nenhum,          // headings
    Inteiro,         // plain decimal integer
    Numero,          // shortest text with up to 15 significant digits, decimal comma
    Texto,           // as stored
    Data,            // "dd/mm/yyyy"
    MinutosSegundos, // seconds shown as "mm:ss"
};
enum class ErgometroCampo { Todos, Ciclo, Esteira };

struct CampoExportacao {
    QString textoLista; // the chooser's text (entry 25: see textoListaCampo)
    QString fonte;      // field of the evaluation row or of the sample row
    QString coluna;     // column name of the text export
    QString unidade;    // unit line of the text export (entry 25: the cycle's "(watts)")
    NivelCampo nivel;
    TipoValor tipo;
    ErgometroCampo ergometro;
    QString planilha; // heading of the spreadsheet's sample columns; empty: the column name
};

// The entries in list order.
const std::array<CampoExportacao, NumCamposExportacao> &camposExportacao();

// A cycle evaluation: TipoErgometro exactly "CICLO"; anything else counts as treadmill.
bool avaliacaoCiclo(const AvMestreLinha &linha);
// Whether the entry applies to that ergometer (headings and shared fields always do).
bool campoDoErgometro(int indice, bool ciclo);
// The chooser's text of an entry for that ergometer: an entry whose unit follows the ergometer
// reads its column and that unit (entry 25 "Carga (watts)" or "Carga (km/h)").
QString textoListaCampo(int indice, bool ciclo);
// The unit of an entry for that ergometer: entry 25 is "(watts)" or "(km/h)".
QString unidadeCampo(int indice, bool ciclo);
// The flags an export of that ergometer uses: entry 26 only for a cycle, 27..31 only for a
// treadmill.
ExportFlags restringirAoErgometro(ExportFlags flags, bool ciclo);
// Every entry yes ("Todos os Campos").
ExportFlags todosOsCampos();
// True when a field that writes something (not a heading) is yes.
bool algumCampo(const ExportFlags &flags);

// The value text of an evaluation-level entry (1..22) for a row; empty for a person or group
// value whose person or group does not exist and for an empty date.
QString textoValorAvaliacao(int indice, const AvMestreLinha &linha);
// The value text of a sample-level entry (24..55) for a sample.
QString textoValorAmostra(int indice, const TAmostra &amostra);
// The stored number of a sample-level entry (what the spreadsheet writes).
double valorAmostra(int indice, const TAmostra &amostra);

// "1,2,24,32,37" (entry numbers) or "all": the flags of that choice. Headings and numbers
// outside the list are refused; nullopt with the reason in *erro.
std::optional<ExportFlags> lerListaCampos(const QString &lista, QString *erro);

// The chooser's remembered choice (settings store, section "Parametros").
struct PreferenciasExportacao {
    bool todos = true;      // "EC_OP": 1 "Todos os Campos" (default), 2 "Somente ..."
    ExportFlags marcados{}; // "EC_0" .. "EC_55", default no
};
PreferenciasExportacao lerPreferenciasExportacao();
void gravarPreferenciasExportacao(const PreferenciasExportacao &p);

// The chooser's behaviour without its widgets. Built for one evaluation's ergometer from the
// remembered choice: enabled entries show their remembered tick, disabled ones show unticked.
class EscolhaCampos
{
public:
    EscolhaCampos(bool ciclo, const PreferenciasExportacao &salvas);

    bool todos() const { return m_todos; }
    void escolherTodos(bool todos) { m_todos = todos; }
    // The list can be ticked only with "Somente Campos selecionados:".
    bool listaHabilitada() const { return !m_todos; }
    bool habilitado(int indice) const;
    bool marcado(int indice) const;
    void marcar(int indice, bool sim); // ignored for a disabled entry
    QString texto(int indice) const { return textoListaCampo(indice, m_ciclo); }
    // "&Confirmar": always with "Todos os Campos"; otherwise while some field is ticked.
    bool podeConfirmar() const;

    struct Confirmacao {
        ExportFlags flags;
        PreferenciasExportacao gravar; // what goes back to the settings store
    };
    // With "Todos os Campos": every flag yes, the remembered ticks kept. Otherwise the ticks
    // (disabled entries as no) become the flags and are remembered.
    Confirmacao confirmar() const;

private:
    bool m_ciclo;
    bool m_todos;
    ExportFlags m_marcados{};
    PreferenciasExportacao m_salvas;
};
