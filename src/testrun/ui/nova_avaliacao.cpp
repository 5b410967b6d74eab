/*
 * Builds the new-evaluation dialog on FichaAvaliacao's fields, adding "Manter dados", the
 * parameters, chart and start buttons, and a replaceable command in m_comandos behind each extra
 * button. The start button runs the shared checks, then requires an existing protocol code and
 * loads it into the caller's protocol record. It accepts only when all of these succeed, and
 * otherwise returns the focus to "&Parâmetros". restaurarDadosMantidos and campos carry the
 * remembered fields from one test to the next.
 */
#include "testrun/ui/nova_avaliacao.h"

#include "app/messages.h"
#include "app/ui/base/dialog_style.h"
#include "app/ui/base/edicao_pendente.h"
#include "chart/ui/frm_conf_grafico.h"
#include "registry/ui/entrada.h"
#include "registry/ui/frm_parametros.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmNovaAvaliacao::TfrmNovaAvaliacao(TfrmDM &dm, TDados &dados, TProtocolo &protocolo,
                                     QWidget *parent)
    : FichaAvaliacao(dm, dados, parent), m_protocolo(protocolo)
{
    setObjectName(QStringLiteral("frmNovaAvaliacao"));
    setWindowTitle(QStringLiteral("Nova Avaliação"));

    cbManterDados = new QCheckBox(QStringLiteral("Manter dados"), this);
    cbManterDados->setObjectName(QStringLiteral("cbManterDados"));
    btParametros = new QPushButton(QStringLiteral("&Parâmetros"), this);
    btParametros->setObjectName(QStringLiteral("btParametros"));
    btParametros->setToolTip(QStringLiteral("Parâmetros do Sistema"));
    btGrafico = new QPushButton(QStringLiteral("&Gráfico"), this);
    btGrafico->setObjectName(QStringLiteral("btGrafico"));
    btGrafico->setToolTip(QStringLiteral("Configuração do Gráfico"));
    btIniciar = new QPushButton(QStringLiteral("&Iniciar Avaliação"), this);
    btIniciar->setObjectName(QStringLiteral("btIniciar"));

    // Placed in the last column of the fields' first row; the button row goes below the grid.
    grade()->addWidget(cbManterDados, 0, 5, Qt::AlignRight | Qt::AlignBottom);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btParametros);
    botoes->addWidget(btGrafico);
    botoes->addStretch();
    botoes->addWidget(btIniciar);
    botoes->addWidget(btCancelar);
    layoutDialogo()->addLayout(botoes);
    resize(586, 279);
    setTabOrder(cpObs, btIniciar);

    connect(btParametros, &QPushButton::clicked, this, &TfrmNovaAvaliacao::btParametrosClick);
    connect(btGrafico, &QPushButton::clicked, this, &TfrmNovaAvaliacao::btGraficoClick);
    aoAcionar(btIniciar, this, [this] { btIniciarClick(); }); // Alt+I keeps the focus
    enterMudaDeCampo(this);

    // "INDIVIDUAL" is preselected; the cleared record already holds group 0.
    selecionar(cpGrupo, NomeGrupoIndividual);

    // Assigns only the base registry part of m_comandos; parametros and grafico are set separately
    // just below.
    static_cast<ComandosCadastro &>(m_comandos) = comandosCadastroPadrao();
    m_comandos.parametros = [this](QWidget *pai) {
        TfrmParametros dlg(m_dm, pai);
        dlg.exec();
        // This code becomes m_protocolo.Protocolo in btParametrosClick.
        return dlg.protocoloMostrado();
    };
    m_comandos.grafico = [](QWidget *pai) {
        TfrmConfGrafico dlg(pai, janelaPrincipal());
        dlg.exec();
    };
    // Called after every command is set; the buttons' enabled state is set only here, so a command
    // replaced later takes effect on its button only after another call.
    aplicarComandos();

    aplicarEstiloDialogo(this); // centred on the screen when it shows (showEvent)
}

void TfrmNovaAvaliacao::aplicarComandos()
{
    FichaAvaliacao::aplicarComandos();
    btParametros->setEnabled(bool(m_comandos.parametros));
    btGrafico->setEnabled(bool(m_comandos.grafico));
}

void TfrmNovaAvaliacao::showEvent(QShowEvent *ev)
{
    // Only a show started by the program recentres the dialog; a spontaneous one from the window
    // system leaves it where it is.
    if (!ev->spontaneous())
        centralizarNaTela(this);
    QDialog::showEvent(ev);
    // Set after QDialog::showEvent, so each show starts at the evaluator field.
    cpAvaliador->setFocus(Qt::OtherFocusReason);
}

void TfrmNovaAvaliacao::restaurarDadosMantidos(const CamposNovaAvaliacao &m)
{
    cbManterDados->setChecked(m.manterDados);
    // Unticked: only the box is restored, and the fields keep what the constructor set.
    if (!m.manterDados)
        return;
    selecionar(cpAvaliado, m.avaliado);
    // selecionar skips the change rule, so it is run here to fill the rest of the person's data;
    // the group's rule below likewise updates dados.Grupo.
    cpAvaliadoChange();
    selecionar(cpGrupo, m.grupo);
    cpGrupoChange();
    cpFCRepouso->setValue(m.fcRepouso);
    cpPeso->setText(m.peso);
    cpGordura->setText(m.gordura);
    selecionar(cpIndividuo, m.individuo);
    cpObs->setPlainText(m.obs);
}

CamposNovaAvaliacao TfrmNovaAvaliacao::campos() const
{
    CamposNovaAvaliacao c = FichaAvaliacao::campos();
    c.manterDados = cbManterDados->isChecked();
    return c;
}

void TfrmNovaAvaliacao::grupoCriado(int codigo)
{
    // The group's name rule alone would settle on the first row with that name, so the loop
    // reselects the season of the newly created code.
    cpGrupoChange();
    // A new group whose name already existed: its own season, not the first one's.
    for (const GrupoLinha &g : gruposLidos())
        if (g.Grupo == codigo) {
            selecionar(cpTemporada, g.Temporada);
            cpTemporadaChange();
        }
}

void TfrmNovaAvaliacao::btParametrosClick()
{
    if (!m_comandos.parametros)
        return;
    // Kept because preencherCategorias rebuilds the list; the same text is reselected afterwards,
    // and empty means no category was selected.
    const QString categoria =
        cpIndividuo->currentIndex() >= 0 ? cpIndividuo->currentText() : QString();
    m_protocolo.Protocolo = m_comandos.parametros(this);
    preencherCategorias();
    selecionar(cpIndividuo, categoria);
}

void TfrmNovaAvaliacao::btGraficoClick()
{
    if (m_comandos.grafico)
        m_comandos.grafico(this);
}

void TfrmNovaAvaliacao::btIniciarClick()
{
    if (!validarCampos())
        return;
    const int codigo = m_protocolo.Protocolo;
    // Codes below 1, including the 0 for a non-numeric entry, fail without a lookup.
    if (codigo < 1 || !m_dm.protocolo(codigo)) {
        Messages::warning(MsgNovaAvaliacao::SemProtocolo, this);
        devolverFoco(btParametros);
        return;
    }
    // The protocol exists but could not be loaded, which is reported as an error with its code.
    if (!m_dm.CarregarProtocolo(m_protocolo)) {
        Messages::error(MsgNovaAvaliacao::ErroCarregarProtocolo(codigo), this);
        devolverFoco(btParametros);
        return;
    }
    accept();
}
