/*
 * Builds the selection-criterion dialog for one field of the evaluations grid and reads back how
 * it closed. The constructor fills three widgets: the read-only field label, the operator list
 * preselected from the field's current criterion (or "Igual a" without one), and the value box.
 * Three buttons close the dialog: Accepted, Rejected, or the custom code Remover. After exec(),
 * resposta() maps the result code, while tipo() and valor() report the list row and the typed
 * text.
 */
#include "results/ui/frm_criterios.h"

#include "app/ui/base/dialog_style.h"
#include "registry/ui/entrada.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Rows of the operator list shown without scrolling.
constexpr int LinhasVisiveis = 5;
}

TfrmCriterios::TfrmCriterios(const QString &rotulo, const std::optional<CriterioCampo> &atual,
                             QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCriterios"));
    setWindowTitle(QStringLiteral("Critério de Seleção"));

    m_campo = new QLineEdit(rotulo, this);
    m_campo->setObjectName(QStringLiteral("campo"));
    m_campo->setReadOnly(true);
    m_campo->setFocusPolicy(Qt::NoFocus);

    m_criter = new QListWidget(this);
    m_criter->setObjectName(QStringLiteral("criter"));
    m_criter->addItems(legendasOperadores());
    // The height is fixed to five rows plus the frame on both sides; for example, 20-pixel rows
    // and a 1-pixel frame give 102 pixels.
    m_criter->setFixedHeight(m_criter->sizeHintForRow(0) * LinhasVisiveis +
                             2 * m_criter->frameWidth());
    // The list row is the operator number, so an existing criterion's tipo selects its own row
    // directly.
    m_criter->setCurrentRow(atual ? atual->tipo : int(OperadorCriterio::IgualA));

    m_valor = new QLineEdit(this);
    m_valor->setObjectName(QStringLiteral("valor"));
    maiusculas(m_valor);
    if (atual)
        m_valor->setText(atual->valor);

    m_btConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    m_btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    m_btConfirmar->setDefault(true);
    m_btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    m_btRemover = new QPushButton(QStringLiteral("&Remover este Critério"), this);
    m_btRemover->setObjectName(QStringLiteral("btRemover"));
    connect(m_btConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // done(Remover) ends exec() with result 2, which resposta() reports as Remover; any result
    // other than Accepted or 2 counts as Cancelar, Escape's Rejected included.
    connect(m_btRemover, &QPushButton::clicked, this, [this] { done(Remover); });
    // Enter in the list confirms as in the value box.
    connect(m_criter, &QListWidget::itemActivated, this, &QDialog::accept);

    auto *campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Campo:"), this), 0, 0);
    campos->addWidget(m_campo, 0, 1);
    campos->addWidget(new QLabel(QStringLiteral("Critério:"), this), 1, 0, Qt::AlignTop);
    campos->addWidget(m_criter, 1, 1);
    campos->addWidget(new QLabel(QStringLiteral("Valor:"), this), 2, 0);
    campos->addWidget(m_valor, 2, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(m_btRemover);
    botoes->addStretch();
    botoes->addWidget(m_btConfirmar);
    botoes->addWidget(m_btCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    // The tab order runs list, value, Confirmar, Cancelar, Remover, while the initial focus goes
    // to the value box.
    setTabOrder(m_criter, m_valor);
    setTabOrder(m_valor, m_btConfirmar);
    setTabOrder(m_btConfirmar, m_btCancelar);
    setTabOrder(m_btCancelar, m_btRemover);
    m_valor->setFocus();
    prepararDialogo(this);
}

RespostaCriterio TfrmCriterios::resposta() const
{
    switch (result()) {
    case QDialog::Accepted:
        return RespostaCriterio::Confirmar;
    case Remover:
        return RespostaCriterio::Remover;
    default:
        return RespostaCriterio::Cancelar;
    }
}

int TfrmCriterios::tipo() const
{
    // With no current row (-1), the operator falls back to "Igual a", so callers always get a
    // position from 0 to 4.
    return m_criter->currentRow() < 0 ? int(OperadorCriterio::IgualA) : m_criter->currentRow();
}

QString TfrmCriterios::valor() const
{
    return m_valor->text();
}
