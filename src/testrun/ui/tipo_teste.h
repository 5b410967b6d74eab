#pragma once
// "Selecionar Tipo do Teste...": the operator says whether the test was maximal ("Máximo",
// preselected) or submaximal. "C&ancelar" asks "Cancelar Avaliação?" and cancels on Yes; the
// close box cancels without asking.
#include <QDialog>
#include <optional>

class QPushButton;
class QRadioButton;

class TfrmTipoTeste : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTipoTeste(QWidget *parent = nullptr);

    // The answer after the dialog closed with OK: true for "Máximo".
    bool maximo() const;

    QRadioButton *rbMaximo() const { return m_rbMaximo; }
    QRadioButton *rbSubmaximo() const { return m_rbSubmaximo; }
    QPushButton *btConfirmar() const { return m_btConfirmar; }
    QPushButton *btCancelar() const { return m_btCancelar; }

    // Shows the dialog modally over `parent` and returns the answer, nothing when cancelled.
    static std::optional<bool> perguntar(QWidget *parent);

public slots:
    void btCancelarClick();

private:
    QRadioButton *m_rbMaximo = nullptr;
    QRadioButton *m_rbSubmaximo = nullptr;
    QPushButton *m_btConfirmar = nullptr;
    QPushButton *m_btCancelar = nullptr;
};
