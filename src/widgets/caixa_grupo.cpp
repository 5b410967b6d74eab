/*
 * Builds a white, plain-bordered frame with an orange FaixaTitulo strip on top and an inner layout
 * for controls. It adds the frame to the caller's layout and returns the inner layout for the
 * caller to fill.
 */
#include "widgets/caixa_grupo.h"

#include "widgets/caption_strip.h"

#include <QFrame>
#include <QVBoxLayout>

QVBoxLayout *caixaGrupo(QWidget *pai, QVBoxLayout *destino, const QString &titulo)
{
    auto *caixa = new QFrame(pai);
    caixa->setAutoFillBackground(true);
    QPalette p = caixa->palette();
    p.setColor(QPalette::Window, Qt::white);
    caixa->setPalette(p);
    caixa->setFrameShape(QFrame::Box);
    caixa->setFrameShadow(QFrame::Plain);
    auto *externo = new QVBoxLayout(caixa);
    // The 1-pixel margins keep the strip just inside the box border.
    externo->setContentsMargins(1, 1, 1, 1);
    externo->setSpacing(0);
    auto *faixa = new FaixaTitulo(titulo, caixa, FaixaTitulo::Pecas::Grupo);
    QFont f = faixa->font();
    f.setPointSize(10);
    faixa->setFont(f);
    externo->addWidget(faixa);
    auto *conteudo = new QVBoxLayout;
    conteudo->setContentsMargins(8, 2, 8, 4);
    conteudo->setSpacing(2);
    externo->addLayout(conteudo);
    destino->addWidget(caixa);
    return conteudo;
}
