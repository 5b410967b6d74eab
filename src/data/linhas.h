#pragma once
// The row types of the tables: one struct per table (the evaluation view, persons, groups,
// protocols, protocol stages), a member per column, as the data module (data/data_module.h)
// reads and writes them. Below the database: rows know nothing of a connection.
//
// The evaluation view's row is driven by the evaluation header's field list
// (data/cabecalho_avaliacao.h), which ties each of its members to a column; its operations are
// written beside that list, in data/cabecalho_avaliacao.cpp.
#include <QDate>
#include <QString>
#include <QVariant>
#include <variant>

struct TDados;
namespace Esquema
{
struct Tabela;
}

// A member of a row type, by the types rows hold.
template <class R> using Membro = std::variant<int R::*, double R::*, QString R::*, QDate R::*>;

// A member's value as a QVariant (null for an invalid date), and a QVariant into a member (a date
// from its ISO text, as it is stored).
template <class R> inline QVariant lerMembro(const R &r, const Membro<R> &m)
{
    return std::visit(
        [&r](auto ptr) -> QVariant {
            const auto &v = r.*ptr;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QDate>)
                return v.isValid() ? QVariant(v) : QVariant();
            else
                return QVariant::fromValue(v);
        },
        m);
}

template <class R> inline void gravarMembro(R &r, const Membro<R> &m, const QVariant &valor)
{
    std::visit(
        [&](auto ptr) {
            auto &v = r.*ptr;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>)
                v = valor.toInt();
            else if constexpr (std::is_same_v<T, double>)
                v = valor.toDouble();
            else if constexpr (std::is_same_v<T, QString>)
                v = valor.toString();
            else // dates are stored as ISO text
                v = QDate::fromString(valor.toString(), Qt::ISODate);
        },
        m);
}

// One row of the evaluation view: the stored avmestre columns and the person and group columns
// looked up by the row's Avaliado and Grupo. Its members are tied to their columns by the
// evaluation header's field list (data/cabecalho_avaliacao.h).
struct AvMestreLinha {
    int Avaliacao = 0;
    int Avaliado = 0;
    QString NomeAval;   // lookup
    QString Apelido;    // lookup
    QString Modalidade; // lookup
    QString Posicao;    // lookup
    int Grupo = 0;
    QString NomeGrupo; // lookup
    QString Temporada; // lookup
    int Protocolo = 0;
    QString TipoTeste;     // "MÁXIMO" / "SUBMÁXIMO"
    QString TipoErgometro; // "CICLO" / "ESTEIRA"
    QString AquisicaoFC;   // "AUTOMÁTICA" / "MANUAL"
    QDate Data;
    int Idade = 0;
    QString Sexo;
    double Peso = 0;
    double Altura = 0; // lookup
    int FCRepouso = 0;
    double Gordura = 0;
    QString Individuo;
    int FCLimiar = 0;
    int FCLimiarAmostra = 0;
    double VO2Maximo = 0;
    QString Avaliador;
    QString Obs;
    double CargaMaxAtingida = 0;
    int CargaMaxAmostra = 0;
    double CargaMaxTempoMin = 0;
    int CargaMaxTempoSeg = 0;
    int FCMaxPrevistaCiclo = 0;
    int FCMaxPrevistaEsteira = 0;
    int FCMaximaIdade = 0;
    int FCMaxAtingida = 0;
    int FCMaxAmostra = 0;
    double FatorFCReservaEsteira = 0;
    double FatorFCReservaCiclo = 0;
    double FatorFCReservaTeste = 0;
    double FatorReservaLV2 = 0;
    int AmostrasEstagio = 0;
    double MediaDifFC3m = 0;
    int AmostrasAcrescidas = 0;
    int TotalAmostrasProjetadas = 0;
    int EstagiosAcrescidos = 0;
    double CargaAcrescida = 0;
    double CargaMaxProjetada = 0;
    double CargaKgfmMaxProjetada = 0;
    int TempoAcrescidoSeg = 0;
    double TempoTotalProjetadoMin = 0;
    int TempoTotalProjetadoSeg = 0;
    QString UnidCarga;
    int RPM = 0;

    bool avaliadoEncontrado = false; // the person of Avaliado exists
    bool grupoEncontrado = false;    // the group of Grupo exists

    // The view's columns: those of the field list, in its order (the database's table
    // "avmestre").
    static const Esquema::Tabela &tabela();
    // Value of column i of the view; null for a lookup whose person or group does not exist
    // and for an empty date.
    QVariant valor(int i) const;
    QVariant valor(const QString &coluna) const; // null for an unknown column
    // What the column shows: its display mask with the decimal comma ("72,5", "05/03/2008").
    QString textoExibicao(int i) const;
    QString textoExibicao(const QString &coluna) const;

    // Copies the fields of the evaluation header (data/cabecalho_avaliacao.h) that the record
    // holds: Data becomes the day, Sexo a text without the blank. The other columns stay as they
    // are.
    void lerDeDados(const TDados &dados);
    // The reverse, field by field: Data becomes that day at midnight, Sexo its first character
    // or a blank, numbers that lose their fraction are rounded. Samples untouched.
    void copiarParaDados(TDados &dados) const;
};

struct AvaliadoLinha {
    int Avaliado = 0;
    QString NomeAval;
    QString Apelido;
    QDate Nascimento;
    QString Sexo; // "F" / "M"
    double Altura = 0;
    QString Modalidade;
    QString Posicao;
    QString Observacao;
};

struct GrupoLinha {
    int Grupo = 0;
    QString Nome;
    QString Temporada;
    QString Observacao;
};

struct ProtocoloLinha {
    int Protocolo = 0;
    QString Nome;
    int TipoErgometro = 0; // 1 CICLO, 2 ESTEIRA
    int NumEstagios = 0;
    int TipoEstagio = 0; // 1 Regular, 2 Irregular
    QString UnidCarga;
    int DuracaoTotal = 0;
    int Rpm = 0;
};

struct EstagioLinha {
    int Protocolo = 0;
    int Estagio = 0;
    int Duracao = 0;
    int DuracaoFim = 0;
    double Carga = 0;
    double CargaKgfm = 0;
    double CargaIncr = 0;
    int RPM = 0;
    double Inclinacao = 0;
    double InclinacaoIncr = 0;
};
