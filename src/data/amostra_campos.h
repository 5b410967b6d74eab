#pragma once
// The sample entry (TAmostra) and the one list of its quantities (CamposAmostra). Each entry of
// the list names a quantity by its code and says everything the program does with it: its column
// in the sample table (avdados) with its type and display mask, the member of TAmostra that holds
// it, the ergometer it exists on, and its texts in the browser's samples grid, the charts, the
// export fields and the report's sample table. The schema of avdados, the binding of its rows,
// the record copies by code, the grid's columns, the chart descriptions, the export fields and
// the report's sample columns are all generated from it: a quantity is added or changed here and
// nowhere else (TAmostra only declares the members the list points to).
//
// Orders:
// - The list is in the stored order (the columns of avdados after Avaliacao): SeqAmostra,
//   TempoTotal, Carga ... PFCLimiar. The grid shows its columns in that order, the export fields
//   and the chart menu (the grid's chart columns) follow it.
// - A quantity's code is its own number, fixed forever: charts, the chart settings,
//   `ventrix-cli chart --code`, the test journal and ValorCampo/GravarCampo use it. The codes
//   follow TAmostra's member order: 0 SeqAmostra, 1 Carga ... 31 PFCLimiar, 32 TempoTotal (last
//   in the entry but second in the table). A new quantity takes the next free code.
#include <QString>
#include <QtGlobal>
#include <array>
#include <cmath>
#include <limits>
#include <variant>

// One sample entry; members in code order (see above).
struct TAmostra {
    qint32 SeqAmostra = 0;
    double Carga = 0;
    double CargaKgfm = 0;
    double Inclinacao = 0;
    double DistanciaPerAmostra = 0;
    double DistanciaPerEsteira = 0;
    double Velocidade = 0;
    double TempoKm = 0;
    double VE = 0;
    double DifVE = 0;
    double VEMed = 0;
    double VE4 = 0;
    double DifVE4 = 0;
    quint16 FC = 0;
    qint16 DifFC = 0;
    double PFCMaxima = 0;
    double VO2RelCarga = 0;
    double PVO2FC = 0;
    double VO2RelFC = 0;
    double VO2Absoluto = 0;
    double GastoEnergetico = 0;
    double VO2MassaMagra = 0;
    double VEVO2 = 0;
    double VE4VO2 = 0;
    double R = 0;
    double MET = 0;
    double PGlicogenio = 0;
    double PGordura = 0;
    double PFCReservaTeste = 0;
    double PFCMaxIdade = 0;
    double PFCReservaIdade = 0;
    double PFCLimiar = 0;
    qint32 TempoTotal = 0;
};

// The quantity codes: how code elsewhere names a quantity.
// A number rounded half away from zero and saturated to the range of the integer type T (0 for
// NaN): how a computed or stored number enters an integer field.
template <typename T> T Saturar(double valor)
{
    if (std::isnan(valor))
        return 0;
    const double r = std::round(valor);
    if (r <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (r >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(r);
}

namespace Amostra
{
enum Codigo : int {
    SeqAmostra = 0,
    Carga = 1,
    CargaKgfm = 2,
    Inclinacao = 3,
    DistanciaPerAmostra = 4,
    DistanciaPerEsteira = 5,
    Velocidade = 6,
    TempoKm = 7,
    VE = 8,
    DifVE = 9,
    VEMed = 10,
    VE4 = 11,
    DifVE4 = 12,
    FC = 13,
    DifFC = 14,
    PFCMaxima = 15,
    VO2RelCarga = 16,
    PVO2FC = 17,
    VO2RelFC = 18,
    VO2Absoluto = 19,
    GastoEnergetico = 20,
    VO2MassaMagra = 21,
    VEVO2 = 22,
    VE4VO2 = 23,
    R = 24,
    MET = 25,
    PGlicogenio = 26,
    PGordura = 27,
    PFCReservaTeste = 28,
    PFCMaxIdade = 29,
    PFCReservaIdade = 30,
    PFCLimiar = 31,
    TempoTotal = 32,
};
} // namespace Amostra

// A member of the sample entry, by the types it holds.
using MembroAmostra =
    std::variant<qint32 TAmostra::*, double TAmostra::*, quint16 TAmostra::*, qint16 TAmostra::*>;

// A text that depends on the evaluation's ergometer: the cycle's, and the treadmill's when it
// differs (the load's unit).
struct TextoErgometro {
    const char *ciclo = "";
    const char *esteira = nullptr; // null: as on a cycle

    constexpr bool variaComErgometro() const { return esteira != nullptr; }
    QString texto(bool ehCiclo) const
    {
        return QString::fromUtf8(ehCiclo || !esteira ? ciclo : esteira);
    }
};

// The ergometer a quantity exists on; on the other one the grid hides it and the export leaves
// it out.
enum class ErgometroAmostra { Todos, Ciclo, Esteira };

// Colour of a quantity's curve, by the chart palette's names (chart/descriptions.h).
enum class CorAmostra { Outras, VE, VEMed, VE4, FC, VO2 };
// How the viewer presets a quantity's value range: top at least 1, top from the data alone, a
// percentage scale from 0 to at least 100.
enum class EscalaAmostra { Um, Zero, Percentual };

// The browser's samples grid: two title lines. Every quantity has a column.
struct GradeAmostra {
    const char *titulo1 = "";
    TextoErgometro titulo2;
    bool oculta = false; // never shown (the sequence number)
};

// The charts: the viewer's and the report's title and unit, value format, colour and range
// preset; the live chart's legend and short name when the quantity can be a live curve. A null
// title: the quantity is not charted.
struct GraficoAmostra {
    const char *titulo = nullptr;
    TextoErgometro unidade;
    const char *formato = "%6.1f";
    CorAmostra cor = CorAmostra::Outras;
    EscalaAmostra escala = EscalaAmostra::Um;
    const char *legenda = nullptr; // live and threshold charts
    const char *curto = nullptr;
};

// The export fields: the text export's column name and unit, the chooser's text and the
// spreadsheet's heading (both null: the column name). A null column: not exported.
struct ExportacaoAmostra {
    const char *coluna = nullptr;
    TextoErgometro unidade;
    const char *lista = nullptr;
    const char *planilha = nullptr;
};

// The report's sample table: two title lines. A null title: not a column of the report.
struct RelatorioAmostra {
    const char *titulo1 = nullptr;
    TextoErgometro titulo2;
};

struct CampoAmostra {
    Amostra::Codigo codigo;
    const char *coluna; // column of avdados and the field's name
    MembroAmostra membro;
    const char *mascara = "";     // display mask of the grid and the report ("##0.0")
    const char *rotulo = nullptr; // the schema's display label when it differs from the name
    bool minutosSegundos = false; // seconds shown as "mm:ss" (and centred in the grid)
    ErgometroAmostra ergometro = ErgometroAmostra::Todos;
    GradeAmostra grade;
    GraficoAmostra grafico;
    ExportacaoAmostra exportacao;
    RelatorioAmostra relatorio;

    constexpr bool noGrafico() const { return grafico.titulo != nullptr; }
    constexpr bool exportado() const { return exportacao.coluna != nullptr; }
    constexpr bool noRelatorio() const { return relatorio.titulo1 != nullptr; }
    constexpr bool inteiro() const { return !std::holds_alternative<double TAmostra::*>(membro); }
    QString nome() const { return QString::fromLatin1(coluna); }
};

// The quantities in stored order. An entry leaves out what its quantity does not have (no chart,
// not in the report...): those members keep their defaults, which the compiler would otherwise
// point out one by one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
inline constexpr auto CamposAmostra = [] {
    using namespace Amostra;
    using E = ErgometroAmostra;
    using C = CorAmostra;
    using S = EscalaAmostra;
    using T = TAmostra;
    return std::to_array<CampoAmostra>({
        {.codigo = SeqAmostra,
         .coluna = "SeqAmostra",
         .membro = &T::SeqAmostra,
         .mascara = "##0",
         .grade = {.titulo1 = "Seq.", .oculta = true}},
        {.codigo = TempoTotal,
         .coluna = "TempoTotal",
         .membro = &T::TempoTotal,
         .minutosSegundos = true,
         .grade = {"Tempo", {"(min)"}},
         .exportacao = {"Tempo", {"(min)"}},
         .relatorio = {"Tempo", {"(min.)"}}},
        {.codigo = Carga,
         .coluna = "Carga",
         .membro = &T::Carga,
         .mascara = "##0.0",
         .grade = {"Carga", {"(W)", "(Km/h)"}},
         .grafico = {"Carga", {"(W)", "(Km/h)"}, "%6.1f"},
         .exportacao = {"Carga", {"(watts)", "(km/h)"}, "Carga (watts / km/h)"},
         .relatorio = {"Carga", {"(watts)", "(km/h)"}}},
        {.codigo = CargaKgfm,
         .coluna = "CargaKgfm",
         .membro = &T::CargaKgfm,
         .mascara = "##0.0",
         .ergometro = E::Ciclo,
         .grade = {"Carga", {"(kgfm)"}},
         .grafico = {"Carga", {"(kgfm)"}, "%6.1f"},
         .exportacao = {"Carga", {"(kgfm)"}, "Carga (kgfm)"},
         .relatorio = {"Carga", {"(kgfm)"}}},
        {.codigo = Inclinacao,
         .coluna = "Inclinacao",
         .membro = &T::Inclinacao,
         .mascara = "##0.00",
         .rotulo = "Inclinação",
         .ergometro = E::Esteira,
         .grade = {"Inclinação", {"(%)"}},
         .grafico = {"Inclinação", {"(%)"}, "%6.0f", C::Outras, S::Percentual},
         .exportacao = {"Inclinação", {"(%)"}},
         .relatorio = {"Inclinação", {"(%)"}}},
        {.codigo = DistanciaPerAmostra,
         .coluna = "DistanciaPerAmostra",
         .membro = &T::DistanciaPerAmostra,
         .mascara = "##0.00",
         .ergometro = E::Esteira,
         .grade = {"Dist. Percorrida", {"na Amostra (m)"}},
         .grafico = {"Distância Percorrida na Amostra", {"(m)"}, "%6.2f"},
         .exportacao = {"Dist. Percorrida na Amostra", {"(m)"}}},
        {.codigo = DistanciaPerEsteira,
         .coluna = "DistanciaPerEsteira",
         .membro = &T::DistanciaPerEsteira,
         .mascara = "##0.00",
         .ergometro = E::Esteira,
         .grade = {"Dist. Percorrida", {"na Esteira (m)"}},
         .grafico = {"Distância Percorrida na Esteira", {"(m)"}, "%6.2f"},
         .exportacao = {"Dist. Percorrida na Esteira", {"(m)"}}},
        {.codigo = Velocidade,
         .coluna = "Velocidade",
         .membro = &T::Velocidade,
         .mascara = "##0.00",
         .ergometro = E::Esteira,
         .grade = {"Velocidade", {"(m/s)"}},
         .grafico = {"Velocidade", {"(m/s)"}, "%6.2f"},
         .exportacao = {"Velocidade", {"(m/s)"}}},
        {.codigo = TempoKm,
         .coluna = "TempoKm",
         .membro = &T::TempoKm,
         .mascara = "##0.00",
         .ergometro = E::Esteira,
         .grade = {"Tempo no Km", {"(min)"}},
         .grafico = {"Tempo no KM", {"(min)"}, "%6.2f"},
         .exportacao = {"Tempo no Km", {"(min)"}}},
        {.codigo = VE,
         .coluna = "VE",
         .membro = &T::VE,
         .mascara = "##0.0",
         .grade = {"VE", {"(l/min)"}},
         .grafico = {"VE", {" (l/min)"}, "%6.1f", C::VE, S::Um, "VE (l/min)", "VE"},
         .exportacao = {"VE", {"(l/min)"}},
         .relatorio = {"VE", {"(l/min)"}}},
        {.codigo = DifVE,
         .coluna = "DifVE",
         .membro = &T::DifVE,
         .mascara = "##0.0",
         .grade = {"Dif. VE", {"(l/min)"}},
         .grafico = {"Diferença VE", {"(l/min)"}, "%6.1f"},
         .exportacao = {"Dif. Ve", {"(l/min)"}, "Dif. VE", "Dif. VE"}},
        {.codigo = VEMed,
         .coluna = "VEMed",
         .membro = &T::VEMed,
         .mascara = "##0.0",
         .grade = {"VE Média Min."},
         .grafico =
             {"VE Média Minuto", {}, "%6.1f", C::VEMed, S::Um, "VE Média Min. (l/min)", "VE Méd."},
         .exportacao = {"VE Média Minuto"}},
        {.codigo = VE4,
         .coluna = "VE4",
         .membro = &T::VE4,
         .mascara = "#0.000",
         .grade = {"VE4"},
         .grafico = {"VE4", {}, "%6.3f", C::VE4, S::Zero, "VE4", "VE4"},
         .exportacao = {"VE4"}},
        {.codigo = DifVE4,
         .coluna = "DifVE4",
         .membro = &T::DifVE4,
         .mascara = "#0.000",
         .grade = {"Dif. VE4"},
         .grafico = {"Diferença VE4", {}, "%6.3f", C::Outras, S::Zero},
         .exportacao = {"Dif. VE4"}},
        {.codigo = FC,
         .coluna = "FC",
         .membro = &T::FC,
         .mascara = "#00",
         .grade = {" FC", {"(bpm)"}}, // the blank in front is the grid's own
         .grafico = {"FC", {"(bpm)"}, "%6.0f", C::FC, S::Um, "FC (bpm)", "FC"},
         .exportacao = {"FC", {"(bpm)"}},
         .relatorio = {"FC", {"(bpm)"}}},
        {.codigo = DifFC,
         .coluna = "DifFC",
         .membro = &T::DifFC,
         .mascara = "#00",
         .grade = {"Dif. FC", {"(bpm)"}},
         .grafico = {"Diferença FC", {"(bpm)"}, "%6.0f"},
         .exportacao = {"Dif. FC", {"(bpm)"}}},
        {.codigo = PFCMaxima,
         .coluna = "PFCMaxima",
         .membro = &T::PFCMaxima,
         .mascara = "#00.0",
         .grade = {"% FC Máxima", {"do Teste (%)"}},
         .grafico = {"% FC Máxima do Teste", {"(%)"}, "%6.0f", C::Outras, S::Percentual},
         .exportacao = {"% FC Máxima do Teste", {"(%)"}}},
        {.codigo = VO2RelCarga,
         .coluna = "VO2RelCarga",
         .membro = &T::VO2RelCarga,
         .mascara = "##0.0",
         .grade = {"VO2 Rel. Carga", {"(ml.kg.min-1)"}},
         .grafico = {"VO2 Relativo pela Carga",
                     {"(ml.kg.min-1)"},
                     "%6.1f",
                     C::VO2,
                     S::Um,
                     "VO2 (ml.kg.min-1)",
                     "VO2"},
         .exportacao = {"VO2 Relativo pela Carga", {"(ml.kg.min-1)"}},
         .relatorio = {"VO2", {"(ml.kg.min-1)"}}},
        {.codigo = PVO2FC,
         .coluna = "PVO2FC",
         .membro = &T::PVO2FC,
         .mascara = "##0.0",
         .grade = {"% VO2", {"pela FC (%)"}},
         .grafico = {"% VO2 pela FC", {"(%)"}, "%6.0f", C::Outras, S::Percentual},
         .exportacao = {"% VO2 pela FC", {"(%)"}},
         .relatorio = {"% VO2 Máx.", {"(%)"}}},
        {.codigo = VO2RelFC,
         .coluna = "VO2RelFC",
         .membro = &T::VO2RelFC,
         .mascara = "##0.0",
         .grade = {"VO2 Rel. % de FC", {"(ml.kg.min-1)"}},
         .grafico = {"VO2 Relativo pela % de FC", {"(ml.kg.min-1)"}, "%6.1f"},
         .exportacao = {"VO2 Relativo pela % FC", {"(ml.kg.min-1)"}}},
        {.codigo = VO2Absoluto,
         .coluna = "VO2Absoluto",
         .membro = &T::VO2Absoluto,
         .mascara = "##0.00",
         .grade = {"VO2 Absoluto", {"(l.min-1)"}},
         .grafico = {"VO2 Absoluto", {"(l.min-1)"}, "%6.2f"},
         .exportacao = {"VO2 Absoluto", {"(l.min-1)"}},
         .relatorio = {"VO2", {"(l.min-1)"}}},
        {.codigo = GastoEnergetico,
         .coluna = "GastoEnergetico",
         .membro = &T::GastoEnergetico,
         .mascara = "##0.00",
         .grade = {"Gasto Energético", {"(kcal)"}},
         .grafico = {"Gasto Energético", {"(kcal)"}, "%6.2f"},
         .exportacao = {"Gasto Energético", {"(kcal)"}},
         .relatorio = {"G. Energético", {"(kcal)"}}},
        {.codigo = VO2MassaMagra,
         .coluna = "VO2MassaMagra",
         .membro = &T::VO2MassaMagra,
         .mascara = "##0.00",
         .grade = {"VO2 da Massa Magra", {"(ml.kgmm.min-1)"}},
         .grafico = {"VO2 da Massa Magra", {"(ml.kgmm.min-1)"}, "%6.2f"},
         .exportacao = {"VO2 da Massa Magra", {"(ml.kgmm.min-1)"}}},
        {.codigo = VEVO2,
         .coluna = "VEVO2",
         .membro = &T::VEVO2,
         .mascara = "##0.00",
         .grade = {"VE/VO2"},
         .grafico = {"VE/VO2", {}, "%6.2f"},
         .exportacao = {"VE/VO2"}},
        {.codigo = VE4VO2,
         .coluna = "VE4VO2",
         .membro = &T::VE4VO2,
         .mascara = "##0.00",
         .grade = {"VE4/VO2"},
         .grafico = {"VE4/VO2", {}, "%6.2f"},
         .exportacao = {"VE4/VO2"}},
        {.codigo = R,
         .coluna = "R",
         .membro = &T::R,
         .mascara = "##0.00",
         .grade = {"R"},
         .grafico = {"R", {}, "%6.2f"},
         .exportacao = {"R"}},
        {.codigo = MET,
         .coluna = "MET",
         .membro = &T::MET,
         .mascara = "##0.0",
         .grade = {"MET"},
         .grafico = {"MET", {}, "%6.1f"},
         .exportacao = {"MET"},
         .relatorio = {"MET", {"MET"}}},
        {.codigo = PGlicogenio,
         .coluna = "PGlicogenio",
         .membro = &T::PGlicogenio,
         .mascara = "##0.00",
         .grade = {"% Glicogênio", {"(%)"}},
         .grafico = {"% Glicogênio", {"(%)"}, "%6.0f", C::Outras, S::Percentual},
         .exportacao = {"% Glicogênio", {"(%)"}}},
        {.codigo = PGordura,
         .coluna = "PGordura",
         .membro = &T::PGordura,
         .mascara = "##0.00",
         .grade = {"% Gordura", {"(%)"}},
         .grafico = {"% Gordura", {"(%)"}, "%6.0f", C::Outras, S::Percentual},
         .exportacao = {"% Gordura", {"(%)"}}},
        {.codigo = PFCReservaTeste,
         .coluna = "PFCReservaTeste",
         .membro = &T::PFCReservaTeste,
         .mascara = "##0.0",
         .grade = {"%  FC Reserva", {"Teste (%)"}}, // two blanks, the grid's own
         .grafico = {"% FC Reserva Teste", {"(%)"}, "%6.0f", C::Outras, S::Percentual},
         .exportacao = {"% FC Reserva Teste", {"(%)"}}},
        {.codigo = PFCMaxIdade,
         .coluna = "PFCMaxIdade",
         .membro = &T::PFCMaxIdade,
         .mascara = "##0.0",
         .grade = {"% FC Máxima", {"Idade (%)"}},
         .grafico = {"% FC Máxima Idade", {"(%)"}, "%6.0f", C::Outras, S::Percentual},
         .exportacao = {"% FC Máxima Idade", {"(%)"}}},
        {.codigo = PFCReservaIdade,
         .coluna = "PFCReservaIdade",
         .membro = &T::PFCReservaIdade,
         .mascara = "##0.0",
         .grade = {"% FC Reserva", {"Idade (%)"}},
         .grafico = {"% FC Reserva Idade", {"(%)"}, "%6.0f", C::Outras, S::Percentual},
         .exportacao = {"% FC Reserva Idade", {"(%)"}}},
        {.codigo = PFCLimiar,
         .coluna = "PFCLimiar",
         .membro = &T::PFCLimiar,
         .mascara = "##0.0",
         .grade = {"% FC Limiar", {"(%)"}},
         .grafico = {"% FC Limiar", {"(%)"}, "%6.0f", C::Outras, S::Percentual},
         .exportacao = {"% FC Limiar", {"(%)"}}},
    });
}();
#pragma GCC diagnostic pop

// ---------------------------------------------------------------------------------------------
// Counts and look-ups, all derived from the list.

constexpr int NumCamposAmostra = int(CamposAmostra.size());

namespace CamposAmostraDetalhe
{
constexpr int maiorCodigo()
{
    int m = 0;
    for (const CampoAmostra &c : CamposAmostra)
        m = c.codigo > m ? int(c.codigo) : m;
    return m;
}
constexpr int contar(bool (CampoAmostra::*teste)() const)
{
    int n = 0;
    for (const CampoAmostra &c : CamposAmostra)
        n += (c.*teste)() ? 1 : 0;
    return n;
}
} // namespace CamposAmostraDetalhe

// Codes run from 0 (SeqAmostra) to CodigoUltimoCampo; CodigoPrimeiroCampo is the first quantity
// after the sequence number.
constexpr int CodigoPrimeiroCampo = 1;
constexpr int CodigoUltimoCampo = CamposAmostraDetalhe::maiorCodigo();
// How many quantities are exported (the export fields after the "Dados" heading).
constexpr int NumCamposAmostraExportados = CamposAmostraDetalhe::contar(&CampoAmostra::exportado);

// Position of a code in the list; -1 for a code that names no quantity.
constexpr int PosicaoCampoAmostra(int codigo)
{
    for (int i = 0; i < NumCamposAmostra; ++i)
        if (CamposAmostra[size_t(i)].codigo == codigo)
            return i;
    return -1;
}
// The entry of a code; null for a code that names no quantity.
const CampoAmostra *CampoDoCodigo(int codigo);

// Field name of a quantity code (0 gives "SeqAmostra"); empty for a code that names none.
QString NomeCampoAmostra(int codigo);
// Code of a field name (exact, case-sensitive); -1 when it names no sample field.
int CodigoCampoAmostra(const QString &nome);
// Value of the field with that code as a double; 0 for a code that names none.
double ValorCampo(const TAmostra &amostra, int codigo);
// Stores a value into the field with that code; integer fields take it rounded half away from
// zero and saturated to their range. Nothing for a code that names none.
void GravarCampo(TAmostra &amostra, int codigo, double valor);
// True when the field with that code is an integer field (SeqAmostra, FC, DifFC, TempoTotal).
bool CampoInteiro(int codigo);
