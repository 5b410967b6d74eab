/*
 * Builds the program's text and password input boxes on QInputDialog. Both use montarCaixa for
 * captions, button texts and widths, and respostaDe to run the box and map cancel to nullopt.
 * pedirTexto uses the dialog placement rule, while pedirSenha has no parent and centres itself on
 * the screen.
 */
#include "widgets/caixa_texto.h"

#include "widgets/dialog_style.h"

#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>

namespace
{
// The frame's icon, its close box and the borders, with a margin for larger caption fonts.
constexpr int EspacoMolduraTitulo = 120;
// Room for a long name (laboratory, evaluator) in the text field.
constexpr int LarguraCampo = 330;
} // namespace

int larguraParaTitulo(const QString &titulo, const QFont &fonte)
{
    QFont negrito = fonte;
    negrito.setBold(true);
    // Example: a caption 200 pixels wide in bold gives a least width of 320.
    return QFontMetrics(negrito).horizontalAdvance(titulo) + EspacoMolduraTitulo;
}

namespace
{
void montarCaixa(QInputDialog &caixa, const QString &titulo, const QString &rotulo)
{
    caixa.setInputMode(QInputDialog::TextInput);
    caixa.setWindowTitle(titulo);
    caixa.setLabelText(rotulo);
    caixa.setOkButtonText(QStringLiteral("OK"));
    caixa.setCancelButtonText(QStringLiteral("Cancelar"));
    // The line edit is QInputDialog's internal child, found by type. If none is found, only the
    // dialog's own minimum width is set.
    if (auto *campo = caixa.findChild<QLineEdit *>())
        campo->setMinimumWidth(LarguraCampo);
    caixa.setMinimumWidth(larguraParaTitulo(titulo, caixa.font()));
}

std::optional<QString> respostaDe(QInputDialog &caixa)
{
    if (caixa.exec() != QDialog::Accepted)
        return std::nullopt;
    return caixa.textValue();
}
} // namespace

std::optional<QString> pedirTexto(QWidget *pai, const QString &titulo, const QString &rotulo,
                                  const QString &inicial)
{
    QInputDialog caixa(pai);
    montarCaixa(caixa, titulo, rotulo);
    caixa.setTextValue(inicial);
    prepararDialogo(&caixa, janelaPrincipal());
    return respostaDe(caixa);
}

std::optional<QString> pedirSenha(const QString &titulo, const QString &rotulo)
{
    QInputDialog caixa;
    montarCaixa(caixa, titulo, rotulo);
    caixa.setTextEchoMode(QLineEdit::Password);
    aplicarEstiloDialogo(&caixa);
    caixa.adjustSize();
    centralizarNaTela(&caixa);
    return respostaDe(caixa);
}
