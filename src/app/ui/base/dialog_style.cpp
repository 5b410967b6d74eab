/*
 * Gives every window the shared background colour and dialog frame, and places dialogs over the
 * main window. The main window is kept in a guarded pointer, and every placement function falls
 * back to it when no window is passed. prepararDialogo styles a dialog at once but defers its
 * placement to a one-shot event filter. On the first Show, that filter runs posicionarDialogo: it
 * measures the main window's client area and chart child, computes the spot with posicaoDialogo
 * and pulls it back onto the screen with naTela.
 */
#include "app/ui/base/dialog_style.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace
{
// Becomes null by itself when the registered window is destroyed, so the fallbacks then see no
// main window instead of a dangling one.
QPointer<QWidget> g_janelaPrincipal;

// Height of the main window's client area as the placement rule means it: the inner window
// without its menu bar (caption and borders are already outside the widget's geometry).
int alturaCliente(QWidget *main)
{
    // Example: a 700 px tall main window with a visible 22 px menu bar gives 678; a hidden menu
    // bar is not subtracted.
    int altura = main->height();
    if (auto *mw = qobject_cast<QMainWindow *>(main);
        mw && mw->menuWidget() && mw->menuWidget()->isVisible())
        altura -= mw->menuWidget()->height();
    return altura;
}

// A shown window reports its frame size; a hidden one that was resized has only its client size;
// otherwise its size hint, grown to its minimum size.
QSize tamanhoExterno(QWidget *dlg)
{
    if (dlg->isVisible())
        return dlg->frameGeometry().size();
    if (dlg->testAttribute(Qt::WA_Resized))
        return dlg->size();
    return dlg->sizeHint().expandedTo(dlg->minimumSize());
}

// The position moved just enough for a window of that size to lie inside the available area of
// the main window's screen, so no part of it is ever out of reach.
QPoint naTela(QWidget *main, QPoint pos, const QSize &tamanho)
{
    const QScreen *tela = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (tela) {
        const QRect area = tela->availableGeometry();
        // Example: an area 0..1919 wide, a 400 px dialog and x 1700 give x 1520. The qMax pins a
        // dialog wider than the area to its left edge.
        pos.setX(
            qBound(area.left(), pos.x(), qMax(area.left(), area.right() + 1 - tamanho.width())));
        pos.setY(
            qBound(area.top(), pos.y(), qMax(area.top(), area.bottom() + 1 - tamanho.height())));
    }
    return pos;
}

// Positions the dialog on its first Show, when its final size is known.
class PosicionarAoMostrar : public QObject
{
public:
    // Parented to the dialog, so the filter is destroyed with a dialog that is never shown.
    PosicionarAoMostrar(QWidget *dlg, QWidget *main) : QObject(dlg), m_main(main) {}

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() == QEvent::Show) {
            auto *dlg = static_cast<QWidget *>(obj);
            // Removed before positioning, so only the first Show moves the dialog; returning false
            // lets the Show go on.
            dlg->removeEventFilter(this);
            posicionarDialogo(dlg, m_main);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_main;
};
} // namespace

QColor corFundo()
{
    return QColor(255, 224, 160);
}

void aplicarCorFundo(QWidget *widget)
{
    if (!widget)
        return;
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, corFundo());
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

void aplicarEstiloDialogo(QWidget *dlg)
{
    if (!dlg)
        return;
    // The window-type bits are cleared before Qt::Tool is set, because a type OR-ed onto another
    // type would give a different type.
    Qt::WindowFlags flags = dlg->windowFlags() & ~Qt::WindowType_Mask;
    flags &= ~(Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint);
    flags |= Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    dlg->setWindowFlags(flags);
    aplicarCorFundo(dlg);
}

// Example: frame at (100,50) sized 1000x800, client 750, chart 600, dialog 300x200 gives left
// 100+500-150=450 and top 50+50+300-100+42=342.
QPoint posicaoDialogo(const QRect &mainFrame, int clientHeight, int chartHeight,
                      const QSize &dlgSize)
{
    const int left = mainFrame.left() + mainFrame.width() / 2 - dlgSize.width() / 2;
    const int top = mainFrame.top() + (mainFrame.height() - clientHeight) + chartHeight / 2 -
                    dlgSize.height() / 2 + 42;
    return {left, top};
}

void posicionarDialogo(QWidget *dlg, QWidget *main)
{
    if (!main)
        main = g_janelaPrincipal;
    if (!dlg || !main)
        return;
    const int cliente = alturaCliente(main);
    auto *grafico = main->findChild<QWidget *>(QStringLiteral("pnGrafico"));
    const int alturaGrafico = grafico ? grafico->height() : cliente;
    const QSize tamanho = tamanhoExterno(dlg);
    dlg->move(naTela(main, posicaoDialogo(main->frameGeometry(), cliente, alturaGrafico, tamanho),
                     tamanho));
}

void centralizarNaTela(QWidget *janela)
{
    if (!janela)
        return;
    // Centres on the client rectangle, without the frame.
    if (const QScreen *tela =
            janela->screen() ? janela->screen() : QGuiApplication::primaryScreen())
        janela->move(tela->availableGeometry().center() - janela->rect().center());
}

QSize tamanhoClientePrincipal(QWidget *main)
{
    if (!main)
        main = g_janelaPrincipal;
    if (!main)
        return QSize(800, 600);
    return QSize(main->width(), alturaCliente(main));
}

void centralizarNaPrincipal(QWidget *janela, QWidget *main)
{
    if (!main)
        main = g_janelaPrincipal;
    if (!janela || !main)
        return;
    const QSize tamanho = tamanhoExterno(janela);
    const QPoint centro = main->frameGeometry().center();
    janela->move(naTela(main, centro - QPoint(tamanho.width() / 2, tamanho.height() / 2), tamanho));
}

void prepararDialogo(QWidget *dlg, QWidget *main)
{
    if (!dlg)
        return;
    aplicarEstiloDialogo(dlg);
    // Created with new but owned by the dialog, and it deletes itself after its single use.
    dlg->installEventFilter(new PosicionarAoMostrar(dlg, main));
}

void registrarJanelaPrincipal(QWidget *main)
{
    g_janelaPrincipal = main;
}

QWidget *janelaPrincipal()
{
    return g_janelaPrincipal;
}
