/*
 * Builds the serial port dialog and runs its two slow steps, listing the ports and testing one, as
 * jobs posted to the device thread; their results are handled back on the dialog's thread. The
 * first show starts the listing. mostrarPortas fills the list, preselects the stored port for this
 * device kind or else the first row, and enables the test. A test result of Found enables
 * "&Confirmar", and so does clicking again the port already chosen. m_localizando and m_testando
 * stop a second listing or test from starting while one runs. For the receiver, an extra button
 * opens the Bluetooth strap dialog.
 */
#include "device/ui/frm_conf_com.h"

#include "core/messages.h"
#include "core/settings.h"
#include "core/settings_cinta.h"
#include "device/device_thread.h"
#include "device/ui/frm_cinta_bluetooth.h"
#include "widgets/caixa_grupo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
const QString TextoTeste = QStringLiteral("&Teste de Comunicação");
const QString TextoTestando = QStringLiteral("Testando... aguarde");

// Runs `trabalho` on the device thread and hands its result to `resposta` on the dialog's
// thread, unless the dialog is gone by then.
template <class Resultado>
void executarNoDispositivo(DeviceThread &devices, QObject *dialogo,
                           std::function<Resultado(DeviceLinks &)> trabalho,
                           std::function<void(const Resultado &)> resposta)
{
    // The QPointer follows the dialog's lifetime across threads. If the dialog is deleted before
    // the job ends, the check in the queued lambda skips resposta, so resposta never runs on a
    // destroyed dialog.
    QPointer<QObject> alvo(dialogo);
    devices.post(
        [alvo, trabalho = std::move(trabalho), resposta = std::move(resposta)](DeviceLinks &l) {
            // trabalho runs on the device thread with its DeviceLinks. Its result is captured by
            // value into the reply, so it outlives the job.
            const Resultado r = trabalho(l);
            // Queued with the dialog as context, so the reply runs in the dialog thread's event
            // loop and not on the device thread.
            QMetaObject::invokeMethod(
                alvo.data(),
                [alvo, resposta, r] {
                    if (alvo)
                        resposta(r);
                },
                Qt::QueuedConnection);
        });
}
} // namespace

TfrmConfCOM::TfrmConfCOM(DeviceThread &devices, DeviceKind kind, QWidget *parent)
    : QDialog(parent), m_devices(devices), m_kind(kind)
{
    setObjectName(QStringLiteral("TfrmConfCOM"));
    setWindowTitle(PortDialogCaption(kind));
    // A fixed size; the receiver variant grows it by 32 for the extra button.
    setFixedSize(264, 337);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto *porta = caixaGrupo(this, layout, QStringLiteral("Porta Serial"));
    stLocalizando = new QLabel(QStringLiteral("Localizando portas... aguarde."), this);
    stLocalizando->setObjectName(QStringLiteral("stLocalizando"));
    porta->addWidget(stLocalizando);
    lbPortas = new QTreeWidget(this);
    lbPortas->setObjectName(QStringLiteral("lbPortas"));
    lbPortas->setColumnCount(2);
    lbPortas->setHeaderLabels({QStringLiteral("Porta"), QStringLiteral("Disponibilidade")});
    lbPortas->setRootIsDecorated(false);
    lbPortas->setUniformRowHeights(true);
    // Item height 16 and vertical grid lines; a style sheet on the items also draws their
    // selection, which must then be given too.
    lbPortas->setStyleSheet(
        QStringLiteral("QTreeWidget::item { height: 16px; border-right: 1px solid lightgray; }"
                       "QTreeWidget::item:selected { background: palette(highlight); "
                       "color: palette(highlighted-text); }"));
    lbPortas->setColumnWidth(0, 60);
    lbPortas->setColumnWidth(1, 162);
    porta->addWidget(lbPortas, 1);
    stUltimaCOM = new QLabel(QStringLiteral("* Última porta utilizada."), this);
    stUltimaCOM->setObjectName(QStringLiteral("stUltimaCOM"));
    porta->addWidget(stUltimaCOM);
    stIntrucoes = new QLabel(
        QStringLiteral("Selecione uma Porta Serial disponível, conecte o Equipamento na saída "
                       "correspondente do seu Computador e faça o Teste de Comunicação"),
        this);
    stIntrucoes->setObjectName(QStringLiteral("stIntrucoes"));
    stIntrucoes->setAlignment(Qt::AlignCenter);
    stIntrucoes->setWordWrap(true);
    layout->addWidget(stIntrucoes);

    btTeste = new QPushButton(TextoTeste, this);
    btTeste->setObjectName(QStringLiteral("btTeste"));
    btTeste->setEnabled(false);
    layout->addWidget(btTeste);
    if (kind == DeviceKind::Receiver) {
        // The other heart-rate source: a Bluetooth strap, chosen in a dialog of its own; once
        // chosen this dialog closes with the serial port unchanged.
        btCinta = new QPushButton(QStringLiteral("Cinta &Bluetooth..."), this);
        btCinta->setObjectName(QStringLiteral("btCinta"));
        layout->addWidget(btCinta);
        setFixedSize(264, 337 + 32);
        connect(btCinta, &QPushButton::clicked, this, [this] {
            // The strap dialog runs modally on the stack. This dialog is rejected only when the
            // strap dialog was accepted with the strap as source. "Usar Frequencímetro &Serial"
            // also accepts, but it sets the receiver as source, so it leaves this dialog open to
            // choose a port.
            TfrmCintaBluetooth cinta(this);
            if (cinta.exec() == QDialog::Accepted &&
                Settings::lerFonteFC() == Settings::FonteFC::Cinta)
                reject();
        });
    }
    btConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    btConfirmar->setEnabled(false);
    btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btConfirmar);
    botoes->addWidget(btCancelar);
    layout->addLayout(botoes);

    connect(lbPortas, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { lbPortasClick(item); });
    connect(btTeste, &QPushButton::clicked, this, [this] { btTesteClick(); });
    connect(btConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmConfCOM::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    // Lists the ports on the first show only. Later shows keep the list, and a listing in progress
    // is not started again.
    if (!m_localizando && !m_listaPronta)
        localizarPortas();
}

void TfrmConfCOM::localizarPortas()
{
    m_localizando = true;
    // ListPortEntries runs on the device thread; the job does not use the links.
    executarNoDispositivo<QList<PortEntry>>(
        m_devices, this, [](DeviceLinks &) { return ListPortEntries(); },
        [this](const QList<PortEntry> &portas) { mostrarPortas(portas); });
}

void TfrmConfCOM::mostrarPortas(const QList<PortEntry> &portas)
{
    // Interface ports are compared with lerSerial and receiver ports with lerSerial2. With no
    // matching row, the first row is preselected.
    const QString armazenada = m_kind == DeviceKind::Interface ? Settings::lerSerial(QString())
                                                               : Settings::lerSerial2(QString());
    lbPortas->clear();
    QTreeWidgetItem *selecionar = nullptr;
    for (const PortEntry &entrada : portas) {
        const QString texto = PortItemText(entrada, armazenada);
        // The item text is split at its last ';' into the port column and the availability column.
        // With no ';' the index is -1, so left returns the whole text, mid(0) also returns it, and
        // both columns show the full text.
        const qsizetype separador = texto.lastIndexOf(QLatin1Char(';'));
        auto *item =
            new QTreeWidgetItem(lbPortas, {texto.left(separador), texto.mid(separador + 1)});
        // The full text stays in the item's user data, because PortFromItem reads the port back
        // from it and not from the displayed column.
        item->setData(0, Qt::UserRole, texto);
        if (SamePortName(entrada.port, armazenada))
            selecionar = item;
    }
    // The item keeps the port name whole, so a long device path widens its column.
    lbPortas->resizeColumnToContents(0);
    // Fits column 0 to the longest port name, but keeps it at least 60 wide.
    lbPortas->setColumnWidth(0, std::max(60, lbPortas->columnWidth(0)));
    // With no ports nothing is selected, m_escolhida keeps its previous value and the test button
    // follows it.
    if (lbPortas->topLevelItemCount() > 0) {
        if (!selecionar)
            selecionar = lbPortas->topLevelItem(0);
        lbPortas->setCurrentItem(selecionar);
        m_escolhida = PortFromItem(selecionar->data(0, Qt::UserRole).toString());
    }
    btTeste->setEnabled(!m_escolhida.isEmpty());
    stLocalizando->setText(QStringLiteral("Portas Seriais localizadas no sistema:"));
    m_localizando = false;
    // Set last, together with clearing m_localizando, so showEvent never lists again.
    m_listaPronta = true;
}

void TfrmConfCOM::lbPortasClick(QTreeWidgetItem *item)
{
    // Clicks are ignored during a test, so the choice cannot change while a test runs.
    if (!item || m_testando)
        return;
    const QString anterior = m_escolhida;
    m_escolhida = PortFromItem(item->data(0, Qt::UserRole).toString());
    btTeste->setEnabled(!m_escolhida.isEmpty());
    // Re-clicking the port already chosen allows confirming without a test.
    btConfirmar->setEnabled(m_escolhida == anterior);
}

void TfrmConfCOM::btTesteClick()
{
    // The port is copied, so the job and the reply both use the port chosen when the test began.
    const QString porta = m_escolhida;
    if (porta.isEmpty() || m_testando)
        return;
    m_testando = true;
    btTeste->setText(TextoTestando);
    btTeste->setEnabled(false);
    const DeviceKind kind = m_kind;
    executarNoDispositivo<PortTestResult>(
        m_devices, this,
        [kind, porta](DeviceLinks &l) {
            // TestPort runs on the device thread. Only the interface test stores a found hardware
            // type, and it stores it in the device thread's links.
            const PortTestResult r = TestPort(kind, porta);
            // The hardware type the test found is the program's from now on (the caller writes
            // it to the settings when the dialog closes).
            if (kind == DeviceKind::Interface && r.hardwareType)
                l.m_hardwareType = *r.hardwareType;
            return r;
        },
        [this, porta](const PortTestResult &r) { mostrarResultado(porta, r); });
}

void TfrmConfCOM::mostrarResultado(const QString &porta, const PortTestResult &resultado)
{
    // The message kind and text come from MessageForTest. Only a Found outcome enables
    // "&Confirmar".
    const PortTestMessage m = MessageForTest(m_kind, porta, resultado);
    Messages::show(m.kind, PortDialogCaption(m_kind), m.text, this);
    if (resultado.outcome == PortTestOutcome::Found)
        btConfirmar->setEnabled(true);
    btTeste->setText(TextoTeste);
    // After any result the test button stays disabled until a port is clicked again, which enables
    // it through lbPortasClick.
    btTeste->setEnabled(false);
    m_testando = false;
}
