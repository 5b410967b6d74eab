#pragma once
// "Cadastro de Protocolos": the protocol registry window. It keeps one protocol editor for its
// lifetime. A delete asks "Confirma a exclusão?", is refused while evaluations use the protocol,
// and otherwise removes the protocol with its stages and compacts the database.
#include "registry/ui/frm_cadastro.h"

class TfrmNovoProtocolo;

class TfrmCadProtocolos : public TfrmCadastro
{
    Q_OBJECT
public:
    explicit TfrmCadProtocolos(TfrmDM &dm, QWidget *parent = nullptr);

    TfrmNovoProtocolo *editor() const { return m_editor; }

protected:
    QList<QVariantList> lerLinhas() override;
    void inserir() override;
    void alterar() override;
    void excluir() override;

private:
    TfrmNovoProtocolo *m_editor;
};
