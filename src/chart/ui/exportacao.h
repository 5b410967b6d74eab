#pragma once
// Export of a chart picture to a file: the four types of the save dialog ("JPG", "Bitmap" and
// the two vector types SVG and PDF, which hold the chart drawn as vectors at the picture's size)
// and the rule that the file's extension always follows the chosen type.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;

// Draws the chart as vectors through the painter into (0, 0) .. the picture's size.
using DesenhoVetorial = std::function<void(QPainter &)>;

enum TipoExportacao { ExportarJpg = 1, ExportarBmp = 2, ExportarSvg = 3, ExportarPdf = 4 };

// The save dialog's type list, in type order 1..4.
QStringList filtrosExportacao();
// ".jpg", ".bmp", ".svg" or ".pdf"; ".jpg" for an unknown type.
QString extensaoExportacao(int tipo);
// The name with its extension replaced by the type's (added when it has none).
QString trocarExtensao(const QString &nome, int tipo);

struct ResultadoExportacao {
    QString arquivo; // the file written; empty when nothing was written
    QString erro;    // the operator's message when nothing was written
};

// Writes the picture (as an ordinary opaque bitmap) under `nome` with the type's extension:
// JPEG at quality 100, BMP, or an SVG / PDF page of the picture's size with the chart drawn by
// `vetorial` (lines, dots and text as vectors; without it, the picture drawn at (0, 0)). The file
// is made in memory and checked (an SVG or PDF that came out empty or cut short is an error),
// then written whole through ArquivoSaida: never over the database `arquivoBanco`, its lock or
// journals, and never a partial file under the name.
ResultadoExportacao exportarImagem(const QImage &imagem, const QString &nome, int tipo,
                                   const QString &arquivoBanco,
                                   const DesenhoVetorial &vetorial = {});
