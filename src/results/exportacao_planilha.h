#pragma once
// The spreadsheet export: one evaluation as an .xlsx workbook with a fixed layout of all its
// fields, written with libxlsxwriter.
//
// One sheet, "Avaliação N". Row 1: the 22 evaluation headings (A1:T1 bold, centred and turned
// 90 degrees, U1 bold); row 3: their values as numbers, texts and a date; rows 5 and 6: the
// sample headings and units for the evaluation's ergometer (A5:AE6 bold and centred, row 5
// turned); from row 8: one row per sample, the time as "mm:ss" text and every other field a
// number, columns C to AU with the number format "#,##0.00" (a Brazilian spreadsheet shows it as
// "#.##0,00"). Columns A to AE are as wide as their contents.
#include "results/exportacao_campos.h"
#include "results/exportacao_progresso.h"
#include "results/exportacao_texto.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class TfrmDM;
struct AvMestreLinha;
struct TAmostra;

// The document properties of a workbook: the laboratory as its author (creator) and company,
// the export's time as its creation date and the date of its parts.
struct MetadadosPlanilha {
    QString titulo;
    QString laboratorio;
    QDateTime criada;
};
// The laboratory of the settings and the current time (the title is the export's own).
MetadadosPlanilha metadadosPlanilha();

// "Avaliação " followed by the evaluation number.
QString nomePlanilha(int avaliacao);

// Writes the workbook to `arquivo` through ArquivoSaida (never over the database `arquivoBanco`;
// nothing under that name on failure); empty on success, else the operator's message.
// Progress: 5 after row 3, 10, 15, 20 after the headings, one more per sample, and the last 5
// once the file is in place.
QString exportarPlanilha(const AvMestreLinha &linha, const QList<TAmostra> &amostras,
                         const QString &arquivo, const QString &arquivoBanco,
                         const Progresso &progresso = {});

// The batch table (the rows of exportarLote) as a workbook: one sheet "Avaliações", the header
// row bold and frozen, typed cells (numbers, the date, texts as plain strings, the time in
// seconds), empty cells where the text table has them, columns as wide as their contents. A
// character that a text file cannot hold is kept. Refused (nothing written) when the rows would
// pass the 1 048 576 a sheet holds. Same result and callbacks as exportarLote.
ResultadoLote exportarLotePlanilha(const TfrmDM &dm, const QList<AvMestreLinha> &avaliacoes,
                                   const ExportFlags &flags, const QString &arquivo,
                                   const std::function<void(int lidas)> &lidas = {});
