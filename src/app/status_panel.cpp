/*
 * Builds a fixed 32×39 device status panel as a stack of same-sized picture labels, one per status
 * colour, all at the same spot. mostrar sets which colours show as a flag set, and the queries
 * read that back from the labels' own visibility rather than keeping a separate record.
 */
#include "app/status_panel.h"

#include "widgets/dialog_style.h"
#include "widgets/picture_store.h"

namespace
{
constexpr int Largura = 32;
constexpr int Altura = 39;

// One status picture: its colour flag, the label's object name (also the key its image is fetched
// by) and its tooltip.
struct Definicao {
    StatusPicture cor;
    const char *nome;
    const char *dica;
};

// Bottom to top.
const Definicao FigurasLimiar[] = {
    {StatusPicture::Red, "imSensorVermelhoLimiar",
     "Interface do Ventrix não encontrada! Verifique a Comunicação."},
    {StatusPicture::Green, "imSensorVerdeLimiar",
     "Interface do Ventrix encontrada! Recebendo dados..."},
    {StatusPicture::Orange, "imSensorLaranjaLimiar",
     "Interface do Ventrix encontrada! Não recebendo dados..."},
    {StatusPicture::Grey, "imSensorCinzaLimiar", "Interface do Ventrix desabilitada!"},
};

// Only the receiver's table has a black picture, for manual acquisition; the interface panel has
// four pictures.
const Definicao FigurasReceiver[] = {
    {StatusPicture::Red, "imSensorVermelhoFC",
     "Frequencímetro não encontrado! Verifique a comunicação."},
    {StatusPicture::Green, "imSensorVerdeFC", "Frequencímetro encontrado! Recebendo dados..."},
    {StatusPicture::Black, "imSensorPretoFC",
     "Aquisição Manual selecionada! Frequencímetro desabilitado."},
    {StatusPicture::Orange, "imSensorLaranjaFC",
     "Frequencímetro encontrado! Não recebendo dados..."},
    {StatusPicture::Grey, "imSensorCinzaFC", "Frequencímetro desabilitado! "},
};
} // namespace

PainelStatus::PainelStatus(Dispositivo dispositivo, QWidget *parent) : QWidget(parent)
{
    setObjectName(dispositivo == Dispositivo::Limiar ? QStringLiteral("pnStatusLimiar")
                                                     : QStringLiteral("pnStatusFC"));
    setFixedSize(Largura, Altura);
    // Each label covers the whole panel, so one created later is drawn over earlier ones when
    // several are visible; hence the tables' bottom-to-top order.
    auto criar = [this](const Definicao &d) {
        auto *rotulo = new QLabel(this);
        rotulo->setObjectName(QString::fromLatin1(d.nome));
        rotulo->setGeometry(0, 0, Largura, Altura);
        rotulo->setPixmap(TfrmImagens::imagem(QString::fromLatin1(d.nome), QSize(Largura, Altura)));
        rotulo->setToolTip(QString::fromUtf8(d.dica));
        rotulo->setToolTipDuration(DuracaoDica);
        rotulo->hide();
        m_figuras.append({d.cor, rotulo});
    };
    if (dispositivo == Dispositivo::Limiar)
        for (const Definicao &d : FigurasLimiar)
            criar(d);
    else
        for (const Definicao &d : FigurasReceiver)
            criar(d);
    // At start the red picture and the grey one (polling not yet on) are visible.
    mostrar(StatusPicture::Red | StatusPicture::Grey);
}

// A label shows exactly when its colour is in the set; a colour with no picture here is ignored.
void PainelStatus::mostrar(StatusPictures visiveis)
{
    for (const Entrada &e : m_figuras)
        e.rotulo->setVisible(visiveis.testFlag(e.cor));
}

StatusPictures PainelStatus::visiveis() const
{
    StatusPictures v;
    for (const Entrada &e : m_figuras)
        if (!e.rotulo->isHidden())
            v |= e.cor;
    return v;
}

bool PainelStatus::visivel(StatusPicture figura) const
{
    return visiveis().testFlag(figura);
}

// Null when this panel has no picture of that colour, e.g. Black on the interface panel.
QLabel *PainelStatus::figura(StatusPicture figura) const
{
    for (const Entrada &e : m_figuras)
        if (e.cor == figura)
            return e.rotulo;
    return nullptr;
}
