#pragma once
// The delimited text export: one evaluation (its header lines, then its samples) or many
// evaluations as one table (batch), written in the Windows-1252 code page with CR LF line ends.
//
// File rules:
// - the separator is a tab when the file name's extension is exactly ".txt" (case included),
//   a semicolon for any other name;
// - a value that holds the separator, a CR, an LF or a double quote is written between double
//   quotes with its double quotes doubled, as spreadsheet programs read delimited files; every
//   other value is written as it is (the worked layouts never need quotes);
// - a text value (never a number or a date) that begins with "=", "+", "-", "@", a tab or a CR
//   gets a leading apostrophe, so that a spreadsheet opening the file shows it as text and never
//   runs it as a formula;
// - a character that has no Windows-1252 form stops the export with a message naming the field,
//   the evaluation and the character; it is never replaced;
// - the file is written through ArquivoSaida: never over the database (`arquivoBanco`), its
//   lock or journals, and only renamed into place when every write succeeded, so a failure
//   leaves nothing under the chosen name (and an earlier file there untouched).
#include "results/exportacao_campos.h"
#include "results/exportacao_progresso.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TfrmDM;
struct AvMestreLinha;
struct TAmostra;

// Tab for a name ending exactly in ".txt", semicolon otherwise.
QChar separadorExportacao(const QString &arquivo);

// The text in Windows-1252; nullopt when a character has none, with that character (a whole
// code point) in *invalido.
std::optional<QByteArray> paraWindows1252(QStringView texto, char32_t *invalido = nullptr);

// A value as it stands in a delimited line with that separator (quoted when it must be).
QString celulaDelimitada(const QString &valor, QChar separador);

// A text value as a spreadsheet must take it: with a leading apostrophe when it begins with a
// character that would make it a formula ("=", "+", "-", "@", a tab or a CR); unchanged
// otherwise. Only for text values: a number such as "-3" is written as it is.
QString textoSemFormula(const QString &valor);

// The lines of the text export of one evaluation (without line ends), step by step as the
// operator's export writes them: evaluation names, units and values, an empty line, sample
// names and units, one line per sample; the flags are first restricted to its ergometer.
QStringList linhasExportacaoTexto(const AvMestreLinha &linha, const QList<TAmostra> &amostras,
                                  const ExportFlags &flags, QChar separador);

// Writes the text export of one evaluation to `arquivo`; empty on success, else the operator's
// message. Progress: 5 after the evaluation lines, 10 after its values, 20 after the sample
// headings, one more per sample, and the last 5 once the file is in place.
QString exportarTexto(const AvMestreLinha &linha, const QList<TAmostra> &amostras,
                      const ExportFlags &flags, const QString &arquivo, const QString &arquivoBanco,
                      const Progresso &progresso = {});

// Batch export: many evaluations as one table for statistics packages. One header line (the
// column name of each selected field with its unit: "VE (l/min)", "Carga (watts / km/h)"), no
// units line and no empty lines; then one line per sample with the selected evaluation fields
// in front of the sample fields. Every line has the same number of cells: a field of the other
// ergometer is an empty cell, and an evaluation without samples gives one line with empty
// sample cells (none when only sample fields are selected). The flags are not restricted to an
// ergometer.
// The time is a number of seconds ("Tempo (s)"), so that a spreadsheet or a statistics package
// reads it as a number (a "mm:ss" text is read as a time of day); every other value is the text
// of the single-evaluation export, numbers with the decimal comma.
QStringList cabecalhoLote(const ExportFlags &flags);
// The value text of a sample-level entry in the batch table.
QString textoValorAmostraLote(int indice, const TAmostra &amostra);

struct ResultadoLote {
    bool ok = false;
    QString mensagem; // for the operator, when !ok
    int avaliacoes = 0;
    qint64 linhas = 0; // data lines (the header not counted)
};
// Reads the evaluations' samples from `dm` and never writes over its database. `lidas` is
// called after each evaluation with the number done so far.
ResultadoLote exportarLote(const TfrmDM &dm, const QList<AvMestreLinha> &avaliacoes,
                           const ExportFlags &flags, const QString &arquivo,
                           const std::function<void(int lidas)> &lidas = {});
