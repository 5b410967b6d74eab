#pragma once
// "Nova Avaliação" (TfrmNovaAvaliacao): the operator identifies the subject of a new test —
// person (by code, name or nickname), group and season, body data, subject category, evaluator,
// observations — and confirms the protocol. "&Iniciar Avaliação" checks every field in order
// and loads the protocol (CarregarProtocolo) into the caller's protocol record; only then does
// the dialog close with OK. The group and season choices set the record's Grupo at once.
//
// "Novo Avaliado" / "Novo Grupo" create a row on the spot through the registry's record
// dialogs; "&Parâmetros" opens the system parameters (where the protocol is chosen); "&Gráfico"
// the chart settings. Each of these is a replaceable command (tests, or a caller that wraps them).
#include "data/data_module.h"
#include "testrun/run_nova_avaliacao.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class TfrmNovaAvaliacao : public QDialog
{
    Q_OBJECT
public:
    struct Comandos {
        // Creates a person / group; the new code, nothing when cancelled.
        std::function<std::optional<int>(QWidget *parent)> novoAvaliado;
        std::function<std::optional<int>(QWidget *parent)> novoGrupo;
        // Runs the parameters dialog; the protocol code it showed (0 when not a number).
        std::function<int(QWidget *parent)> parametros;
        std::function<void(QWidget *parent)> grafico;
    };

    // `dados.Grupo` follows the group and season; `protocolo` is loaded on start.
    TfrmNovaAvaliacao(TfrmDM &dm, TDados &dados, TProtocolo &protocolo, QWidget *parent = nullptr);

    // The default commands use the registry's record dialogs, the parameters dialog and the
    // chart settings dialog. Replace any of them (an empty function disables its button).
    Comandos &comandos() { return m_comandos; }
    void aplicarComandos();

    // The number, date (shown "dd/mm/yyyy") and evaluator of the new evaluation.
    void mostrarCabecalho(int avaliacao, double data, const QString &avaliador);
    // "Manter dados": ticks the box as remembered and, when ticked, restores the remembered
    // person, group, resting heart rate, weight, body fat, category and observations.
    void restaurarDadosMantidos(const CamposNovaAvaliacao &mantidos);

    // The fields as the test start reads them.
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
    void btParametrosClick();
    void btGraficoClick();
    void btIniciarClick();

    QLineEdit *cpAvaliacao, *cpData, *cpAvaliador, *cpSexo, *cpIdade, *cpAltura, *cpPeso,
        *cpGordura;
    QCheckBox *cbManterDados;
    QComboBox *cpAvaliado, *cpNome, *cpApelido, *cpGrupo, *cpTemporada, *cpIndividuo;
    QSpinBox *cpFCRepouso;
    QPlainTextEdit *cpObs;
    QToolButton *btNovoAvaliado, *btNovoGrupo;
    QPushButton *btParametros, *btGrafico, *btIniciar, *btCancelar;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void showEvent(QShowEvent *ev) override;

private:
    void preencherAvaliados();
    void preencherGrupos();
    void preencherCategorias();
    void mostrarAvaliado(const AvaliadoLinha &a);
    void focar(CampoNovaAvaliacao campo);

    TfrmDM &m_dm;
    TDados &m_dados;
    TProtocolo &m_protocolo;
    Comandos m_comandos;
    QList<AvaliadoLinha> m_avaliados;
    QList<GrupoLinha> m_grupos;
    bool m_saindoCampo = false;
};
