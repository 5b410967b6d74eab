#pragma once
// "Cadastro de Avaliados" and "Cadastro de Grupos": the registry windows of persons and groups.
// Each keeps its record dialog for its lifetime. Deletes ask "Confirma a exclusão?" and are
// refused while evaluations use the row; group 0 "INDIVIDUAL" is never changed or deleted, and
// "&Alterar" and "&Excluir" are disabled while it is the current row.
#include "registry/ui/frm_cadastro.h"

#include <functional>

class TfrmNovoAvaliado;
class TfrmNovoGrupo;

class TfrmCadAvaliados : public TfrmCadastro
{
    Q_OBJECT
public:
    // `abrirEvolucao`: opens the progress window of a person (code, parent); given, the button
    // "E&volução" opens it for the current row.
    using AbrirEvolucao = std::function<void(int avaliado, QWidget *parent)>;
    explicit TfrmCadAvaliados(TfrmDM &dm, QWidget *parent = nullptr,
                              AbrirEvolucao abrirEvolucao = {});

    TfrmNovoAvaliado *dialogo() const { return m_dialogo; }
    QPushButton *btEvolucao = nullptr; // null without `abrirEvolucao`

protected:
    QList<QVariantList> lerLinhas() override;
    void inserir() override;
    void alterar() override;
    void excluir() override;

private:
    TfrmNovoAvaliado *m_dialogo;
};

class TfrmCadGrupos : public TfrmCadastro
{
    Q_OBJECT
public:
    explicit TfrmCadGrupos(TfrmDM &dm, QWidget *parent = nullptr);

    TfrmNovoGrupo *dialogo() const { return m_dialogo; }

protected:
    QList<QVariantList> lerLinhas() override;
    void inserir() override;
    void alterar() override;
    void excluir() override;
    void linhaMudou() override;

private:
    TfrmNovoGrupo *m_dialogo;
};
