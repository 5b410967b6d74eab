#pragma once
// "Critério de Seleção" (TfrmCriterios): the operator sets, changes or removes the selection
// criterion of one field of the evaluations grid. "Campo:" shows the field's label, "Critério:"
// the five kinds ("Igual a" first), "Valor:" takes the value in upper case. It closes with
// "&Confirmar" (also Enter), "C&ancelar" (also Escape) or "&Remover este Critério"; what that
// does to the criteria is AplicarRespostaCriterio's (results/criterios_consulta.h).
#include "results/criterios_consulta.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmCriterios : public QDialog
{
    Q_OBJECT
public:
    // Result codes of exec(): "&Confirmar" Accepted, "C&ancelar" Rejected, and this one.
    static constexpr int Remover = 2;

    // `rotulo`: the field's display label; `atual`: the field's criterion, if it has one.
    TfrmCriterios(const QString &rotulo, const std::optional<CriterioCampo> &atual,
                  QWidget *parent = nullptr);

    // How the dialog closed (after exec()).
    RespostaCriterio resposta() const;
    int tipo() const; // 0..4, the list position
    QString valor() const;

    QLineEdit *campo() const { return m_campo; }
    QListWidget *criter() const { return m_criter; }
    QLineEdit *valorEdit() const { return m_valor; }
    QPushButton *btConfirmar() const { return m_btConfirmar; }
    QPushButton *btCancelar() const { return m_btCancelar; }
    QPushButton *btRemover() const { return m_btRemover; }

private:
    QLineEdit *m_campo = nullptr;
    QListWidget *m_criter = nullptr;
    QLineEdit *m_valor = nullptr;
    QPushButton *m_btConfirmar = nullptr;
    QPushButton *m_btCancelar = nullptr;
    QPushButton *m_btRemover = nullptr;
};
