#include "results/exportacao_campos.h"

#include "app/settings.h"
#include "data/data_module.h"
#include "data/format.h"
#include "data/records.h"
#include "testrun/analise.h"

#include <QStringList>

namespace
{
using N = NivelCampo;
using T = TipoValor;
using E = ErgometroCampo;

CampoExportacao titulo(const char *texto)
{
    return {QString::fromUtf8(texto), {}, {}, {}, N::Titulo, T::Nenhum, E::Todos};
}

CampoExportacao avaliacao(const char *texto, const char *fonte, T tipo)
{
    const QString t = QString::fromUtf8(texto);
    return {t, QString::fromLatin1(fonte), t, {}, N::Avaliacao, tipo, E::Todos};
}

CampoExportacao amostra(const char *texto, const char *fonte, const char *coluna,
                        const char *unidade, T tipo = T::Numero, E ergometro = E::Todos)
{
    return {QString::fromUtf8(texto),
            QString::fromLatin1(fonte),
            QString::fromUtf8(coluna),
            QString::fromUtf8(unidade),
            N::Amostra,
            tipo,
            ergometro};
}

// Entry 25 of the list reads this until the chooser adapts it to the evaluation.
const char *const TextoCargaListaCompleta = "Carga (watts / km/h)";
const QString UnidadeCargaEsteira = QStringLiteral("(km/h)");

// Column index in the evaluation row, or sample field code, of each entry's source (resolved
// once, so a value is not looked up by name for every sample of a batch).
struct Fontes {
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
            Q_ASSERT(c.nivel == N::Titulo || indice[i] >= 0);
        }
    }
};

const Fontes &fontes()
{
    static const Fontes f;
    return f;
}

bool indiceValido(int i)
{
    return i >= 0 && i < NumCamposExportacao;
}
} // namespace

const std::array<CampoExportacao, NumCamposExportacao> &camposExportacao()
{
    static const std::array<CampoExportacao, NumCamposExportacao> campos = {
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
        amostra("Tempo", "TempoTotal", "Tempo", "(min)", T::MinutosSegundos),
        amostra(TextoCargaListaCompleta, "Carga", "Carga", "(watts)"),
        amostra("Carga (kgfm)", "CargaKgfm", "Carga", "(kgfm)", T::Numero, E::Ciclo),
        amostra("Inclinação", "Inclinacao", "Inclinação", "(%)", T::Numero, E::Esteira),
        amostra("Dist. Percorrida na Amostra", "DistanciaPerAmostra", "Dist. Percorrida na Amostra",
                "(m)", T::Numero, E::Esteira),
        amostra("Dist. Percorrida na Esteira", "DistanciaPerEsteira", "Dist. Percorrida na Esteira",
                "(m)", T::Numero, E::Esteira),
        amostra("Velocidade", "Velocidade", "Velocidade", "(m/s)", T::Numero, E::Esteira),
        amostra("Tempo no Km", "TempoKm", "Tempo no Km", "(min)", T::Numero, E::Esteira),
        amostra("VE", "VE", "VE", "(l/min)"),
        amostra("Dif. VE", "DifVE", "Dif. Ve", "(l/min)"),
        amostra("VE Média Minuto", "VEMed", "VE Média Minuto", ""),
        amostra("VE4", "VE4", "VE4", ""),
        amostra("Dif. VE4", "DifVE4", "Dif. VE4", ""),
        amostra("FC", "FC", "FC", "(bpm)", T::Inteiro),
        amostra("Dif. FC", "DifFC", "Dif. FC", "(bpm)", T::Inteiro),
        amostra("% FC Máxima do Teste", "PFCMaxima", "% FC Máxima do Teste", "(%)"),
        amostra("VO2 Relativo pela Carga", "VO2RelCarga", "VO2 Relativo pela Carga",
                "(ml.kg.min-1)"),
        amostra("% VO2 pela FC", "PVO2FC", "% VO2 pela FC", "(%)"),
        amostra("VO2 Relativo pela % FC", "VO2RelFC", "VO2 Relativo pela % FC", "(ml.kg.min-1)"),
        amostra("VO2 Absoluto", "VO2Absoluto", "VO2 Absoluto", "(l.min-1)"),
        amostra("Gasto Energético", "GastoEnergetico", "Gasto Energético", "(kcal)"),
        amostra("VO2 da Massa Magra", "VO2MassaMagra", "VO2 da Massa Magra", "(ml.kgmm.min-1)"),
        amostra("VE/VO2", "VEVO2", "VE/VO2", ""),
        amostra("VE4/VO2", "VE4VO2", "VE4/VO2", ""),
        amostra("R", "R", "R", ""),
        amostra("MET", "MET", "MET", ""),
        amostra("% Glicogênio", "PGlicogenio", "% Glicogênio", "(%)"),
        amostra("% Gordura", "PGordura", "% Gordura", "(%)"),
        amostra("% FC Reserva Teste", "PFCReservaTeste", "% FC Reserva Teste", "(%)"),
        amostra("% FC Máxima Idade", "PFCMaxIdade", "% FC Máxima Idade", "(%)"),
        amostra("% FC Reserva Idade", "PFCReservaIdade", "% FC Reserva Idade", "(%)"),
        amostra("% FC Limiar", "PFCLimiar", "% FC Limiar", "(%)"),
    };
    return campos;
}

bool avaliacaoCiclo(const AvMestreLinha &linha)
{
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
    if (indice == CampoCargaAmostra)
        return QStringLiteral("Carga ") + unidadeCampo(indice, ciclo);
    return indiceValido(indice) ? camposExportacao()[indice].textoLista : QString();
}

QString unidadeCampo(int indice, bool ciclo)
{
    if (indice == CampoCargaAmostra && !ciclo)
        return UnidadeCargaEsteira;
    return indiceValido(indice) ? camposExportacao()[indice].unidade : QString();
}

ExportFlags restringirAoErgometro(ExportFlags flags, bool ciclo)
{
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
    for (int i = 0; i < NumCamposExportacao; ++i)
        if (flags[i] && camposExportacao()[i].nivel != N::Titulo)
            return true;
    return false;
}

QString textoValorAvaliacao(int indice, const AvMestreLinha &linha)
{
    if (!indiceValido(indice) || camposExportacao()[indice].nivel != N::Avaliacao)
        return {};
    const QVariant v = linha.valor(fontes().indice[indice]);
    if (v.isNull())
        return {};
    switch (camposExportacao()[indice].tipo) {
    case T::Inteiro:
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
    return ValorCampo(amostra, fontes().indice[indice]);
}

QString textoValorAmostra(int indice, const TAmostra &amostra)
{
    if (!indiceValido(indice) || camposExportacao()[indice].nivel != N::Amostra)
        return {};
    const double v = valorAmostra(indice, amostra);
    switch (camposExportacao()[indice].tipo) {
    case T::Inteiro:
        return QString::number(qint64(v));
    case T::MinutosSegundos:
        return Formato::minutosSegundos(int(v));
    default:
        return Formato::geral(v);
    }
}

std::optional<ExportFlags> lerListaCampos(const QString &lista, QString *erro)
{
    if (lista.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return todosOsCampos();
    ExportFlags f{};
    const QStringList partes = lista.split(QLatin1Char(','));
    for (const QString &p : partes) {
        const std::optional<int> n = Formato::lerInteiro(p);
        if (!n || !indiceValido(*n) || camposExportacao()[*n].nivel == N::Titulo) {
            if (erro)
                *erro = QStringLiteral("Campo \"%1\" inválido: informe números de 1 a 22 e de "
                                       "24 a 55, separados por vírgula, ou all.")
                            .arg(p.trimmed());
            return std::nullopt;
        }
        f[*n] = true;
    }
    return f;
}

PreferenciasExportacao lerPreferenciasExportacao()
{
    PreferenciasExportacao p;
    p.todos =
        Settings::lerInteiro(Settings::Secao, Settings::Nome::EC_OP, Settings::Padrao::EC_OP) != 2;
    for (int i = 0; i < NumCamposExportacao; ++i)
        p.marcados[i] = Settings::lerBooleano(Settings::Secao, Settings::Nome::EC(i), false);
    return p;
}

void gravarPreferenciasExportacao(const PreferenciasExportacao &p)
{
    for (int i = 0; i < NumCamposExportacao; ++i)
        Settings::gravarBooleano(Settings::Secao, Settings::Nome::EC(i), p.marcados[i]);
    Settings::gravarInteiro(Settings::Secao, Settings::Nome::EC_OP, p.todos ? 1 : 2);
}

EscolhaCampos::EscolhaCampos(bool ciclo, const PreferenciasExportacao &salvas)
    : m_ciclo(ciclo), m_todos(salvas.todos), m_salvas(salvas)
{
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
