/*
 * Shows a tool window with a picture and a progress bar fixed to 0–100. Callers push progress
 * through definirProgresso during long work, and it repaints at once so the bar moves even while
 * the event loop is busy.
 */
#include "testrun/ui/prog_bar.h"

#include "widgets/dialog_style.h"
#include "widgets/picture_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

TfrmProgBar::TfrmProgBar(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmProgBar"));
    setWindowTitle(QStringLiteral("Gerando gráfico..."));
    prepararDialogo(this);
    // No close box: the window goes when the work it shows is done.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);

    auto *imProgBar = new QLabel(this);
    imProgBar->setObjectName(QStringLiteral("imProgBar"));
    imProgBar->setPixmap(TfrmImagens::imagem(QStringLiteral("imProgBar"), QSize(48, 48)));
    m_pbProgBar = new QProgressBar(this);
    m_pbProgBar->setObjectName(QStringLiteral("pbProgBar"));
    m_pbProgBar->setRange(0, 100);
    m_pbProgBar->setValue(0);
    m_pbProgBar->setMinimumWidth(240);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(imProgBar);
    layout->addWidget(m_pbProgBar, 1);
}

void TfrmProgBar::definirProgresso(int valor)
{
    // Out-of-range values are clamped to the bar's range: 150 shows as 100 and -5 as 0. repaint()
    // draws synchronously, where update() would wait for the event loop.
    m_pbProgBar->setValue(std::clamp(valor, m_pbProgBar->minimum(), m_pbProgBar->maximum()));
    if (isVisible())
        m_pbProgBar->repaint();
}
