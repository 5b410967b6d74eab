#include "testrun/ui/sons.h"

#include <QCoreApplication>
#include <QUrl>

#if __has_include(<QSoundEffect>)
#include <QSoundEffect>
#define VENTRIX_COM_SOM 1
#endif

namespace
{
std::function<void(Bipe)> &observador()
{
    static std::function<void(Bipe)> f;
    return f;
}

#ifdef VENTRIX_COM_SOM
// The effects are created on first use and live as long as the application object.
QSoundEffect *efeito(Bipe bipe)
{
    static QSoundEffect *curto = nullptr;
    static QSoundEffect *final = nullptr;
    QSoundEffect *&e = bipe == Bipe::Curto ? curto : final;
    if (!e) {
        e = new QSoundEffect(QCoreApplication::instance());
        e->setSource(QUrl(bipe == Bipe::Curto ? QStringLiteral("qrc:/sons/sons/bipp.wav")
                                              : QStringLiteral("qrc:/sons/sons/bipg.wav")));
    }
    return e;
}
#endif
} // namespace

void Sons::tocar(Bipe bipe)
{
    if (bipe == Bipe::Nenhum)
        return;
    if (observador()) {
        observador()(bipe);
        return;
    }
#ifdef VENTRIX_COM_SOM
    if (QCoreApplication::instance())
        efeito(bipe)->play();
#endif
}

void Sons::setObservador(std::function<void(Bipe)> f)
{
    observador() = std::move(f);
}
