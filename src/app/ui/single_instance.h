#pragma once
// One running copy of the program per user: the first copy holds a lock file in the data
// folder and listens on a local socket; a later copy finds the lock taken, asks the first copy
// to bring its window to the front, and ends. The lock follows the data folder's rules
// (data/folder_lock.h): an unreadable lock is stale, any other failure says its reason.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class InstanciaUnica : public QObject
{
    Q_OBJECT
public:
    // `pasta`: folder of the lock file (the data folder); `nome`: the program's name, upper
    // case ("VENTRIX").
    InstanciaUnica(const QString &pasta, const QString &nome, QObject *parent = nullptr);
    ~InstanciaUnica() override;

    // True when this is the only copy (it now holds the lock and listens). False when another
    // copy runs (that copy has been asked to show its window) or when the lock cannot be taken
    // for another reason, which erro() then gives.
    bool primeira();
    QString erro() const { return m_erro; }

signals:
    // A later copy asked this one to bring its window to the front.
    void ativacaoPedida();

private:
    bool pedirAtivacao();

    QString m_nomeServidor;
    std::unique_ptr<QLockFile> m_trava;
    QLocalServer m_servidor;
    QString m_erro;
};
