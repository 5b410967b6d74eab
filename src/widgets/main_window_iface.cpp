/*
 * Styles and places the dialog against janela(), then runs it modally.
 */
#include "widgets/main_window_iface.h"

#include "widgets/dialog_style.h"

#include <QDialog>

int JanelaPrincipal::mostrarDialogo(QDialog &dlg)
{
    prepararDialogo(&dlg, janela());
    return dlg.exec();
}
