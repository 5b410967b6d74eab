/*
 * Builds the form for a new evaluation's header and the evaluee's data, filling its drop-down
 * lists from the data module's evaluee and group rows and from the individual categories. Choosing
 * an evaluee by code, name or nickname fills the three lists and the read-only fields from one
 * record, while choosing a group or a season writes that group's code into the shared evaluation
 * record. Weight and body fat are checked whenever focus really leaves them. validarCampos
 * collects every field for ValidarNovaAvaliacao, and the two "new" buttons run the registry
 * commands, after which the lists are read again.
 */
#include "testrun/ui/ficha_avaliacao.h"

#include "core/format.h"
#include "core/messages.h"
#include "data/tamanho_obs.h"
#include "registry/ui/entrada.h"
#include "registry/ui/frm_novo_avaliado.h"
#include "registry/ui/frm_novo_grupo.h"
#include "widgets/picture_store.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
// Sorts with the locale's collation rather than by raw code units, so names appear in the order
// the user's language expects.
QStringList ordenados(QStringList itens)
{
    std::sort(itens.begin(), itens.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    return itens;
}

void preencherLista(QComboBox *lista, const QStringList &itens)
{
    // Blocks signals so that refilling never reaches the change handlers. Index -1 leaves nothing
    // chosen, so campos() reads an empty string until the user picks an item.
    const QSignalBlocker bloqueio(lista);
    lista->clear();
    lista->addItems(itens);
    lista->setCurrentIndex(-1);
}

// Shows a derived value: the user can't edit it and Tab skips it, so it stays outside the tab
// order set in the constructor.
QLineEdit *campoLeitura(const QString &nome, QWidget *pai)
{
    auto *c = new QLineEdit(pai);
    c->setObjectName(nome);
    c->setReadOnly(true);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

QComboBox *lista(const QString &nome, QWidget *pai)
{
    auto *c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setEditable(false);
    return c;
}

QToolButton *botaoNovo(const QString &nome, const QString &dica, const QString &figura,
                       QWidget *pai)
{
    // Takes no focus, so tabbing through the fields never stops on the small "new" buttons.
    auto *b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setToolTip(dica);
    b->setIcon(QIcon(TfrmImagens::imagem(figura, QSize(16, 16))));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(20, 20);
    return b;
}

// A label above its field.
QWidget *rotulado(const QString &rotulo, QWidget *campo, QWidget *pai, QWidget *antes = nullptr)
{
    // Zero margins keep the label close to its field. When `antes` is given, it sits to the left
    // of the field on one row and the field takes all the extra width (stretch 1).
    auto *caixa = new QWidget(pai);
    auto *v = new QVBoxLayout(caixa);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    v->addWidget(new QLabel(rotulo, caixa));
    if (antes) {
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(antes);
        h->addWidget(campo, 1);
        v->addLayout(h);
    } else {
        v->addWidget(campo);
    }
    return caixa;
}
} // namespace

FichaAvaliacao::FichaAvaliacao(TfrmDM &dm, TDados &dados, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_dados(dados)
{
    // Widgets are built first, then the grid, the tab order, the connections and the event
    // filters, and the lists are filled last, once every combo exists.
    cpAvaliacao = campoLeitura(QStringLiteral("cpAvaliacao"), this);
    cpData = campoLeitura(QStringLiteral("cpData"), this);
    cpAvaliador = new QLineEdit(this);
    cpAvaliador->setObjectName(QStringLiteral("cpAvaliador"));
    maiusculas(cpAvaliador, 50);

    btNovoAvaliado = botaoNovo(QStringLiteral("btNovoAvaliado"), QStringLiteral("Novo Avaliado"),
                               QStringLiteral("imNovoAvaliado"), this);
    cpAvaliado = lista(QStringLiteral("cpAvaliado"), this);
    cpNome = lista(QStringLiteral("cpNome"), this);
    btNovoGrupo = botaoNovo(QStringLiteral("btNovoGrupo"), QStringLiteral("Novo Grupo"),
                            QStringLiteral("imNovoGrupo"), this);
    cpGrupo = lista(QStringLiteral("cpGrupo"), this);

    cpSexo = campoLeitura(QStringLiteral("cpSexo"), this);
    cpApelido = lista(QStringLiteral("cpApelido"), this);
    cpTemporada = lista(QStringLiteral("cpTemporada"), this);

    cpIdade = campoLeitura(QStringLiteral("cpIdade"), this);
    cpAltura = campoLeitura(QStringLiteral("cpAltura"), this);
    cpFCRepouso = new QSpinBox(this);
    cpFCRepouso->setObjectName(QStringLiteral("cpFCRepouso"));
    // The spin box can't go above FCRepousoMaxima, so campos() never reports a resting heart rate
    // outside 0..FCRepousoMaxima.
    cpFCRepouso->setRange(0, FCRepousoMaxima);
    cpFCRepouso->setToolTip(QStringLiteral("FC Repouso"));
    cpPeso = new QLineEdit(this);
    cpPeso->setObjectName(QStringLiteral("cpPeso"));
    somenteNumeros(cpPeso);
    cpGordura = new QLineEdit(this);
    cpGordura->setObjectName(QStringLiteral("cpGordura"));
    somenteNumeros(cpGordura);
    cpIndividuo = lista(QStringLiteral("cpIndividuo"), this);

    cpObs = new QPlainTextEdit(this);
    cpObs->setObjectName(QStringLiteral("cpObs"));
    cpObs->setTabChangesFocus(true);
    cpObs->setFixedHeight(44);
    // Typing "abc" with the cursor at 3 rewrites the text as "ABC" and puts the cursor back at 3.
    // Pasting more than TamanhoObs characters keeps only the first TamanhoObs and clamps the
    // cursor to the new end. The early return and the blocker together stop setPlainText from
    // running this handler again.
    connect(cpObs, &QPlainTextEdit::textChanged, this, [this] {
        // Upper case, and no more than the column holds.
        const QString texto = cpObs->toPlainText();
        const QString alto = texto.toUpper().left(TamanhoObs);
        if (alto == texto)
            return;
        QTextCursor cursor = cpObs->textCursor();
        const int posicao = cursor.position();
        const QSignalBlocker bloqueio(cpObs);
        cpObs->setPlainText(alto);
        cursor = cpObs->textCursor();
        cursor.setPosition(std::min<int>(posicao, int(alto.size())));
        cpObs->setTextCursor(cursor);
    });

    btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));

    // Rows from top to bottom; labels above their fields.
    m_grade = new QGridLayout;
    m_grade->setHorizontalSpacing(6);
    m_grade->setVerticalSpacing(4);
    m_grade->addWidget(rotulado(QStringLiteral("Avaliação"), cpAvaliacao, this), 0, 0);
    m_grade->addWidget(rotulado(QStringLiteral("Data"), cpData, this), 0, 1);
    m_grade->addWidget(rotulado(QStringLiteral("Avaliador"), cpAvaliador, this), 0, 2, 1, 3);
    m_grade->addWidget(rotulado(QStringLiteral("Avaliado"), cpAvaliado, this, btNovoAvaliado), 1,
                       0);
    m_grade->addWidget(rotulado(QStringLiteral("Nome"), cpNome, this), 1, 1, 1, 3);
    m_grade->addWidget(rotulado(QStringLiteral("Grupo"), cpGrupo, this, btNovoGrupo), 1, 4, 1, 2);
    m_grade->addWidget(rotulado(QStringLiteral("Sexo"), cpSexo, this), 2, 0);
    m_grade->addWidget(rotulado(QStringLiteral("Apelido"), cpApelido, this), 2, 1, 1, 3);
    m_grade->addWidget(rotulado(QStringLiteral("Temporada"), cpTemporada, this), 2, 4, 1, 2);
    m_grade->addWidget(rotulado(QStringLiteral("Idade"), cpIdade, this), 3, 0);
    m_grade->addWidget(rotulado(QStringLiteral("Altura (m)"), cpAltura, this), 3, 1);
    m_grade->addWidget(rotulado(QStringLiteral("FC Rep."), cpFCRepouso, this), 3, 2);
    m_grade->addWidget(rotulado(QStringLiteral("Peso (Kg)"), cpPeso, this), 3, 3);
    m_grade->addWidget(rotulado(QStringLiteral("% Gordura"), cpGordura, this), 3, 4);
    m_grade->addWidget(rotulado(QStringLiteral("Indivíduo"), cpIndividuo, this), 3, 5);
    m_grade->addWidget(rotulado(QStringLiteral("Observações"), cpObs, this), 4, 0, 1, 6);
    for (int c = 0; c < 6; ++c)
        m_grade->setColumnStretch(c, 1);
    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(m_grade);

    // The chain starts at the evaluator. The read-only fields and the "new" buttons take no focus,
    // so Tab runs only through the fields the user edits.
    setTabOrder(cpAvaliador, cpAvaliado);
    setTabOrder(cpAvaliado, cpNome);
    setTabOrder(cpNome, cpGrupo);
    setTabOrder(cpGrupo, cpApelido);
    setTabOrder(cpApelido, cpTemporada);
    setTabOrder(cpTemporada, cpFCRepouso);
    setTabOrder(cpFCRepouso, cpPeso);
    setTabOrder(cpPeso, cpGordura);
    setTabOrder(cpGordura, cpIndividuo);
    setTabOrder(cpIndividuo, cpObs);

    // `activated` fires only on a choice the user makes, never on setCurrentIndex, so the
    // programmatic selections below don't run these handlers.
    connect(cpAvaliado, &QComboBox::activated, this, &FichaAvaliacao::cpAvaliadoChange);
    connect(cpNome, &QComboBox::activated, this, &FichaAvaliacao::cpNomeChange);
    connect(cpApelido, &QComboBox::activated, this, &FichaAvaliacao::cpApelidoChange);
    connect(cpGrupo, &QComboBox::activated, this, &FichaAvaliacao::cpGrupoChange);
    connect(cpTemporada, &QComboBox::activated, this, &FichaAvaliacao::cpTemporadaChange);
    connect(btNovoAvaliado, &QToolButton::clicked, this, &FichaAvaliacao::btNovoAvaliadoClick);
    connect(btNovoGrupo, &QToolButton::clicked, this, &FichaAvaliacao::btNovoGrupoClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // These filters let eventFilter check weight and fat when focus leaves them, and turn Enter in
    // the notes into a move to the next field.
    cpPeso->installEventFilter(this);
    cpGordura->installEventFilter(this);
    cpObs->installEventFilter(this);

    preencherAvaliados();
    preencherGrupos();
    // The season list stays empty until a group is chosen.
    preencherLista(cpTemporada, {});
    preencherCategorias();
}

FichaAvaliacao::ComandosCadastro FichaAvaliacao::comandosCadastroPadrao()
{
    ComandosCadastro c;
    // Each wrapper runs the creation dialog and returns the new record's code only when the dialog
    // reports success. The lambdas capture `this`, so they must not outlive the form.
    c.novoAvaliado = [this](QWidget *pai) -> std::optional<int> {
        int codigo = 0;
        if (TfrmNovoAvaliado::criarNovo(m_dm, pai, &codigo))
            return codigo;
        return std::nullopt;
    };
    c.novoGrupo = [this](QWidget *pai) -> std::optional<int> {
        int codigo = 0;
        if (TfrmNovoGrupo::criarNovo(m_dm, pai, &codigo))
            return codigo;
        return std::nullopt;
    };
    return c;
}

void FichaAvaliacao::aplicarComandos()
{
    // A button is enabled only while its command is set, which matches the early return in its
    // click handler.
    btNovoAvaliado->setEnabled(bool(comandosCadastro().novoAvaliado));
    btNovoGrupo->setEnabled(bool(comandosCadastro().novoGrupo));
}

void FichaAvaliacao::selecionar(QComboBox *lista, const QString &texto)
{
    const QSignalBlocker bloqueio(lista);
    // An empty text clears the selection, and a text that isn't in the list also gives -1 from
    // findText, so no stale item stays chosen.
    lista->setCurrentIndex(texto.isEmpty() ? -1 : lista->findText(texto, Qt::MatchExactly));
}

void FichaAvaliacao::preencherAvaliados()
{
    // Codes follow the data module's order, while names and nicknames are sorted separately, so
    // the three lists don't share indexes. The handlers therefore match by text against
    // m_avaliados. Empty nicknames are left out.
    m_avaliados = m_dm.avaliados();
    QStringList codigos, nomes, apelidos;
    for (const AvaliadoLinha &a : m_avaliados) {
        codigos.append(QString::number(a.Avaliado));
        nomes.append(a.NomeAval);
        if (!a.Apelido.isEmpty())
            apelidos.append(a.Apelido);
    }
    preencherLista(cpAvaliado, codigos);
    preencherLista(cpNome, ordenados(nomes));
    preencherLista(cpApelido, ordenados(apelidos));
}

void FichaAvaliacao::preencherGrupos()
{
    // Rows can share a name and differ by season; the season list is what tells them apart.
    m_grupos = m_dm.grupos();
    QStringList nomes;
    for (const GrupoLinha &g : m_grupos)
        if (!nomes.contains(g.Nome)) // one item per name: every item of a name picks the same group
            nomes.append(g.Nome);
    preencherLista(cpGrupo, ordenados(nomes));
}

void FichaAvaliacao::preencherCategorias()
{
    preencherLista(cpIndividuo, ordenados(CategoriasIndividuo));
}

void FichaAvaliacao::mostrarCabecalho(int avaliacao, double data, const QString &avaliador)
{
    cpAvaliacao->setText(QString::number(avaliacao));
    cpData->setText(Formato::data(data));
    cpAvaliador->setText(avaliador);
}

// A list with no selection gives an empty string instead of whatever text the combo shows.
CamposNovaAvaliacao FichaAvaliacao::campos() const
{
    CamposNovaAvaliacao c;
    c.avaliador = cpAvaliador->text();
    c.avaliado = cpAvaliado->currentIndex() >= 0 ? cpAvaliado->currentText() : QString();
    c.grupo = cpGrupo->currentIndex() >= 0 ? cpGrupo->currentText() : QString();
    c.idade = cpIdade->text();
    c.sexo = cpSexo->text();
    c.altura = cpAltura->text();
    c.peso = cpPeso->text();
    c.fcRepouso = cpFCRepouso->value();
    c.gordura = cpGordura->text();
    c.individuo = cpIndividuo->currentIndex() >= 0 ? cpIndividuo->currentText() : QString();
    c.obs = cpObs->toPlainText();
    return c;
}

void FichaAvaliacao::mostrarAvaliado(const AvaliadoLinha &a, bool comAltura)
{
    CamposNovaAvaliacao c;
    // Fills a scratch set of fields from the record, as of today's date, then points all three
    // lists at the same evaluee. The height field is replaced only when comAltura is true.
    MostrarAvaliado(a, QDate::currentDate(), c, comAltura);
    selecionar(cpAvaliado, c.avaliado);
    selecionar(cpNome, a.NomeAval);
    selecionar(cpApelido, a.Apelido);
    cpIdade->setText(c.idade);
    cpSexo->setText(c.sexo);
    if (comAltura)
        cpAltura->setText(c.altura);
}

void FichaAvaliacao::cpAvaliadoChange()
{
    // Text that isn't an integer matches nothing and changes nothing. Otherwise the first row with
    // that code is shown.
    const std::optional<int> codigo = Formato::lerInteiro(cpAvaliado->currentText());
    for (const AvaliadoLinha &a : m_avaliados)
        if (codigo && a.Avaliado == *codigo)
            return mostrarAvaliado(a);
}

void FichaAvaliacao::cpNomeChange()
{
    const QString nome = cpNome->currentText();
    // Matching ignores case and stops at the first row, so with two evaluees of the same name the
    // one earlier in m_avaliados is shown.
    for (const AvaliadoLinha &a : m_avaliados)
        if (a.NomeAval.compare(nome, Qt::CaseInsensitive) == 0)
            return mostrarAvaliado(a);
}

void FichaAvaliacao::cpApelidoChange()
{
    const QString apelido = cpApelido->currentText();
    // An empty nickname would match every evaluee without one, so it is skipped.
    // m_apelidoMostraAltura decides whether a nickname choice also fills the height.
    if (apelido.isEmpty())
        return;
    for (const AvaliadoLinha &a : m_avaliados)
        if (a.Apelido.compare(apelido, Qt::CaseInsensitive) == 0)
            return mostrarAvaliado(a, m_apelidoMostraAltura);
}

void FichaAvaliacao::cpGrupoChange()
{
    const QString nome = cpGrupo->currentText();
    // The individual entry stands for no group: Grupo becomes 0 and no seasons are listed. A name
    // that GrupoPorNome can't find leaves Grupo and the season list as they were.
    if (nome == NomeGrupoIndividual) {
        m_dados.Grupo = 0;
        preencherLista(cpTemporada, {});
        return;
    }
    const std::optional<GrupoLinha> grupo = GrupoPorNome(m_grupos, nome);
    if (!grupo)
        return;
    m_dados.Grupo = grupo->Grupo;
    // The seasons of every group with this name are listed, and the season of the group
    // GrupoPorNome chose is selected, so both lists agree with m_dados.Grupo.
    preencherLista(cpTemporada, ordenados(TemporadasDoGrupo(m_grupos, cpGrupo->currentText())));
    selecionar(cpTemporada, grupo->Temporada);
}

void FichaAvaliacao::cpTemporadaChange()
{
    // A season counts only together with a group name. If no row matches the pair, Grupo keeps its
    // earlier value.
    if (cpGrupo->currentIndex() < 0 || cpTemporada->currentIndex() < 0)
        return;
    if (const auto grupo =
            GrupoPorTemporada(m_grupos, cpGrupo->currentText(), cpTemporada->currentText()))
        m_dados.Grupo = grupo->Grupo;
}

bool FichaAvaliacao::cpPesoExit()
{
    // The field takes SairPeso's text even when that text fails, so the user sees the rewritten
    // value next to the message. On failure focus returns to the field and the method gives false.
    const SaidaCampo saida = SairPeso(cpPeso->text());
    cpPeso->setText(saida.texto);
    if (saida.erro) {
        Messages::error(*saida.erro, this);
        devolverFoco(cpPeso);
        return false;
    }
    return true;
}

bool FichaAvaliacao::cpGorduraExit()
{
    const SaidaCampo saida = SairGordura(cpGordura->text());
    cpGordura->setText(saida.texto);
    if (saida.erro) {
        Messages::error(*saida.erro, this);
        devolverFoco(cpGordura);
        return false;
    }
    return true;
}

bool FichaAvaliacao::eventFilter(QObject *obj, QEvent *ev)
{
    // The message box from a failed check takes the focus and sends another FocusOut.
    // m_saindoCampo keeps that second event from checking the field again while the first check is
    // still running. Focus moving to another window or to a pop-up doesn't count as leaving the
    // field.
    if (ev->type() == QEvent::FocusOut && !m_saindoCampo) {
        const auto motivo = static_cast<QFocusEvent *>(ev)->reason();
        // Leaving the field, not just a window or a pop-up taking the focus for a moment.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            m_saindoCampo = true;
            if (obj == cpPeso)
                cpPesoExit();
            else if (obj == cpGordura)
                cpGorduraExit();
            m_saindoCampo = false;
        }
    }
    // Consuming Enter keeps the notes on one line and moves focus onward, like Tab.
    if (obj == cpObs && ev->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(ev)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild(); // Enter moves on here too, so it never breaks a line
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void FichaAvaliacao::btNovoAvaliadoClick()
{
    if (!comandosCadastro().novoAvaliado)
        return;
    const std::optional<int> codigo = comandosCadastro().novoAvaliado(this);
    if (!codigo)
        return;
    // The list is read again so the new code is in it. cpAvaliadoChange is then called directly,
    // because selecionar blocks signals and `activated` would not fire anyway.
    preencherAvaliados();
    selecionar(cpAvaliado, QString::number(*codigo));
    cpAvaliadoChange();
}

void FichaAvaliacao::btNovoGrupoClick()
{
    if (!comandosCadastro().novoGrupo)
        return;
    const std::optional<int> codigo = comandosCadastro().novoGrupo(this);
    if (!codigo)
        return;
    // Only the name is selected here: cpGrupoChange doesn't run, so this method neither sets
    // m_dados.Grupo nor fills the seasons, and the new code goes out through grupoCriado.
    preencherGrupos();
    for (const GrupoLinha &g : m_grupos)
        if (g.Grupo == *codigo)
            selecionar(cpGrupo, g.Nome);
    grupoCriado(*codigo);
}

void FichaAvaliacao::focar(CampoNovaAvaliacao campo)
{
    QWidget *alvo = nullptr;
    switch (campo) {
    case CampoNovaAvaliacao::Avaliado:
        alvo = cpAvaliado;
        break;
    case CampoNovaAvaliacao::Grupo:
        alvo = cpGrupo;
        break;
    case CampoNovaAvaliacao::Peso:
        alvo = cpPeso;
        break;
    case CampoNovaAvaliacao::FCRepouso:
        alvo = cpFCRepouso;
        break;
    case CampoNovaAvaliacao::Gordura:
        alvo = cpGordura;
        break;
    case CampoNovaAvaliacao::Individuo:
        alvo = cpIndividuo;
        break;
    case CampoNovaAvaliacao::Nenhum:
        break;
    }
    // Nenhum leaves focus where it is.
    if (alvo)
        devolverFoco(alvo);
}

bool FichaAvaliacao::validarCampos()
{
    // ValidarNovaAvaliacao can rewrite c.peso, which is why the field is set again before the
    // result is checked.
    CamposNovaAvaliacao c = campos();
    const std::optional<FalhaNovaAvaliacao> falha = ValidarNovaAvaliacao(c);
    cpPeso->setText(c.peso); // rewritten in the general format once the body data passed
    if (!falha)
        return true;
    Messages::warning(falha->texto, this);
    focar(falha->campo);
    return false;
}
