#pragma once
// Test helper of the window tests: counts the paint events a widget receives, to show that a
// window keeps repainting while work runs elsewhere.
#include <QEvent>
#include <QObject>

class ContaPinturas : public QObject
{
public:
    int pinturas = 0;
    bool eventFilter(QObject *, QEvent *ev) override
    {
        if (ev->type() == QEvent::Paint)
            ++pinturas;
        return false;
    }
};
