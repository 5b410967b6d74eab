/*
 * Builds the start dialog: an icon and a bold waiting message above "&Iniciar" and "C&ancelar".
 * "&Iniciar" accepts, and "C&ancelar" goes through the overridden reject. reject closes the dialog
 * only after the operator confirms the question, so Esc and the close box get the same
 * confirmation.
 */
#include "testrun/ui/inicio.h"

#include "core/messages.h"
#include "widgets/dialog_style.h"
#include "widgets/picture_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInicio::TfrmInicio(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInicio"));
    setWindowTitle(QStringLiteral("Início..."));

    auto *imInicio = new QLabel(this);
    imInicio->setObjectName(QStringLiteral("imInicio"));
    imInicio->setPixmap(TfrmImagens::imagem(QStringLiteral("imInicio"), QSize(64, 64)));
    auto *lbAguardando = new QLabel(QStringLiteral("Aguardando ínicio do teste..."), this);
    lbAguardando->setObjectName(QStringLiteral("lbAguardando"));
    QFont f = lbAguardando->font();
    f.setPointSize(12);
    f.setBold(true);
    lbAguardando->setFont(f);

    m_btIniciar = new QPushButton(QStringLiteral("&Iniciar"), this);
    m_btIniciar->setObjectName(QStringLiteral("btIniciar"));
    // As the default button, Enter starts the test.
    m_btIniciar->setDefault(true);
    m_btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(m_btIniciar, &QPushButton::clicked, this, &QDialog::accept);
    // Bound to the override rather than QDialog::reject so the button also asks before closing.
    connect(m_btCancelar, &QPushButton::clicked, this, &TfrmInicio::reject);

    auto *topo = new QHBoxLayout;
    topo->addWidget(imInicio);
    topo->addWidget(lbAguardando, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_btIniciar);
    botoes->addWidget(m_btCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addLayout(botoes);

    prepararDialogo(this);
}

void TfrmInicio::reject()
{
    if (Messages::question(QStringLiteral("Interromper Avalição?"), this))
        QDialog::reject();
}
