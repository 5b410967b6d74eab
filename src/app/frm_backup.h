#pragma once
// "Backup": the dialog that saves the whole database into one zip archive ("Salvar") or restores
// such an archive over it ("Restaurar"), opened by the main window's "&Backup" with the device
// poller off. Client area 386 x 145.
//
// The archive work (backup/backup.h) runs on a worker thread while a progress bar moves; the
// dialog cannot be closed until it ends. A restore is checked whole on the worker thread and only
// then replaces the database, on the window thread that owns the data module.
#include "backup/backup.h"

#include <QDialog>
#include <functional>
#include <memory>

class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;
class QToolButton;
class TfrmDM;

class TfrmBackup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBackup(TfrmDM &dm, QWidget *parent = nullptr);
    ~TfrmBackup() override;

    // Backups and restores are of this station's database file: on a shared server the operator
    // is told so (the server's data is copied with its own tools) and true is returned.
    static bool recusadoNoServidor(const TfrmDM &dm, QWidget *parent);

    // The folder both file dialogs start in: "Backups" in the data folder.
    QString pastaBackups() const;
    // The file dialog of the current mode ("Salvar" or "Restaurar"), set up but not shown.
    QFileDialog *criarDialogoArquivo();
    bool emAndamento() const { return m_trabalho != nullptr; }

    // The commands, also bound to the controls.
    void rbModoClick();
    void btAbrirClick();
    // What the browse button does with the chosen path (also when a test chooses it).
    void caminhoEscolhido(const QString &caminho);
    // A path typed into "Localização:": any text enables "&Iniciar", which then says what is
    // wrong with it (as for a chosen path, a new path brings "C&ancelar" back).
    void caminhoDigitado(const QString &texto);
    // The archive the path names: a name without a folder is taken in "Backups", "~/" is the
    // home folder.
    QString arquivoDoCaminho(const QString &texto) const;
    void btIniciarClick();
    // Esc and the close box: ignored while the archive work runs.
    void reject() override;

    QRadioButton *rbSalvar, *rbRestaurar;
    QLabel *lbLocalizacao, *imBackup;
    QLineEdit *cpCaminho;
    QToolButton *btAbrir;
    QPushButton *btIniciar, *btCancelar;
    QProgressBar *pbProgresso;

signals:
    // The archive work of "&Iniciar" has ended (after its message).
    void operacaoConcluida(bool sucesso);

protected:
    void closeEvent(QCloseEvent *ev) override;

private:
    using Trabalho = std::function<Backup::Resultado(const Backup::Progresso &)>;
    using Continuacao = std::function<void(const Backup::Resultado &)>;

    void iniciarBackup(const QString &caminho);
    void iniciarRestauracao(const QString &caminho);
    void emSegundoPlano(Trabalho trabalho, Continuacao depois);
    void concluir(bool sucesso);
    void falhar(const QString &mensagem, const Backup::Resultado &r);

    TfrmDM &m_dm;
    QThread *m_trabalho = nullptr;
    std::unique_ptr<Backup::Restauracao> m_restauracao;
};
