#include "testrun/ui/entrada_fc_manual.h"

#include "app/messages.h"
#include "app/ui/base/main_window_iface.h"
#include "data/format.h"
#include "testrun/aquisicao.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

EntradaFCManual::EntradaFCManual(const DisplayPrincipal &display, Aquisicao &aquisicao,
                                 QObject *parent)
    : QObject(parent), m_display(display), m_aquisicao(aquisicao)
{
    const DisplayPrincipal &d = m_display;
    if (d.instFC)
        d.instFC->installEventFilter(this);
    if (d.cpFC) {
        d.cpFC->installEventFilter(this);
        if (!d.cpFC->validator())
            d.cpFC->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,3}")), d.cpFC));
        connect(d.cpFC, &QLineEdit::textChanged, this, &EntradaFCManual::cpFCChange);
    }
    if (d.btFCOK)
        connect(d.btFCOK, &QAbstractButton::clicked, this, &EntradaFCManual::btFCOKClick);
    if (d.spFCSobe)
        connect(d.spFCSobe, &QAbstractButton::clicked, this, [this] { spFCClick(+1); });
    if (d.spFCDesce)
        connect(d.spFCDesce, &QAbstractButton::clicked, this, [this] { spFCClick(-1); });
}

EntradaFCManual::~EntradaFCManual()
{
    if (m_display.instFC)
        m_display.instFC->removeEventFilter(this);
    if (m_display.cpFC)
        m_display.cpFC->removeEventFilter(this);
}

void EntradaFCManual::mostrarControles(bool visiveis)
{
    if (m_display.spFC)
        m_display.spFC->setVisible(visiveis);
    if (m_display.btFCOK)
        m_display.btFCOK->setVisible(visiveis);
    if (!visiveis && m_display.cpFC && m_display.cpFC->isVisible()) {
        m_display.cpFC->hide();
        if (m_display.instFC)
            m_display.instFC->show();
    }
}

void EntradaFCManual::instFCClick()
{
    if (!m_ativa || !m_display.cpFC)
        return;
    m_display.cpFC->setText(m_display.instFC->text());
    m_display.instFC->hide();
    m_display.cpFC->show();
    m_display.cpFC->setFocus();
    m_display.cpFC->selectAll();
}

void EntradaFCManual::cpFCChange(const QString &texto)
{
    QLineEdit *cp = m_display.cpFC;
    if (m_display.btFCOK && !texto.isEmpty())
        m_display.btFCOK->setEnabled(true);
    // The box grows with its text and stays centred over the value.
    struct Medida {
        int esquerda, largura;
    };
    static constexpr Medida medidas[] = {{69, 40}, {40, 80}, {31, 120}};
    const int n = int(texto.size());
    if (n >= 1 && n <= 3) {
        const QRect g = cp->geometry();
        cp->setGeometry(medidas[n - 1].esquerda, g.y(), medidas[n - 1].largura, g.height());
        cp->home(false);
        cp->end(false);
    }
}

void EntradaFCManual::btFCOKClick()
{
    const int valor = Formato::lerInteiro(m_display.cpFC->text()).value_or(0);
    const ResultadoFCManual r = m_aquisicao.confirmarFCManual(valor);
    if (!r.valido) {
        Messages::error(MsgFCManualInvalida, m_display.cpFC->window());
        return;
    }
    m_display.instpFCMax->setText(Formato::printf("%4.1f", r.percentualFCMax));
    m_display.instFC->setText(QString::number(r.fc));
    m_display.instFC->show();
    m_display.cpFC->hide();
    m_display.btFCOK->setEnabled(false);
}

void EntradaFCManual::spFCClick(int passo)
{
    const int atual = Formato::lerInteiro(m_display.instFC->text()).value_or(0);
    if (const std::optional<int> novo = Aquisicao::passoFCManual(atual, passo)) {
        m_display.instFC->hide();
        m_display.cpFC->show();
        m_display.cpFC->setFocus();
        confirmarValor(*novo);
    }
}

void EntradaFCManual::confirmarValor(int valor)
{
    m_display.cpFC->setText(QString::number(valor));
    btFCOKClick();
}

bool EntradaFCManual::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj == m_display.instFC && ev->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(ev)->button() == Qt::LeftButton) {
        instFCClick();
        return m_ativa;
    }
    if (obj == m_display.cpFC && ev->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(ev)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (m_display.btFCOK && m_display.btFCOK->isEnabled()) // Enter presses the button
                btFCOKClick();
            return true;
        }
    }
    return QObject::eventFilter(obj, ev);
}
