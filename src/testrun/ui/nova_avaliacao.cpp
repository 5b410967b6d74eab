#include "testrun/ui/nova_avaliacao.h"

#include "app/messages.h"
#include "app/ui/base/dialog_style.h"
#include "app/ui/base/edicao_pendente.h"
#include "app/ui/base/picture_store.h"
#include "chart/ui/frm_conf_grafico.h"
#include "data/format.h"
#include "registry/cadastros.h"
#include "registry/ui/entrada.h"
#include "registry/ui/frm_novo_avaliado.h"
#include "registry/ui/frm_novo_grupo.h"
#include "registry/ui/frm_parametros.h"
#include "testrun/idade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
QStringList ordenados(QStringList itens)
{
    std::sort(itens.begin(), itens.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    return itens;
}

void preencherLista(QComboBox *lista, const QStringList &itens)
{
    const QSignalBlocker bloqueio(lista);
    lista->clear();
    lista->addItems(itens);
    lista->setCurrentIndex(-1);
}

// Selects the item with exactly this text; no selection when there is none.
void selecionar(QComboBox *lista, const QString &texto)
{
    const QSignalBlocker bloqueio(lista);
    lista->setCurrentIndex(texto.isEmpty() ? -1 : lista->findText(texto, Qt::MatchExactly));
}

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

TfrmNovaAvaliacao::TfrmNovaAvaliacao(TfrmDM &dm, TDados &dados, TProtocolo &protocolo,
                                     QWidget *parent)
    : QDialog(parent), m_dm(dm), m_dados(dados), m_protocolo(protocolo)
{
    setObjectName(QStringLiteral("frmNovaAvaliacao"));
    setWindowTitle(QStringLiteral("Nova Avaliação"));

    cpAvaliacao = campoLeitura(QStringLiteral("cpAvaliacao"), this);
    cpData = campoLeitura(QStringLiteral("cpData"), this);
    cpAvaliador = new QLineEdit(this);
    cpAvaliador->setObjectName(QStringLiteral("cpAvaliador"));
    maiusculas(cpAvaliador, 50);
    cbManterDados = new QCheckBox(QStringLiteral("Manter dados"), this);
    cbManterDados->setObjectName(QStringLiteral("cbManterDados"));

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
    cpFCRepouso->setRange(0, 200);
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
    connect(cpObs, &QPlainTextEdit::textChanged, this, [this] {
        const QString texto = cpObs->toPlainText();
        const QString alto = texto.toUpper();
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

    btParametros = new QPushButton(QStringLiteral("&Parâmetros"), this);
    btParametros->setObjectName(QStringLiteral("btParametros"));
    btParametros->setToolTip(QStringLiteral("Parâmetros do Sistema"));
    btGrafico = new QPushButton(QStringLiteral("&Gráfico"), this);
    btGrafico->setObjectName(QStringLiteral("btGrafico"));
    btGrafico->setToolTip(QStringLiteral("Configuração do Gráfico"));
    btIniciar = new QPushButton(QStringLiteral("&Iniciar Avaliação"), this);
    btIniciar->setObjectName(QStringLiteral("btIniciar"));
    btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));

    // Rows from top to bottom; labels above their fields.
    auto *grade = new QGridLayout;
    grade->setHorizontalSpacing(6);
    grade->setVerticalSpacing(4);
    grade->addWidget(rotulado(QStringLiteral("Avaliação"), cpAvaliacao, this), 0, 0);
    grade->addWidget(rotulado(QStringLiteral("Data"), cpData, this), 0, 1);
    grade->addWidget(rotulado(QStringLiteral("Avaliador"), cpAvaliador, this), 0, 2, 1, 3);
    grade->addWidget(cbManterDados, 0, 5, Qt::AlignRight | Qt::AlignBottom);
    grade->addWidget(rotulado(QStringLiteral("Avaliado"), cpAvaliado, this, btNovoAvaliado), 1, 0);
    grade->addWidget(rotulado(QStringLiteral("Nome"), cpNome, this), 1, 1, 1, 3);
    grade->addWidget(rotulado(QStringLiteral("Grupo"), cpGrupo, this, btNovoGrupo), 1, 4, 1, 2);
    grade->addWidget(rotulado(QStringLiteral("Sexo"), cpSexo, this), 2, 0);
    grade->addWidget(rotulado(QStringLiteral("Apelido"), cpApelido, this), 2, 1, 1, 3);
    grade->addWidget(rotulado(QStringLiteral("Temporada"), cpTemporada, this), 2, 4, 1, 2);
    grade->addWidget(rotulado(QStringLiteral("Idade"), cpIdade, this), 3, 0);
    grade->addWidget(rotulado(QStringLiteral("Altura (m)"), cpAltura, this), 3, 1);
    grade->addWidget(rotulado(QStringLiteral("FC Rep."), cpFCRepouso, this), 3, 2);
    grade->addWidget(rotulado(QStringLiteral("Peso (Kg)"), cpPeso, this), 3, 3);
    grade->addWidget(rotulado(QStringLiteral("% Gordura"), cpGordura, this), 3, 4);
    grade->addWidget(rotulado(QStringLiteral("Indivíduo"), cpIndividuo, this), 3, 5);
    grade->addWidget(rotulado(QStringLiteral("Observações"), cpObs, this), 4, 0, 1, 6);
    for (int c = 0; c < 6; ++c)
        grade->setColumnStretch(c, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btParametros);
    botoes->addWidget(btGrafico);
    botoes->addStretch();
    botoes->addWidget(btIniciar);
    botoes->addWidget(btCancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grade);
    layout->addLayout(botoes);
    resize(586, 279);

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
    setTabOrder(cpObs, btIniciar);

    connect(cpAvaliado, &QComboBox::activated, this, &TfrmNovaAvaliacao::cpAvaliadoChange);
    connect(cpNome, &QComboBox::activated, this, &TfrmNovaAvaliacao::cpNomeChange);
    connect(cpApelido, &QComboBox::activated, this, &TfrmNovaAvaliacao::cpApelidoChange);
    connect(cpGrupo, &QComboBox::activated, this, &TfrmNovaAvaliacao::cpGrupoChange);
    connect(cpTemporada, &QComboBox::activated, this, &TfrmNovaAvaliacao::cpTemporadaChange);
    connect(btNovoAvaliado, &QToolButton::clicked, this, &TfrmNovaAvaliacao::btNovoAvaliadoClick);
    connect(btNovoGrupo, &QToolButton::clicked, this, &TfrmNovaAvaliacao::btNovoGrupoClick);
    connect(btParametros, &QPushButton::clicked, this, &TfrmNovaAvaliacao::btParametrosClick);
    connect(btGrafico, &QPushButton::clicked, this, &TfrmNovaAvaliacao::btGraficoClick);
    aoAcionar(btIniciar, this, [this] { btIniciarClick(); }); // Alt+I keeps the focus
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    cpPeso->installEventFilter(this);
    cpGordura->installEventFilter(this);
    cpObs->installEventFilter(this);
    enterMudaDeCampo(this);

    preencherAvaliados();
    preencherGrupos();
    preencherCategorias();
    // "INDIVIDUAL" is preselected; the cleared record already holds group 0.
    selecionar(cpGrupo, NomeGrupoIndividual);

    m_comandos.novoAvaliado = [this](QWidget *pai) -> std::optional<int> {
        int codigo = 0;
        if (TfrmNovoAvaliado::criarNovo(m_dm, pai, &codigo))
            return codigo;
        return std::nullopt;
    };
    m_comandos.novoGrupo = [this](QWidget *pai) -> std::optional<int> {
        int codigo = 0;
        if (TfrmNovoGrupo::criarNovo(m_dm, pai, &codigo))
            return codigo;
        return std::nullopt;
    };
    m_comandos.parametros = [this](QWidget *pai) {
        TfrmParametros dlg(m_dm, pai);
        dlg.exec();
        return dlg.protocoloMostrado();
    };
    m_comandos.grafico = [](QWidget *pai) {
        TfrmConfGrafico dlg(pai, janelaPrincipal());
        dlg.exec();
    };
    aplicarComandos();

    aplicarEstiloDialogo(this); // centred on the screen when it shows (showEvent)
}

void TfrmNovaAvaliacao::aplicarComandos()
{
    btNovoAvaliado->setEnabled(bool(m_comandos.novoAvaliado));
    btNovoGrupo->setEnabled(bool(m_comandos.novoGrupo));
    btParametros->setEnabled(bool(m_comandos.parametros));
    btGrafico->setEnabled(bool(m_comandos.grafico));
}

void TfrmNovaAvaliacao::showEvent(QShowEvent *ev)
{
    if (!ev->spontaneous())
        centralizarNaTela(this);
    QDialog::showEvent(ev);
    cpAvaliador->setFocus(Qt::OtherFocusReason);
}

void TfrmNovaAvaliacao::preencherAvaliados()
{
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

void TfrmNovaAvaliacao::preencherGrupos()
{
    m_grupos = m_dm.grupos();
    QStringList nomes;
    for (const GrupoLinha &g : m_grupos)
        if (!nomes.contains(g.Nome)) // one item per name: every item of a name picks the same group
            nomes.append(g.Nome);
    preencherLista(cpGrupo, ordenados(nomes));
    preencherLista(cpTemporada, {});
}

void TfrmNovaAvaliacao::preencherCategorias()
{
    preencherLista(cpIndividuo, ordenados(CategoriasIndividuo));
}

void TfrmNovaAvaliacao::mostrarCabecalho(int avaliacao, double data, const QString &avaliador)
{
    cpAvaliacao->setText(QString::number(avaliacao));
    cpData->setText(Formato::data(data));
    cpAvaliador->setText(avaliador);
}

void TfrmNovaAvaliacao::restaurarDadosMantidos(const CamposNovaAvaliacao &m)
{
    cbManterDados->setChecked(m.manterDados);
    if (!m.manterDados)
        return;
    selecionar(cpAvaliado, m.avaliado);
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
    c.manterDados = cbManterDados->isChecked();
    return c;
}

void TfrmNovaAvaliacao::mostrarAvaliado(const AvaliadoLinha &a)
{
    selecionar(cpAvaliado, QString::number(a.Avaliado));
    selecionar(cpNome, a.NomeAval);
    selecionar(cpApelido, a.Apelido);
    cpIdade->setText(QString::number(CalcularIdade(a.Nascimento, QDate::currentDate())));
    cpSexo->setText(Cadastros::sexoPorExtenso(a.Sexo));
    cpAltura->setText(Formato::printfTrim("%6.2f", a.Altura));
}

void TfrmNovaAvaliacao::cpAvaliadoChange()
{
    const std::optional<int> codigo = Formato::lerInteiro(cpAvaliado->currentText());
    for (const AvaliadoLinha &a : m_avaliados)
        if (codigo && a.Avaliado == *codigo)
            return mostrarAvaliado(a);
}

void TfrmNovaAvaliacao::cpNomeChange()
{
    const QString nome = cpNome->currentText();
    for (const AvaliadoLinha &a : m_avaliados)
        if (a.NomeAval.compare(nome, Qt::CaseInsensitive) == 0)
            return mostrarAvaliado(a);
}

void TfrmNovaAvaliacao::cpApelidoChange()
{
    const QString apelido = cpApelido->currentText();
    if (apelido.isEmpty())
        return;
    for (const AvaliadoLinha &a : m_avaliados)
        if (a.Apelido.compare(apelido, Qt::CaseInsensitive) == 0)
            return mostrarAvaliado(a);
}

void TfrmNovaAvaliacao::cpGrupoChange()
{
    const QString nome = cpGrupo->currentText();
    if (nome == NomeGrupoIndividual) {
        m_dados.Grupo = 0;
        preencherLista(cpTemporada, {});
        return;
    }
    const std::optional<GrupoLinha> grupo = GrupoPorNome(m_grupos, nome);
    if (!grupo)
        return;
    m_dados.Grupo = grupo->Grupo;
    preencherLista(cpTemporada, ordenados(TemporadasDoGrupo(m_grupos, cpGrupo->currentText())));
    selecionar(cpTemporada, grupo->Temporada);
}

void TfrmNovaAvaliacao::cpTemporadaChange()
{
    if (cpGrupo->currentIndex() < 0 || cpTemporada->currentIndex() < 0)
        return;
    if (const auto grupo =
            GrupoPorTemporada(m_grupos, cpGrupo->currentText(), cpTemporada->currentText()))
        m_dados.Grupo = grupo->Grupo;
}

bool TfrmNovaAvaliacao::cpPesoExit()
{
    const SaidaCampo saida = SairPeso(cpPeso->text());
    cpPeso->setText(saida.texto);
    if (saida.erro) {
        Messages::error(*saida.erro, this);
        devolverFoco(cpPeso);
        return false;
    }
    return true;
}

bool TfrmNovaAvaliacao::cpGorduraExit()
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

bool TfrmNovaAvaliacao::eventFilter(QObject *obj, QEvent *ev)
{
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
    if (obj == cpObs && ev->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(ev)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild(); // Enter moves on here too, so it never breaks a line
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void TfrmNovaAvaliacao::btNovoAvaliadoClick()
{
    if (!m_comandos.novoAvaliado)
        return;
    const std::optional<int> codigo = m_comandos.novoAvaliado(this);
    if (!codigo)
        return;
    preencherAvaliados();
    selecionar(cpAvaliado, QString::number(*codigo));
    cpAvaliadoChange();
}

void TfrmNovaAvaliacao::btNovoGrupoClick()
{
    if (!m_comandos.novoGrupo)
        return;
    const std::optional<int> codigo = m_comandos.novoGrupo(this);
    if (!codigo)
        return;
    preencherGrupos();
    for (const GrupoLinha &g : m_grupos)
        if (g.Grupo == *codigo)
            selecionar(cpGrupo, g.Nome);
    cpGrupoChange();
    // A new group whose name already existed: its own season, not the first one's.
    for (const GrupoLinha &g : m_grupos)
        if (g.Grupo == *codigo) {
            selecionar(cpTemporada, g.Temporada);
            cpTemporadaChange();
        }
}

void TfrmNovaAvaliacao::btParametrosClick()
{
    if (!m_comandos.parametros)
        return;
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

void TfrmNovaAvaliacao::focar(CampoNovaAvaliacao campo)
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
    if (alvo)
        devolverFoco(alvo);
}

void TfrmNovaAvaliacao::btIniciarClick()
{
    CamposNovaAvaliacao c = campos();
    const std::optional<FalhaNovaAvaliacao> falha = ValidarNovaAvaliacao(c);
    cpPeso->setText(c.peso); // rewritten in the general format once the body data passed
    if (falha) {
        Messages::warning(falha->texto, this);
        focar(falha->campo);
        return;
    }
    const int codigo = m_protocolo.Protocolo;
    if (codigo < 1 || !m_dm.protocolo(codigo)) {
        Messages::warning(MsgNovaAvaliacao::SemProtocolo, this);
        devolverFoco(btParametros);
        return;
    }
    if (!m_dm.CarregarProtocolo(m_protocolo)) {
        Messages::error(MsgNovaAvaliacao::ErroCarregarProtocolo(codigo), this);
        devolverFoco(btParametros);
        return;
    }
    accept();
}
