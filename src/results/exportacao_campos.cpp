/*
 * Builds the one table of export entries once: a heading, the evaluation fields, a heading, then
 * the exported sample quantities in list order. Each entry's source is resolved once to a row
 * column or a sample code, and values are formatted by the entry's kind of value. Helpers filter
 * entries by ergometer, parse the CLI's number lists and store the chooser's choice in the
 * settings. EscolhaCampos keeps the ticks for one ergometer and turns them into export flags plus
 * the preferences to save.
 */
#include "results/exportacao_campos.h"

#include "core/format.h"
#include "core/settings.h"
#include "data/data_module.h"
#include "data/records.h"
#include "testrun/analise.h"

#include <QStringList>

namespace
{
using N = NivelCampo;
using T = TipoValor;
using E = ErgometroCampo;

// A heading has only its list text: no source, column or unit, and it applies to both ergometers.
CampoExportacao titulo(const char *texto)
{
    return {QString::fromUtf8(texto), {}, {}, {}, N::Titulo, T::Nenhum, E::Todos, {}};
}

CampoExportacao avaliacao(const char *texto, const char *fonte, T tipo)
{
    const QString t = QString::fromUtf8(texto);
    // The caption serves as the chooser text, the column name and the spreadsheet heading alike.
    return {t, QString::fromLatin1(fonte), t, {}, N::Avaliacao, tipo, E::Todos, t};
}

// The export field of a sample quantity: its texts from the quantity list; integers and the
// time as their own kinds of value.
CampoExportacao amostra(const CampoAmostra &c)
{
    const ExportacaoAmostra &e = c.exportacao;
    const QString coluna = QString::fromUtf8(e.coluna);
    // A time is checked first, so it is shown as mm:ss even if the quantity is also an integer.
    const T tipo = c.minutosSegundos ? T::MinutosSegundos : c.inteiro() ? T::Inteiro : T::Numero;
    E ergometro = E::Todos;
    if (c.ergometro == ErgometroAmostra::Ciclo)
        ergometro = E::Ciclo;
    else if (c.ergometro == ErgometroAmostra::Esteira)
        ergometro = E::Esteira;
    // The unit is stored with the cycle's text; for an entry whose unit follows the ergometer,
    // textoListaCampo and unidadeCampo recompute it from the quantity.
    return {e.lista ? QString::fromUtf8(e.lista) : coluna,
            c.nome(),
            coluna,
            e.unidade.texto(true),
            N::Amostra,
            tipo,
            ergometro,
            e.planilha ? QString::fromUtf8(e.planilha) : coluna};
}

// Column index in the evaluation row, or sample field code, of each entry's source (resolved
// once, so a value is not looked up by name for every sample of a batch).
struct Fontes {
    // Zero-initialized; each entry is then set to a row column, a sample code or -1 for a heading.
    std::array<int, NumCamposExportacao> indice{};
    Fontes()
    {
        const auto &campos = camposExportacao();
        for (int i = 0; i < NumCamposExportacao; ++i) {
            const CampoExportacao &c = campos[i];
            if (c.nivel == N::Avaliacao)
                indice[i] = AvMestreLinha::tabela().indice(c.fonte);
            else if (c.nivel == N::Amostra)
                indice[i] = CodigoCampoAmostra(c.fonte);
            else
                indice[i] = -1;
            // A source name that does not resolve is only caught here, and only in debug builds.
            Q_ASSERT(c.nivel == N::Titulo || indice[i] >= 0);
        }
    }
};

const Fontes &fontes()
{
    // Built on first use; its constructor reads camposExportacao, whose own static is built first.
    static const Fontes f;
    return f;
}

bool indiceValido(int i)
{
    return i >= 0 && i < NumCamposExportacao;
}

// The sample quantity of an entry; null for a heading or an evaluation field.
const CampoAmostra *quantidade(int indice)
{
    if (!indiceValido(indice) || camposExportacao()[indice].nivel != N::Amostra)
        return nullptr;
    // The stored index of a sample entry is its sample code, so the quantity comes back from that
    // code.
    return CampoDoCodigo(fontes().indice[indice]);
}
} // namespace

const std::array<CampoExportacao, NumCamposExportacao> &camposExportacao()
{
    // Built once by the lambda; every later call returns the same array.
    static const std::array<CampoExportacao, NumCamposExportacao> campos = [] {
        std::array<CampoExportacao, NumCamposExportacao> r = {
            titulo("--------------------- Avaliação ---------------------"),
            avaliacao("Avaliação", "Avaliacao", T::Inteiro),
            avaliacao("Avaliado", "NomeAval", T::Texto),
            avaliacao("Apelido", "Apelido", T::Texto),
            avaliacao("Modalidade", "Modalidade", T::Texto),
            avaliacao("Posição", "Posicao", T::Texto),
            avaliacao("Grupo", "NomeGrupo", T::Texto),
            avaliacao("Temporada", "Temporada", T::Texto),
            avaliacao("Tipo do Teste", "TipoTeste", T::Texto),
            avaliacao("Tipo do Ergômetro", "TipoErgometro", T::Texto),
            avaliacao("Aquisição da FC", "AquisicaoFC", T::Texto),
            avaliacao("Data", "Data", T::Data),
            avaliacao("Idade", "Idade", T::Inteiro),
            avaliacao("Sexo", "Sexo", T::Texto),
            avaliacao("Peso", "Peso", T::Numero),
            avaliacao("Altura", "Altura", T::Numero),
            avaliacao("FC Repouso", "FCRepouso", T::Inteiro),
            avaliacao("% Gordura", "Gordura", T::Numero),
            avaliacao("Indivíduo", "Individuo", T::Texto),
            avaliacao("FC Limiar", "FCLimiar", T::Inteiro),
            avaliacao("VO2 Máximo", "VO2Maximo", T::Numero),
            avaliacao("Avaliador", "Avaliador", T::Texto),
            avaliacao("Observações", "Obs", T::Texto),
            titulo("----------------------- Dados -----------------------"),
        };
        // The sample fields: the exported quantities in the list's order.
        int i = TituloDados + 1;
        // Sample entries start at 24. With 32 exported quantities, i ends at 24 + 32 = 56 =
        // NumCamposExportacao, which the assert checks, so exportado() must agree with
        // NumCamposAmostraExportados.
        for (const CampoAmostra &c : CamposAmostra)
            if (c.exportado())
                r[size_t(i++)] = amostra(c);
        Q_ASSERT(i == NumCamposExportacao);
        return r;
    }();
    return campos;
}

bool avaliacaoCiclo(const AvMestreLinha &linha)
{
    // The comparison is exact, so any other value, including an empty one, counts as a treadmill.
    return linha.TipoErgometro == TextoCiclo;
}

bool campoDoErgometro(int indice, bool ciclo)
{
    if (!indiceValido(indice))
        return false;
    switch (camposExportacao()[indice].ergometro) {
    case E::Ciclo:
        return ciclo;
    case E::Esteira:
        return !ciclo;
    case E::Todos:
        break;
    }
    return true;
}

QString textoListaCampo(int indice, bool ciclo)
{
    // Only an entry whose unit varies gets composed text: its column, a space and the unit for
    // this ergometer, such as "(km/h)" for entry 25 on a treadmill.
    if (const CampoAmostra *q = quantidade(indice); q && q->exportacao.unidade.variaComErgometro())
        return camposExportacao()[indice].coluna + QLatin1Char(' ') + unidadeCampo(indice, ciclo);
    return indiceValido(indice) ? camposExportacao()[indice].textoLista : QString();
}

QString unidadeCampo(int indice, bool ciclo)
{
    // A sample entry's unit comes from its quantity for the given ergometer; an evaluation entry
    // uses the stored unit.
    if (const CampoAmostra *q = quantidade(indice))
        return q->exportacao.unidade.texto(ciclo);
    return indiceValido(indice) ? camposExportacao()[indice].unidade : QString();
}

ExportFlags restringirAoErgometro(ExportFlags flags, bool ciclo)
{
    // Flags are only cleared, never set, so an entry left off stays off.
    for (int i = 0; i < NumCamposExportacao; ++i)
        flags[i] = flags[i] && campoDoErgometro(i, ciclo);
    return flags;
}

ExportFlags todosOsCampos()
{
    ExportFlags f;
    f.fill(true);
    return f;
}

bool algumCampo(const ExportFlags &flags)
{
    // Headings do not count: flags with only entries 0 and 23 on give false.
    for (int i = 0; i < NumCamposExportacao; ++i)
        if (flags[i] && camposExportacao()[i].nivel != N::Titulo)
            return true;
    return false;
}

QString textoValorAvaliacao(int indice, const AvMestreLinha &linha)
{
    if (!indiceValido(indice) || camposExportacao()[indice].nivel != N::Avaliacao)
        return {};
    // The value is read by its resolved column; a null value gives empty text instead of "0" or a
    // blank date.
    const QVariant v = linha.valor(fontes().indice[indice]);
    if (v.isNull())
        return {};
    switch (camposExportacao()[indice].tipo) {
    case T::Inteiro:
        // Numero goes through Formato::geral, which writes a decimal comma.
        return QString::number(v.toLongLong());
    case T::Numero:
        return Formato::geral(v.toDouble());
    case T::Data:
        return Formato::data(v.toDate());
    default:
        return v.toString();
    }
}

double valorAmostra(int indice, const TAmostra &amostra)
{
    if (!indiceValido(indice) || camposExportacao()[indice].nivel != N::Amostra)
        return 0;
    // A heading or an evaluation entry gives 0 rather than a sample value.
    return ValorCampo(amostra, fontes().indice[indice]);
}

QString textoValorAmostra(int indice, const TAmostra &amostra)
{
    if (!indiceValido(indice) || camposExportacao()[indice].nivel != N::Amostra)
        return {};
    const double v = valorAmostra(indice, amostra);
    switch (camposExportacao()[indice].tipo) {
    case T::Inteiro:
        // The stored double is truncated toward zero: 3.7 is written as "3".
        return QString::number(qint64(v));
    case T::MinutosSegundos:
        return Formato::minutosSegundos(int(v));
    default:
        return Formato::geral(v);
    }
}

std::optional<ExportFlags> lerListaCampos(const QString &lista, QString *erro)
{
    // "all" matches in any case, and surrounding spaces are ignored.
    if (lista.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return todosOsCampos();
    // Flags start off and each listed number sets one, so a repeated number is harmless; the first
    // refused part stops the whole parse.
    ExportFlags f{};
    const QStringList partes = lista.split(QLatin1Char(','));
    for (const QString &p : partes) {
        const std::optional<int> n = Formato::lerInteiro(p);
        if (!n || !indiceValido(*n) || camposExportacao()[*n].nivel == N::Titulo) {
            if (erro)
                *erro = QStringLiteral("Campo \"%1\" inválido: informe números de 1 a %2 e de "
                                       "%3 a %4, separados por vírgula, ou all.")
                            .arg(p.trimmed())
                            .arg(TituloDados - 1)
                            .arg(TituloDados + 1)
                            .arg(NumCamposExportacao - 1);
            return std::nullopt;
        }
        f[*n] = true;
    }
    return f;
}

PreferenciasExportacao lerPreferenciasExportacao()
{
    PreferenciasExportacao p;
    // Only a stored 2 means "Somente"; any other value means all fields.
    p.todos = Settings::lerECOP() != 2;
    for (int i = 0; i < NumCamposExportacao; ++i)
        p.marcados[i] = Settings::lerEC(i);
    return p;
}

void gravarPreferenciasExportacao(const PreferenciasExportacao &p)
{
    // Every EC_i is written, then EC_OP as 1 for all fields or 2 for the selection.
    for (int i = 0; i < NumCamposExportacao; ++i)
        Settings::gravarEC(i, p.marcados[i]);
    Settings::gravarECOP(p.todos ? 1 : 2);
}

EscolhaCampos::EscolhaCampos(bool ciclo, const PreferenciasExportacao &salvas)
    : m_ciclo(ciclo), m_todos(salvas.todos), m_salvas(salvas)
{
    // Disabled entries start unticked even when remembered as yes; m_salvas keeps the remembered
    // ticks for confirmar.
    for (int i = 0; i < NumCamposExportacao; ++i)
        m_marcados[i] = habilitado(i) && salvas.marcados[i];
}

bool EscolhaCampos::habilitado(int indice) const
{
    return campoDoErgometro(indice, m_ciclo);
}

bool EscolhaCampos::marcado(int indice) const
{
    return indiceValido(indice) && m_marcados[indice];
}

void EscolhaCampos::marcar(int indice, bool sim)
{
    // Because disabled entries ignore this, m_marcados never holds a tick for the other ergometer.
    if (habilitado(indice))
        m_marcados[indice] = sim;
}

bool EscolhaCampos::podeConfirmar() const
{
    return m_todos || algumCampo(m_marcados);
}

EscolhaCampos::Confirmacao EscolhaCampos::confirmar() const
{
    Confirmacao c{m_todos ? todosOsCampos() : m_marcados, m_salvas};
    c.gravar.todos = m_todos;
    if (!m_todos)
        c.gravar.marcados = m_marcados;
    return c;
}
