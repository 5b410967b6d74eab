/*
 * Runs the backup dialog from the first path to the end of the archive work. Changing the mode
 * clears the path, and browsing or typing a path sets the state of "&Iniciar". Pressing it refuses
 * a server database, turns both buttons off, resolves the path and hands a backup or restore
 * lambda to emSegundoPlano. That method runs the lambda on a QThread, queues its progress to the
 * bar on the window thread, and calls a continuation there once the thread has finished. While
 * m_trabalho is set, emAndamento is true, and closing, Esc and typing have no effect. Each
 * continuation ends in falhar or concluir, and both emit operacaoConcluida.
 */
#include "app/frm_backup.h"

#include "core/messages.h"
#include "data/data_module.h"
#include "widgets/dialog_style.h"
#include "widgets/picture_store.h"

#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QThread>
#include <QToolButton>

namespace
{
// concluir turns this caption into Fechar. A newly chosen or typed path brings it back.
const QString Cancelar = QStringLiteral("C&ancelar");
const QString Fechar = QStringLiteral("&Fechar");
// QFileDialog starts on the first filter, so only zip archives are listed until the operator picks
// the second one.
const QStringList FiltrosBackup = {QStringLiteral("Arquivos de Backup (*.zip)"),
                                   QStringLiteral("Todos os arquivos (*.*)")};
// Restore mode only. Save mode instead proposes Backup::nomeBackupProposto for the current date.
const QString NomeRestauracaoProposto = QStringLiteral("ventrix.zip");

// Message boxes keep a message's own lines; a long reason is broken between words so no part of
// it runs past the box.
QString emLinhas(const QString &texto, int largura = 90)
{
    // Worked example with largura 90: a line of 85 characters followed by a 5-character word gives
    // 85 + 1 + 5 = 91 > 90. The line is stored and the word starts the next line.
    QStringList linhas;
    for (const QString &paragrafo : texto.split(QLatin1Char('\n'))) {
        QString linha;
        for (const QString &palavra : paragrafo.split(QLatin1Char(' '))) {
            // The non-empty test keeps a single word longer than largura whole on its own line
            // instead of pushing an empty line before it.
            if (!linha.isEmpty() && linha.size() + 1 + palavra.size() > largura) {
                linhas << linha;
                linha.clear();
            }
            linha += (linha.isEmpty() ? QString() : QStringLiteral(" ")) + palavra;
        }
        // Each paragraph is stored even when it is empty, so the blank lines of "\n\n" survive the
        // join.
        linhas << linha;
    }
    return linhas.join(QLatin1Char('\n'));
}

// The failure's own reason under the dialog's message, so the operator learns what went wrong.
QString comMotivo(const QString &mensagem, const QString &motivo)
{
    // With an empty reason the message is shown as it is, with no trailing blank lines.
    return motivo.isEmpty() ? mensagem : mensagem + QStringLiteral("\n\n") + emLinhas(motivo);
}
} // namespace

TfrmBackup::TfrmBackup(TfrmDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup"));
    setFixedSize(386, 145);

    imBackup = new QLabel(this);
    imBackup->setObjectName(QStringLiteral("imBackup"));
    imBackup->setGeometry(12, 14, 64, 64);
    imBackup->setPixmap(TfrmImagens::imagem(QStringLiteral("imBackup"), QSize(64, 64)));

    rbSalvar = new QRadioButton(QStringLiteral("Salvar"), this);
    rbSalvar->setObjectName(QStringLiteral("rbSalvar"));
    rbSalvar->setGeometry(92, 12, 90, 22);
    // Salvar is the starting mode. Nothing is typed yet, so "&Iniciar" starts disabled.
    rbSalvar->setChecked(true);
    rbRestaurar = new QRadioButton(QStringLiteral("Restaurar"), this);
    rbRestaurar->setObjectName(QStringLiteral("rbRestaurar"));
    rbRestaurar->setGeometry(190, 12, 100, 22);

    lbLocalizacao = new QLabel(QStringLiteral("Localização:"), this);
    lbLocalizacao->setGeometry(92, 40, 200, 18);
    cpCaminho = new QLineEdit(this);
    cpCaminho->setObjectName(QStringLiteral("cpCaminho"));
    cpCaminho->setGeometry(92, 60, 256, 24);
    btAbrir = new QToolButton(this);
    btAbrir->setObjectName(QStringLiteral("btAbrir"));
    btAbrir->setAutoRaise(true); // the small flat button
    btAbrir->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btAbrir->setGeometry(352, 60, 24, 24);

    pbProgresso = new QProgressBar(this);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setGeometry(92, 90, 284, 10);
    pbProgresso->setRange(0, 100);
    pbProgresso->setTextVisible(false);
    // Shown only while emSegundoPlano runs the archive work.
    pbProgresso->hide();

    btIniciar = new QPushButton(QStringLiteral("&Iniciar"), this);
    btIniciar->setObjectName(QStringLiteral("btIniciar"));
    btIniciar->setGeometry(200, 108, 85, 27);
    btIniciar->setEnabled(false);
    btCancelar = new QPushButton(Cancelar, this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setGeometry(291, 108, 85, 27);
    // Neither button is an automatic default, so Enter in the path field does not start or close
    // anything by itself.
    btIniciar->setAutoDefault(false);
    btCancelar->setAutoDefault(false);

    connect(rbSalvar, &QRadioButton::clicked, this, &TfrmBackup::rbModoClick);
    connect(rbRestaurar, &QRadioButton::clicked, this, &TfrmBackup::rbModoClick);
    connect(btAbrir, &QToolButton::clicked, this, &TfrmBackup::btAbrirClick);
    // textEdited fires only for the operator's own edits. The setText calls in caminhoEscolhido
    // and the clear in rbModoClick never reach caminhoDigitado.
    connect(cpCaminho, &QLineEdit::textEdited, this, &TfrmBackup::caminhoDigitado);
    connect(btIniciar, &QPushButton::clicked, this, &TfrmBackup::btIniciarClick);
    // Both captions, C&ancelar and &Fechar, close the dialog, and closeEvent refuses that while
    // the work runs.
    connect(btCancelar, &QPushButton::clicked, this, &TfrmBackup::close);

    // Both file dialogs start in "Backups".
    QDir().mkpath(pastaBackups());
    aplicarEstiloDialogo(this);
}

TfrmBackup::~TfrmBackup()
{
    // The window cannot close while the work runs; this only guards against a forced end.
    if (m_trabalho)
        m_trabalho->wait();
}

QString TfrmBackup::pastaBackups() const
{
    // Example: with data folder D the result is D joined with Backup::PastaBackups.
    return QDir(m_dm.pastaDados()).filePath(Backup::PastaBackups);
}

QFileDialog *TfrmBackup::criarDialogoArquivo()
{
    // The mode is read when the dialog is built. The caller owns the returned dialog, and
    // btAbrirClick holds it in a unique_ptr.
    const bool salvar = rbSalvar->isChecked();
    auto *dlg =
        new QFileDialog(this, salvar ? QStringLiteral("Salvar") : QStringLiteral("Restaurar"));
    dlg->setObjectName(salvar ? QStringLiteral("dSalvar") : QStringLiteral("dRestaurar"));
    // Our own dialog everywhere, so the proposed name and the default extension behave alike.
    dlg->setOption(QFileDialog::DontUseNativeDialog);
    dlg->setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Save accepts a name that does not exist yet. Restore accepts only an existing file.
    dlg->setFileMode(salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg->setNameFilters(FiltrosBackup);
    // A name typed without an extension gets ".zip" appended.
    dlg->setDefaultSuffix(QStringLiteral("zip"));
    dlg->setDirectory(pastaBackups());
    dlg->selectFile(salvar ? Backup::nomeBackupProposto(QDate::currentDate())
                           : NomeRestauracaoProposto);
    return dlg;
}

void TfrmBackup::rbModoClick()
{
    // A path that suits one mode may not suit the other, because a save target need not exist but
    // a restore source must. The path is therefore dropped and "&Iniciar" waits for a new one.
    cpCaminho->clear();
    btIniciar->setEnabled(false);
}

void TfrmBackup::btAbrirClick()
{
    std::unique_ptr<QFileDialog> dlg(criarDialogoArquivo());
    // If the dialog is cancelled the field keeps its old text, and caminhoEscolhido still checks
    // that text below.
    if (dlg->exec() == QDialog::Accepted && !dlg->selectedFiles().isEmpty())
        cpCaminho->setText(QDir::toNativeSeparators(dlg->selectedFiles().constFirst()));
    caminhoEscolhido(cpCaminho->text());
}

void TfrmBackup::caminhoEscolhido(const QString &caminho)
{
    cpCaminho->setText(caminho);
    // An empty path only disables "&Iniciar" and shows no message.
    if (caminho.isEmpty()) {
        btIniciar->setEnabled(false);
        return;
    }
    btCancelar->setText(Cancelar);
    const QFileInfo arquivo(arquivoDoCaminho(caminho));
    // Restore needs an existing file, while save needs only an existing folder for the target.
    // Example: "novo.zip" resolves to Backups/novo.zip, and the constructor has created Backups,
    // so "&Iniciar" is enabled.
    if (rbRestaurar->isChecked()) {
        if (arquivo.isFile())
            btIniciar->setEnabled(true);
        else
            Messages::error(Backup::Mensagem::ArquivoNaoEncontrado, this);
    } else {
        if (arquivo.absoluteDir().exists())
            btIniciar->setEnabled(true);
        else
            Messages::error(Backup::Mensagem::CaminhoInvalido, this);
    }
}

void TfrmBackup::caminhoDigitado(const QString &texto)
{
    if (emAndamento()) // the buttons belong to the archive work until it ends
        return;
    // No message while the operator types: a path is only complete when "&Iniciar" is pressed,
    // and that checks it and says what is wrong.
    btIniciar->setEnabled(!texto.isEmpty());
    if (!texto.isEmpty())
        btCancelar->setText(Cancelar);
}

QString TfrmBackup::arquivoDoCaminho(const QString &texto) const
{
    // The browse button writes native separators, so they are turned back to "/" before the "~"
    // test and the join.
    QString caminho = QDir::fromNativeSeparators(texto);
    // Only "~" alone or a leading "~/" is expanded. Example: "~/b.zip" becomes the home path
    // followed by "/b.zip", while "~x" is left as it is.
    if (caminho == QLatin1String("~") || caminho.startsWith(QLatin1String("~/")))
        caminho.replace(0, 1, QDir::homePath());
    // A relative name is joined to Backups and an absolute path passes through. Example:
    // "copia.zip" becomes Backups/copia.zip. An empty text stays empty.
    return caminho.isEmpty() ? caminho : QDir(pastaBackups()).absoluteFilePath(caminho);
}

bool TfrmBackup::recusadoNoServidor(const TfrmDM &dm, QWidget *parent)
{
    // Only the PostgreSQL engine is refused. For any other engine the method returns false with no
    // message.
    if (dm.database().motor() != Motor::PostgreSQL)
        return false;
    Messages::warning(BancoDados::MensagemCopiaSoLocal, parent);
    return true;
}

void TfrmBackup::btIniciarClick()
{
    // The main window checks this before opening the dialog, and it is checked again here on every
    // press.
    if (recusadoNoServidor(m_dm, this))
        return;
    // Both buttons stay off until an early refusal, falhar or concluir turns them back on.
    btIniciar->setEnabled(false);
    btCancelar->setEnabled(false);
    const QString caminho = arquivoDoCaminho(cpCaminho->text());
    if (rbSalvar->isChecked())
        iniciarBackup(caminho);
    else
        iniciarRestauracao(caminho);
}

void TfrmBackup::iniciarBackup(const QString &caminho)
{
    // An empty text means the destination is usable. On a problem only the close button comes
    // back, and "&Iniciar" waits for the path to be edited or chosen again.
    const QString problema = Backup::problemaDestino(caminho);
    if (!problema.isEmpty()) {
        Messages::error(problema, this);
        btCancelar->setEnabled(true);
        return;
    }
    // The database file name is read on the window thread. The worker lambda captures banco and
    // caminho by value, so it touches no member of the dialog or the data module.
    const QString banco = m_dm.arquivoBanco();
    emSegundoPlano(
        [banco, caminho](const Backup::Progresso &p) {
            return Backup::criarBackup(banco, caminho, p);
        },
        [this](const Backup::Resultado &r) {
            if (!r.ok())
                return falhar(Backup::Mensagem::ErroBackup, r);
            // A warning from a successful backup is shown before the success message.
            if (!r.aviso.isEmpty())
                Messages::warning(r.aviso, this);
            Messages::informationAtencao(Backup::Mensagem::BackupFeito, this);
            concluir(true);
        });
}

void TfrmBackup::iniciarRestauracao(const QString &caminho)
{
    // A path that names no archive is refused before the question: there is nothing to weigh.
    if (!QFileInfo(caminho).isFile()) {
        Messages::error(Backup::Mensagem::ArquivoNaoEncontrado, this);
        btCancelar->setEnabled(true);
        return;
    }
    // Answering no gives back only the close button, and "&Iniciar" stays off.
    if (!Messages::question(Backup::Mensagem::PerguntaRestaurar, this)) {
        btCancelar->setEnabled(true);
        return;
    }
    // Built on the window thread. The worker uses it through the raw pointer below, and the
    // continuation calls substituir on it before it is released.
    m_restauracao = std::make_unique<Backup::Restauracao>(m_dm.pastaDados());
    Backup::Restauracao *restauracao = m_restauracao.get();
    emSegundoPlano([restauracao, caminho](
                       const Backup::Progresso &p) { return restauracao->preparar(caminho, p); },
                   [this](const Backup::Resultado &preparado) {
                       // The checked database replaces ours here, on the thread of the data module.
                       const Backup::Resultado r =
                           preparado.ok() ? m_restauracao->substituir(m_dm) : preparado;
                       // Released right after the substitution and before any message, so the next
                       // restore starts from a fresh object.
                       m_restauracao.reset();
                       // Every opening failure is reported on its own before the overall outcome
                       // message.
                       for (const QString &mensagem : r.falhasAbertura)
                           Messages::error(mensagem, this);
                       if (!r.ok())
                           return falhar(Backup::Mensagem::ErroRestauracao, r);
                       Messages::informationAtencao(Backup::Mensagem::RestauracaoFeita, this);
                       concluir(true);
                   });
}

void TfrmBackup::emSegundoPlano(Trabalho trabalho, Continuacao depois)
{
    pbProgresso->setValue(0);
    pbProgresso->show();
    // The worker writes the result and the finished handler reads it. finished is emitted only
    // after the thread function has returned, so the two never touch it at the same time.
    auto resultado = std::make_shared<Backup::Resultado>();
    m_trabalho = QThread::create([this, trabalho, resultado] {
        *resultado = trabalho([this](int p) {
            // The callback runs on the worker thread. The queued call moves setValue onto the
            // dialog's thread, where the widget lives.
            QMetaObject::invokeMethod(
                this, [this, p] { pbProgresso->setValue(p); }, Qt::QueuedConnection);
        });
    });
    // With this as the context, the lambda runs on the dialog's thread. m_trabalho is cleared
    // before depois, so emAndamento is already false when the messages and concluir run.
    connect(m_trabalho, &QThread::finished, this, [this, resultado, depois] {
        // The thread object is still emitting finished, so it is deleted later rather than at
        // once.
        m_trabalho->deleteLater();
        m_trabalho = nullptr;
        pbProgresso->hide();
        depois(*resultado);
    });
    // Started only after the finished connection exists, so even a very quick task cannot end
    // unnoticed.
    m_trabalho->start();
}

void TfrmBackup::falhar(const QString &mensagem, const Backup::Resultado &r)
{
    // The incompatible version has its own message; any other failure says what went wrong.
    Messages::error(
        r.falha == Backup::Falha::VersaoIncompativel ? r.erro : comMotivo(mensagem, r.erro), this);
    // Both buttons come back, so the same path can be tried again without choosing it anew.
    btIniciar->setEnabled(true);
    btCancelar->setEnabled(true);
    emit operacaoConcluida(false);
}

void TfrmBackup::concluir(bool sucesso)
{
    // After success "&Iniciar" stays off until a new path is chosen or typed, and the close button
    // now reads &Fechar.
    btCancelar->setText(Fechar);
    btCancelar->setEnabled(true);
    btIniciar->setEnabled(false);
    emit operacaoConcluida(sucesso);
}

void TfrmBackup::closeEvent(QCloseEvent *ev)
{
    // Any request to close while the worker runs is refused without a message.
    if (emAndamento()) {
        ev->ignore();
        return;
    }
    QDialog::closeEvent(ev);
}

void TfrmBackup::reject()
{
    if (!emAndamento()) // Esc and the close box wait for the archive work
        QDialog::reject();
}
