/*
 * Runs a dialog asking whether the test was maximal or submaximal. perguntar runs it on the stack:
 * Accepted gives maximo(), anything else gives nullopt. Confirmar accepts directly, while Cancelar
 * goes through btCancelarClick, which rejects only on confirmation.
 */
#include "testrun/ui/tipo_teste.h"

#include "core/messages.h"
#include "testrun/analise.h"
#include "widgets/dialog_style.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmTipoTeste::TfrmTipoTeste(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTipoTeste"));
    setWindowTitle(TituloTipoTeste);

    auto *grupo = new QGroupBox(QStringLiteral("Tipo do Teste"), this);
    m_rbMaximo = new QRadioButton(OpcaoMaximo, grupo);
    m_rbMaximo->setObjectName(QStringLiteral("rbMaximo"));
    // Máximo starts checked, and both radio buttons share the group box, so exactly one stays
    // checked. maximo() is therefore false only when Submáximo is chosen.
    m_rbMaximo->setChecked(true);
    m_rbSubmaximo = new QRadioButton(OpcaoSubmaximo, grupo);
    m_rbSubmaximo->setObjectName(QStringLiteral("rbSubmaximo"));
    auto *opcoes = new QVBoxLayout(grupo);
    opcoes->addWidget(m_rbMaximo);
    opcoes->addWidget(m_rbSubmaximo);

    m_btConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    m_btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    m_btConfirmar->setDefault(true);
    m_btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(m_btConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btCancelar, &QPushButton::clicked, this, &TfrmTipoTeste::btCancelarClick);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_btConfirmar);
    botoes->addWidget(m_btCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    layout->addLayout(botoes);
    setMinimumWidth(280);

    prepararDialogo(this);
}

bool TfrmTipoTeste::maximo() const
{
    return m_rbMaximo->isChecked();
}

void TfrmTipoTeste::btCancelarClick()
{
    // On No, the dialog stays open with its choice unchanged.
    if (Messages::question(PerguntaCancelarAvaliacao, this))
        reject();
}

std::optional<bool> TfrmTipoTeste::perguntar(QWidget *parent)
{
    TfrmTipoTeste dlg(parent);
    // The dialog lives on this stack frame, so reading maximo() after exec returns still reads its
    // radio button.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.maximo();
}
