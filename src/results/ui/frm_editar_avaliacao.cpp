/*
 * Builds the dialog that edits a stored evaluation's header on the shared subject form, adding the
 * save button beside the form's cancel button. mostrarAvaliacao fills the fields from the row and
 * the initial values, and saving closes with OK only once the form's field checks pass.
 */
#include "results/ui/frm_editar_avaliacao.h"

#include "app/ui/base/dialog_style.h"
#include "app/ui/base/edicao_pendente.h"
#include "data/records.h"
#include "registry/ui/entrada.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmEditarAvaliacao::TfrmEditarAvaliacao(TfrmDM &dm, TDados &dados, QWidget *parent)
    : FichaAvaliacao(dm, dados, parent), m_comandos(comandosCadastroPadrao())
{
    setObjectName(QStringLiteral("frmEditarAvaliacao"));
    setWindowTitle(QStringLiteral("Editar Avaliação"));
    m_apelidoMostraAltura = false;

    btSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    btSalvar->setObjectName(QStringLiteral("btSalvar"));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btSalvar);
    botoes->addWidget(btCancelar);
    layoutDialogo()->addLayout(botoes);
    resize(586, 279);
    setTabOrder(cpObs, btSalvar);
    setTabOrder(btSalvar, btCancelar);

    aoAcionar(btSalvar, this, [this] { btSalvarClick(); }); // Alt+S keeps the focus
    enterMudaDeCampo(this);
    aplicarComandos();
    prepararDialogo(this);
}

void TfrmEditarAvaliacao::mostrarAvaliacao(const AvMestreLinha &linha, const CamposNovaAvaliacao &c)
{
    mostrarCabecalho(linha.Avaliacao, deData(linha.Data), c.avaliador);
    selecionar(cpAvaliado, c.avaliado);
    // The person's change rule runs right after the person is selected, before group, heart rate
    // and the other fields are set.
    cpAvaliadoChange();
    selecionar(cpGrupo, c.grupo);
    cpFCRepouso->setValue(c.fcRepouso);
    cpPeso->setText(c.peso);
    cpGordura->setText(c.gordura);
    // The category list is rebuilt before the category is selected from it.
    preencherCategorias();
    selecionar(cpIndividuo, c.individuo);
    cpObs->setPlainText(c.obs);
}

void TfrmEditarAvaliacao::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    // The focus goes to the evaluator only after the base show has run, so the first field edited
    // is the evaluator.
    cpAvaliador->setFocus(Qt::OtherFocusReason);
}

void TfrmEditarAvaliacao::btSalvarClick()
{
    if (validarCampos())
        accept();
}
