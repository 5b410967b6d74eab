#pragma once
// The browser's selection criteria as the operator edits them: what the criterion dialog shows
// for a field, what its answer does to the list, and criteria written as text "CAMPO=TEXTO" (the
// command line), where TEXTO is the stored form: the kind digit, then the value.
#include "data/record_filter.h"

#include <QString>
#include <optional>

// How the criterion dialog closed.
enum class RespostaCriterio { Confirmar, Cancelar, Remover };

// What the dialog shows for a field: the kind (0..4, the list position) and the value.
struct CriterioCampo {
    int tipo = int(OperadorCriterio::IgualA);
    QString valor;
};

// The field's stored criterion split into kind and value; nothing when the field has none. A
// stored kind outside 0..4 shows as "Igual a".
std::optional<CriterioCampo> CriterioDoCampo(const ListaCriterios &criterios, const QString &campo);

// Why the kind cannot compare the value on this field, in Portuguese; nothing when it can. "Igual
// a", "Maior ou Igual que" and "Menor ou Igual que" on a number field (the age and the height
// included) need a number (a whole one for whole-number fields), on the date a date
// "dd/mm/aaaa"; "Inicia com" and "Contem" take any text.
std::optional<QString> ProblemaValorCriterio(const QString &campo, int tipo, const QString &valor);

// After the dialog: a value that is blank once trimmed removes the field's criterion whatever
// the button; otherwise "&Confirmar" stores kind and value (upper case, trimmed) in place of any
// earlier one, "&Remover este Critério" removes it and "C&ancelar" changes nothing. A value that
// "&Confirmar" cannot use (ProblemaValorCriterio) changes nothing: its problem is returned, for
// the window to show, instead of a list emptied (or a criterion dropped) without a word.
std::optional<QString> AplicarRespostaCriterio(ListaCriterios &criterios, const QString &campo,
                                               RespostaCriterio resposta, int tipo,
                                               const QString &valor);

// "CAMPO=TEXTO": CAMPO a field of the evaluation view (case ignored), TEXTO a kind digit 0..4
// followed by a non-blank value. The pair as the list stores it ("avMestreNomeAval",
// "2SILVA"), or the reason it is refused in *erro.
struct ParCriterio {
    QString nome;
    QString valor;
};
std::optional<ParCriterio> LerCriterioTexto(const QString &texto, QString *erro);
