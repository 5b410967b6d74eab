#include "app/ui/base/edicao_pendente.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QWidget>

void confirmarEdicaoPendente(QWidget *janela)
{
    if (!janela)
        return;
    // Only the field being edited can hold a text that differs from its value: leaving a spin
    // box always takes its text. The others take their own value again, which changes nothing.
    const auto caixas = janela->window()->findChildren<QAbstractSpinBox *>();
    for (QAbstractSpinBox *caixa : caixas)
        caixa->interpretText();
}

void aoAcionar(QAbstractButton *botao, QObject *contexto, std::function<void()> comando)
{
    QObject::connect(botao, &QAbstractButton::clicked, contexto,
                     [botao, comando = std::move(comando)] {
                         confirmarEdicaoPendente(botao);
                         if (botao->isEnabled())
                             comando();
                     });
}
