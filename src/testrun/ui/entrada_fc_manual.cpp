/*
 * Binds the display's manual heart-rate controls to the acquisition. While active, a left press on
 * the value label swaps it for the edit box. The confirm button, Enter in the box or a step of the
 * up/down pair then hands a number to Aquisicao::confirmarFCManual. An accepted result is written
 * back through the display as the heart rate and its percentage, and the label returns. The
 * widgets are held through QPointer, so the destructor and mostrarControles skip any that are
 * already gone.
 */
#include "testrun/ui/entrada_fc_manual.h"

#include "core/format.h"
#include "core/messages.h"
#include "testrun/aquisicao.h"
#include "testrun/ui/display_ao_vivo.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

EntradaFCManual::EntradaFCManual(DisplayAoVivo &display, Aquisicao &aquisicao, QObject *parent)
    : QObject(parent), m_display(display), m_aquisicao(aquisicao)
{
    // Only the label, the box and the confirm button are required. The up/down pair and its
    // buttons may be absent, and each use of them below checks first.
    const ControlesFCManual d = display.controlesFCManual();
    Q_ASSERT(d.instFC && d.cpFC && d.btFCOK);
    m_instFC = d.instFC;
    m_cpFC = d.cpFC;
    m_spFC = d.spFC;
    m_btFCOK = d.btFCOK;
    // These filters feed eventFilter: a press on the label opens the box, and Enter in the box
    // confirms.
    d.instFC->installEventFilter(this);
    d.cpFC->installEventFilter(this);
    // A validator the display already set on the box is kept. Otherwise the box takes up to three
    // digits, empty included, and the box owns the validator.
    if (!d.cpFC->validator())
        d.cpFC->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,3}")), d.cpFC));
    connect(d.cpFC, &QLineEdit::textChanged, this, &EntradaFCManual::cpFCChange);
    connect(d.btFCOK, &QAbstractButton::clicked, this, &EntradaFCManual::btFCOKClick);
    // With `this` as the context, the lambdas are disconnected when this object is destroyed.
    if (d.spFCSobe)
        connect(d.spFCSobe, &QAbstractButton::clicked, this, [this] { spFCClick(+1); });
    if (d.spFCDesce)
        connect(d.spFCDesce, &QAbstractButton::clicked, this, [this] { spFCClick(-1); });
}

EntradaFCManual::~EntradaFCManual()
{
    // A QPointer turns null once its widget is destroyed, so the filter is removed only from
    // widgets still alive.
    if (m_instFC)
        m_instFC->removeEventFilter(this);
    if (m_cpFC)
        m_cpFC->removeEventFilter(this);
}

void EntradaFCManual::mostrarControles(bool visiveis)
{
    if (m_spFC)
        m_spFC->setVisible(visiveis);
    if (m_btFCOK)
        m_btFCOK->setVisible(visiveis);
    // Hiding closes an open edit box and brings the label back. Showing never reopens the box.
    if (!visiveis && m_cpFC && m_cpFC->isVisible()) {
        m_cpFC->hide();
        if (m_instFC)
            m_instFC->show();
    }
}

void EntradaFCManual::instFCClick()
{
    // When inactive or when the box is gone, the press does nothing. Otherwise the box starts with
    // the label's value, all of it selected, so typing replaces it.
    if (!m_ativa || !m_cpFC)
        return;
    m_cpFC->setText(m_instFC->text());
    m_instFC->hide();
    m_cpFC->show();
    m_cpFC->setFocus();
    m_cpFC->selectAll();
}

void EntradaFCManual::cpFCChange(const QString &texto)
{
    QLineEdit *cp = m_cpFC;
    // Any non-empty text enables confirm. Emptying the box does not disable it; only a
    // confirmation does (btFCOKClick).
    if (m_btFCOK && !texto.isEmpty())
        m_btFCOK->setEnabled(true);
    // The box grows with its text and stays centred over the value.
    struct Medida {
        int esquerda, largura;
    };
    // Left edge and width by text length. For example "12" (two characters) puts the box at x 40,
    // 80 wide, keeping its y and height. An empty box keeps its geometry.
    static constexpr Medida medidas[] = {{69, 40}, {40, 80}, {31, 120}};
    const int n = int(texto.size());
    if (n >= 1 && n <= 3) {
        const QRect g = cp->geometry();
        cp->setGeometry(medidas[n - 1].esquerda, g.y(), medidas[n - 1].largura, g.height());
        // The cursor goes to the start and back to the end without selecting, leaving it after the
        // last digit.
        cp->home(false);
        cp->end(false);
    }
}

void EntradaFCManual::btFCOKClick()
{
    // Text that is not a number reaches the acquisition as 0. When the acquisition refuses the
    // value, the error shows and the box stays open with its text.
    const int valor = Formato::lerInteiro(m_cpFC->text()).value_or(0);
    const ResultadoFCManual r = m_aquisicao.confirmarFCManual(valor);
    if (!r.valido) {
        Messages::error(MsgFCManualInvalida, m_cpFC->window());
        return;
    }
    // One decimal in a field four wide: 85.5 gives "85.5", and 9.2 gives " 9.2".
    m_display.mostrarLeitura(Leitura::instpFCMax, Formato::printf("%4.1f", r.percentualFCMax));
    m_display.mostrarLeitura(Leitura::instFC, QString::number(r.fc));
    m_instFC->show();
    m_cpFC->hide();
    // The button stays disabled until the box's text changes again.
    m_btFCOK->setEnabled(false);
}

void EntradaFCManual::spFCClick(int passo)
{
    // The step starts from the label, which holds the last value shown, not from the box. When
    // passoFCManual gives no value, nothing changes.
    const int atual = Formato::lerInteiro(m_instFC->text()).value_or(0);
    if (const std::optional<int> novo = Aquisicao::passoFCManual(atual, passo)) {
        m_instFC->hide();
        m_cpFC->show();
        m_cpFC->setFocus();
        // The box is shown before confirming. A refused value therefore leaves it open with the
        // stepped number, while an accepted one hides it again.
        confirmarValor(*novo);
    }
}

void EntradaFCManual::confirmarValor(int valor)
{
    // setText fires textChanged, so cpFCChange resizes the box and enables the button before the
    // confirmation runs.
    m_cpFC->setText(QString::number(valor));
    btFCOKClick();
}

bool EntradaFCManual::eventFilter(QObject *obj, QEvent *ev)
{
    // The event's type is looked at first: a widget being destroyed still sends events through
    // its filters, and matching such an object against the widget pointers would convert a
    // half-destroyed object to its class. Presses and keys never reach a widget in destruction.
    switch (ev->type()) {
    case QEvent::MouseButtonPress:
        // The press is consumed only while active; otherwise the label receives it as usual.
        if (obj == m_instFC && static_cast<QMouseEvent *>(ev)->button() == Qt::LeftButton) {
            instFCClick();
            return m_ativa;
        }
        break;
    case QEvent::KeyPress:
        if (obj == m_cpFC) {
            const int tecla = static_cast<QKeyEvent *>(ev)->key();
            // Enter in the box is always consumed, even with confirm disabled, so the line edit
            // itself never sees it.
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                if (m_btFCOK && m_btFCOK->isEnabled()) // Enter presses the button
                    btFCOKClick();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(obj, ev);
}
