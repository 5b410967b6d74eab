/*
 * Defines the single list of evaluation header fields and what the row type derives from it. The
 * list is built once, on the first call to CamposCabecalho. AvMestreLinha::tabela copies its
 * columns in the same order, so column i of the table and entry i of the list describe the same
 * member, which valor and textoExibicao rely on. Each entry either names only a row member or also
 * carries two converter functions. lerDeDados and copiarParaDados apply those converters entry by
 * entry between the row and a TDados record.
 */
#include "data/cabecalho_avaliacao.h"

#include "core/data_hora.h"
#include "data/records.h"
#include "data/tamanho_obs.h"

#include <cmath>
#include <type_traits>

namespace
{
// A value of the record into the row's member and back, one overload per pair of types that
// occurs (a pair without one does not compile). Numbers that lose their fraction are rounded
// half away from zero and saturated; a blank sex is an empty text.
void converter(int &destino, int valor)
{
    destino = valor;
}
// A quint16 always fits in an int, so it widens without loss.
void converter(int &destino, quint16 valor)
{
    destino = valor;
}
void converter(int &destino, double valor)
{
    // Worked through the rounding rule above: 72.5 gives 73, -72.5 gives -73, and a value beyond
    // int's range gives its limit.
    destino = Saturar<int>(valor);
}
void converter(quint16 &destino, int valor)
{
    // A negative int lands on 0 and an int above 65535 lands on 65535, the limits of quint16.
    destino = Saturar<quint16>(valor);
}
void converter(double &destino, double valor)
{
    destino = valor;
}
void converter(double &destino, int valor)
{
    // Every int is exactly representable in a double, so nothing is lost.
    destino = valor;
}
void converter(QString &destino, const QString &valor)
{
    destino = valor;
}
void converter(QString &destino, QChar valor)
{
    // trimmed drops any whitespace character, not only a space, so every blank QChar ends up as an
    // empty text.
    destino = QString(valor).trimmed();
}
void converter(QChar &destino, const QString &valor)
{
    // This is the reverse of the QChar-to-text case: an empty text goes back as a space, so ' '
    // becomes "" and then ' ' again. A longer text keeps only its first character, e.g. "MF" gives
    // 'M'.
    destino = valor.isEmpty() ? QLatin1Char(' ') : valor.at(0);
}
void converter(QDate &destino, double valor)
{
    destino = paraData(valor); // the day
}
void converter(double &destino, const QDate &valor)
{
    destino = deData(valor); // midnight of that day
}

// A field held by the row only (Dado omitted) or by the row and the record.
template <auto Linha, auto Dado = nullptr> CampoCabecalho campo(Esquema::Coluna coluna)
{
    // Dado defaults to nullptr, whose type std::nullptr_t is what this tests. Such a field gets no
    // converters, so temDados is false and both copies skip it. Otherwise the two lambdas capture
    // nothing, because the member pointers are template arguments, and so they convert to the
    // plain function pointers deDados and paraDados. converter's overload is chosen from the two
    // members' types.
    if constexpr (std::is_null_pointer_v<decltype(Dado)>)
        return {std::move(coluna), Linha};
    else
        return {std::move(coluna), Linha,
                [](const TDados &d, AvMestreLinha &l) { converter(l.*Linha, d.*Dado); },
                [](const AvMestreLinha &l, TDados &d) { converter(d.*Dado, l.*Linha); }};
}

// Plain == says NaN differs from NaN, which would report an unchanged row holding NaN as altered.
// Being a non-template, this overload wins over the template below for two doubles.
bool iguais(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Any other member type compares with its own operator==.
template <class T> bool iguais(const T &a, const T &b)
{
    return a == b;
}

Esquema::Coluna idade()
{
    // inteiro supplies the name and the format; the type is then narrowed to Inteiro16, and every
    // other property inteiro set is kept.
    Esquema::Coluna c = Esquema::inteiro("Idade", QStringLiteral("##0"));
    c.tipo = Esquema::Tipo::Inteiro16;
    return c;
}
} // namespace

const QList<CampoCabecalho> &CamposCabecalho()
{
    // Built once, on the first call, by an immediately invoked lambda. C++ makes that first
    // initialisation thread-safe, and later calls return the same list.
    static const QList<CampoCabecalho> campos = [] {
        using namespace Esquema;
        using L = AvMestreLinha;
        using D = TDados;
        // Formats shared by several columns: #00 for the FC values and ##0.0 for Peso and Gordura.
        const QString f00 = QStringLiteral("#00");
        const QString f0_0 = QStringLiteral("##0.0");
        // Entry order is the column order of the table and of valor's index. Entries given only an
        // &L:: pointer, such as the lookups, Protocolo, FCMaximaIdade, UnidCarga and RPM, are
        // never copied to or from the record. Altura is both a lookup and copied.
        return QList<CampoCabecalho>{
            campo<&L::Avaliacao, &D::Avaliacao>(
                inteiro("Avaliacao", QStringLiteral("####0"), QStringLiteral("Avaliação"))),
            campo<&L::Avaliado, &D::Avaliado>(inteiro("Avaliado")),
            campo<&L::NomeAval>(consulta(texto("NomeAval", 40, QStringLiteral("Avaliado")),
                                         Origem::Avaliado, "NomeAval")),
            campo<&L::Apelido>(consulta(texto("Apelido", 15), Origem::Avaliado, "Apelido")),
            campo<&L::Modalidade>(
                consulta(texto("Modalidade", 20), Origem::Avaliado, "Modalidade")),
            campo<&L::Posicao>(consulta(texto("Posicao", 15, QStringLiteral("Posição")),
                                        Origem::Avaliado, "Posicao")),
            campo<&L::Grupo, &D::Grupo>(inteiro("Grupo")),
            campo<&L::NomeGrupo>(
                consulta(texto("NomeGrupo", 15, QStringLiteral("Grupo")), Origem::Grupo, "Nome")),
            campo<&L::Temporada>(consulta(texto("Temporada", 20), Origem::Grupo, "Temporada")),
            campo<&L::Protocolo>(inteiro("Protocolo")),
            campo<&L::TipoTeste>(texto("TipoTeste", 9, QStringLiteral("Tipo do Teste"))),
            campo<&L::TipoErgometro>(
                texto("TipoErgometro", 7, QStringLiteral("Tipo do Ergômetro"))),
            campo<&L::AquisicaoFC>(texto("AquisicaoFC", 10, QStringLiteral("Aquisição da FC"))),
            campo<&L::Data, &D::Data>(data("Data")),
            campo<&L::Idade, &D::Idade>(idade()),
            campo<&L::Sexo, &D::Sexo>(texto("Sexo", 1)),
            campo<&L::Peso, &D::Peso>(real("Peso", f0_0)),
            // A lookup of the person that the record holds as well.
            campo<&L::Altura, &D::Altura>(
                consulta(real("Altura", QStringLiteral("0.00")), Origem::Avaliado, "Altura")),
            campo<&L::FCRepouso, &D::FCRepouso>(
                inteiro("FCRepouso", f00, QStringLiteral("FC Repouso"))),
            campo<&L::Gordura, &D::Gordura>(real("Gordura", f0_0, QStringLiteral("% Gordura"))),
            campo<&L::Individuo, &D::Individuo>(
                texto("Individuo", 11, QStringLiteral("Indivíduo"))),
            campo<&L::FCLimiar, &D::FCLimiar>(
                inteiro("FCLimiar", f00, QStringLiteral("FC Limiar"))),
            campo<&L::FCLimiarAmostra, &D::FCLimiarAmostra>(oculta(inteiro("FCLimiarAmostra"))),
            campo<&L::VO2Maximo, &D::VO2Maximo>(
                real("VO2Maximo", QStringLiteral("###0.0"), QStringLiteral("VO2 Máximo"))),
            campo<&L::Avaliador, &D::Avaliador>(texto("Avaliador", 40)),
            campo<&L::Obs, &D::Obs>(texto("Obs", TamanhoObs, QStringLiteral("Observações"))),
            campo<&L::CargaMaxAtingida, &D::CargaMaxAtingida>(oculta(real("CargaMaxAtingida"))),
            campo<&L::CargaMaxAmostra, &D::CargaMaxAmostra>(oculta(inteiro("CargaMaxAmostra"))),
            campo<&L::CargaMaxTempoMin, &D::CargaMaxTempoMin>(oculta(real("CargaMaxTempoMin"))),
            campo<&L::CargaMaxTempoSeg, &D::CargaMaxTempoSeg>(oculta(inteiro("CargaMaxTempoSeg"))),
            campo<&L::FCMaxPrevistaCiclo, &D::FCMaxPrevistaCiclo>(
                oculta(inteiro("FCMaxPrevistaCiclo"))),
            campo<&L::FCMaxPrevistaEsteira, &D::FCMaxPrevistaEsteira>(
                oculta(inteiro("FCMaxPrevistaEsteira"))),
            campo<&L::FCMaximaIdade>(oculta(inteiro("FCMaximaIdade", f00))),
            campo<&L::FCMaxAtingida, &D::FCMaxAtingida>(oculta(inteiro("FCMaxAtingida"))),
            campo<&L::FCMaxAmostra, &D::FCMaxAmostra>(oculta(inteiro("FCMaxAmostra"))),
            campo<&L::FatorFCReservaEsteira, &D::FatorFCReservaEsteira>(
                oculta(real("FatorFCReservaEsteira"))),
            campo<&L::FatorFCReservaCiclo, &D::FatorFCReservaCiclo>(
                oculta(real("FatorFCReservaCiclo"))),
            campo<&L::FatorFCReservaTeste, &D::FatorFCReservaTeste>(
                oculta(real("FatorFCReservaTeste"))),
            campo<&L::FatorReservaLV2, &D::FatorReservaLV2>(oculta(real("FatorReservaLV2"))),
            campo<&L::AmostrasEstagio, &D::AmostrasEstagio>(oculta(inteiro("AmostrasEstagio"))),
            campo<&L::MediaDifFC3m, &D::MediaDifFC3m>(oculta(real("MediaDifFC3m"))),
            campo<&L::AmostrasAcrescidas, &D::AmostrasAcrescidas>(
                oculta(inteiro("AmostrasAcrescidas"))),
            campo<&L::TotalAmostrasProjetadas, &D::TotalAmostrasProjetadas>(
                oculta(inteiro("TotalAmostrasProjetadas"))),
            campo<&L::EstagiosAcrescidos, &D::EstagiosAcrescidos>(
                oculta(inteiro("EstagiosAcrescidos"))),
            campo<&L::CargaAcrescida, &D::CargaAcrescida>(oculta(real("CargaAcrescida"))),
            campo<&L::CargaMaxProjetada, &D::CargaMaxProjetada>(oculta(real("CargaMaxProjetada"))),
            campo<&L::CargaKgfmMaxProjetada, &D::CargaKgfmMaxProjetada>(
                oculta(real("CargaKgfmMaxProjetada"))),
            campo<&L::TempoAcrescidoSeg, &D::TempoAcrescidoSeg>(
                oculta(inteiro("TempoAcrescidoSeg"))),
            campo<&L::TempoTotalProjetadoMin, &D::TempoTotalProjetadoMin>(
                oculta(real("TempoTotalProjetadoMin"))),
            campo<&L::TempoTotalProjetadoSeg, &D::TempoTotalProjetadoSeg>(
                oculta(inteiro("TempoTotalProjetadoSeg"))),
            campo<&L::UnidCarga>(oculta(texto("UnidCarga", 5, QStringLiteral("Unidade da Carga")))),
            campo<&L::RPM>(inteiro("RPM")),
        };
    }();
    // A reference to the static list, valid for the rest of the program.
    return campos;
}

bool MesmosCamposGravados(const AvMestreLinha &a, const AvMestreLinha &b)
{
    for (const CampoCabecalho &c : CamposCabecalho()) {
        // Columns whose armazenada() is false are skipped, so only what the table stores decides
        // equality.
        if (!c.coluna.armazenada())
            continue;
        // c.linha holds one of several member-pointer types. std::visit calls the lambda with the
        // one it holds, so a.*membro has the member's own type and the matching iguais overload is
        // picked at compile time.
        const bool mesmo =
            std::visit([&](auto membro) { return iguais(a.*membro, b.*membro); }, c.linha);
        // Stops at the first difference; with no stored field at all, the rows count as equal.
        if (!mesmo)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// AvMestreLinha

const Esquema::Tabela &AvMestreLinha::tabela()
{
    // Table avmestre, keyed by Avaliacao, is built once. Columns are appended in list order, so
    // colunas[i] is CamposCabecalho()[i].coluna for every i.
    static const Esquema::Tabela t = [] {
        Esquema::Tabela r{QStringLiteral("avmestre"), {}, {QStringLiteral("Avaliacao")}};
        for (const CampoCabecalho &c : CamposCabecalho())
            r.colunas << c.coluna;
        return r;
    }();
    return t;
}

QVariant AvMestreLinha::valor(int i) const
{
    const auto &cols = tabela().colunas;
    // Any index outside the columns, negative or too large, gives a null QVariant.
    if (i < 0 || i >= cols.size())
        return {};
    const Esquema::Coluna &c = cols[i];
    // A lookup column whose person or group row was not found reads as null, not as whatever the
    // member holds. lerAvMestre sets both flags from the query that read the row.
    if ((c.origem == Esquema::Origem::Avaliado && !avaliadoEncontrado) ||
        (c.origem == Esquema::Origem::Grupo && !grupoEncontrado))
        return {};
    // Index i is valid in CamposCabecalho because the table was built from that list in the same
    // order.
    return lerMembro(*this, CamposCabecalho()[i].linha);
}

QVariant AvMestreLinha::valor(const QString &coluna) const
{
    // indice maps the name to a position; whatever it gives for an unknown name then goes through
    // the same range check.
    return valor(tabela().indice(coluna));
}

QString AvMestreLinha::textoExibicao(int i) const
{
    // Checked here as well because colunas[i] is used before valor would check the index.
    if (i < 0 || i >= tabela().colunas.size())
        return {};
    // The column formats the value, e.g. with a format such as ##0.0; a null value from a missing
    // lookup is passed as it is.
    return Esquema::textoExibicao(tabela().colunas[i], valor(i));
}

QString AvMestreLinha::textoExibicao(const QString &coluna) const
{
    return textoExibicao(tabela().indice(coluna));
}

void AvMestreLinha::lerDeDados(const TDados &d)
{
    // Only fields with converters are written. Row-only fields keep what the row held before, so a
    // row's lookups survive a read from the record.
    for (const CampoCabecalho &c : CamposCabecalho())
        if (c.temDados())
            c.deDados(d, *this);
}

void AvMestreLinha::copiarParaDados(TDados &d) const
{
    // Only record members reached by a converter change; record fields outside the list are left
    // as they were.
    for (const CampoCabecalho &c : CamposCabecalho())
        if (c.temDados())
            c.paraDados(*this, d);
}
