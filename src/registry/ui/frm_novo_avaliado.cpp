/*
 * The person record dialog, used both for a new person and for changing one. The constructor
 * builds the fields once. Then either prepararNovo or prepararAlteracao fills them and sets m_novo
 * and m_linha, and exec shows the dialog. btInserirClick checks the typed values into a copy of
 * m_linha and writes it through m_dm as an insert or an update; it accepts only when the write
 * succeeds. The birth date is also checked as soon as the field is left. criarNovo and alterar run
 * that whole sequence for callers.
 */
#include "registry/ui/frm_novo_avaliado.h"

#include "core/format.h"
#include "registry/cadastros.h"
#include "registry/ui/entrada.h"
#include "widgets/dialog_style.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Cadastros;

TfrmNovoAvaliado::TfrmNovoAvaliado(TfrmDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setFixedSize(306, 348);
    // Each field is parented to the dialog, so Qt deletes it with the dialog.
    auto campo = [this](const char *nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        return e;
    };
    cpAvaliado = campo("cpAvaliado");
    // The code only ever comes from prepararNovo or from the row being changed, so the operator
    // cannot type or tab into it.
    cpAvaliado->setReadOnly(true);
    cpAvaliado->setFocusPolicy(Qt::NoFocus);
    cpAvaliado->setMaximumWidth(80);
    cpNome = campo("cpNome");
    maiusculas(cpNome, TamNomeAval);
    cpApelido = campo("cpApelido");
    maiusculas(cpApelido, TamApelido);
    cpNascimento = campo("cpNascimento");
    // Only digits can be typed, with underscores marking the blanks; the slashes stay in text()
    // even when no digit is typed.
    cpNascimento->setInputMask(QStringLiteral("99/99/9999;_"));
    cpNascimento->setMaximumWidth(100);
    // Routes this field's FocusOut to eventFilter, which runs the date check on leaving it.
    cpNascimento->installEventFilter(this);
    cpSexo = new QComboBox(this);
    cpSexo->setObjectName(QStringLiteral("cpSexo"));
    // Feminino is index 0, which prepararAlteracao relies on when it shows a stored row.
    cpSexo->addItems({Feminino, Masculino});
    cpAltura = campo("cpAltura");
    somenteNumeros(cpAltura);
    cpAltura->setMaximumWidth(80);
    cpModalidade = campo("cpModalidade");
    maiusculas(cpModalidade, TamTexto50);
    cpPosicao = campo("cpPosicao");
    maiusculas(cpPosicao, TamTexto50);
    cpObservacao = campo("cpObservacao");
    maiusculas(cpObservacao, TamTexto50);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Avaliado"), cpAvaliado);
    form->addRow(QStringLiteral("Nome"), cpNome);
    form->addRow(QStringLiteral("Apelido"), cpApelido);
    form->addRow(QStringLiteral("Nascimento"), cpNascimento);
    form->addRow(QStringLiteral("Sexo"), cpSexo);
    form->addRow(QStringLiteral("Altura (m)"), cpAltura);
    form->addRow(QStringLiteral("Modalidade"), cpModalidade);
    form->addRow(QStringLiteral("Posição"), cpPosicao);
    form->addRow(QStringLiteral("Observação"), cpObservacao);
    montarDialogoRegistro(this, form, btInserir, btCancelar);
    connect(btInserir, &QPushButton::clicked, this, &TfrmNovoAvaliado::btInserirClick);

    // The code field is left out of the tab chain; the chain runs from the name to the two
    // buttons.
    setTabOrder(cpNome, cpApelido);
    setTabOrder(cpApelido, cpNascimento);
    setTabOrder(cpNascimento, cpSexo);
    setTabOrder(cpSexo, cpAltura);
    setTabOrder(cpAltura, cpModalidade);
    setTabOrder(cpModalidade, cpPosicao);
    setTabOrder(cpPosicao, cpObservacao);
    setTabOrder(cpObservacao, btInserir);
    setTabOrder(btInserir, btCancelar);
    enterMudaDeCampo(this);
    prepararDialogo(this);
}

bool TfrmNovoAvaliado::prepararNovo()
{
    // The optional is empty when the next code cannot be read. The error is shown over the parent
    // because this dialog is not visible yet.
    const std::optional<int> codigo = m_dm.proximoAvaliado();
    if (!codigo) {
        Messages::error(m_dm.ultimoErro(), parentWidget());
        return false;
    }
    m_novo = true;
    // Resets every value so nothing carries over from an earlier use of the dialog; only the code
    // is kept from the database.
    m_linha = AvaliadoLinha{};
    m_linha.Avaliado = *codigo;
    modoDialogoRegistro(this, btInserir, true, QStringLiteral("Avaliado"));
    cpAvaliado->setText(QString::number(m_linha.Avaliado));
    for (QLineEdit *e :
         {cpNome, cpApelido, cpNascimento, cpAltura, cpModalidade, cpPosicao, cpObservacao})
        e->clear();
    // Index -1 leaves the sex unselected with empty text, so the sex check fails until one is
    // picked.
    cpSexo->setCurrentIndex(-1);
    return true;
}

void TfrmNovoAvaliado::prepararAlteracao(const AvaliadoLinha &linha)
{
    m_novo = false;
    m_linha = linha;
    modoDialogoRegistro(this, btInserir, false, QStringLiteral("Avaliado"));
    cpAvaliado->setText(QString::number(linha.Avaliado));
    cpNome->setText(linha.NomeAval);
    cpApelido->setText(linha.Apelido);
    // A stored invalid date shows as an empty field rather than a formatted invalid value.
    cpNascimento->setText(linha.Nascimento.isValid() ? Formato::data(linha.Nascimento) : QString());
    // Any value whose spelled-out form is not Feminino is shown as index 1, Masculino.
    cpSexo->setCurrentIndex(sexoPorExtenso(linha.Sexo) == Feminino ? 0 : 1);
    // A height of 0 or less shows as empty; otherwise it has two decimals, so 1.8 appears as 1.80.
    cpAltura->setText(linha.Altura > 0 ? Formato::printfTrim("%6.2f", linha.Altura) : QString());
    cpModalidade->setText(linha.Modalidade);
    cpPosicao->setText(linha.Posicao);
    cpObservacao->setText(linha.Observacao);
}

void TfrmNovoAvaliado::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    // Runs after the base class so the name gets the focus each time the dialog appears.
    cpNome->setFocus(Qt::OtherFocusReason);
}

void TfrmNovoAvaliado::btInserirClick()
{
    const EntradaAvaliado entrada{cpNome->text(),        cpApelido->text(),   cpNascimento->text(),
                                  cpSexo->currentText(), cpAltura->text(),    cpModalidade->text(),
                                  cpPosicao->text(),     cpObservacao->text()};
    // Validation fills a copy, so m_linha and its code stay as prepared when a check fails and the
    // operator tries again.
    AvaliadoLinha linha = m_linha;
    if (const auto falha = validarAvaliado(entrada, linha)) {
        mostrar(*falha, this);
        // The name is the default target, which also covers the Nome case.
        QWidget *foco = cpNome;
        switch (falha->campo) {
        case CampoAvaliado::Nome:
            break;
        case CampoAvaliado::Nascimento:
            foco = cpNascimento;
            break;
        case CampoAvaliado::Sexo:
            foco = cpSexo;
            break;
        case CampoAvaliado::Altura:
            foco = cpAltura;
            break;
        }
        devolverFoco(foco);
        return;
    }
    const bool gravado = m_novo ? m_dm.inserirAvaliado(linha) : m_dm.alterarAvaliado(linha);
    // The dialog stays open with everything typed still in it.
    if (!gravado) {
        Messages::error(m_dm.ultimoErro(), this);
        return;
    }
    // Stores the row as written, so linha() gives the caller the saved values and the new code.
    m_linha = linha;
    accept();
}

bool TfrmNovoAvaliado::eventFilter(QObject *obj, QEvent *ev)
{
    // Leaving the birth date with a text that is not a date: message, focus back. Focus lost to
    // another window (the message box itself) is not a leave.
    if (obj == cpNascimento && ev->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(ev)->reason();
        // These reasons mean the focus went to another window or a popup, for example the message
        // box shown below, so they are not treated as leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (const auto falha = validarSaidaData(cpNascimento->text())) {
                mostrar(*falha, this);
                devolverFoco(cpNascimento);
            }
        }
    }
    // The event always continues to the base class, so the field still loses focus normally.
    return QDialog::eventFilter(obj, ev);
}

bool TfrmNovoAvaliado::criarNovo(TfrmDM &dm, QWidget *parent, int *novoCodigo)
{
    TfrmNovoAvaliado dlg(dm, parent);
    if (!dlg.prepararNovo())
        return false;
    // The lambda reads the code from linha() after the row has been written.
    return executarDialogoRegistro(dlg, novoCodigo, [&dlg] { return dlg.linha().Avaliado; });
}

bool TfrmNovoAvaliado::alterar(TfrmDM &dm, int codigo, QWidget *parent)
{
    // An unknown code returns false without ever showing the dialog.
    const auto linha = dm.avaliado(codigo);
    if (!linha)
        return false;
    TfrmNovoAvaliado dlg(dm, parent);
    dlg.prepararAlteracao(*linha);
    return dlg.exec() == QDialog::Accepted;
}
