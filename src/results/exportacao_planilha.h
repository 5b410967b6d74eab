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
#include "results/exportacao_progresso.h"

#include <QList>
#include <QString>

struct AvMestreLinha;
struct TAmostra;

// "Avaliação " followed by the evaluation number.
QString nomePlanilha(int avaliacao);

// Writes the workbook to `arquivo` through ArquivoSaida (never over the database `arquivoBanco`;
// nothing under that name on failure); empty on success, else the operator's message.
// Progress: 5 after row 3, 10, 15, 20 after the headings, one more per sample, and the last 5
// once the file is in place.
QString exportarPlanilha(const AvMestreLinha &linha, const QList<TAmostra> &amostras,
                         const QString &arquivo, const QString &arquivoBanco,
                         const Progresso &progresso = {});
