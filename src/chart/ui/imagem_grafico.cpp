/*
 * Holds the chart bitmap and paints it at the top-left over a white fill. It emits the pointer
 * position on every move and a click on each left-button release inside the control.
 */
#include "chart/ui/imagem_grafico.h"

#include <QMouseEvent>
#include <QPainter>

ImagemGrafico::ImagemGrafico(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImagemGrafico::limpar()
{
    // expandedTo keeps the bitmap at least 1 by 1, so a control not yet laid out still gets a
    // valid image.
    m_bitmap = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    m_bitmap.fill(Qt::white);
}

void ImagemGrafico::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_bitmap.isNull())
        p.drawImage(0, 0, m_bitmap);
}

void ImagemGrafico::mouseMoveEvent(QMouseEvent *ev)
{
    emit ponteiroMovido(ev->position().toPoint());
}

void ImagemGrafico::mouseReleaseEvent(QMouseEvent *ev)
{
    if (ev->button() == Qt::LeftButton && rect().contains(ev->position().toPoint()))
        emit clicado(ev->position().toPoint());
}
