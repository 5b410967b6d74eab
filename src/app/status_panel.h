#pragma once
// A toolbar status panel of one device: pictures of the same size stacked on each other, the
// later one on top when several are visible (interface: red, green, orange, grey; receiver:
// red, green, black, orange, grey). Each picture has its own hint, so the operator reads the
// meaning of the colour on top.
#include "device/poller.h"

#include <QLabel>
#include <QWidget>

class PainelStatus : public QWidget
{
    Q_OBJECT
public:
    enum class Dispositivo { Limiar, Receiver };

    explicit PainelStatus(Dispositivo dispositivo, QWidget *parent = nullptr);

    // Shows exactly the pictures in `visiveis`.
    void mostrar(StatusPictures visiveis);
    StatusPictures visiveis() const;
    bool visivel(StatusPicture figura) const;
    // The picture label, named like its component (imSensorVermelhoLimiar...); null when this
    // device has no picture of that colour (the interface has no black one).
    QLabel *figura(StatusPicture figura) const;

private:
    struct Entrada {
        StatusPicture cor;
        QLabel *rotulo;
    };
    QList<Entrada> m_figuras; // bottom to top
};
