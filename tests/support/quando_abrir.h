#pragma once
// Test helper of the window tests: drives a modal dialog once it shows.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>
#include <functional>

// Runs `acao` on the modal dialog of type D once it shows (the dialog is then closed by the
// action itself, or rejected when the action leaves it open, so no test can hang).
template <class D> void quandoAbrir(std::function<void(D *)> acao)
{
    QTimer::singleShot(0, [acao] {
        auto *dlg = qobject_cast<D *>(QApplication::activeModalWidget());
        QVERIFY2(dlg, "the expected dialog is not showing");
        acao(dlg);
        if (dlg->isVisible())
            dlg->reject();
    });
}
