#pragma once
// The window every registry shares ("Cadastro de Avaliados", "Cadastro de Grupos", "Cadastro de
// Protocolos"): a read-only grid of the whole table, the buttons "&Inserir", "&Alterar",
// "&Excluir", "&Localizar", "Localizar &Próximo", "&Fechar", the grid keys and the search.
//
// Grid keys (handled on key down and swallowed): Enter = "&Alterar", Insert = "&Inserir",
// Delete = "&Excluir", F3 = "&Localizar", Ctrl+F3 = "Localizar &Próximo"; the command runs even
// when its button is disabled. Enter, Insert and Delete are also swallowed on key up.
#include "data/data_module.h"
#include "registry/busca.h"

#include <QDialog>
#include <QList>
#include <QVariantList>

class QPushButton;
class QStandardItemModel;
class QTableView;

class TfrmCadastro : public QDialog
{
    Q_OBJECT
public:
    TfrmCadastro(TfrmDM &dm, Registro registro, const QString &titulo,
                 const Esquema::Tabela &tabela, QWidget *parent);

    // The rows as the grid shows them, with the key of each row.
    int linhas() const;
    int linhaAtual() const; // -1 without a current row
    void selecionarLinha(int linha);
    int codigoAtual() const; // key of the current row; -1 without one
    QString textoCelula(int linha, const QString &coluna) const;

    // The commands, also bound to the buttons and keys.
    void btInserirClick();
    void btAlterarClick();
    void btExcluirClick();
    void btLocalizarClick();
    void btLocalizarProximoClick();
    // The search itself, as "&Localizar" runs it once the word has been typed.
    void localizar(const QString &palavra);

    QPushButton *btInserir = nullptr;
    QPushButton *btAlterar = nullptr;
    QPushButton *btExcluir = nullptr;
    QPushButton *btLocalizar = nullptr;
    QPushButton *btLocalizarProximo = nullptr;
    QPushButton *btFechar = nullptr;
    QTableView *dbCadastro = nullptr;

protected:
    // The table's rows in key order: one value per column of the table, in column order.
    virtual QList<QVariantList> lerLinhas() = 0;
    virtual void inserir() = 0;
    virtual void alterar() = 0;
    virtual void excluir() = 0;
    // After the current row changed.
    virtual void linhaMudou() {}

    // Reads the table again (the grid shows its current contents) and selects the row with
    // `codigo`, or the row at the same place when there is none.
    void recarregar(int codigo = -1);
    // Asks "Confirma a exclusão?".
    bool confirmarExclusao();
    // Tells the operator why a delete did not happen (`mensagemEmUso` while evaluations use the
    // row, the database's error on a failed write); true when the row was deleted.
    bool exclusaoFeita(ResultadoExclusao resultado, const QString &mensagemEmUso);
    TfrmDM &dm() { return m_dm; }
    // Columns shown centred (the others: numbers right, texts left).
    void centralizar(const QStringList &colunas) { m_centralizadas = colunas; }

    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    QString textoLinha(int linha) const;

    TfrmDM &m_dm;
    Registro m_registro;
    const Esquema::Tabela &m_tabela;
    QStandardItemModel *m_modelo = nullptr;
    QList<int> m_codigos;
    QStringList m_centralizadas;
};
