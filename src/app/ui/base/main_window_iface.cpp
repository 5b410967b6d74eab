/*
 * Runs a dialog modally, styled and placed like every other dialog.
 */
#include "app/ui/base/main_window_iface.h"

#include "app/ui/base/dialog_style.h"

#include <QDialog>

int JanelaPrincipal::mostrarDialogo(QDialog &dlg)
{
    prepararDialogo(&dlg, janela());
    return dlg.exec();
}
