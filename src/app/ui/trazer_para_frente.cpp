#include "app/ui/trazer_para_frente.h"

#include <QWidget>

void trazerParaFrente(QWidget *janela)
{
    if (!janela)
        return;
    // Minimising keeps the state beneath it (maximised, full screen): clearing only the
    // minimised flag returns to that state, where showNormal() would drop it.
    janela->setWindowState((janela->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    janela->raise();
    janela->activateWindow();
}
