/*
 * Person and group registry windows built on TfrmCadastro. Each supplies its rows through
 * lerLinhas and implements insert, change and delete with its own record dialog. It then calls
 * recarregar with the affected code, so the grid reloads and lands on that row. Groups also
 * override linhaMudou to keep group 0 from being edited or deleted.
 */
#include "registry/ui/frm_cad_avaliados.h"

#include "registry/cadastros.h"
#include "registry/ui/frm_novo_avaliado.h"
#include "registry/ui/frm_novo_grupo.h"

#include <QHBoxLayout>
#include <QPushButton>

// --- Persons ---------------------------------------------------------------------------------

TfrmCadAvaliados::TfrmCadAvaliados(TfrmDM &dm, QWidget *parent, AbrirEvolucao abrirEvolucao)
    : TfrmCadastro(dm, Registro::Avaliados, QStringLiteral("Cadastro de Avaliados"),
                   Esquema::tabela(QStringLiteral("avaliados")), parent),
      m_dialogo(new TfrmNovoAvaliado(dm, this))
{
    recarregar();
    if (!abrirEvolucao)
        return;
    // "E&volução" before "&Fechar", in the row of buttons.
    btEvolucao = new QPushButton(QStringLiteral("E&volução"), this);
    btEvolucao->setObjectName(QStringLiteral("btEvolucao"));
    // The button goes just before btFechar in whichever row layout holds it; if no layout does,
    // the button is created but not placed.
    for (QHBoxLayout *linha : findChildren<QHBoxLayout *>())
        if (const int i = linha->indexOf(btFechar); i >= 0)
            linha->insertWidget(i, btEvolucao);
    connect(btEvolucao, &QPushButton::clicked, this, [this, abrirEvolucao] {
        // codigoAtual() is -1 when the grid has no current row, and the window is then not opened.
        if (codigoAtual() >= 0)
            abrirEvolucao(codigoAtual(), this);
    });
}

QList<QVariantList> TfrmCadAvaliados::lerLinhas()
{
    QList<QVariantList> linhas;
    for (const AvaliadoLinha &a : dm().avaliados())
        linhas << QVariantList{a.Avaliado, a.NomeAval,   a.Apelido, a.Nascimento, a.Sexo,
                               a.Altura,   a.Modalidade, a.Posicao, a.Observacao};
    return linhas;
}

void TfrmCadAvaliados::inserir()
{
    // The dialog is only shown when prepararNovo succeeds; on confirm, the reload selects the new
    // row's code.
    if (m_dialogo->prepararNovo() && m_dialogo->exec() == QDialog::Accepted)
        recarregar(m_dialogo->linha().Avaliado);
}

void TfrmCadAvaliados::alterar()
{
    const auto linha = dm().avaliado(codigoAtual());
    if (!linha)
        return; // empty table
    m_dialogo->prepararAlteracao(*linha);
    if (m_dialogo->exec() == QDialog::Accepted)
        recarregar(linha->Avaliado);
}

void TfrmCadAvaliados::excluir()
{
    const int codigo = codigoAtual();
    // Without a current row nothing is asked. On any refusal, exclusaoFeita has already shown the
    // message and the grid stays as it is.
    if (codigo < 0 || !confirmarExclusao())
        return;
    if (exclusaoFeita(dm().excluirAvaliado(codigo), Cadastros::mensagemAvaliadoEmUso())) {
        recarregar();
    }
}

// --- Groups ----------------------------------------------------------------------------------

TfrmCadGrupos::TfrmCadGrupos(TfrmDM &dm, QWidget *parent)
    : TfrmCadastro(dm, Registro::Grupos, QStringLiteral("Cadastro de Grupos"),
                   Esquema::tabela(QStringLiteral("grupos")), parent),
      m_dialogo(new TfrmNovoGrupo(dm, this))
{
    // Both buttons start disabled. recarregar calls linhaMudou, which enables them once a row
    // other than group 0 is current and leaves them disabled on an empty grid.
    btAlterar->setEnabled(false);
    btExcluir->setEnabled(false);
    recarregar();
}

QList<QVariantList> TfrmCadGrupos::lerLinhas()
{
    QList<QVariantList> linhas;
    for (const GrupoLinha &g : dm().grupos())
        linhas << QVariantList{g.Grupo, g.Nome, g.Temporada, g.Observacao};
    return linhas;
}

// "&Alterar" and "&Excluir" follow the current row: disabled on group 0.
void TfrmCadGrupos::linhaMudou()
{
    const int codigo = codigoAtual();
    // With no current row, the buttons keep their last state.
    if (linhaAtual() < 0)
        return;
    btAlterar->setEnabled(codigo != 0);
    btExcluir->setEnabled(codigo != 0);
}

void TfrmCadGrupos::inserir()
{
    if (m_dialogo->prepararNovo() && m_dialogo->exec() == QDialog::Accepted)
        recarregar(m_dialogo->linha().Grupo);
}

void TfrmCadGrupos::alterar()
{
    const int codigo = codigoAtual();
    // The lookup is skipped for group 0 and for no row (-1), and both cases end below.
    const auto linha = codigo > 0 ? dm().grupo(codigo) : std::nullopt;
    if (!linha)
        return; // empty table or group 0
    m_dialogo->prepararAlteracao(*linha);
    if (m_dialogo->exec() == QDialog::Accepted)
        recarregar(codigo);
}

void TfrmCadGrupos::excluir()
{
    const int codigo = codigoAtual();
    if (codigo <= 0 || !confirmarExclusao())
        return;
    if (exclusaoFeita(dm().excluirGrupo(codigo), Cadastros::mensagemGrupoEmUso())) {
        recarregar();
    }
}
