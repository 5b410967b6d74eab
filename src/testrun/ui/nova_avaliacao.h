#pragma once
// "Nova Avaliação" (TfrmNovaAvaliacao): the operator identifies the subject of a new test —
// person (by code, name or nickname), group and season, body data, subject category, evaluator,
// observations — and confirms the protocol. "&Iniciar Avaliação" checks every field in order
// and loads the protocol (CarregarProtocolo) into the caller's protocol record; only then does
// the dialog close with OK. The fields and their rules are FichaAvaliacao's.
//
// "Novo Avaliado" / "Novo Grupo" create a row on the spot through the registry's record
// dialogs; "&Parâmetros" opens the system parameters (where the protocol is chosen); "&Gráfico"
// the chart settings. Each of these is a replaceable command (tests, or a caller that wraps them).
#include "testrun/ui/ficha_avaliacao.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QPushButton;

class TfrmNovaAvaliacao : public FichaAvaliacao
{
    Q_OBJECT
public:
    struct Comandos : ComandosCadastro {
        // Runs the parameters dialog; the protocol code it showed (0 when not a number).
        std::function<int(QWidget *parent)> parametros;
        std::function<void(QWidget *parent)> grafico;
    };

    // `dados.Grupo` follows the group and season; `protocolo` is loaded on start.
    TfrmNovaAvaliacao(TfrmDM &dm, TDados &dados, TProtocolo &protocolo, QWidget *parent = nullptr);

    // The default commands use the registry's record dialogs, the parameters dialog and the
    // chart settings dialog. Replace any of them (an empty function disables its button).
    Comandos &comandos() { return m_comandos; }
    void aplicarComandos() override;

    // "Manter dados": ticks the box as remembered and, when ticked, restores the remembered
    // person, group, resting heart rate, weight, body fat, category and observations.
    void restaurarDadosMantidos(const CamposNovaAvaliacao &mantidos);

    // The fields as the test start reads them, with the "Manter dados" box.
    CamposNovaAvaliacao campos() const;

    void btParametrosClick();
    void btGraficoClick();
    void btIniciarClick();

    QCheckBox *cbManterDados;
    QPushButton *btParametros, *btGrafico, *btIniciar;

protected:
    ComandosCadastro &comandosCadastro() override { return m_comandos; }
    void grupoCriado(int codigo) override;
    void showEvent(QShowEvent *ev) override;

private:
    TProtocolo &m_protocolo;
    Comandos m_comandos;
};
