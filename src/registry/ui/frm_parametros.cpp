#include "registry/ui/frm_parametros.h"

#include "core/format.h"
#include "core/messages.h"
#include "registry/ui/entrada.h"
#include "registry/ui/frm_novo_protocolo.h"
#include "widgets/caixa_grupo.h"
#include "widgets/caption_strip.h"
#include "widgets/dialog_style.h"
#include "widgets/edicao_pendente.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Parametros;

namespace
{
TfrmParametros::Calibracao &calibracao()
{
    static TfrmParametros::Calibracao c;
    return c;
}

} // namespace

void TfrmParametros::definirCalibracao(Calibracao c)
{
    calibracao() = std::move(c);
}

TfrmParametros::TfrmParametros(TfrmDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setWindowTitle(QStringLiteral("Parâmetros"));
    setFixedSize(306, 432); // the client area; the groups are laid out to fit it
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
    cpIC = new QLineEdit(QStringLiteral("1,0000"), this);
    cpIC->setObjectName(QStringLiteral("cpIC"));
    somenteNumeros(cpIC);
    cpIC->installEventFilter(this);
    btCalPulsoMM = new QToolButton(this);
    btCalPulsoMM->setObjectName(QStringLiteral("btCalPulsoMM"));
    btCalPulsoMM->setText(QStringLiteral("..."));
    btCalPulsoMM->setEnabled(bool(calibracao()));
    auto *ic = new QHBoxLayout;
    ic->setSpacing(0);
    ic->addWidget(cpIC);
    ic->addWidget(btCalPulsoMM);
    ic->addStretch();
    calibracaoGrupo->addLayout(ic);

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
    cpTempoAmostragem->setCurrentIndex(ItensTempoAmostragem.indexOf(v.tempoAmostragem));
    cpTempoRegressivo->setValue(v.tempoRegressivo);
    m_aquisicaoFC = v.aquisicaoFC;
    (m_aquisicaoFC ? cpAutomatica : cpManual)->setChecked(true);
    preencherProtocolos();
    {
        const QSignalBlocker bloqueio(cpProtocolo);
        cpProtocolo->setCurrentIndex(indiceInicial(m_protocolos, v.protocolo));
    }
    cpProtocoloChange();
    cpIC->setText(v.ic);

    enterMudaDeCampo(this);
    aplicarEstiloDialogo(this);
}

void TfrmParametros::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    centralizarNaTela(this);
}

void TfrmParametros::preencherProtocolos()
{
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
    return Formato::lerInteiro(cpProtocolo->currentText()).value_or(0);
}

void TfrmParametros::cpProtocoloChange()
{
    if (cpProtocolo->currentText().isEmpty())
        return;
    if (const auto nome = nomeDoCodigo(m_protocolos, cpProtocolo->currentText())) {
        const QSignalBlocker bloqueio(cpProtocoloNome);
        cpProtocoloNome->setCurrentIndex(cpProtocoloNome->findText(*nome, Qt::MatchExactly));
    }
}

void TfrmParametros::cpProtocoloNomeChange()
{
    if (const auto codigo = codigoDoNome(m_protocolos, cpProtocoloNome->currentText())) {
        const QSignalBlocker bloqueio(cpProtocolo);
        cpProtocolo->setCurrentIndex(cpProtocolo->findText(QString::number(*codigo)));
    }
}

void TfrmParametros::btNovoProtocoloClick()
{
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
    if (!calibracao())
        return;
    if (const auto resultado = calibracao()(this))
        cpIC->setText(*resultado);
}

bool TfrmParametros::cpICExit()
{
    const SaidaIC saida = sairIC(cpIC->text());
    cpIC->setText(saida.texto);
    if (!saida.valido)
        Messages::error(MsgIC, this);
    return saida.valido;
}

bool TfrmParametros::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj == cpIC && ev->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(ev)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            cpICExit();
    }
    return QDialog::eventFilter(obj, ev);
}

void TfrmParametros::btConfirmarClick()
{
    if (!protocoloEscolhido(cpProtocolo->currentText())) {
        Messages::warning(MsgSemProtocolo, this);
        return;
    }
    Valores v;
    v.tempoAmostragem =
        cpTempoAmostragem->currentIndex() >= 0 ? cpTempoAmostragem->currentText() : QString();
    v.tempoRegressivo = cpTempoRegressivo->value();
    v.aquisicaoFC = m_aquisicaoFC;
    v.protocolo = protocoloMostrado();
    v.ic = cpIC->text();
    gravar(v);
    accept();
}
