#pragma once
// The evaluation header: the one list of its fields. Each field is one column of the evaluation
// view (avmestre with the person and group lookups) and names the member of the view's row
// (AvMestreLinha) that holds it and, when the evaluation record has it too, how it is copied to
// and from that record (TDados). The list drives the schema of the table, the row's SELECT,
// INSERT and UPDATE with their binding, reading a row, its display texts and both copies between
// the row and the record: a field is added or changed here and nowhere else (the two structs
// only declare the members the list points to).
//
// Fields of the record that have no column (NumAmostras, CargaIncrAmostra) are not in the list;
// columns that the record does not hold (the protocol's code, cadence and load unit, the
// analysis's texts, the age-predicted maximum, the lookups but Altura) are copied neither way.
#include "data/esquema.h"
#include "data/linhas.h"

#include <QDate>
#include <QList>
#include <QString>
#include <variant>

struct TDados;

struct CampoCabecalho {
    Esquema::Coluna coluna;
    Membro<AvMestreLinha> linha;
    // Both empty for a column that the record does not hold.
    void (*deDados)(const TDados &dados, AvMestreLinha &linha) = nullptr;
    void (*paraDados)(const AvMestreLinha &linha, TDados &dados) = nullptr;

    bool temDados() const { return deDados != nullptr; }
};

// The fields in the view's column order (which is also the stored columns' order).
const QList<CampoCabecalho> &CamposCabecalho();

// The stored fields of two rows are equal: what tells whether an evaluation is still as it was
// read. The lookups are not compared (they belong to the person and the group); numbers compare
// as read back from the same engine, a NaN equal to a NaN.
bool MesmosCamposGravados(const AvMestreLinha &a, const AvMestreLinha &b);
