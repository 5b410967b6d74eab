/*
 * Paints a caption strip from three picture-store pieces and caches the assembled background in a
 * pixmap that is rebuilt only when the size changes. It then draws the title over the pixmap,
 * centred and elided.
 */
#include "widgets/caption_strip.h"

#include "widgets/picture_store.h"

#include <QPainter>

namespace
{
constexpr int LarguraCanto = 2;
constexpr int AlturaFaixa = 25;
} // namespace

FaixaTitulo::FaixaTitulo(const QString &titulo, QWidget *parent, Pecas pecas)
    : QWidget(parent), m_titulo(titulo),
      m_prefixoPecas(pecas == Pecas::Grupo ? QStringLiteral("imGrupo")
                                           : QStringLiteral("imMoldura"))
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(16);
    f.setBold(true);
    setFont(f);
    setFixedHeight(AlturaFaixa);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FaixaTitulo::setTitulo(const QString &titulo)
{
    m_titulo = titulo;
    update();
}

void FaixaTitulo::setMargemEsquerda(int px)
{
    m_margemEsquerda = px;
    update();
}

QSize FaixaTitulo::sizeHint() const
{
    return QSize(176, AlturaFaixa);
}

void FaixaTitulo::resizeEvent(QResizeEvent *)
{
    // Dropping the cache makes the next paint rebuild it at the new size.
    m_fundo = QPixmap();
}

void FaixaTitulo::paintEvent(QPaintEvent *)
{
    // The cache is rebuilt when empty or when its device-independent size differs from the widget.
    // It is made at the device pixel ratio so it stays sharp on scaled screens.
    if (m_fundo.isNull() || m_fundo.deviceIndependentSize().toSize() != size()) {
        const qreal escala = devicePixelRatioF();
        m_fundo = QPixmap(size() * escala);
        m_fundo.setDevicePixelRatio(escala);
        m_fundo.fill(Qt::transparent);
        QPainter p(&m_fundo);
        // Example: a width of 176 puts the corners at 0–2 and 174–176, with a centre 172 wide. A
        // width under 4 gives a zero-wide centre.
        const int centro = qMax(0, width() - 2 * LarguraCanto);
        TfrmImagens::desenhar(p, m_prefixoPecas + QStringLiteral("_canto_esq"),
                              QRectF(0, 0, LarguraCanto, height()));
        TfrmImagens::desenhar(p, m_prefixoPecas + QStringLiteral("_centro"),
                              QRectF(LarguraCanto, 0, centro, height()));
        TfrmImagens::desenhar(p, m_prefixoPecas + QStringLiteral("_canto_dir"),
                              QRectF(LarguraCanto + centro, 0, LarguraCanto, height()));
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_fundo);
    p.setPen(Qt::white);
    p.setFont(font());
    // The left margin narrows the text rectangle, so the caption centres in the space left and
    // ends with an ellipsis when it is wider.
    const QRect texto = rect().adjusted(m_margemEsquerda, 0, 0, 0);
    p.drawText(texto, Qt::AlignCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(m_titulo, Qt::ElideRight, texto.width()));
}
