#pragma once
// The picture control of a chart: holds the chart bitmap (a 32-bit QImage the renderer draws
// into) and shows it at its top-left corner on white. Reports the pointer position and clicks in
// bitmap pixels, for windows that let the operator point at the chart.
#include <QImage>
#include <QWidget>

class ImagemGrafico : public QWidget
{
    Q_OBJECT
public:
    explicit ImagemGrafico(QWidget *parent = nullptr);

    QImage &bitmap() { return m_bitmap; }
    const QImage &bitmap() const { return m_bitmap; }
    // A new bitmap at the control's current size, cleared to white.
    void limpar();
    // Shows the bitmap's current contents.
    void atualizar() { update(); }

signals:
    void ponteiroMovido(QPoint posicao);
    void clicado(QPoint posicao);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *ev) override;
    void mouseReleaseEvent(QMouseEvent *ev) override;

private:
    QImage m_bitmap;
};
