/*
 * Builds the field chooser (two radio buttons, a checkable list of NumCamposExportacao entries,
 * Confirmar and Cancelar) and routes every user action to an EscolhaCampos that holds the choice.
 * adaptar must run before the dialog is shown: until then m_escolha is null and each handler
 * returns at once. mostrarEscolha copies the choice into the widgets with their signals blocked.
 * escolherModo and clCamposClickCheck push each later change back and refresh which controls are
 * enabled. On confirmation the preferences are written and the flags kept, so that escolher can
 * return them.
 */
#include "results/ui/frm_exportar_campos.h"

#include "app/ui/base/dialog_style.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfrmExportarCampos::TfrmExportarCampos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExportarCampos"));
    setWindowTitle(QStringLiteral("Exportar..."));

    m_rbTodos = new QRadioButton(QStringLiteral("Todos os Campos"), this);
    m_rbTodos->setObjectName(QStringLiteral("rbTodos"));
    m_rbSelecionados = new QRadioButton(QStringLiteral("Somente Campos selecionados:"), this);
    m_rbSelecionados->setObjectName(QStringLiteral("rbSelecionados"));
    m_clCampos = new QListWidget(this);
    m_clCampos->setObjectName(QStringLiteral("clCampos"));
    // Items start unchecked with their initial texts; their real text, enabled state and tick come
    // from mostrarEscolha once adaptar has built the choice.
    for (int i = 0; i < NumCamposExportacao; ++i) {
        auto *item = new QListWidgetItem(textoListaCampo(i, true), m_clCampos);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    m_clCampos->setMinimumSize(300, 320);

    m_btConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    m_btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    m_btConfirmar->setDefault(true);
    m_btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));

    connect(m_rbTodos, &QRadioButton::toggled, this, &TfrmExportarCampos::escolherModo);
    connect(m_clCampos, &QListWidget::itemChanged, this, &TfrmExportarCampos::clCamposClickCheck);
    connect(m_btConfirmar, &QPushButton::clicked, this, &TfrmExportarCampos::btConfirmarClick);
    connect(m_btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_btConfirmar);
    botoes->addWidget(m_btCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_rbTodos);
    layout->addWidget(m_rbSelecionados);
    layout->addWidget(m_clCampos, 1);
    layout->addLayout(botoes);

    prepararDialogo(this);
}

TfrmExportarCampos::~TfrmExportarCampos() = default;

void TfrmExportarCampos::adaptar(bool ciclo)
{
    // A new choice is built on each call, seeded from the stored preferences, so adapting again
    // discards any ticks that were not confirmed.
    m_escolha = std::make_unique<EscolhaCampos>(ciclo, lerPreferenciasExportacao());
    mostrarEscolha();
}

void TfrmExportarCampos::mostrarEscolha()
{
    // Without the blocker each setCheckState would emit itemChanged and run clCamposClickCheck,
    // marking entries back into the choice while it is still being copied.
    const QSignalBlocker bloqueio(m_clCampos);
    for (int i = 0; i < NumCamposExportacao; ++i) {
        QListWidgetItem *item = m_clCampos->item(i);
        item->setText(m_escolha->texto(i));
        item->setFlags(m_escolha->habilitado(i) ? item->flags() | Qt::ItemIsEnabled
                                                : item->flags() & ~Qt::ItemIsEnabled);
        item->setCheckState(m_escolha->marcado(i) ? Qt::Checked : Qt::Unchecked);
    }
    {
        // Checking one button unchecks the other, which would emit toggled and run escolherModo
        // early; both buttons are blocked, and escolherModo runs once afterwards.
        const QSignalBlocker b1(m_rbTodos);
        const QSignalBlocker b2(m_rbSelecionados);
        (m_escolha->todos() ? m_rbTodos : m_rbSelecionados)->setChecked(true);
    }
    escolherModo();
}

void TfrmExportarCampos::escolherModo()
{
    if (!m_escolha)
        return;
    // The mode is read from the button, not from the toggled argument, so this slot serves both
    // the signal and the direct call from mostrarEscolha.
    m_escolha->escolherTodos(m_rbTodos->isChecked());
    m_clCampos->setEnabled(m_escolha->listaHabilitada());
    m_btConfirmar->setEnabled(m_escolha->podeConfirmar());
}

void TfrmExportarCampos::clCamposClickCheck(QListWidgetItem *item)
{
    if (!m_escolha)
        return;
    // The row number is the entry number, because the items were added in order
    // 0..NumCamposExportacao-1 and are never reordered.
    m_escolha->marcar(m_clCampos->row(item), item->checkState() == Qt::Checked);
    m_btConfirmar->setEnabled(m_escolha->podeConfirmar());
}

void TfrmExportarCampos::btConfirmarClick()
{
    if (!m_escolha || !m_escolha->podeConfirmar())
        return;
    const EscolhaCampos::Confirmacao c = m_escolha->confirmar();
    // The preferences are written before accept, so the next adaptar starts from this
    // confirmation.
    gravarPreferenciasExportacao(c.gravar);
    m_flags = c.flags;
    accept();
}

std::optional<ExportFlags> TfrmExportarCampos::escolher(QWidget *parent, bool ciclo)
{
    TfrmExportarCampos dlg(parent);
    dlg.adaptar(ciclo);
    // Cancelar, closing the window and Escape all end as rejected and return no flags.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.flags();
}
