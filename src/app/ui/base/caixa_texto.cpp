#include "app/ui/base/caixa_texto.h"

#include "app/ui/base/dialog_style.h"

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
    return QFontMetrics(negrito).horizontalAdvance(titulo) + EspacoMolduraTitulo;
}

std::optional<QString> pedirTexto(QWidget *pai, const QString &titulo, const QString &rotulo,
                                  const QString &inicial)
{
    QInputDialog caixa(pai);
    caixa.setInputMode(QInputDialog::TextInput);
    caixa.setWindowTitle(titulo);
    caixa.setLabelText(rotulo);
    caixa.setTextValue(inicial);
    caixa.setOkButtonText(QStringLiteral("OK"));
    caixa.setCancelButtonText(QStringLiteral("Cancelar"));
    if (auto *campo = caixa.findChild<QLineEdit *>())
        campo->setMinimumWidth(LarguraCampo);
    caixa.setMinimumWidth(larguraParaTitulo(titulo, caixa.font()));
    prepararDialogo(&caixa, janelaPrincipal());
    if (caixa.exec() != QDialog::Accepted)
        return std::nullopt;
    return caixa.textValue();
}
