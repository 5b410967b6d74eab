/*
 * Maps the four export types to dialog filters and extensions, and writes a chart picture as JPG,
 * BMP, SVG or PDF. exportarImagem settles the type, forces the name's extension and converts the
 * picture to opaque RGB32. It then either hands the picture to gravarImagem or builds a whole SVG
 * or PDF document in memory through desenharEm, which paints the vector drawing when one is given
 * and the bitmap otherwise.
 */
#include "chart/ui/exportacao.h"

#include "chart/imagem_arquivo.h"
#include "core/arquivo_saida.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>

QStringList filtrosExportacao()
{
    // The order matters: entry i of this list is type i + 1, which is how the viewer turns the
    // chosen filter back into a type.
    return {QStringLiteral("JPG (*.jpg)"), QStringLiteral("Bitmap (*.bmp)"),
            QStringLiteral("SVG (*.svg)"), QStringLiteral("PDF (*.pdf)")};
}

QString extensaoExportacao(int tipo)
{
    switch (tipo) {
    case ExportarBmp:
        return QStringLiteral(".bmp");
    case ExportarSvg:
        return QStringLiteral(".svg");
    case ExportarPdf:
        return QStringLiteral(".pdf");
    default:
        return QStringLiteral(".jpg");
    }
}

QString trocarExtensao(const QString &nome, int tipo)
{
    // A dot only starts an extension when it comes after the last separator of either kind. For
    // example, "a.b/c" has barra 3 and ponto 1, so it becomes "a.b/c.jpg"; "graf.png" with type 3
    // becomes "graf.svg".
    const qsizetype barra =
        std::max(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\')));
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    const QString base = ponto > barra ? nome.left(ponto) : nome;
    return base + extensaoExportacao(tipo);
}

namespace
{
bool desenharEm(QPaintDevice &destino, const QImage &imagem, const DesenhoVetorial &vetorial)
{
    QPainter p;
    if (!p.begin(&destino))
        return false;
    if (vetorial)
        vetorial(p);
    else
        p.drawImage(0, 0, imagem);
    return p.end();
}

// A whole SVG document: the generator writes it at the end of painting.
QByteArray svgDe(const QImage &imagem, const DesenhoVetorial &vetorial)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(imagem.size());
    svg.setViewBox(QRect(QPoint(0, 0), imagem.size()));
    svg.setTitle(QStringLiteral("Gráfico"));
    // A document without the XML header or the closing svg tag is treated as not generated, so a
    // cut-short SVG never reaches the disk.
    if (!desenharEm(svg, imagem, vetorial) || !bytes.startsWith("<?xml") ||
        !bytes.trimmed().endsWith("</svg>"))
        return {};
    return bytes;
}

// A whole PDF document of one page: header at the start, end-of-file mark at the end.
QByteArray pdfDe(const QImage &imagem, const DesenhoVetorial &vetorial)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(72); // one picture pixel per point
        pdf.setPageSize(QPageSize(QSizeF(imagem.size()), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QStringLiteral("Gráfico"));
        pdf.setCreator(QStringLiteral("Ventrix"));
        if (!desenharEm(pdf, imagem, vetorial))
            return {};
    }
    if (!bytes.startsWith("%PDF-") || !bytes.trimmed().endsWith("%%EOF"))
        return {};
    return bytes;
}
} // namespace

ResultadoExportacao exportarImagem(const QImage &imagem, const QString &nome, int tipo,
                                   const QString &arquivoBanco, const DesenhoVetorial &vetorial)
{
    // An out-of-range type is written as JPG, the same extension extensaoExportacao gives it.
    if (tipo < ExportarJpg || tipo > ExportarPdf)
        tipo = ExportarJpg;
    const QString arquivo = trocarExtensao(nome, tipo);
    // RGB32 drops the alpha channel. The SVG and PDF page size is also taken from this bitmap.
    const QImage bitmap = imagem.convertToFormat(QImage::Format_RGB32);
    QString erro;
    switch (tipo) {
    case ExportarJpg:
        erro = gravarImagem(bitmap, arquivo, "JPG", 100, arquivoBanco);
        break;
    case ExportarBmp:
        erro = gravarImagem(bitmap, arquivo, "BMP", -1, arquivoBanco);
        break;
    case ExportarSvg:
    case ExportarPdf: {
        const QByteArray documento =
            tipo == ExportarSvg ? svgDe(bitmap, vetorial) : pdfDe(bitmap, vetorial);
        // An empty document becomes the error here; otherwise the error is whatever
        // gravarArquivoSaida returns, which is empty on success.
        erro =
            documento.isEmpty()
                ? mensagemFalhaGravacao(arquivo, QStringLiteral("o documento não pôde ser gerado"))
                : gravarArquivoSaida(arquivo, arquivoBanco, documento);
        break;
    }
    }
    if (!erro.isEmpty())
        return {QString(), erro};
    return {arquivo, QString()};
}
