#pragma once
// The subject's form of an evaluation (FichaAvaliacao): what the new-evaluation dialog and the
// edit dialog of a stored evaluation share. Number, date and evaluator; the person by code, name
// or nickname with age, sex and height; group and season (which set the record's Grupo at once);
// resting heart rate, weight, body fat, category and observations; the buttons that create a
// person or a group on the spot; the rules of typing and leaving the number fields; checks 1 to 7
// of the confirm button in their order (nova_avaliacao_regras.h). The two dialogs add their own
// buttons and what their confirm button does after the checks.
#include "data/data_module.h"
#include "testrun/nova_avaliacao_regras.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

class FichaAvaliacao : public QDialog
{
    Q_OBJECT
public:
    // Creating a person or a group from the dialog; the new code, nothing when cancelled. An
    // empty function disables its button (see aplicarComandos).
    struct ComandosCadastro {
        std::function<std::optional<int>(QWidget *parent)> novoAvaliado;
        std::function<std::optional<int>(QWidget *parent)> novoGrupo;
    };

    // `dados.Grupo` follows the group and season choices.
    FichaAvaliacao(TfrmDM &dm, TDados &dados, QWidget *parent = nullptr);

    // The number, date (shown "dd/mm/yyyy") and evaluator.
    void mostrarCabecalho(int avaliacao, double data, const QString &avaliador);
    // The fields as the caller reads them after the dialog.
    CamposNovaAvaliacao campos() const;

    // Handlers, also bound to the controls.
    void cpAvaliadoChange();
    void cpNomeChange();
    void cpApelidoChange();
    void cpGrupoChange();
    void cpTemporadaChange();
    bool cpPesoExit();    // false when the error was shown
    bool cpGorduraExit(); // false when the error was shown
    void btNovoAvaliadoClick();
    void btNovoGrupoClick();
    // Enables the "new" buttons that have a command.
    virtual void aplicarComandos();

    QLineEdit *cpAvaliacao, *cpData, *cpAvaliador, *cpSexo, *cpIdade, *cpAltura, *cpPeso,
        *cpGordura;
    QComboBox *cpAvaliado, *cpNome, *cpApelido, *cpGrupo, *cpTemporada, *cpIndividuo;
    QSpinBox *cpFCRepouso;
    QPlainTextEdit *cpObs;
    QToolButton *btNovoAvaliado, *btNovoGrupo;
    QPushButton *btCancelar;

protected:
    // The registry commands of the dialog (the derived dialog keeps them with its own ones).
    virtual ComandosCadastro &comandosCadastro() = 0;
    // After "Novo Grupo" created group `codigo` and the group list shows its name.
    virtual void grupoCriado(int codigo) { Q_UNUSED(codigo) }

    // The rows of fields (labels above them) and the dialog's layout, for the derived dialog's
    // own controls: the fields take rows 0 to 4 and columns 0 to 5; put the buttons below.
    QGridLayout *grade() const { return m_grade; }
    QVBoxLayout *layoutDialogo() const { return m_layout; }
    // Default commands: the registry's record dialogs.
    ComandosCadastro comandosCadastroPadrao();

    // The person's code, name and nickname selected and age, sex and (unless `comAltura` is
    // false) height shown.
    void mostrarAvaliado(const AvaliadoLinha &a, bool comAltura = true);
    // Selects the item with exactly this text in a list without running its change rule.
    static void selecionar(QComboBox *lista, const QString &texto);
    void preencherAvaliados();
    void preencherGrupos(); // the group list; the season list is left as it is
    void preencherCategorias();
    // Checks 1 to 7 of the confirm button; on a failure its message and the focus on its field.
    // The weight is rewritten in the shortest form once the body data passed.
    bool validarCampos();
    void focar(CampoNovaAvaliacao campo);
    const QList<GrupoLinha> &gruposLidos() const { return m_grupos; }

    bool eventFilter(QObject *obj, QEvent *ev) override;

    TfrmDM &m_dm;
    TDados &m_dados;
    // Choosing a person by nickname also shows the height (the edit dialog keeps the box).
    bool m_apelidoMostraAltura = true;

private:
    QList<AvaliadoLinha> m_avaliados;
    QList<GrupoLinha> m_grupos;
    QGridLayout *m_grade = nullptr;
    QVBoxLayout *m_layout = nullptr;
    bool m_saindoCampo = false;
};
