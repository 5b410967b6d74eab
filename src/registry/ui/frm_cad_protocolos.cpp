/*
 * Protocol registry window on TfrmCadastro. Rows come from dm().protocolos(), while insert and
 * change both go through the one protocol editor. The editor gets a fresh record from
 * novoProtocolo or a record filled by CarregarProtocolo, and the grid is reloaded on the edited
 * code.
 */
#include "registry/ui/frm_cad_protocolos.h"

#include "core/messages.h"
#include "registry/cadastros.h"
#include "registry/protocolo_regras.h"
#include "registry/ui/frm_novo_protocolo.h"

TfrmCadProtocolos::TfrmCadProtocolos(TfrmDM &dm, QWidget *parent)
    : TfrmCadastro(dm, Registro::Protocolos, QStringLiteral("Cadastro de Protocolos"),
                   Esquema::tabela(QStringLiteral("protocolos")), parent),
      m_editor(new TfrmNovoProtocolo(dm, this))
{
    // Set before recarregar, since alignment is given to items as they are created.
    centralizar({QStringLiteral("Protocolo"), QStringLiteral("NumEstagios")});
    recarregar();
}

QList<QVariantList> TfrmCadProtocolos::lerLinhas()
{
    QList<QVariantList> linhas;
    for (const ProtocoloLinha &p : dm().protocolos())
        linhas << QVariantList{p.Protocolo,   p.Nome,      p.TipoErgometro, p.NumEstagios,
                               p.TipoEstagio, p.UnidCarga, p.DuracaoTotal,  p.Rpm};
    return linhas;
}

void TfrmCadProtocolos::inserir()
{
    const std::optional<int> codigo = dm().proximoProtocolo();
    // Without a free code, the error kept by dm is shown and the editor does not open.
    if (!codigo) {
        Messages::error(dm().ultimoErro(), this);
        return;
    }
    m_editor->abrir(Protocolos::novoProtocolo(*codigo), EditorProtocolo::Modo::Novo);
    if (m_editor->exec() == QDialog::Accepted)
        recarregar(m_editor->protocolo().Protocolo);
}

void TfrmCadProtocolos::alterar()
{
    TProtocolo p;
    p.Protocolo = codigoAtual();
    // A failed load leaves silently.
    if (p.Protocolo < 0 || !dm().CarregarProtocolo(p))
        return;
    m_editor->abrir(p, EditorProtocolo::Modo::Alterar);
    if (m_editor->exec() == QDialog::Accepted)
        recarregar(p.Protocolo);
}

void TfrmCadProtocolos::excluir()
{
    const int codigo = codigoAtual();
    if (codigo <= 0 || !confirmarExclusao())
        return;
    if (exclusaoFeita(dm().excluirProtocolo(codigo), Cadastros::mensagemProtocoloEmUso())) {
        // Compaction runs only after a successful delete.
        dm().CompactarTabela();
        recarregar();
    }
}
