#pragma once
// The look every window of the program shares: the warm background colour of the main window,
// its panels and every dialog, the tool-window frame of the dialogs, and where a dialog appears
// (horizontally centred on the main window, vertically centred on its chart area, 42 px lower).
// This is the one place that states these rules; every window calls it.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// How long the hints of the main window's buttons, pictures and panels stay (ms).
constexpr int DuracaoDica = 10000;

// RGB(255, 224, 160): background of the main window, its display panels and every dialog.
QColor corFundo();

// Paints a widget's own background with corFundo() (panels, frames, the main window).
void aplicarCorFundo(QWidget *widget);

// Dialog appearance: tool-window frame (small caption, close box only) and corFundo().
// Call once after creating the dialog, before showing it.
void aplicarEstiloDialogo(QWidget *dlg);

// The placement rule as plain arithmetic (integer division truncating toward zero):
//   left := main left + main width div 2 - dialog width div 2
//   top  := main top + (main height - main client height) + chart height div 2
//           - dialog height div 2 + 42
// `mainFrame` is the main window's outer rectangle (frame included); `clientHeight` the height
// of its client area below caption and menu bar; `chartHeight` the height of its chart area;
// `dlgSize` the dialog's outer size.
QPoint posicaoDialogo(const QRect &mainFrame, int clientHeight, int chartHeight,
                      const QSize &dlgSize);

// Moves `dlg` by the placement rule relative to `main` (the main window; when null, the
// window registered with registrarJanelaPrincipal). The chart area is the child of `main` named
// "pnGrafico"; without one the client area stands in for it. The result is kept inside the
// screen's available area so no part of a dialog is ever out of reach. Call it when the
// dialog's size is final (after its layout is built), before exec()/show().
void posicionarDialogo(QWidget *dlg, QWidget *main = nullptr);

// Moves a window to the centre of the available area of its screen (the primary screen when it
// has none yet): for the windows that stand on their own rather than over the chart area.
void centralizarNaTela(QWidget *janela);

// The main window's client area size (`main`, or the registered main window): its width and
// its height without the menu bar. 800 x 600 when there is no main window.
QSize tamanhoClientePrincipal(QWidget *main = nullptr);
// Moves a window so that its centre is the main window's centre (kept on the screen).
void centralizarNaPrincipal(QWidget *janela, QWidget *main = nullptr);

// Style and placement in one call; the placement is applied when the dialog is first shown,
// so it uses the dialog's final size.
void prepararDialogo(QWidget *dlg, QWidget *main = nullptr);

// The main window registers itself so dialogs created deep inside a command can be placed
// without being handed the main window.
void registrarJanelaPrincipal(QWidget *main);
QWidget *janelaPrincipal();
