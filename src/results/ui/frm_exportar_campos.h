#pragma once
// The field chooser of the text export ("Exportar..."): all fields, or only the ticked entries
// of the 56-entry list. It is adapted to the evaluation's ergometer before it is shown, starts
// from the remembered choice and remembers the confirmed one (EscolhaCampos holds the rules).
#include "results/exportacao_campos.h"

#include <QDialog>
#include <memory>
#include <optional>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

class TfrmExportarCampos : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExportarCampos(QWidget *parent = nullptr);
    ~TfrmExportarCampos() override;

    // Adapts the list to the ergometer (entry 25's text, entries 26..31 enabled or not) and
    // shows the remembered choice. Call before showing.
    void adaptar(bool ciclo);
    // The confirmed choice (every flag no before "&Confirmar").
    const ExportFlags &flags() const { return m_flags; }

    // Adapts, shows modally and returns the confirmed flags; nothing when cancelled.
    static std::optional<ExportFlags> escolher(QWidget *parent, bool ciclo);

    QRadioButton *rbTodos() const { return m_rbTodos; }
    QRadioButton *rbSelecionados() const { return m_rbSelecionados; }
    QListWidget *clCampos() const { return m_clCampos; }
    QPushButton *btConfirmar() const { return m_btConfirmar; }
    QPushButton *btCancelar() const { return m_btCancelar; }

private:
    void mostrarEscolha();
    void escolherModo();
    void clCamposClickCheck(QListWidgetItem *item);
    void btConfirmarClick();

    QRadioButton *m_rbTodos = nullptr;
    QRadioButton *m_rbSelecionados = nullptr;
    QListWidget *m_clCampos = nullptr;
    QPushButton *m_btConfirmar = nullptr;
    QPushButton *m_btCancelar = nullptr;
    std::unique_ptr<EscolhaCampos> m_escolha;
    ExportFlags m_flags{};
};
