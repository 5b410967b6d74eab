/*
 * Helpers that give the record dialogs common keyboard and input behaviour. EnterComoTab is
 * installed by enterMudaDeCampo as one shared filter on a dialog's fields and buttons, and it
 * turns Enter into a move to the next focusable field. The other functions set validators,
 * upper-casing, deferred focus, title strips, and the standard record dialog layout and run loop.
 */
#include "registry/ui/entrada.h"

#include "core/messages.h"
#include "registry/cadastros.h"
#include "widgets/caption_strip.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
class EnterComoTab : public QObject
{
public:
    explicit EnterComoTab(QDialog *dlg) : QObject(dlg), m_dlg(dlg) {}

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        auto *tecla = static_cast<QKeyEvent *>(ev);
        if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter)
            return false;
        // Radio buttons and check boxes are left out, so Enter on them moves on as in any field
        // instead of toggling them.
        if (auto *bt = qobject_cast<QAbstractButton *>(obj);
            bt && !obj->inherits("QRadioButton") && !obj->inherits("QCheckBox")) {
            bt->click(); // a focused button takes Enter (no button is the dialog's default)
            return true;
        }
        if (auto *combo = qobject_cast<QComboBox *>(obj);
            combo && combo->view() && combo->view()->isVisible())
            return false; // Enter chooses in an open list
        QWidget *w = m_dlg->focusWidget();
        if (!w)
            return false;
        // A compound field (a spin box and its inner text box) is one stop: widgets inside the
        // focused one, or handing their focus back to it, are passed over.
        auto mesmoCampo = [w](QWidget *c) {
            while (c->focusProxy())
                c = c->focusProxy();
            return c == w || w->isAncestorOf(c);
        };
        QWidget *proximo = w->nextInFocusChain();
        // Stops at the first enabled, visible, Tab-reachable widget inside the dialog that lies
        // outside the current field; reaching w again ends the walk.
        while (proximo && proximo != w &&
               (!proximo->isEnabled() || !proximo->isVisible() ||
                !(proximo->focusPolicy() & Qt::TabFocus) || !m_dlg->isAncestorOf(proximo) ||
                mesmoCampo(proximo)))
            proximo = proximo->nextInFocusChain();
        if (proximo && proximo != w)
            proximo->setFocus(Qt::TabFocusReason);
        // Enter is consumed even when the walk came back to w, so a lone field keeps the focus and
        // no button fires.
        return true;
    }

private:
    QDialog *m_dlg;
};
} // namespace

void enterMudaDeCampo(QDialog *dlg)
{
    // The filter is a child of dlg and is destroyed with it. Only widgets that exist now are
    // hooked, so fields added later do not get the Enter behaviour.
    auto *filtro = new EnterComoTab(dlg);
    const auto filhos = dlg->findChildren<QWidget *>();
    for (QWidget *w : filhos) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
            qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractButton *>(w))
            w->installEventFilter(filtro);
        // Buttons never react to Enter as the dialog's default: Enter belongs to the fields.
        if (auto *bt = qobject_cast<QPushButton *>(w))
            bt->setAutoDefault(false);
    }
}

void somenteNumeros(QLineEdit *campo)
{
    // The pattern also accepts the empty text, so the field can be cleared; it has no minus sign
    // or period.
    campo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), campo));
}

void maiusculas(QLineEdit *campo, int tamanho)
{
    if (tamanho > 0)
        campo->setMaxLength(tamanho);
    // textEdited fires only for typing, not for setText, so rewriting the text here does not
    // trigger the handler again. The cursor is restored because setText moves it to the end.
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString &texto) {
        const QString alto = texto.toUpper();
        if (alto == texto)
            return;
        const int cursor = campo->cursorPosition();
        campo->setText(alto);
        campo->setCursorPosition(cursor);
    });
}

void devolverFoco(QWidget *campo)
{
    QPointer<QWidget> alvo(campo);
    // With campo as context, the call is dropped if the widget is destroyed first, and the
    // QPointer check covers that too. A zero delay lets the event that moved the focus finish
    // first.
    QTimer::singleShot(0, campo, [alvo] {
        if (alvo)
            alvo->setFocus(Qt::OtherFocusReason);
    });
}

FaixaTitulo *faixaGrupo(const QString &titulo, QWidget *pai)
{
    auto *faixa = new FaixaTitulo(titulo, pai);
    QFont f = faixa->font();
    f.setPointSize(10);
    faixa->setFont(f);
    return faixa;
}

void montarDialogoRegistro(QDialog *dlg, QFormLayout *campos, QPushButton *&btInserir,
                           QPushButton *&btCancelar)
{
    btInserir = new QPushButton(QStringLiteral("&Inserir"), dlg);
    btInserir->setObjectName(QStringLiteral("btInserir"));
    btCancelar = new QPushButton(QStringLiteral("C&ancelar"), dlg);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    QObject::connect(btCancelar, &QPushButton::clicked, dlg, &QDialog::reject);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btInserir);
    botoes->addWidget(btCancelar);
    // The vertical layout is installed on dlg; the stretch keeps the buttons at the bottom when
    // the dialog is taller than its fields.
    auto *layout = new QVBoxLayout(dlg);
    layout->addLayout(campos);
    layout->addStretch();
    layout->addLayout(botoes);
}

void modoDialogoRegistro(QDialog *dlg, QPushButton *btInserir, bool novo, const QString &registro)
{
    dlg->setWindowTitle((novo ? QStringLiteral("Novo ") : QStringLiteral("Alterar ")) + registro);
    btInserir->setText(novo ? QStringLiteral("&Inserir") : QStringLiteral("&Alterar"));
}

bool executarDialogoRegistro(QDialog &dlg, int *novoCodigo, const std::function<int()> &codigo)
{
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (novoCodigo)
        *novoCodigo = codigo();
    return true;
}

void Cadastros::mostrar(const FalhaValidacao &falha, QWidget *parent)
{
    // Any kind other than MessageKind::Error is shown as a warning.
    if (falha.tipo == MessageKind::Error)
        Messages::error(falha.texto, parent);
    else
        Messages::warning(falha.texto, parent);
}
