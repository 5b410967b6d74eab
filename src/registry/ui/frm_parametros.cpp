/*
 * Builds the parameters dialog from group boxes, fills it from the stored values (ler, lerBanco)
 * and writes them back (gravar, gravarBanco) only after recusaConfirmar has nothing to refuse. The
 * code and name combos mirror each other through m_protocolos: each change handler blocks the
 * other combo's signals while it selects the matching row, so the two never trigger each other. A
 * connection test runs on the global thread pool and shares a TesteConexao with the dialog.
 * abandonarTeste detaches that shared state, so a late answer finds either a null dialog or a
 * stale m_teste and is ignored. While m_teste is set, Confirmar is disabled and btConfirmarClick
 * returns at once.
 */
#include "registry/ui/frm_parametros.h"

#include "core/format.h"
#include "core/messages.h"
#include "registry/ui/entrada.h"
#include "registry/ui/frm_novo_protocolo.h"
#include "widgets/caixa_grupo.h"
#include "widgets/caption_strip.h"
#include "widgets/dialog_style.h"
#include "widgets/edicao_pendente.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace Parametros;

namespace
{
// The client height the dialog had before the database group; the group adds its own.
constexpr int AlturaSemBanco = 432;
// The test button's two captions. btTestarConexaoClick switches to TextoTestando, and
// abandonarTeste or mostrarResultadoTeste switch back.
const QString TextoTestarConexao = QStringLiteral("Testar Conexão");
const QString TextoTestando = QStringLiteral("Testando... aguarde");

// A caption above its field, the pair stretched by `fator` in its row.
void campoRotulado(QHBoxLayout *linha, const QString &rotulo, QLineEdit *campo, int fator,
                   QWidget *pai)
{
    // Zero spacing keeps the caption right on top of its field. The buddy links the label to the
    // field it names.
    auto *coluna = new QVBoxLayout;
    coluna->setSpacing(0);
    auto *lb = new QLabel(rotulo, pai);
    lb->setBuddy(campo);
    coluna->addWidget(lb);
    coluna->addWidget(campo);
    linha->addLayout(coluna, fator);
}

// Gives the field an object name, like every other control in the dialog, so it can be found by
// name.
QLineEdit *campoTexto(const char *nome, QWidget *pai)
{
    auto *campo = new QLineEdit(pai);
    campo->setObjectName(QLatin1String(nome));
    return campo;
}

} // namespace

// The widgets and connections are built first and the stored values are loaded last. Some
// handlers, such as cpBancoClick through toggled, run while the values are being loaded, so every
// control must exist by then.
TfrmParametros::TfrmParametros(TfrmDM &dm, QWidget *parent, Calibracao calibracao)
    : QDialog(parent), m_dm(dm), m_calibracao(std::move(calibracao))
{
    setWindowTitle(QStringLiteral("Parâmetros"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);

    auto *amostragem = caixaGrupo(this, layout, QStringLiteral("Tempo de Amostragem"));
    amostragem->addWidget(new QLabel(QStringLiteral("Tempo das Amostras em segundos"), this));
    cpTempoAmostragem = new QComboBox(this);
    cpTempoAmostragem->setObjectName(QStringLiteral("cpTempoAmostragem"));
    cpTempoAmostragem->addItems(ItensTempoAmostragem);
    cpTempoAmostragem->setMaximumWidth(80);
    amostragem->addWidget(cpTempoAmostragem);

    auto *regressivo = caixaGrupo(this, layout, QStringLiteral("Tempo Regressivo"));
    auto *lbRegressivo =
        new QLabel(QStringLiteral("Tempo Regressivo para Início do Teste em segundos"), this);
    lbRegressivo->setWordWrap(true); // two lines in the dialog's width
    // Reserves two lines of height for the wrapped text. Without this, a height computed before
    // wrapping could clip the second line.
    lbRegressivo->setMinimumHeight(2 * lbRegressivo->fontMetrics().lineSpacing());
    regressivo->addWidget(lbRegressivo);
    cpTempoRegressivo = new QSpinBox(this);
    cpTempoRegressivo->setObjectName(QStringLiteral("cpTempoRegressivo"));
    cpTempoRegressivo->setRange(0, TempoRegressivoMaximo);
    cpTempoRegressivo->setMaximumWidth(80);
    regressivo->addWidget(cpTempoRegressivo);

    auto *aquisicao = caixaGrupo(this, layout, QStringLiteral("Aquisição de FC"));
    cpAutomatica = new QRadioButton(QStringLiteral("Automática"), this);
    cpAutomatica->setObjectName(QStringLiteral("cpAutomatica"));
    cpManual = new QRadioButton(QStringLiteral("Manual"), this);
    cpManual->setObjectName(QStringLiteral("cpManual"));
    auto *radios = new QHBoxLayout;
    radios->addWidget(cpAutomatica);
    radios->addWidget(cpManual);
    radios->addStretch();
    aquisicao->addLayout(radios);

    auto *protocolo = caixaGrupo(this, layout, QStringLiteral("Protocolo"));
    cpProtocolo = new QComboBox(this);
    cpProtocolo->setObjectName(QStringLiteral("cpProtocolo"));
    cpProtocolo->setMinimumWidth(60);
    cpProtocoloNome = new QComboBox(this);
    cpProtocoloNome->setObjectName(QStringLiteral("cpProtocoloNome"));
    btNovoProtocolo = new QToolButton(this);
    btNovoProtocolo->setObjectName(QStringLiteral("btNovoProtocolo"));
    btNovoProtocolo->setText(QStringLiteral("..."));
    btNovoProtocolo->setToolTip(QStringLiteral("Novo Protocolo..."));
    auto *rotulos = new QHBoxLayout;
    auto *lbProtocolo = new QLabel(QStringLiteral("Protocolo"), this);
    lbProtocolo->setMinimumWidth(60);
    rotulos->addWidget(lbProtocolo);
    rotulos->addWidget(new QLabel(QStringLiteral("Nome"), this), 1);
    auto *listas = new QHBoxLayout;
    listas->addWidget(cpProtocolo);
    listas->addWidget(cpProtocoloNome, 1);
    listas->addWidget(btNovoProtocolo);
    protocolo->addLayout(rotulos);
    protocolo->addLayout(listas);

    auto *calibracaoGrupo = caixaGrupo(this, layout, QStringLiteral("Calibração"));
    calibracaoGrupo->addWidget(
        new QLabel(QStringLiteral("Índice de Calibração (Litro x Pulso)"), this));
    // This placeholder is replaced by the stored index at the end of the constructor. The event
    // filter calls cpICExit whenever focus leaves this field.
    cpIC = new QLineEdit(QStringLiteral("1,0000"), this);
    cpIC->setObjectName(QStringLiteral("cpIC"));
    somenteNumeros(cpIC);
    cpIC->installEventFilter(this);
    btCalPulsoMM = new QToolButton(this);
    btCalPulsoMM->setObjectName(QStringLiteral("btCalPulsoMM"));
    btCalPulsoMM->setText(QStringLiteral("..."));
    // The button is enabled only when a calibration hook was passed in. btCalPulsoMMClick checks
    // the hook again before calling it.
    btCalPulsoMM->setEnabled(bool(m_calibracao));
    auto *ic = new QHBoxLayout;
    ic->setSpacing(0);
    ic->addWidget(cpIC);
    ic->addWidget(btCalPulsoMM);
    ic->addStretch();
    calibracaoGrupo->addLayout(ic);

    // Height example, using the layout spacing of 4 set above: if the database group's size hint
    // were 150 pixels high, the client area would be 306 x (432 + 4 + 150) = 306 x 586.
    const QWidget *grupoBanco = criarGrupoBanco(layout);
    // The client area; the groups are laid out to fit it.
    setFixedSize(306, AlturaSemBanco + layout->spacing() + grupoBanco->sizeHint().height());

    // The window has a fixed height, so this stretch takes up any spare height and keeps the
    // buttons at the bottom.
    layout->addStretch();
    btConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirmar);
    botoes->addWidget(btCancelar);
    layout->addLayout(botoes);

    // Both radios share one update that reads only cpAutomatica, so clicking Manual stores false.
    // clicked fires only for user clicks, not for the setChecked used when the dialog opens, so
    // the stored mode is also copied into m_aquisicaoFC directly.
    connect(cpAutomatica, &QRadioButton::clicked, this,
            [this] { m_aquisicaoFC = cpAutomatica->isChecked(); });
    connect(cpManual, &QRadioButton::clicked, this,
            [this] { m_aquisicaoFC = cpAutomatica->isChecked(); });
    connect(cpProtocolo, &QComboBox::currentIndexChanged, this, &TfrmParametros::cpProtocoloChange);
    connect(cpProtocoloNome, &QComboBox::currentIndexChanged, this,
            &TfrmParametros::cpProtocoloNomeChange);
    connect(btNovoProtocolo, &QToolButton::clicked, this, &TfrmParametros::btNovoProtocoloClick);
    connect(btCalPulsoMM, &QToolButton::clicked, this, &TfrmParametros::btCalPulsoMMClick);
    aoAcionar(btConfirmar, this, [this] { btConfirmarClick(); }); // Alt+C keeps the focus
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Opening: the stored values.
    const Valores v = ler();
    // indexOf gives -1 when the stored period is not in the list. The combo is then left without a
    // selection, and Confirmar stores an empty text for it.
    cpTempoAmostragem->setCurrentIndex(ItensTempoAmostragem.indexOf(v.tempoAmostragem));
    cpTempoRegressivo->setValue(v.tempoRegressivo);
    m_aquisicaoFC = v.aquisicaoFC;
    (m_aquisicaoFC ? cpAutomatica : cpManual)->setChecked(true);
    // The code combo is set with its signals blocked, and cpProtocoloChange is then called once by
    // hand so the name combo follows.
    preencherProtocolos();
    {
        const QSignalBlocker bloqueio(cpProtocolo);
        cpProtocolo->setCurrentIndex(indiceInicial(m_protocolos, v.protocolo));
    }
    cpProtocoloChange();
    cpIC->setText(v.ic);
    // Kept unchanged until the dialog closes. Confirmar compares it with the typed values
    // (recusaConfirmar, bancoMudou).
    m_bancoAberto = lerBanco();
    (m_bancoAberto.servidor ? cpBancoServidor : cpBancoLocal)->setChecked(true);
    cpServidor->setText(m_bancoAberto.host);
    cpPorta->setText(m_bancoAberto.porta);
    cpBanco->setText(m_bancoAberto.banco);
    cpUsuario->setText(m_bancoAberto.usuario);
    // Called explicitly because toggled is connected only to cpBancoLocal. When the stored choice
    // is the server, cpBancoLocal never changes state on opening, so cpBancoClick would not
    // otherwise run.
    cpBancoClick();

    enterMudaDeCampo(this);
    aplicarEstiloDialogo(this);
}

// What a connection test's worker shares with the dialog: the dialog while it waits for the
// answer, null once it abandoned the test. The worker posts its answer under the lock, so the
// dialog cannot go away in between; an answer posted to a dialog destroyed later is dropped with
// the dialog's pending events.
struct TfrmParametros::TesteConexao {
    QMutex trava;
    // The dialog thread writes this pointer only under trava (in abandonarTeste), and the worker
    // reads it only under trava.
    TfrmParametros *dialogo = nullptr;
};

// Detaches any running test, so its worker cannot post an answer to this dialog after the dialog
// has been destroyed.
TfrmParametros::~TfrmParametros()
{
    abandonarTeste();
}

// Clearing the pointer under the lock makes any later worker read null and post nothing. Resetting
// m_teste drops only the dialog's reference; the worker's own copy keeps the shared state alive
// until the worker finishes. The buttons are restored as if the test had ended.
void TfrmParametros::abandonarTeste()
{
    if (!m_teste)
        return;
    {
        const QMutexLocker trava(&m_teste->trava);
        m_teste->dialogo = nullptr;
    }
    m_teste.reset();
    btTestarConexao->setText(TextoTestarConexao);
    btTestarConexao->setEnabled(true);
    btConfirmar->setEnabled(true);
}

// Returns the widget that holds the group's layout. The constructor adds that widget's size hint
// to the window height.
QWidget *TfrmParametros::criarGrupoBanco(QVBoxLayout *layout)
{
    auto *banco = caixaGrupo(this, layout, QStringLiteral("Banco de Dados"));
    cpBancoLocal = new QRadioButton(QStringLiteral("Local (neste computador)"), this);
    cpBancoLocal->setObjectName(QStringLiteral("cpBancoLocal"));
    cpBancoServidor = new QRadioButton(QStringLiteral("Servidor PostgreSQL"), this);
    cpBancoServidor->setObjectName(QStringLiteral("cpBancoServidor"));
    banco->addWidget(cpBancoLocal);
    banco->addWidget(cpBancoServidor);

    m_camposServidor = new QWidget(this);
    auto *campos = new QVBoxLayout(m_camposServidor);
    campos->setContentsMargins(0, 0, 0, 0);
    campos->setSpacing(2);
    cpServidor = campoTexto("cpServidor", m_camposServidor);
    cpPorta = campoTexto("cpPorta", m_camposServidor);
    cpPorta->setMaxLength(5);
    cpBanco = campoTexto("cpBanco", m_camposServidor);
    cpUsuario = campoTexto("cpUsuario", m_camposServidor);
    auto *endereco = new QHBoxLayout;
    campoRotulado(endereco, QStringLiteral("Servidor"), cpServidor, 3, m_camposServidor);
    campoRotulado(endereco, QStringLiteral("Porta"), cpPorta, 1, m_camposServidor);
    auto *acesso = new QHBoxLayout;
    campoRotulado(acesso, QStringLiteral("Banco"), cpBanco, 1, m_camposServidor);
    campoRotulado(acesso, QStringLiteral("Usuário"), cpUsuario, 1, m_camposServidor);
    btTestarConexao = new QPushButton(TextoTestarConexao, m_camposServidor);
    btTestarConexao->setObjectName(QStringLiteral("btTestarConexao"));
    // Because it is not auto-default, giving this button focus does not make it the button that
    // Enter presses.
    btTestarConexao->setAutoDefault(false);
    auto *teste = new QHBoxLayout;
    teste->addStretch();
    teste->addWidget(btTestarConexao);
    campos->addLayout(endereco);
    campos->addLayout(acesso);
    campos->addLayout(teste);
    banco->addWidget(m_camposServidor);

    // One signal is enough, because the two radios are exclusive and every switch toggles
    // cpBancoLocal.
    connect(cpBancoLocal, &QRadioButton::toggled, this, &TfrmParametros::cpBancoClick);
    connect(btTestarConexao, &QPushButton::clicked, this, &TfrmParametros::btTestarConexaoClick);
    return banco->parentWidget();
}

// Disables the whole container, test button included, while the local database is chosen.
void TfrmParametros::cpBancoClick()
{
    m_camposServidor->setEnabled(cpBancoServidor->isChecked());
}

ValoresBanco TfrmParametros::valoresBanco() const
{
    ValoresBanco b;
    b.servidor = cpBancoServidor->isChecked();
    b.host = cpServidor->text();
    b.porta = cpPorta->text();
    b.banco = cpBanco->text();
    b.usuario = cpUsuario->text();
    return b;
}

// A second click while a test is running does nothing. An address that enderecoDigitado rejects
// only produces a warning with its problem text, and no test starts.
void TfrmParametros::btTestarConexaoClick()
{
    if (m_teste)
        return;
    QString problema;
    const std::optional<EnderecoServidor> endereco = enderecoDigitado(valoresBanco(), &problema);
    if (!endereco) {
        Messages::warning(problema, this);
        return;
    }
    btTestarConexao->setText(TextoTestando);
    btTestarConexao->setEnabled(false);
    btConfirmar->setEnabled(false);
    auto teste = std::make_shared<TesteConexao>();
    teste->dialogo = this;
    m_teste = teste;
    // The worker captures its own shared_ptr and a copy of the address, so it needs nothing from
    // the dialog until it looks at teste->dialogo.
    QThreadPool::globalInstance()->start([teste, servidor = *endereco] {
        const BancoDados::TesteServidor resultado = BancoDados::testarServidor(servidor);
        // The lock stays held while the answer is queued. abandonarTeste cannot clear the pointer
        // in between, so the dialog still exists when invokeMethod is called.
        const QMutexLocker trava(&teste->trava);
        TfrmParametros *dialogo = teste->dialogo;
        if (!dialogo)
            return;
        // A queued call, so terminarTeste runs on the dialog's own thread and never on the worker.
        QMetaObject::invokeMethod(
            dialogo,
            [dialogo, teste, servidor, resultado] {
                dialogo->terminarTeste(teste, servidor, resultado);
            },
            Qt::QueuedConnection);
    });
}

void TfrmParametros::terminarTeste(const std::shared_ptr<TesteConexao> &teste,
                                   const EnderecoServidor &servidor,
                                   const BancoDados::TesteServidor &resultado)
{
    // This comparison also rejects the answer of an abandoned test when a newer test has started
    // since, because m_teste then points to different shared state.
    if (teste != m_teste)
        return; // abandoned meanwhile
    m_teste.reset();
    mostrarResultadoTeste(servidor, resultado);
}

void TfrmParametros::mostrarResultadoTeste(const EnderecoServidor &servidor,
                                           const BancoDados::TesteServidor &resultado)
{
    btTestarConexao->setText(TextoTestarConexao);
    btTestarConexao->setEnabled(true);
    btConfirmar->setEnabled(true);
    // The result text is shown as information when the connection succeeded, and as an error
    // otherwise.
    const QString texto = mensagemTesteConexao(servidor, resultado);
    if (resultado.conectou)
        Messages::information(texto, this);
    else
        Messages::error(texto, this);
}

// Escape and Cancelar both come here, so closing the dialog never waits for the test.
void TfrmParametros::reject()
{
    abandonarTeste();
    QDialog::reject();
}

// The dialog is centred only after the base class has shown it, when its final size is known.
void TfrmParametros::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    centralizarNaTela(this);
}

void TfrmParametros::preencherProtocolos()
{
    // Signals are blocked so that clearing and refilling the combos cannot run the change handlers
    // on half-built lists. Names are listed through nomesOrdenados, so a row in one combo need not
    // match the same row in the other. The handlers pair rows by text through m_protocolos
    // instead.
    const QSignalBlocker b1(cpProtocolo), b2(cpProtocoloNome);
    m_protocolos.clear();
    for (const ProtocoloLinha &p : m_dm.protocolos())
        m_protocolos << ItemProtocolo{p.Protocolo, p.Nome};
    cpProtocolo->clear();
    cpProtocoloNome->clear();
    cpProtocolo->addItems(codigos(m_protocolos));
    cpProtocoloNome->addItems(nomesOrdenados(m_protocolos));
}

int TfrmParametros::protocoloMostrado() const
{
    // Returns 0 for an empty combo or for text that is not an integer.
    return Formato::lerInteiro(cpProtocolo->currentText()).value_or(0);
}

void TfrmParametros::cpProtocoloChange()
{
    // Nothing to match when the code combo is empty or has no selection.
    if (cpProtocolo->currentText().isEmpty())
        return;
    if (const auto nome = nomeDoCodigo(m_protocolos, cpProtocolo->currentText())) {
        const QSignalBlocker bloqueio(cpProtocoloNome);
        // When the name is missing from the combo, findText gives -1 and the name combo is left
        // with no selection. When the code is unknown, the name combo is not touched.
        cpProtocoloNome->setCurrentIndex(cpProtocoloNome->findText(*nome, Qt::MatchExactly));
    }
}

void TfrmParametros::cpProtocoloNomeChange()
{
    if (const auto codigo = codigoDoNome(m_protocolos, cpProtocoloNome->currentText())) {
        const QSignalBlocker bloqueio(cpProtocolo);
        // findText uses its default flags, an exact, case-sensitive match on the code's decimal
        // text.
        cpProtocolo->setCurrentIndex(cpProtocolo->findText(QString::number(*codigo)));
    }
}

void TfrmParametros::btNovoProtocoloClick()
{
    // False when the editor was cancelled or nothing was saved, and the lists are then left as
    // they are. Otherwise they are read again from the data module so they include the new
    // protocol.
    if (!TfrmNovoProtocolo::criarNovo(m_dm, this))
        return;
    preencherProtocolos();
    {
        const QSignalBlocker bloqueio(cpProtocolo);
        cpProtocolo->setCurrentIndex(cpProtocolo->count() - 1); // the last row: the new one
    }
    cpProtocoloChange();
}

void TfrmParametros::btCalPulsoMMClick()
{
    if (!m_calibracao)
        return;
    // An empty result, meaning the calibration was not confirmed, leaves the field unchanged.
    if (const auto resultado = m_calibracao(this))
        cpIC->setText(*resultado);
}

bool TfrmParametros::cpICExit()
{
    // The field is given sairIC's formatted text even when that text is invalid, so the operator
    // sees the reformatted value next to the error.
    const SaidaIC saida = sairIC(cpIC->text());
    cpIC->setText(saida.texto);
    if (!saida.valido)
        Messages::error(MsgIC, this);
    return saida.valido;
}

bool TfrmParametros::eventFilter(QObject *obj, QEvent *ev)
{
    // Skipped when focus leaves because the window lost activation or a popup opened, so switching
    // windows or opening a menu does not raise a message.
    if (obj == cpIC && ev->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(ev)->reason();
        // Towards "&Confirmar", which checks the field itself (one message, not two).
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            QApplication::focusWidget() != btConfirmar)
            cpICExit();
    }
    // The filter never consumes the event, so the field still handles the focus-out normally.
    return QDialog::eventFilter(obj, ev);
}

void TfrmParametros::btConfirmarClick()
{
    // Also guards calls that do not come through the disabled button, such as this public method
    // being called directly.
    if (m_teste)
        return;
    const ValoresBanco banco = valoresBanco();
    // recusaConfirmar checks the protocol text, the index and the database values against those
    // loaded on opening. It reports which field is refused, whether it is an error or a warning,
    // and the message text.
    if (const auto recusa =
            recusaConfirmar({cpProtocolo->currentText(), cpIC->text(), m_bancoAberto, banco})) {
        if (recusa->campo == CampoParametros::IC)
            cpIC->setText(sairIC(cpIC->text()).texto); // as leaving the field shows it
        if (recusa->erro)
            Messages::error(recusa->texto, this);
        else
            Messages::warning(recusa->texto, this);
        QWidget *campo = nullptr;
        switch (recusa->campo) {
        case CampoParametros::Protocolo:
            campo = cpProtocolo;
            break;
        case CampoParametros::IC:
            campo = cpIC;
            break;
        case CampoParametros::Servidor:
            campo = cpServidor;
            break;
        case CampoParametros::Porta:
            campo = cpPorta;
            break;
        case CampoParametros::Banco:
            campo = cpBanco;
            break;
        }
        campo->setFocus(Qt::OtherFocusReason);
        // Only line edits get their text selected. The protocol combo just receives focus.
        if (auto *edicao = qobject_cast<QLineEdit *>(campo))
            edicao->selectAll();
        return;
    }
    Valores v;
    // An empty text is stored when no sample period is selected.
    v.tempoAmostragem =
        cpTempoAmostragem->currentIndex() >= 0 ? cpTempoAmostragem->currentText() : QString();
    v.tempoRegressivo = cpTempoRegressivo->value();
    v.aquisicaoFC = m_aquisicaoFC;
    v.protocolo = protocoloMostrado();
    v.ic = cpIC->text();
    gravar(v);
    gravarBanco(banco);
    // The new database takes effect only at the next start, so the operator is told when the saved
    // values differ from those loaded on opening.
    if (bancoMudou(m_bancoAberto, banco))
        Messages::information(MsgBancoNaProximaInicializacao, this);
    accept();
}
