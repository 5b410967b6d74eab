/*
 * Builds and drives the heart-rate strap dialog: a status line, a three-column list of found
 * straps, a live measurement line and five buttons. The first show starts a search. BuscaCintas
 * signals add or refresh list rows, and the end or failure of the search enables "&Procurar" again
 * and writes the status. Selecting a row enables test and confirm. A test owns one ConexaoCinta
 * whose measurements and failures go to the measurement line. A new search, a new test, a change
 * of selection, confirm, serial and the destructor all stop a running test first. Confirming
 * writes the strap address and the strap source to the settings.
 */
#include "device/ui/frm_cinta_bluetooth.h"

#include "core/settings_cinta.h"
#include "widgets/caixa_grupo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
const QString TextoProcurando = QStringLiteral("Procurando cintas... aguarde.");
} // namespace

// Any contato value other than Presente or Ausente keeps "não informado". For example, fc 72 with
// Ausente gives "FC: 72 bpm - contato com a pele: não".
QString TextoMedidaCinta(const MedidaFC &m)
{
    QString contato = QStringLiteral("não informado");
    if (m.contato == ContatoPele::Presente)
        contato = QStringLiteral("sim");
    else if (m.contato == ContatoPele::Ausente)
        contato = QStringLiteral("não");
    return QStringLiteral("FC: %1 bpm - contato com a pele: %2").arg(m.fc).arg(contato);
}

TfrmCintaBluetooth::TfrmCintaBluetooth(QWidget *parent, int buscaMs)
    : QDialog(parent), m_buscaMs(buscaMs)
{
    setObjectName(QStringLiteral("TfrmCintaBluetooth"));
    setWindowTitle(QStringLiteral("Comunicação - FC (Cinta Bluetooth)"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto *grupo = caixaGrupo(this, layout, QStringLiteral("Cinta Bluetooth"));
    stStatus = new QLabel(this);
    stStatus->setObjectName(QStringLiteral("stStatus"));
    stStatus->setWordWrap(true);
    grupo->addWidget(stStatus);
    lbCintas = new QTreeWidget(this);
    lbCintas->setObjectName(QStringLiteral("lbCintas"));
    lbCintas->setColumnCount(3);
    lbCintas->setHeaderLabels(
        {QStringLiteral("Nome"), QStringLiteral("Endereço"), QStringLiteral("Sinal (dBm)")});
    lbCintas->setRootIsDecorated(false);
    lbCintas->setColumnWidth(0, 130);
    lbCintas->setColumnWidth(1, 130);
    grupo->addWidget(lbCintas, 1);
    stMedida = new QLabel(this);
    stMedida->setObjectName(QStringLiteral("stMedida"));
    grupo->addWidget(stMedida);
    // The strap in use is named only when the stored heart-rate source is the strap; otherwise the
    // instructions end with no extra line.
    const QString atual = Settings::lerFonteFC() == Settings::FonteFC::Cinta
                              ? Settings::lerCintaBluetooth()
                              : QString();
    auto *instrucoes = new QLabel(
        QStringLiteral("Coloque a cinta no avaliado (a maioria liga com o contato com a pele), "
                       "selecione-a na lista e faça o Teste. Cintas Bluetooth não precisam de "
                       "pareamento.%1")
            .arg(atual.isEmpty() ? QString() : QStringLiteral("\nCinta em uso: %1").arg(atual)),
        this);
    instrucoes->setWordWrap(true);
    layout->addWidget(instrucoes);

    auto *botoes = new QHBoxLayout;
    btProcurar = new QPushButton(QStringLiteral("&Procurar"), this);
    btTeste = new QPushButton(QStringLiteral("&Testar"), this);
    btConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btSerial = new QPushButton(QStringLiteral("Usar Frequencímetro &Serial"), this);
    btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    for (QPushButton *b : {btProcurar, btTeste, btConfirmar, btSerial, btCancelar})
        botoes->addWidget(b);
    layout->addLayout(botoes);
    // Test and confirm wait for a selected row; the selection handler below enables them.
    btTeste->setEnabled(false);
    btConfirmar->setEnabled(false);

    connect(btProcurar, &QPushButton::clicked, this, &TfrmCintaBluetooth::btProcurarClick);
    connect(btTeste, &QPushButton::clicked, this, &TfrmCintaBluetooth::btTesteClick);
    connect(btConfirmar, &QPushButton::clicked, this, &TfrmCintaBluetooth::btConfirmarClick);
    connect(btSerial, &QPushButton::clicked, this, &TfrmCintaBluetooth::btSerialClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A change of selection stops a running test, so the measurement line never shows a strap
    // other than the selected one. An empty selection disables both buttons.
    connect(lbCintas, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool escolhida = !enderecoEscolhido().isEmpty();
        btTeste->setEnabled(escolhida);
        btConfirmar->setEnabled(escolhida);
        pararTeste();
    });
    connect(&m_busca, &BuscaCintas::cintaEncontrada, this, &TfrmCintaBluetooth::mostrarCinta);
    // The status reports whether the search found anything by counting the list rows, which hold
    // only this search's straps.
    connect(&m_busca, &BuscaCintas::terminada, this, [this] {
        btProcurar->setEnabled(true);
        stStatus->setText(lbCintas->topLevelItemCount() == 0
                              ? QStringLiteral("Nenhuma cinta encontrada.")
                              : QStringLiteral("Selecione a cinta."));
    });
    connect(&m_busca, &BuscaCintas::falhou, this, [this](FalhaBluetooth, const QString &m) {
        btProcurar->setEnabled(true);
        stStatus->setText(m);
    });
}

TfrmCintaBluetooth::~TfrmCintaBluetooth()
{
    pararTeste();
}

void TfrmCintaBluetooth::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    // Searches only until the first search has begun. m_buscou is set in btProcurarClick, so a
    // search started before the first show also prevents this one, and hiding and showing the
    // dialog again does not search again.
    if (!m_buscou)
        btProcurarClick();
}

void TfrmCintaBluetooth::btProcurarClick()
{
    m_buscou = true;
    pararTeste();
    // The list is cleared before each search, so it holds only straps reported by the current
    // search. "&Procurar" stays disabled until terminada or falhou.
    lbCintas->clear();
    btProcurar->setEnabled(false);
    stStatus->setText(TextoProcurando);
    m_busca.iniciar(m_buscaMs);
}

QString TfrmCintaBluetooth::enderecoEscolhido() const
{
    const QList<QTreeWidgetItem *> itens = lbCintas->selectedItems();
    // Column 1 holds the address. With no selection the result is empty, and every caller treats
    // that as nothing chosen.
    return itens.isEmpty() ? QString() : itens.first()->text(1);
}

void TfrmCintaBluetooth::mostrarCinta(const CintaEncontrada &c)
{
    // Rows are keyed by address: a strap reported again updates its name and signal in place
    // instead of adding a second row.
    for (int i = 0; i < lbCintas->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lbCintas->topLevelItem(i);
        if (item->text(1) == c.endereco) {
            item->setText(0, c.nome);
            item->setText(2, QString::number(c.rssi));
            return;
        }
    }
    new QTreeWidgetItem(lbCintas, {c.nome, c.endereco, QString::number(c.rssi)});
}

void TfrmCintaBluetooth::pararTeste()
{
    // Does nothing when no test runs. Otherwise the connection is told to stop before it is
    // destroyed, and the measurement line is cleared.
    if (!m_teste)
        return;
    m_teste->parar();
    m_teste.reset();
    stMedida->clear();
}

void TfrmCintaBluetooth::btTesteClick()
{
    const QString endereco = enderecoEscolhido();
    if (endereco.isEmpty())
        return;
    pararTeste();
    // The search is stopped before connecting to the strap, and "&Procurar" is enabled at once
    // rather than waiting for a search signal.
    m_busca.parar();
    btProcurar->setEnabled(true);
    m_teste = std::make_unique<ConexaoCinta>(endereco);
    stMedida->setText(QStringLiteral("Conectando a %1... aguarde.").arg(endereco));
    // Both signals are connected before iniciar, so whatever the connection reports once started
    // reaches the measurement line. The connections belong to this ConexaoCinta and go away when
    // pararTeste destroys it.
    connect(m_teste.get(), &ConexaoCinta::medida, this,
            [this](const MedidaFC &m) { stMedida->setText(TextoMedidaCinta(m)); });
    connect(m_teste.get(), &ConexaoCinta::falhou, this,
            [this](FalhaBluetooth, const QString &m) { stMedida->setText(m); });
    m_teste->iniciar();
}

void TfrmCintaBluetooth::btConfirmarClick()
{
    const QString endereco = enderecoEscolhido();
    if (endereco.isEmpty())
        return;
    pararTeste();
    // The address is written before the source, and accept closes the dialog with both stored.
    Settings::gravarCintaBluetooth(endereco);
    Settings::gravarFonteFC(Settings::FonteFC::Cinta);
    accept();
}

void TfrmCintaBluetooth::btSerialClick()
{
    pararTeste();
    // Only the source changes; the stored strap address is left as it was.
    Settings::gravarFonteFC(Settings::FonteFC::Receiver);
    accept();
}
