// "Backup": the dialog's controls and file dialogs, the path rules, a backup and a restore run on
// the worker thread with their messages and button states, and the main window's command.
#include "app/frm_backup.h"
#include "app/main_window.h"
#include "backup/fixture_backup.h"
#include "support/messages_recorder.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

using namespace Fixture;

// Each test gets a fresh data folder, work folder and data module from init() and loses them in
// cleanup(), while m_config stays for the whole run, so files written by one test are never seen
// by the next.
class TstFrmBackup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void janelaComoDescrita();
    void dialogosDeArquivo_data();
    void dialogosDeArquivo();
    void escolhaDoCaminho_data();
    void escolhaDoCaminho();
    void trocarDeModoLimpaOCaminho();
    void caminhoDigitado_data();
    void caminhoDigitado();
    void caminhoDigitadoDepoisDeConcluir();
    void backupPeloDialogoDeArquivo();
    void backupRecusaNomeECaminho_data();
    void backupRecusaNomeECaminho();
    void restauracaoRespondidaNaoNadaMuda();
    void restauracaoSubstituiOBanco();
    void restauracaoRecusada_data();
    void restauracaoRecusada();
    void comandoBackupDaJanelaPrincipal();

private:
    // Builds the full path of a name inside the per-test work folder; the file need not exist, so
    // the same helper names both archives to read and targets to write.
    QString arquivo(const QString &nome) const { return m_trabalho->filePath(nome); }
    // Presses "&Iniciar" and waits for the archive work to end; false on a time-out.
    bool iniciarEAguardar(TfrmBackup &dlg);

    // One folder for the whole run, made the configuration home in initTestCase() so that settings
    // written by the dialogs stay out of the user's own configuration.
    QTemporaryDir m_config;
    // m_dados is the folder the data module works in, and it receives "Backups" when a dialog
    // opens; m_trabalho holds archives and typed targets. Both are recreated for each test, so the
    // "empty folder" checks start from nothing.
    std::unique_ptr<QTemporaryDir> m_dados, m_trabalho;
    // Built over m_dados in init() and released in cleanup() before that folder is deleted.
    std::unique_ptr<TfrmDM> m_dm;
};

void TstFrmBackup::initTestCase()
{
    // Test mode points QStandardPaths at test locations instead of the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    // Set once before any test function runs, so every dialog built later reads its configuration
    // from m_config.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TstFrmBackup::init()
{
    m_dados = std::make_unique<QTemporaryDir>();
    m_trabalho = std::make_unique<QTemporaryDir>();
    // The data module opens over the new empty folder, and preencher fills it, so each test starts
    // from the same rows.
    m_dm = std::make_unique<TfrmDM>(m_dados->path());
    preencher(*m_dm);
}

void TstFrmBackup::cleanup()
{
    // Order matters: the data module is released before the folder it works in is removed.
    m_dm.reset();
    m_dados.reset();
    m_trabalho.reset();
}

bool TstFrmBackup::iniciarEAguardar(TfrmBackup &dlg)
{
    // The spy exists before the click, so a completion emitted while click() is still running is
    // recorded and not missed.
    QSignalSpy fim(&dlg, &TfrmBackup::operacaoConcluida);
    dlg.btIniciar->click();
    // True if the signal already arrived during the click; otherwise waits up to 60000 ms (60 s),
    // and wait() returns false on a time-out.
    return !fim.isEmpty() || fim.wait(60000);
}

void TstFrmBackup::janelaComoDescrita()
{
    // Precondition: the folder is absent before the dialog exists, so the later isDir check proves
    // that the constructor creates it.
    QVERIFY(!QFileInfo::exists(m_dados->filePath(QStringLiteral("Backups"))));
    TfrmBackup dlg(*m_dm);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Backup"));
    // Exact size in pixels; the loop below then checks that every direct child lies inside this
    // rectangle.
    QCOMPARE(dlg.size(), QSize(386, 145));
    QVERIFY(dlg.windowFlags() & Qt::Tool);
    QCOMPARE(dlg.palette().color(QPalette::Window), QColor(255, 224, 160));
    QCOMPARE(dlg.rbSalvar->text(), QStringLiteral("Salvar"));
    QVERIFY(dlg.rbSalvar->isChecked());
    QCOMPARE(dlg.rbRestaurar->text(), QStringLiteral("Restaurar"));
    QCOMPARE(dlg.lbLocalizacao->text(), QStringLiteral("Localização:"));
    QVERIFY(dlg.cpCaminho->text().isEmpty());
    QVERIFY(dlg.btAbrir->autoRaise());
    QCOMPARE(dlg.btIniciar->text(), QStringLiteral("&Iniciar"));
    QVERIFY(!dlg.btIniciar->isEnabled());
    QCOMPARE(dlg.btCancelar->text(), QStringLiteral("C&ancelar"));
    QVERIFY(dlg.btCancelar->isEnabled());
    QVERIFY(!dlg.imBackup->pixmap().isNull());
    // Every control inside the client area.
    for (QWidget *w : dlg.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(dlg.rect().contains(w->geometry()), qPrintable(w->objectName()));
    // "Backups" is made when the dialog opens.
    QVERIFY(QFileInfo(m_dados->filePath(QStringLiteral("Backups"))).isDir());
    // The path the dialog reports is the same folder whose creation was just checked.
    QCOMPARE(dlg.pastaBackups(), m_dados->filePath(QStringLiteral("Backups")));
}

void TstFrmBackup::dialogosDeArquivo_data()
{
    QTest::addColumn<bool>("salvar");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("nome");
    // Quoted parts of a Qt date format are literal text, so the proposed name is "Ventrix-", then
    // two digits each for day, month and year, then ".zip".
    QTest::newRow("backup") << true << "Salvar"
                            << QDate::currentDate().toString(
                                   QStringLiteral("'Ventrix-'ddMMyy'.zip'"));
    // In restore mode the proposed name is fixed and does not depend on the date.
    QTest::newRow("restore") << false << "Restaurar"
                             << "ventrix.zip";
}

void TstFrmBackup::dialogosDeArquivo()
{
    QFETCH(bool, salvar);
    QFETCH(QString, titulo);
    QFETCH(QString, nome);
    TfrmBackup dlg(*m_dm);
    (salvar ? dlg.rbSalvar : dlg.rbRestaurar)->click();
    // The test takes ownership of the returned dialog, so unique_ptr deletes it at the end of the
    // test.
    std::unique_ptr<QFileDialog> d(dlg.criarDialogoArquivo());
    QCOMPARE(d->windowTitle(), titulo);
    QCOMPARE(d->nameFilters(), (QStringList{QStringLiteral("Arquivos de Backup (*.zip)"),
                                            QStringLiteral("Todos os arquivos (*.*)")}));
    QCOMPARE(d->defaultSuffix(), QStringLiteral("zip"));
    QCOMPARE(d->acceptMode(), salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Both sides are made absolute, so a relative form or a trailing separator cannot make equal
    // folders compare unequal.
    QCOMPARE(QDir(d->directory()).absolutePath(), QDir(dlg.pastaBackups()).absolutePath());
    // The name field is looked up by its object name; the QVERIFY stops the test before a null
    // pointer would be dereferenced.
    auto *campoNome = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(campoNome);
    QCOMPARE(campoNome->text(), nome);
}

void TstFrmBackup::escolhaDoCaminho_data()
{
    QTest::addColumn<bool>("salvar");
    QTest::addColumn<QString>("caminho"); // '@' is the work folder
    QTest::addColumn<bool>("habilitado");
    QTest::addColumn<QString>("mensagem");
    // A backup target needs an existing folder but not an existing file; a restore source must be
    // an existing file.
    QTest::newRow("backup into an existing folder") << true << "@/novo.zip" << true << "";
    QTest::newRow("backup into a missing folder")
        << true << "@/nao/novo.zip" << false << "Caminho não encontrado ou inválido!";
    QTest::newRow("restore of an existing file") << false << "@/existe.zip" << true << "";
    QTest::newRow("restore of a missing file")
        << false << "@/nao.zip" << false << "Arquivo não encontrado!";
    // An empty path disables "&Iniciar" without any message, so clearing the field never raises an
    // error box.
    QTest::newRow("nothing chosen") << true << "" << false << "";
}

void TstFrmBackup::escolhaDoCaminho()
{
    QFETCH(bool, salvar);
    QFETCH(QString, caminho);
    QFETCH(bool, habilitado);
    QFETCH(QString, mensagem);
    // Created for the restore rows; only the file's existence is checked when a path is chosen, so
    // the content "x" is never read.
    gravar(arquivo(QStringLiteral("existe.zip")), "x");
    // The "nothing chosen" row has no '@' and so stays empty.
    caminho.replace(QLatin1Char('@'), m_trabalho->path());
    TfrmBackup dlg(*m_dm);
    (salvar ? dlg.rbSalvar : dlg.rbRestaurar)->click();
    // Collects the message boxes raised from here on, so the checks below see only what
    // caminhoEscolhido says.
    MessagesRecorder rec;
    // Handles the path as a browsed choice, with the checks and button state applied at once.
    dlg.caminhoEscolhido(caminho);
    QCOMPARE(dlg.btIniciar->isEnabled(), habilitado);
    // The field keeps the chosen path even when it is refused, so the operator can see what was
    // wrong with it.
    QCOMPARE(dlg.cpCaminho->text(), caminho);
    if (mensagem.isEmpty()) {
        QVERIFY(rec.messages.isEmpty());
    } else {
        QCOMPARE(rec.messages.size(), 1);
        QCOMPARE(rec.last().kind, MessageKind::Error);
        QCOMPARE(rec.last().caption, QStringLiteral("Erro"));
        QCOMPARE(rec.last().text, mensagem);
    }
}

void TstFrmBackup::trocarDeModoLimpaOCaminho()
{
    // Switching mode clears the path and disables "&Iniciar", so a path checked as a backup target
    // is never used as a restore source.
    TfrmBackup dlg(*m_dm);
    dlg.caminhoEscolhido(arquivo(QStringLiteral("novo.zip")));
    QVERIFY(dlg.btIniciar->isEnabled());
    dlg.rbRestaurar->click();
    QVERIFY(dlg.cpCaminho->text().isEmpty());
    QVERIFY(!dlg.btIniciar->isEnabled());
}

void TstFrmBackup::caminhoDigitado_data()
{
    QTest::addColumn<bool>("salvar");
    QTest::addColumn<QString>("digitado");      // '@' is the work folder
    QTest::addColumn<QStringList>("mensagens"); // what "&Iniciar" says, in order
    QTest::addColumn<QString>("gravado");       // the archive a backup writes ('@', '#' Backups)
    QTest::newRow("backup into an existing folder")
        << true << "@/digitado.zip" << QStringList{"Backup efetuado com sucesso!"}
        << "@/digitado.zip";
    QTest::newRow("backup under a bare name goes into Backups")
        << true << "digitado.zip" << QStringList{"Backup efetuado com sucesso!"}
        << "#/digitado.zip";
    QTest::newRow("backup into a missing folder")
        << true << "@/nao/digitado.zip" << QStringList{"Caminho não encontrado ou inválido!"} << "";
    QTest::newRow("backup named .ZIP")
        << true << "@/digitado.ZIP"
        << QStringList{"Nome de arquivo inválido!\nArquivo deve ter extensão .zip"} << "";
    QTest::newRow("backup onto a folder")
        << true << "@/" << QStringList{"Nome de arquivo inválido!\nArquivo deve ter extensão .zip"}
        << "";
    QTest::newRow("restore of an existing archive")
        << false << "@/existe.zip" << QStringList{Backup::Mensagem::PerguntaRestaurar} << "";
    QTest::newRow("restore of a missing archive, before the question")
        << false << "@/nao.zip" << QStringList{"Arquivo não encontrado!"} << "";
}

// A path typed into "Localização:" enables "&Iniciar" as the browse button does; "&Iniciar"
// then takes it or says what is wrong with it.
void TstFrmBackup::caminhoDigitado()
{
    QFETCH(bool, salvar);
    QFETCH(QString, digitado);
    QFETCH(QStringList, mensagens);
    QFETCH(QString, gravado);
    // A real archive of the current database, so the restore row reaches the question instead of
    // failing on the file; the snapshot of the folder is taken after it, so later comparisons look
    // only for new files.
    QVERIFY(Backup::criarBackup(m_dm->arquivoBanco(), arquivo(QStringLiteral("existe.zip"))).ok());
    const QStringList antes = QDir(m_trabalho->path()).entryList(QDir::Files);
    digitado.replace(QLatin1Char('@'), m_trabalho->path());
    TfrmBackup dlg(*m_dm);
    // '#' can only be resolved once the dialog exists, because pastaBackups() comes from it.
    gravado.replace(QLatin1Char('@'), m_trabalho->path())
        .replace(QLatin1Char('#'), dlg.pastaBackups());
    (salvar ? dlg.rbSalvar : dlg.rbRestaurar)->click();
    MessagesRecorder rec(false); // the restore question is answered "Não"
    // keyClicks types one character at a time, which goes through the same edit signals as an
    // operator typing.
    QTest::keyClicks(dlg.cpCaminho, digitado);
    QVERIFY(rec.messages.isEmpty()); // nothing is said while the path is typed
    QVERIFY(dlg.btIniciar->isEnabled());
    // In both kinds of failure the click returns without starting any work, so there is nothing to
    // wait for.
    if (gravado.isEmpty()) // refused at once, or the question answered "Não": no work starts
        dlg.btIniciar->click();
    else
        QVERIFY(iniciarEAguardar(dlg));
    // Messages in order: for the existing-archive restore only the question appears, because the
    // "Não" answer stops the work before any result message.
    QCOMPARE(rec.texts(), mensagens);
    // "Cancelar" is usable after every outcome, successful or not.
    QVERIFY(dlg.btCancelar->isEnabled());
    if (!gravado.isEmpty()) {
        QVERIFY(QFileInfo(gravado).isFile());
        QCOMPARE(dlg.btCancelar->text(), QStringLiteral("&Fechar"));
        return;
    }
    // Every refused row must leave no work running, no new file in the work folder and nothing in
    // "Backups".
    QVERIFY(!dlg.emAndamento());
    QCOMPARE(QDir(m_trabalho->path()).entryList(QDir::Files), antes);
    QVERIFY(QDir(dlg.pastaBackups()).isEmpty());
    // Typing again brings "&Iniciar" back; erasing the path turns it off.
    QTest::keyClick(dlg.cpCaminho, Qt::Key_Backspace);
    QCOMPARE(dlg.btIniciar->isEnabled(), !dlg.cpCaminho->text().isEmpty());
    dlg.cpCaminho->selectAll();
    QTest::keyClick(dlg.cpCaminho, Qt::Key_Delete);
    QVERIFY(!dlg.btIniciar->isEnabled());
}

// After a finished backup a typed path, like a chosen one, brings "C&ancelar" and "&Iniciar"
// back.
void TstFrmBackup::caminhoDigitadoDepoisDeConcluir()
{
    TfrmBackup dlg(*m_dm);
    MessagesRecorder rec;
    // A first backup finishes, leaving "&Fechar" and "&Iniciar" disabled, which is the state that
    // editing the field must undo.
    dlg.caminhoEscolhido(arquivo(QStringLiteral("um.zip")));
    QVERIFY(iniciarEAguardar(dlg));
    QCOMPARE(dlg.btCancelar->text(), QStringLiteral("&Fechar"));
    QVERIFY(!dlg.btIniciar->isEnabled());
    // Selecting all first makes the typed path replace the old one instead of being added to it.
    dlg.cpCaminho->selectAll();
    QTest::keyClicks(dlg.cpCaminho, arquivo(QStringLiteral("dois.zip")));
    QCOMPARE(dlg.btCancelar->text(), QStringLiteral("C&ancelar"));
    QVERIFY(dlg.btIniciar->isEnabled());
    QVERIFY(iniciarEAguardar(dlg));
    QVERIFY(QFileInfo(arquivo(QStringLiteral("dois.zip"))).isFile());
}

void TstFrmBackup::backupPeloDialogoDeArquivo()
{
    TfrmBackup dlg(*m_dm);
    // The operator accepts the proposed name in the folder "Backups".
    bool respondeu = false;
    // A zero-delay timer fires once the modal file dialog runs its own event loop inside
    // btAbrirClick(), so the lambda finds that dialog as the active modal widget.
    QTimer::singleShot(0, this, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        respondeu = true;
        // Queued, so accept() runs in the file dialog's loop after the lambda returns;
        // btAbrirClick() then returns with the proposed name.
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    dlg.btAbrirClick();
    // Proves that the file dialog was actually shown and answered, not skipped.
    QVERIFY(respondeu);
    const QString esperado =
        QDir(dlg.pastaBackups()).filePath(Backup::nomeBackupProposto(QDate::currentDate()));
    // The field may show native separators, so they are normalised before comparing with a path
    // built by QDir.
    QCOMPARE(QDir::fromNativeSeparators(dlg.cpCaminho->text()), esperado);
    QVERIFY(dlg.btIniciar->isEnabled());

    MessagesRecorder rec;
    // Made before the click for the same reason as in iniciarEAguardar.
    QSignalSpy fim(&dlg, &TfrmBackup::operacaoConcluida);
    dlg.btIniciar->click();
    // While the work runs: both buttons off, the progress bar shown, the window stays.
    QVERIFY(dlg.emAndamento());
    QVERIFY(!dlg.btIniciar->isEnabled());
    QVERIFY(!dlg.btCancelar->isEnabled());
    QVERIFY(dlg.pbProgresso->isVisibleTo(&dlg));
    // reject() while the work runs must leave the window open; the dialog is shown first so that
    // isVisible() has something to report.
    dlg.show();
    dlg.reject();
    QVERIFY(dlg.isVisible());
    QVERIFY(fim.wait(60000));
    // The first argument of the first emission is the success flag.
    QCOMPARE(fim.first().first().toBool(), true);
    QCOMPARE(rec.messages.size(), 1);
    QCOMPARE(rec.last().kind, MessageKind::Information);
    QCOMPARE(rec.last().caption, QStringLiteral("Atenção"));
    QCOMPARE(rec.last().text, QStringLiteral("Backup efetuado com sucesso!"));
    QCOMPARE(dlg.btCancelar->text(), QStringLiteral("&Fechar"));
    QVERIFY(dlg.btCancelar->isEnabled());
    QVERIFY(!dlg.btIniciar->isEnabled());
    QVERIFY(!dlg.pbProgresso->isVisibleTo(&dlg));
    QVERIFY(QFileInfo(esperado).isFile());
    // A new path brings "C&ancelar" and "&Iniciar" back.
    dlg.caminhoEscolhido(arquivo(QStringLiteral("outro.zip")));
    QCOMPARE(dlg.btCancelar->text(), QStringLiteral("C&ancelar"));
    QVERIFY(dlg.btIniciar->isEnabled());
    // Once the work has ended, "C&ancelar" closes the dialog.
    dlg.btCancelar->click();
    QVERIFY(!dlg.isVisible());
}

void TstFrmBackup::backupRecusaNomeECaminho_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("mensagem");
    // The extension check is case-sensitive, so ".ZIP" is refused.
    QTest::newRow("dados.ZIP") << "@/dados.ZIP"
                               << "Nome de arquivo inválido!\nArquivo deve ter extensão .zip";
    // A valid choice is made first, then the field is edited to a path whose folder does not
    // exist; the refusal comes only on "&Iniciar".
    QTest::newRow("folder typed away after browsing") << "@/sumiu/dados.zip"
                                                      << "Caminho não encontrado ou inválido!";
}

void TstFrmBackup::backupRecusaNomeECaminho()
{
    QFETCH(QString, caminho);
    QFETCH(QString, mensagem);
    caminho.replace(QLatin1Char('@'), m_trabalho->path());
    TfrmBackup dlg(*m_dm);
    dlg.caminhoEscolhido(arquivo(QStringLiteral("dados.zip")));
    // setText bypasses the chooser's checks, so the click below must check the path again.
    dlg.cpCaminho->setText(caminho); // the path may be typed
    MessagesRecorder rec;
    dlg.btIniciar->click();
    QVERIFY(!dlg.emAndamento());
    QCOMPARE(rec.texts(), QStringList{mensagem});
    QCOMPARE(rec.last().caption, QStringLiteral("Erro"));
    QVERIFY(dlg.btCancelar->isEnabled());
    // After a refusal "&Iniciar" stays off until a new path is given, and the work folder is still
    // empty because the valid choice never wrote "dados.zip".
    QVERIFY(!dlg.btIniciar->isEnabled());
    QVERIFY(QDir(m_trabalho->path()).isEmpty());
}

void TstFrmBackup::restauracaoRespondidaNaoNadaMuda()
{
    const QString zip = arquivo(QStringLiteral("dados.zip"));
    QVERIFY(Backup::criarBackup(m_dm->arquivoBanco(), zip).ok());
    // Data added after the archive makes the database differ from it, so the unchanged hash below
    // shows that "Não" restored nothing.
    avaliacao(*m_dm, 3, 1, 1, 2);
    const QByteArray antes = hash(m_dm->arquivoBanco());
    TfrmBackup dlg(*m_dm);
    dlg.rbRestaurar->click();
    dlg.caminhoEscolhido(zip);
    // Answers the restore question "Não".
    MessagesRecorder rec(false);
    dlg.btIniciar->click();
    QVERIFY(!dlg.emAndamento());
    QCOMPARE(rec.messages.size(), 1);
    QCOMPARE(rec.last().kind, MessageKind::Question);
    QCOMPARE(rec.last().caption, QStringLiteral("Atenção"));
    QCOMPARE(rec.last().text, QStringLiteral("Os dados acrescentados após o último Backup serão "
                                             "perdidos. Deseja realmente continuar?"));
    QVERIFY(dlg.btCancelar->isEnabled());
    QCOMPARE(hash(m_dm->arquivoBanco()), antes);
}

void TstFrmBackup::restauracaoSubstituiOBanco()
{
    // Rows read before the archive is made; after more data is added and the restore runs, the
    // tables must equal this snapshot exactly.
    const Conteudo linhas = lerTabelas(m_dm->database().conexao());
    const QString zip = arquivo(QStringLiteral("dados.zip"));
    QVERIFY(Backup::criarBackup(m_dm->arquivoBanco(), zip).ok());
    avaliacao(*m_dm, 3, 1, 1, 2);
    TfrmBackup dlg(*m_dm);
    dlg.rbRestaurar->click();
    dlg.caminhoEscolhido(zip);
    // Answers the restore question "Sim", so the work starts.
    MessagesRecorder rec(true);
    QVERIFY(iniciarEAguardar(dlg));
    QCOMPARE(rec.texts(), (QStringList{Backup::Mensagem::PerguntaRestaurar,
                                       QStringLiteral("Backup restaurado com sucesso!")}));
    QCOMPARE(rec.last().kind, MessageKind::Information);
    QCOMPARE(rec.last().caption, QStringLiteral("Atenção"));
    QCOMPARE(dlg.btCancelar->text(), QStringLiteral("&Fechar"));
    QVERIFY(dlg.btCancelar->isEnabled());
    // The tables are open again after the database has been replaced.
    QVERIFY(m_dm->TabelasAbertas);
    QCOMPARE(lerTabelas(m_dm->database().conexao()), linhas);
}

void TstFrmBackup::restauracaoRecusada_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensagem"); // the message, or its first line
    QTest::newRow("marker 6001") << "6001"
                                 << "Este Backup foi criado em uma versão incompatível\ncom esta "
                                    "Versão, e não poderá ser restaurado!";
    QTest::newRow("truncated archive") << "truncado"
                                       << "Erro ao restaurar backup. Tente novamente!!";
}

void TstFrmBackup::restauracaoRecusada()
{
    QFETCH(QString, caso);
    QFETCH(QString, mensagem);
    const QString bom = arquivo(QStringLiteral("bom.zip"));
    QVERIFY(Backup::criarBackup(m_dm->arquivoBanco(), bom).ok());
    const QString zip = arquivo(QStringLiteral("caso.zip"));
    // One archive has the marker entry next to a copy of the database; the other is the first 200
    // bytes of a good archive, so it is cut off.
    if (caso == QStringLiteral("6001"))
        escreverZip(zip,
                    {{"BDVersao.dat", marcador(6001)}, {"ventrix.db", ler(m_dm->arquivoBanco())}});
    else
        gravar(zip, ler(bom).left(200));
    const QByteArray antes = hash(m_dm->arquivoBanco());
    TfrmBackup dlg(*m_dm);
    dlg.rbRestaurar->click();
    dlg.caminhoEscolhido(zip);
    MessagesRecorder rec(true);
    QVERIFY(iniciarEAguardar(dlg));
    // Two messages: the question, answered "Sim", and then the error.
    QCOMPARE(rec.messages.size(), 2);
    QCOMPARE(rec.last().kind, MessageKind::Error);
    QCOMPARE(rec.last().caption, QStringLiteral("Erro"));
    if (caso == QStringLiteral("6001"))
        QCOMPARE(rec.last().text, mensagem);
    else // the reason follows the message, in lines that fit the box
        QVERIFY(rec.last().text.startsWith(mensagem + QStringLiteral("\n\n")));
    // A line longer than 90 characters is accepted only if it has no space, that is, a single word
    // that cannot be broken.
    for (const QString &linha : rec.last().text.split(QLatin1Char('\n')))
        QVERIFY2(linha.size() <= 90 || !linha.contains(QLatin1Char(' ')), qPrintable(linha));
    // A refused restore keeps the path usable for another try, does not rename "C&ancelar", and
    // leaves the database byte-identical with its tables open.
    QVERIFY(dlg.btIniciar->isEnabled());
    QVERIFY(dlg.btCancelar->isEnabled());
    QCOMPARE(dlg.btCancelar->text(), QStringLiteral("C&ancelar"));
    QCOMPARE(hash(m_dm->arquivoBanco()), antes);
    QVERIFY(m_dm->TabelasAbertas);
}

void TstFrmBackup::comandoBackupDaJanelaPrincipal()
{
    // The test's data module is released first, so only the main window's module works over the
    // data folder.
    m_dm.reset(); // the main window's data module takes the folder
    TfrmPrincipal::Opcoes o;
    o.pastaDados = m_dados->path();
    // No serial ports are reported, so the window starts without any device.
    o.dispositivos.listPorts = [] { return QStringList(); };
    TfrmPrincipal w(o);
    QVERIFY(w.iniciado());
    QAction *backup = w.acao(TfrmPrincipal::Acao::Backup);
    QVERIFY(w.comandoLigado(TfrmPrincipal::Acao::Backup));
    QVERIFY(backup->isEnabled());
    QString titulo;
    // The Backup command opens its dialog modally inside trigger(); this timer reads the title and
    // presses "C&ancelar", so trigger() can return.
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<TfrmBackup *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        titulo = dlg->windowTitle();
        dlg->btCancelar->click();
    });
    backup->trigger();
    // If no dialog had opened, titulo would still be empty and this check would fail.
    QCOMPARE(titulo, QStringLiteral("Backup"));
}

QTEST_MAIN(TstFrmBackup)
#include "tst_frm_backup.moc"
