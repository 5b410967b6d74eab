/*
 * Plays the countdown tones through QSoundEffect when that header exists, and otherwise compiles
 * to a silent player. tocar gives a test observer priority. Otherwise it makes one effect per tone
 * on first use, parented to the application object and loaded from the path arquivo returns.
 */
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

#ifdef VENTRIX_COM_SOM
struct Sons::Efeitos {
    // Parented to the application object too, so none outlives it.
    QPointer<QSoundEffect> curto, final;
    ~Efeitos()
    {
        // A QPointer turns null once the application object has deleted the effect, so these
        // deletes never touch a destroyed object.
        delete curto.data();
        delete final.data();
    }
};
#else
struct Sons::Efeitos {
};
#endif

Sons::Sons() : m_efeitos(std::make_unique<Efeitos>()) {}

Sons::~Sons() = default;

void Sons::tocar(Bipe bipe)
{
    if (bipe == Bipe::Nenhum)
        return;
    if (m_observador) {
        m_observador(bipe);
        return;
    }
#ifdef VENTRIX_COM_SOM
    if (!QCoreApplication::instance())
        return;
    // This binds a reference into Efeitos, so the effect created below is kept for the next call
    // of the same tone.
    QPointer<QSoundEffect> &e = bipe == Bipe::Curto ? m_efeitos->curto : m_efeitos->final;
    if (!e) {
        e = new QSoundEffect(QCoreApplication::instance());
        e->setSource(QUrl(QStringLiteral("qrc") + arquivo(bipe)));
    }
    e->play();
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
    m_observador = std::move(f);
}
