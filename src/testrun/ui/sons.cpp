#include "testrun/ui/sons.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

#if __has_include(<QSoundEffect>)
#include <QSoundEffect>
#define VENTRIX_COM_SOM 1
#endif

// Resources of a static library have to be registered by hand (outside any namespace).
static void registrarSons()
{
    static const bool feito = [] {
        Q_INIT_RESOURCE(sons);
        return true;
    }();
    Q_UNUSED(feito);
}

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
    static QPointer<QSoundEffect> curto, final;
    QPointer<QSoundEffect> &e = bipe == Bipe::Curto ? curto : final;
    if (!e) {
        e = new QSoundEffect(QCoreApplication::instance());
        e->setSource(QUrl(QStringLiteral("qrc") + Sons::arquivo(bipe)));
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

QString Sons::arquivo(Bipe bipe)
{
    registrarSons();
    switch (bipe) {
    case Bipe::Curto:
        return QStringLiteral(":/sons/sons/bipp.wav");
    case Bipe::Final:
        return QStringLiteral(":/sons/sons/bipg.wav");
    case Bipe::Nenhum:
        break;
    }
    return {};
}

void Sons::setObservador(std::function<void(Bipe)> f)
{
    observador() = std::move(f);
}
