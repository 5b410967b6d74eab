#include "chart/ui/exportacao.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>

QStringList filtrosExportacao()
{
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
    const qsizetype barra =
        std::max(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\')));
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    const QString base = ponto > barra ? nome.left(ponto) : nome;
    return base + extensaoExportacao(tipo);
}

namespace
{
bool gravarVetorial(QPaintDevice &destino, const QImage &imagem)
{
    QPainter p;
    if (!p.begin(&destino))
        return false;
    p.drawImage(0, 0, imagem);
    return p.end();
}

bool gravarSvg(const QImage &imagem, const QString &arquivo)
{
    QSvgGenerator svg;
    svg.setFileName(arquivo);
    svg.setSize(imagem.size());
    svg.setViewBox(QRect(QPoint(0, 0), imagem.size()));
    svg.setTitle(QStringLiteral("Gráfico"));
    return gravarVetorial(svg, imagem);
}

bool gravarPdf(const QImage &imagem, const QString &arquivo)
{
    {
        // The writer opens the file only when painting starts; check it can be created first.
        QFile teste(arquivo);
        if (!teste.open(QIODevice::WriteOnly))
            return false;
    }
    QPdfWriter pdf(arquivo);
    pdf.setResolution(72); // one picture pixel per point
    pdf.setPageSize(QPageSize(QSizeF(imagem.size()), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(QStringLiteral("Gráfico"));
    pdf.setCreator(QStringLiteral("Ventrix"));
    return gravarVetorial(pdf, imagem);
}
} // namespace

QString exportarImagem(const QImage &imagem, const QString &nome, int tipo)
{
    if (tipo < ExportarJpg || tipo > ExportarPdf)
        tipo = ExportarJpg;
    const QString arquivo = trocarExtensao(nome, tipo);
    const QImage bitmap = imagem.convertToFormat(QImage::Format_RGB32);
    bool ok = false;
    switch (tipo) {
    case ExportarJpg:
        ok = bitmap.save(arquivo, "JPG", 100);
        break;
    case ExportarBmp:
        ok = bitmap.save(arquivo, "BMP");
        break;
    case ExportarSvg:
        ok = gravarSvg(bitmap, arquivo);
        break;
    case ExportarPdf:
        ok = gravarPdf(bitmap, arquivo);
        break;
    }
    return ok ? arquivo : QString();
}
