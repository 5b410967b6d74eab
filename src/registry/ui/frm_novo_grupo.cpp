/*
 * The group record dialog, with the same life cycle as the person dialog. prepararNovo or
 * prepararAlteracao fills the fields and sets m_novo and m_linha. btInserirClick checks only the
 * name, builds the row from a copy of m_linha and writes it as an insert or an update; it accepts
 * only when that write succeeds. The static criarNovo and alterar run the whole sequence for
 * callers.
 */
#include "registry/ui/frm_novo_grupo.h"

#include "registry/cadastros.h"
#include "registry/ui/entrada.h"
#include "widgets/dialog_style.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Cadastros;

TfrmNovoGrupo::TfrmNovoGrupo(TfrmDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setFixedSize(306, 228);
    auto campo = [this](const char *nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        // Every field goes through maiusculas with the same 50 limit, the read-only code field
        // included.
        maiusculas(e, TamTexto50);
        return e;
    };
    cpGrupo = campo("cpGrupo");
    // The code comes from prepararNovo or from the stored row, never from typing.
    cpGrupo->setReadOnly(true);
    cpGrupo->setFocusPolicy(Qt::NoFocus);
    cpGrupo->setMaximumWidth(80);
    cpNome = campo("cpNome");
    cpTemporada = campo("cpTemporada");
    cpObservacao = campo("cpObservacao");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Grupo"), cpGrupo);
    form->addRow(QStringLiteral("Nome"), cpNome);
    form->addRow(QStringLiteral("Temporada"), cpTemporada);
    form->addRow(QStringLiteral("Observação"), cpObservacao);
    montarDialogoRegistro(this, form, btInserir, btCancelar);
    connect(btInserir, &QPushButton::clicked, this, &TfrmNovoGrupo::btInserirClick);
    enterMudaDeCampo(this);
    prepararDialogo(this);
}

bool TfrmNovoGrupo::prepararNovo()
{
    // Empty when the next code cannot be read; the error goes over the parent because this dialog
    // is not shown yet.
    const std::optional<int> codigo = m_dm.proximoGrupo();
    if (!codigo) {
        Messages::error(m_dm.ultimoErro(), parentWidget());
        return false;
    }
    m_novo = true;
    // Clears any values left from an earlier use before the new code is set.
    m_linha = GrupoLinha{};
    m_linha.Grupo = *codigo;
    modoDialogoRegistro(this, btInserir, true, QStringLiteral("Grupo"));
    cpGrupo->setText(QString::number(m_linha.Grupo));
    cpNome->clear();
    cpTemporada->clear();
    cpObservacao->clear();
    return true;
}

void TfrmNovoGrupo::prepararAlteracao(const GrupoLinha &linha)
{
    m_novo = false;
    m_linha = linha;
    modoDialogoRegistro(this, btInserir, false, QStringLiteral("Grupo"));
    cpGrupo->setText(QString::number(linha.Grupo));
    cpNome->setText(linha.Nome);
    cpTemporada->setText(linha.Temporada);
    cpObservacao->setText(linha.Observacao);
}

void TfrmNovoGrupo::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    cpNome->setFocus(Qt::OtherFocusReason);
}

void TfrmNovoGrupo::btInserirClick()
{
    // The name is the only required field; on failure the focus returns to it and the dialog stays
    // open.
    if (const auto falha = validarGrupo(cpNome->text())) {
        mostrar(*falha, this);
        devolverFoco(cpNome);
        return;
    }
    // The row starts as a copy of m_linha, so its code is kept. Each text is trimmed and
    // uppercased here before the write.
    GrupoLinha linha = m_linha;
    linha.Nome = cpNome->text().trimmed().toUpper();
    linha.Temporada = cpTemporada->text().trimmed().toUpper();
    linha.Observacao = cpObservacao->text().trimmed().toUpper();
    const bool gravado = m_novo ? m_dm.inserirGrupo(linha) : m_dm.alterarGrupo(linha);
    // On a failed write the dialog stays open with the typed text intact.
    if (!gravado) {
        Messages::error(m_dm.ultimoErro(), this);
        return;
    }
    // Keeps the written row, so criarNovo can read the new code from linha().
    m_linha = linha;
    accept();
}

bool TfrmNovoGrupo::criarNovo(TfrmDM &dm, QWidget *parent, int *novoCodigo)
{
    TfrmNovoGrupo dlg(dm, parent);
    if (!dlg.prepararNovo())
        return false;
    return executarDialogoRegistro(dlg, novoCodigo, [&dlg] { return dlg.linha().Grupo; });
}

bool TfrmNovoGrupo::alterar(TfrmDM &dm, int codigo, QWidget *parent)
{
    const auto linha = dm.grupo(codigo);
    // The lookup runs first; then code 0 is refused even when a row exists, and so is a missing
    // row. Neither case shows the dialog.
    if (codigo == 0 || !linha)
        return false;
    TfrmNovoGrupo dlg(dm, parent);
    dlg.prepararAlteracao(*linha);
    return dlg.exec() == QDialog::Accepted;
}
