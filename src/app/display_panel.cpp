/*
 * Builds the live display panels and an up/down button pair. A `PainelDisplay` is a dark caption
 * strip with a value label below it. Both children are placed by `posicionarFilhos`, which runs on
 * every resize and after `aplicarAlturas` changes the value height and font. The optional toggle
 * button sits on the strip's left edge, and the strip's text margin moves right to make room for
 * it.
 */
#include "app/display_panel.h"

#include "app/display_layout.h"
#include "widgets/caption_strip.h"
#include "widgets/dialog_style.h"
#include "widgets/picture_store.h"

#include <QVBoxLayout>

namespace
{
// A bold fixed-pitch family with a typewriter hint, so the digits keep their width as values
// change.
QFont fonteValor(int pontos)
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setBold(true);
    f.setPointSize(pontos);
    return f;
}
} // namespace

// The value height starts at 80, the heart-rate panel's design height less the caption strip,
// until `aplicarAlturas` sets the column's own.
PainelDisplay::PainelDisplay(const QString &nomePainel, const QString &titulo,
                             const QString &nomeValor, const QString &textoInicial,
                             const QColor &corValor, int fonte, QWidget *parent)
    : QFrame(parent), m_alturaValor(AlturaPainelFC - AlturaFaixaTitulo)
{
    setObjectName(nomePainel);
    aplicarCorFundo(this);
    m_faixa = new FaixaTitulo(titulo, this);
    m_valor = new QLabel(textoInicial, this);
    m_valor->setObjectName(nomeValor);
    m_valor->setAlignment(Qt::AlignCenter);
    m_valor->setAutoFillBackground(true);
    QPalette pal = m_valor->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, corValor);
    m_valor->setPalette(pal);
    m_valor->setFont(fonteValor(fonte));
    resize(Largura, AlturaPainelFC);
}

QString PainelDisplay::titulo() const
{
    return m_faixa->titulo();
}

void PainelDisplay::definirTitulo(const QString &titulo)
{
    m_faixa->setTitulo(titulo);
}

QToolButton *PainelDisplay::adicionarBotaoAlternar(const QString &dica)
{
    m_alternar = new QToolButton(m_faixa);
    m_alternar->setAutoRaise(true);
    m_alternar->setIcon(QIcon(TfrmImagens::imagem(QStringLiteral("imAlternar"), QSize(14, 14))));
    m_alternar->setIconSize(QSize(14, 14));
    m_alternar->setToolTip(dica);
    m_alternar->setToolTipDuration(DuracaoDica);
    m_alternar->setCursor(Qt::PointingHandCursor);
    m_alternar->setFocusPolicy(Qt::NoFocus);
    m_alternar->setGeometry(3, 3, 19, 19);
    // A flat button on the dark strip: the style's light hover face would hide the white
    // picture, so hover and press only lighten the strip a little.
    m_alternar->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; background: transparent; }"
        "QToolButton:hover { background: rgba(255, 255, 255, 50); border-radius: 2px; }"
        "QToolButton:pressed { background: rgba(255, 255, 255, 90); border-radius: 2px; }"));
    // Moves the caption text right so it clears the button placed at the strip's left edge.
    m_faixa->setMargemEsquerda(20);
    return m_alternar;
}

void PainelDisplay::aplicarAlturas(int alturaPainel, int alturaValor, int fonte)
{
    // Negative heights from a very short column become 0. The value height is stored before the
    // resize so any resize event places the label with the new height.
    m_alturaValor = qMax(0, alturaValor);
    m_valor->setFont(fonteValor(fonte));
    resize(Largura, qMax(0, alturaPainel));
    // Called directly as well because resizing to an unchanged size sends no resize event, and a
    // new value height or font alone must still reach the label.
    posicionarFilhos();
}

void PainelDisplay::resizeEvent(QResizeEvent *)
{
    posicionarFilhos();
}

void PainelDisplay::posicionarFilhos()
{
    m_faixa->setGeometry(0, 0, width(), AlturaFaixaTitulo);
    // The label's height is the stored value height, not the panel height minus the strip, so the
    // two can differ.
    m_valor->setGeometry(0, AlturaFaixaTitulo, width(), m_alturaValor);
}

// Two arrow buttons stacked with no margins or spacing, each expanding to half the widget.
// Auto-repeat keeps sending `clicked` while a button is held, and NoFocus leaves keyboard focus
// where it was.
BotaoSobeDesce::BotaoSobeDesce(QWidget *parent) : QWidget(parent)
{
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    m_sobe = new QToolButton(this);
    m_sobe->setArrowType(Qt::UpArrow);
    m_desce = new QToolButton(this);
    m_desce->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_sobe, m_desce}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        coluna->addWidget(b);
    }
    connect(m_sobe, &QToolButton::clicked, this, &BotaoSobeDesce::subir);
    connect(m_desce, &QToolButton::clicked, this, &BotaoSobeDesce::descer);
}
