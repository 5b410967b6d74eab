/*
 * A protocol editing dialog that is only a view over m_editor, which holds the protocol and the
 * current stage. Every operator action calls one editor method and then espelhar. espelhar redraws
 * every control from m_editor.tela() with the controls' signals blocked, and moves the focus to
 * the field the editor names. Leaving one of the four numeric text fields calls sairCampo. Saving
 * runs m_editor.salvar with a callback that writes through m_dm. The constructor opens a blank
 * protocol numbered 0; criarNovo reads the next code and opens the protocol again with it.
 */
#include "registry/ui/frm_novo_protocolo.h"

#include "core/messages.h"
#include "registry/ui/entrada.h"
#include "widgets/caption_strip.h"
#include "widgets/dialog_style.h"
#include "widgets/edicao_pendente.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Protocolos;
using Campo = EditorProtocolo::Campo;

namespace
{
// A right-aligned text field for decimal values. It starts at "0,00", with a comma as the decimal
// separator, and accepts only numbers.
QLineEdit *campoNumerico(QWidget *pai, const char *nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setAlignment(Qt::AlignRight);
    e->setText(QStringLiteral("0,00"));
    e->setMaximumWidth(90);
    somenteNumeros(e);
    return e;
}

QSpinBox *spin(QWidget *pai, const char *nome, int min, int max)
{
    auto *s = new QSpinBox(pai);
    s->setObjectName(QLatin1String(nome));
    s->setRange(min, max);
    s->setKeyboardTracking(false); // the value counts once typed, not at every digit
    s->setMaximumWidth(90);
    return s;
}

QToolButton *botaoPlano(QWidget *pai, const char *nome, QStyle::StandardPixmap icone,
                        const QString &dica)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoRaise(true);
    b->setIcon(pai->style()->standardIcon(icone));
    b->setToolTip(dica);
    return b;
}
} // namespace

TfrmNovoProtocolo::TfrmNovoProtocolo(TfrmDM &dm, QWidget *parent)
    : QDialog(parent), m_dm(dm),
      m_editor({[](const QString &mensagem) { Messages::error(mensagem); },
                [](const QString &pergunta) { return Messages::question(pergunta); }})
{
    setFixedSize(290, 527);

    cpProtocolo = new QLineEdit(this);
    cpProtocolo->setObjectName(QStringLiteral("cpProtocolo"));
    cpProtocolo->setReadOnly(true);
    cpProtocolo->setFocusPolicy(Qt::NoFocus);
    cpProtocolo->setMaximumWidth(70);
    cpNome = new QLineEdit(this);
    cpNome->setObjectName(QStringLiteral("cpNome"));
    maiusculas(cpNome, 40);
    cpTipoErgometro = new QComboBox(this);
    cpTipoErgometro->setObjectName(QStringLiteral("cpTipoErgometro"));
    cpTipoErgometro->addItems({QStringLiteral("Ciclo"), QStringLiteral("Esteira")});
    // The stage count runs from 1 to MaxEstagiosEditor.
    cpNumEstagios = spin(this, "cpNumEstagios", 1, MaxEstagiosEditor);
    cpRegulares = new QRadioButton(QStringLiteral("Estágios Regulares"), this);
    cpRegulares->setObjectName(QStringLiteral("cpRegulares"));
    cpIrregulares = new QRadioButton(QStringLiteral("Estágios Irregulares"), this);
    cpIrregulares->setObjectName(QStringLiteral("cpIrregulares"));
    cpEstagioAtual = new QLabel(this);
    cpEstagioAtual->setObjectName(QStringLiteral("cpEstagioAtual"));
    QFont negrito = cpEstagioAtual->font();
    negrito.setBold(true);
    cpEstagioAtual->setFont(negrito);
    btAnterior = botaoPlano(this, "btAnterior", QStyle::SP_ArrowLeft, QStringLiteral("Anterior"));
    btProximo = botaoPlano(this, "btProximo", QStyle::SP_ArrowRight, QStringLiteral("Próximo"));
    btAplicar =
        botaoPlano(this, "btAplicar", QStyle::SP_DialogApplyButton, QStringLiteral("Aplicar"));
    btCancel =
        botaoPlano(this, "btCancel", QStyle::SP_DialogCancelButton, QStringLiteral("Cancelar"));
    cpDuracao = spin(this, "cpDuracao", 1, DuracaoMaxima);
    cpUnidCarga = new QComboBox(this);
    cpUnidCarga->setObjectName(QStringLiteral("cpUnidCarga"));
    cpCarga = campoNumerico(this, "cpCarga");
    cpCargaIncr = campoNumerico(this, "cpCargaIncr");
    cpRPM = spin(this, "cpRPM", 0, RpmMaximo);
    cpInclinacao = campoNumerico(this, "cpInclinacao");
    cpInclinacaoIncr = campoNumerico(this, "cpInclinacaoIncr");
    btInserir = new QPushButton(QStringLiteral("&Inserir"), this);
    btInserir->setObjectName(QStringLiteral("btInserir"));
    btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));

    // These labels are members because espelhar changes their text or hides them together with
    // their fields.
    lbCarga = new QLabel(QStringLiteral("Carga Inicial:"), this);
    lbRPM = new QLabel(QStringLiteral("R.P.M.:"), this);
    lbInclinacao = new QLabel(QStringLiteral("Inclinação Inicial (%):"), this);
    lbInclinacaoIncr = new QLabel(QStringLiteral("Increm. de  Inclinação (%):"), this);

    // Layout: code and name, the ergometer panel, the stages panel, the two buttons.
    auto *topo = new QFormLayout;
    topo->addRow(QStringLiteral("Protocolo"), cpProtocolo);
    topo->addRow(QStringLiteral("Nome"), cpNome);

    auto *ergometro = new QVBoxLayout;
    ergometro->setSpacing(4);
    ergometro->addWidget(faixaGrupo(QStringLiteral("Tipo do Ergômetro"), this));
    ergometro->addWidget(cpTipoErgometro);

    auto *navegacao = new QHBoxLayout;
    navegacao->addWidget(new QLabel(QStringLiteral("Estágio:"), this));
    navegacao->addWidget(cpEstagioAtual);
    navegacao->addStretch();
    for (QToolButton *b : {btAnterior, btProximo, btAplicar, btCancel})
        navegacao->addWidget(b);

    auto *estagio = new QFormLayout;
    estagio->setLabelAlignment(Qt::AlignRight);
    estagio->addRow(QStringLiteral("Duração do Estágio (min):"), cpDuracao);
    estagio->addRow(QStringLiteral("Unidade da Carga:"), cpUnidCarga);
    estagio->addRow(lbCarga, cpCarga);
    estagio->addRow(QStringLiteral("Incremento de Carga:"), cpCargaIncr);
    estagio->addRow(lbRPM, cpRPM);
    estagio->addRow(lbInclinacao, cpInclinacao);
    estagio->addRow(lbInclinacaoIncr, cpInclinacaoIncr);

    auto *estagios = new QVBoxLayout;
    estagios->setSpacing(4);
    estagios->addWidget(faixaGrupo(QStringLiteral("Estágios"), this));
    auto *numero = new QFormLayout;
    numero->addRow(QStringLiteral("Número Total de Estágios:"), cpNumEstagios);
    estagios->addLayout(numero);
    estagios->addWidget(cpRegulares);
    estagios->addWidget(cpIrregulares);
    estagios->addLayout(navegacao);
    estagios->addLayout(estagio);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btInserir);
    botoes->addWidget(btCancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addLayout(ergometro);
    layout->addLayout(estagios);
    layout->addStretch();
    layout->addLayout(botoes);

    // Operator actions go to the editor; programmatic updates are blocked in espelhar().
    connect(cpNome, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_editor.alterarNome(t);
        espelhar();
    });
    connect(cpTipoErgometro, &QComboBox::activated, this, [this](int i) {
        // Index 1 is Esteira, matching the item order given to addItems and used again in
        // espelhar.
        m_editor.alterarErgometro(i == 1 ? Esteira : Ciclo);
        espelhar();
    });
    connect(cpNumEstagios, &QSpinBox::valueChanged, this, [this](int m) {
        m_editor.alterarNumEstagios(m);
        espelhar();
    });
    connect(cpRegulares, &QRadioButton::clicked, this, [this] {
        m_editor.escolherRegulares();
        espelhar();
    });
    connect(cpIrregulares, &QRadioButton::clicked, this, [this] {
        m_editor.escolherIrregulares();
        espelhar();
    });
    connect(cpDuracao, &QSpinBox::valueChanged, this, [this](int v) {
        m_editor.alterarDuracao(v);
        espelhar();
    });
    // The unit is passed as text because espelhar can rebuild the items, so an index would not
    // stay stable.
    connect(cpUnidCarga, &QComboBox::activated, this, [this](int) {
        m_editor.alterarUnidade(cpUnidCarga->currentText());
        espelhar();
    });
    connect(cpRPM, &QSpinBox::valueChanged, this, [this](int v) {
        m_editor.alterarRpm(v);
        espelhar();
    });
    // Each numeric text field is paired with the editor setter that receives its typed text.
    const std::pair<QLineEdit *, void (EditorProtocolo::*)(const QString &)> textos[] = {
        {cpCarga, &EditorProtocolo::alterarCarga},
        {cpCargaIncr, &EditorProtocolo::alterarCargaIncr},
        {cpInclinacao, &EditorProtocolo::alterarInclinacao},
        {cpInclinacaoIncr, &EditorProtocolo::alterarInclinacaoIncr}};
    for (const auto &[campo, metodo] : textos) {
        // The member pointer is copied into the lambda, so each connection keeps its own setter
        // after the loop.
        connect(campo, &QLineEdit::textEdited, this, [this, metodo = metodo](const QString &t) {
            (m_editor.*metodo)(t);
            espelhar();
        });
        // This lets eventFilter see the field's FocusOut and run sairCampo.
        campo->installEventFilter(this);
    }
    // The flat buttons and the mnemonics leave the focus where it is: a duration, RPM or stage
    // count still being typed is taken first (a typed value becomes a pending stage edit, which
    // also keeps the navigation from leaving the stage).
    aoAcionar(btAnterior, this, [this] {
        m_editor.anterior();
        espelhar();
    });
    aoAcionar(btProximo, this, [this] {
        m_editor.proximo();
        espelhar();
    });
    aoAcionar(btAplicar, this, [this] {
        m_editor.aplicar();
        espelhar();
    });
    // The stage's "Cancelar" discards what was typed: nothing to take first.
    connect(btCancel, &QToolButton::clicked, this, [this] {
        m_editor.cancelarEstagio();
        espelhar();
    });
    // A duration still being typed is taken first, as for the other commands. When that very
    // duration is over the protocol's limit, taking it has already said so; saving would only
    // refuse it again with the same message.
    connect(btInserir, &QPushButton::clicked, this, [this] {
        // The duration is read before any pending edit is taken. If taking it changed the value
        // and the editor refused it, saving stops here because the message was already shown. For
        // example, a value typed over the limit is refused once, not twice.
        const int duracao = cpDuracao->value();
        confirmarEdicaoPendente(btInserir);
        if (cpDuracao->value() != duracao && m_editor.duracaoRecusada())
            return;
        // Taking the pending value ran espelhar, which may have disabled saving, so the enabled
        // state is checked again.
        if (btInserir->isEnabled())
            btInserirClick();
    });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    enterMudaDeCampo(this);
    prepararDialogo(this);
    // Gives the controls a consistent state from a blank protocol numbered 0 before any caller
    // opens its own.
    abrir(novoProtocolo(0), EditorProtocolo::Modo::Novo);
}

void TfrmNovoProtocolo::abrir(const TProtocolo &protocolo, EditorProtocolo::Modo modo)
{
    // espelhar must follow every editor change; otherwise the controls would show the previous
    // state.
    m_editor.abrir(protocolo, modo);
    espelhar();
}

void TfrmNovoProtocolo::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    cpNome->setFocus(Qt::OtherFocusReason);
}

// Shows the editor's state in the controls without sending their change signals back.
void TfrmNovoProtocolo::espelhar()
{
    const EditorProtocolo::Tela &t = m_editor.tela();
    const QList<QObject *> controles = {
        cpNome,      cpTipoErgometro, cpNumEstagios, cpRegulares, cpIrregulares, cpDuracao,
        cpUnidCarga, cpCarga,         cpCargaIncr,   cpRPM,       cpInclinacao,  cpInclinacaoIncr};
    // The blockers live until the function returns, so none of the setters below sends a change
    // back into the editor.
    std::vector<std::unique_ptr<QSignalBlocker>> bloqueios;
    for (QObject *o : controles)
        bloqueios.push_back(std::make_unique<QSignalBlocker>(o));

    setWindowTitle(t.caption);
    btInserir->setText(t.botaoSalvar);
    cpProtocolo->setText(t.protocolo);
    // setText only runs when the text differs, so typing into the name does not have its cursor
    // moved.
    if (cpNome->text() != t.nome)
        cpNome->setText(t.nome);
    cpTipoErgometro->setCurrentIndex(t.ergometro == Esteira ? 1 : 0);
    cpNumEstagios->setValue(t.numEstagios);
    cpRegulares->setChecked(t.regulares);
    cpIrregulares->setChecked(!t.regulares);
    cpRegulares->setEnabled(t.tipoEstagioHabilitado);
    cpIrregulares->setEnabled(t.tipoEstagioHabilitado);
    cpEstagioAtual->setText(QString::number(t.estagio));
    cpDuracao->setValue(t.duracao);
    cpDuracao->setEnabled(t.duracaoHabilitada);
    // The unit list is rebuilt only when its items differ, whether in count or in any text, so an
    // unchanged list keeps its items.
    if (cpUnidCarga->count() != t.unidades.size() || [&] {
            for (int i = 0; i < t.unidades.size(); ++i)
                if (cpUnidCarga->itemText(i) != t.unidades[i])
                    return true;
            return false;
        }()) {
        cpUnidCarga->clear();
        cpUnidCarga->addItems(t.unidades);
    }
    // indexOf gives -1 when the unit is not in the list, which leaves the combo with nothing
    // selected.
    cpUnidCarga->setCurrentIndex(t.unidades.indexOf(t.unidade));
    cpUnidCarga->setEnabled(t.unidadeHabilitada);
    lbCarga->setText(t.rotuloCarga);
    // Same rule as for the name: text that is already equal is left alone, so the cursor in the
    // field being typed stays put.
    const auto texto = [](QLineEdit *e, const QString &v) {
        if (e->text() != v)
            e->setText(v);
    };
    texto(cpCarga, t.carga);
    cpCarga->setEnabled(t.cargaHabilitada);
    texto(cpCargaIncr, t.cargaIncr);
    cpCargaIncr->setEnabled(t.cargaIncrHabilitada);
    cpRPM->setValue(t.rpm);
    // The RPM field and its label are hidden together, since the label is a separate widget.
    cpRPM->setVisible(t.rpmVisivel);
    lbRPM->setVisible(t.rpmVisivel);
    cpRPM->setEnabled(t.rpmHabilitado);
    lbInclinacao->setText(t.rotuloInclinacao);
    texto(cpInclinacao, t.inclinacao);
    texto(cpInclinacaoIncr, t.inclinacaoIncr);
    // The casts give the braced list a single element type.
    for (QWidget *w :
         {static_cast<QWidget *>(cpInclinacao), static_cast<QWidget *>(lbInclinacao),
          static_cast<QWidget *>(cpInclinacaoIncr), static_cast<QWidget *>(lbInclinacaoIncr)})
        w->setVisible(t.inclinacaoVisivel);
    cpInclinacao->setEnabled(t.inclinacaoHabilitada);
    cpInclinacaoIncr->setEnabled(t.inclinacaoIncrHabilitada);
    btAnterior->setEnabled(t.anterior);
    btProximo->setEnabled(t.proximo);
    btAplicar->setEnabled(t.aplicar);
    btCancel->setEnabled(t.cancelar);
    btInserir->setEnabled(t.inserir);

    QWidget *foco = nullptr;
    // The editor names at most one field to receive the focus; Nenhum leaves the focus where it
    // is.
    switch (m_editor.tomarFoco()) {
    case Campo::Nenhum:
        break;
    case Campo::Nome:
        foco = cpNome;
        break;
    case Campo::Duracao:
        foco = cpDuracao;
        break;
    case Campo::UnidCarga:
        foco = cpUnidCarga;
        break;
    case Campo::Carga:
        foco = cpCarga;
        break;
    case Campo::CargaIncr:
        foco = cpCargaIncr;
        break;
    case Campo::Rpm:
        foco = cpRPM;
        break;
    case Campo::Inclinacao:
        foco = cpInclinacao;
        break;
    case Campo::InclinacaoIncr:
        foco = cpInclinacaoIncr;
        break;
    }
    if (foco)
        devolverFoco(foco);
}

bool TfrmNovoProtocolo::eventFilter(QObject *obj, QEvent *ev)
{
    // Leaving a numeric field runs its check (not when focus goes to another window, such as
    // the message box the check itself shows).
    if (ev->type() == QEvent::FocusOut) {
        // Focus that moves to another window or a popup, such as the message box sairCampo itself
        // shows, does not count as leaving the field.
        const auto reason = static_cast<QFocusEvent *>(ev)->reason();
        const std::pair<QObject *, CampoNumerico> campos[] = {
            {cpCarga, CampoNumerico::Carga},
            {cpCargaIncr, CampoNumerico::CargaIncr},
            {cpInclinacao, CampoNumerico::Inclinacao},
            {cpInclinacaoIncr, CampoNumerico::InclinacaoIncr}};
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            for (const auto &[campo, qual] : campos)
                if (obj == campo) {
                    m_editor.sairCampo(qual);
                    espelhar();
                }
    }
    // The event always continues to the base class.
    return QDialog::eventFilter(obj, ev);
}

void TfrmNovoProtocolo::btInserirClick()
{
    // The writer callback ignores its second argument. It shows the database error itself and
    // returns false so that salvar reports the save as failed.
    const bool gravado = m_editor.salvar([this](const TProtocolo &p, bool) {
        if (m_dm.gravarProtocolo(p))
            return true;
        Messages::error(m_dm.ultimoErro(), this);
        return false;
    });
    // The redraw runs even on failure, so whatever salvar changed, including a focus request,
    // reaches the controls.
    espelhar();
    if (gravado)
        accept();
}

bool TfrmNovoProtocolo::criarNovo(TfrmDM &dm, QWidget *parent, int *novoCodigo)
{
    // The next code is read before the dialog is built, so a read failure shows the error over the
    // parent and no dialog appears.
    const std::optional<int> codigo = dm.proximoProtocolo();
    if (!codigo) {
        Messages::error(dm.ultimoErro(), parent);
        return false;
    }
    TfrmNovoProtocolo dlg(dm, parent);
    dlg.abrir(novoProtocolo(*codigo), EditorProtocolo::Modo::Novo);
    // The lambda reads the code from the dialog's protocol after the save.
    return executarDialogoRegistro(dlg, novoCodigo, [&dlg] { return dlg.protocolo().Protocolo; });
}
