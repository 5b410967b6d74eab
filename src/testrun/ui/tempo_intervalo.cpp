/*
 * Builds the non-modal stage-change window and the object that owns it during a test. armar fills
 * the displays and starts a one-second timer. Each tick asks PassoTempoIntervalo for text, tone
 * and an end flag, and at the end emits cargaProxima and hides. The cancel button and close box
 * share one confirmation path guarded by m_perguntando and m_encerrada. DonoJanelaEstagio delays
 * deleting the window until that confirmation closes.
 */
#include "testrun/ui/tempo_intervalo.h"

#include "core/format.h"
#include "core/messages.h"
#include "testrun/contagem_regras.h"
#include "testrun/ui/sons.h"
#include "widgets/dialog_style.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
QLabel *rotulo(const QString &texto, QWidget *pai)
{
    auto *l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Makes a centred display in bold Courier New on white. `cor` is put into the style sheet as a CSS
// colour, so "red" gives "color: red".
QLabel *mostrador(const QString &nome, int pontos, const QString &cor, QWidget *pai)
{
    auto *l = new QLabel(pai);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Courier New"), pontos);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(
        QStringLiteral("background: white; color: %1; border: 1px solid gray;").arg(cor));
    return l;
}

// The picture of the load unit: the unit's name in a framed tile.
QString textoUnidade(FiguraCarga figura)
{
    switch (figura) {
    case FiguraCarga::Watts:
        return QStringLiteral("Watts");
    case FiguraCarga::KmH:
        return QStringLiteral("km/h");
    case FiguraCarga::Kgfm:
        return QStringLiteral("kgfm");
    }
    return {};
}
} // namespace

TfrmTempoIntervalo::TfrmTempoIntervalo(Sons &sons, QWidget *parent)
    : QWidget(parent, Qt::Window), m_sons(sons)
{
    setObjectName(QStringLiteral("frmTempoIntervalo"));
    setWindowTitle(QStringLiteral("Mudança de Estágio"));
    aplicarEstiloDialogo(this);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    m_cpEstagio = mostrador(QStringLiteral("cpEstagio"), 28, QStringLiteral("navy"), this);
    m_cpTempo = mostrador(QStringLiteral("cpTempo"), 28, QStringLiteral("red"), this);
    m_cpCarga = mostrador(QStringLiteral("cpCarga"), 28, QStringLiteral("rgb(255,128,0)"), this);
    m_imCarga = new QLabel(this);
    m_imCarga->setObjectName(QStringLiteral("imCarga"));
    m_imCarga->setAlignment(Qt::AlignCenter);
    m_imCarga->setMinimumWidth(70);
    QFont fu = m_imCarga->font();
    fu.setBold(true);
    fu.setPointSize(12);
    m_imCarga->setFont(fu);
    m_imCarga->setStyleSheet(QStringLiteral(
        "background: rgb(255,128,0); color: white; border: 2px solid rgb(160,80,0);"));

    m_btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(m_btCancelar, &QPushButton::clicked, this, &TfrmTempoIntervalo::btCancelarClick);

    auto *grade = new QGridLayout;
    grade->addWidget(rotulo(QStringLiteral("Estágios restantes"), this), 0, 0);
    grade->addWidget(rotulo(QStringLiteral("Tempo"), this), 0, 1);
    // The caption spans columns 2 and 3 so it stands over both the load value and its unit tile.
    grade->addWidget(rotulo(QStringLiteral("Próxima carga"), this), 0, 2, 1, 2);
    grade->addWidget(m_cpEstagio, 1, 0);
    grade->addWidget(m_cpTempo, 1, 1);
    grade->addWidget(m_cpCarga, 1, 2);
    grade->addWidget(m_imCarga, 1, 3);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_btCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grade);
    layout->addLayout(botoes);

    m_tmTempo = new QTimer(this);
    m_tmTempo->setInterval(1000);
    connect(m_tmTempo, &QTimer::timeout, this, &TfrmTempoIntervalo::tmTempoTimer);
}

void TfrmTempoIntervalo::armar(const AvisoEstagio &aviso)
{
    m_cpEstagio->setText(FormatarZeros(2, 0, aviso.estagiosRestantes));
    m_segundos = aviso.segundos;
    m_cpCarga->setText(Formato::printfTrim("%6.1f", aviso.cargaProxima));
    m_imCarga->setText(textoUnidade(aviso.figura));
    m_cpTempo->setText(TextoContagem(m_segundos));
    // start() on a running timer restarts it, so arming again while visible begins a fresh
    // one-second interval.
    m_tmTempo->start();
    // Size and position are set only on the first show, so arming again keeps the window where it
    // is; raise() brings it to the front every time.
    if (!isVisible()) {
        adjustSize();
        centralizarNaTela(this);
        show();
    }
    raise();
}

void TfrmTempoIntervalo::ocultar()
{
    m_tmTempo->stop();
    hide();
}

void TfrmTempoIntervalo::tmTempoTimer()
{
    const PassoContagem passo = PassoTempoIntervalo(m_segundos);
    if (!passo.texto.isEmpty())
        m_cpTempo->setText(passo.texto);
    m_sons.tocar(passo.bipe);
    if (passo.terminou) {
        m_tmTempo->stop();
        emit cargaProxima(m_cpCarga->text());
        hide();
    }
}

void TfrmTempoIntervalo::encerrar()
{
    ocultar();
    // This records whether the test ended while the question is open. btCancelarClick reads it
    // after the box closes, so a later Yes emits no interromper.
    m_encerrada = m_perguntando;
}

void TfrmTempoIntervalo::btCancelarClick()
{
    // A second click or close while the question is open is ignored, so only one box exists at a
    // time.
    if (m_perguntando)
        return;
    m_perguntando = true;
    const bool sim = Messages::question(QStringLiteral("Interromper Avaliação?"), this);
    m_perguntando = false;
    // Example: the test ends under the box, then the operator answers Yes. m_encerrada is true, so
    // interrompe is false. The flag is then reset for the next question.
    const bool interrompe = sim && !m_encerrada;
    m_encerrada = false;
    // This signal is emitted on every answer, Yes or No, and the owner's delayed delete is
    // connected to it.
    emit perguntaRespondida();
    if (interrompe)
        emit interromper();
}

void TfrmTempoIntervalo::closeEvent(QCloseEvent *ev)
{
    // The close box is the cancel button.
    ev->ignore();
    btCancelarClick();
}

// --- DonoJanelaEstagio -----------------------------------------------------------------------

DonoJanelaEstagio::~DonoJanelaEstagio()
{
    delete m_janela;
}

TfrmTempoIntervalo *DonoJanelaEstagio::criar(Sons &sons, QWidget *principal)
{
    encerrar();
    m_janela = new TfrmTempoIntervalo(sons, principal);
    return m_janela;
}

void DonoJanelaEstagio::encerrar()
{
    if (!m_janela)
        return;
    // With no question open, the window is deleted at once, and the QPointer m_janela turns null
    // by itself.
    if (!m_janela->perguntando()) {
        delete m_janela;
        return;
    }
    m_janela->encerrar();
    // Queued: the signal comes from inside the window's own click handler.
    const QPointer<TfrmTempoIntervalo> janela = m_janela;
    // The lambda holds its own QPointer. If the window is gone before the queued call runs, delete
    // receives null and does nothing.
    connect(
        janela, &TfrmTempoIntervalo::perguntaRespondida, this, [janela] { delete janela; },
        Qt::QueuedConnection);
}
