/*
 * Runs a countdown dialog whose one-second timer starts in the constructor, so the count runs as
 * soon as the dialog exists. Each tick asks PassoTempoRegressivo for text, tone and an end flag,
 * runs the optional per-second callback, and accepts at the end. reject pauses the count around
 * its confirmation.
 */
#include "testrun/ui/tempo_regressivo.h"

#include "core/messages.h"
#include "testrun/contagem_regras.h"
#include "testrun/ui/sons.h"
#include "widgets/dialog_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmTempoRegressivo::TfrmTempoRegressivo(Sons &sons, int segundos, std::function<void()> aoSegundo,
                                         QWidget *parent)
    : QDialog(parent), m_sons(sons), m_segundos(segundos), m_aoSegundo(std::move(aoSegundo))
{
    setObjectName(QStringLiteral("frmTempoRegressivo"));
    setWindowTitle(QStringLiteral("Tempo Regressivo"));

    m_cpTempoStatus = new QLabel(TextoContagem(m_segundos), this);
    m_cpTempoStatus->setObjectName(QStringLiteral("cpTempoStatus"));
    m_cpTempoStatus->setAlignment(Qt::AlignCenter);
    m_cpTempoStatus->setMinimumWidth(220);
    QFont f(QStringLiteral("Courier New"), 40);
    f.setBold(true);
    m_cpTempoStatus->setFont(f);
    m_cpTempoStatus->setStyleSheet(QStringLiteral("color: navy;"));

    m_btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(m_btCancelar, &QPushButton::clicked, this, &TfrmTempoRegressivo::reject);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_btCancelar);
    botoes->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_cpTempoStatus);
    layout->addLayout(botoes);

    m_tmTempo = new QTimer(this);
    m_tmTempo->setInterval(1000);
    connect(m_tmTempo, &QTimer::timeout, this, &TfrmTempoRegressivo::tmTempoTimer);
    m_tmTempo->start();

    prepararDialogo(this);
}

void TfrmTempoRegressivo::tmTempoTimer()
{
    const PassoContagem passo = PassoTempoRegressivo(m_segundos);
    // The callback runs on every tick, the last one included, before the display and tone change.
    if (m_aoSegundo)
        m_aoSegundo();
    if (!passo.texto.isEmpty())
        m_cpTempoStatus->setText(passo.texto);
    m_sons.tocar(passo.bipe);
    if (passo.terminou) {
        m_tmTempo->stop();
        accept();
    }
}

void TfrmTempoRegressivo::reject()
{
    // The count waits while the operator answers, so it cannot end under the question.
    const bool contando = m_tmTempo->isActive();
    m_tmTempo->stop();
    // On Yes, the base reject closes the dialog with Rejected. On No, the count resumes from the
    // same value, since m_segundos was left unchanged.
    if (Messages::question(QStringLiteral("Interromper teste?"), this))
        QDialog::reject();
    else if (contando)
        m_tmTempo->start();
}
