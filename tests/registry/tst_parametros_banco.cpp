// The parameters dialog's "Banco de Dados" group: the choice enables the server's fields,
// "&Confirmar" checks and stores the address and says when the database of the next start
// changed (also on a new station without any protocol), and "Testar Conexão" tries the typed
// server off the window's thread (a private PostgreSQL cluster, a socket folder where nothing
// listens, a server that never answers), a test that closing the dialog abandons at once.
#include "core/settings.h"
#include "registry/parametros.h"
#include "registry/ui/frm_parametros.h"
#include "support/base_temporaria.h"
#include "support/conta_pinturas.h"
#include "support/messages_recorder.h"
#include "support/servidor_configurado.h"
#include "support/servidor_postgres.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Settings;

namespace
{
void digitarServidor(TfrmParametros &dlg, const QString &host, const QString &porta,
                     const QString &banco, const QString &usuario)
{
    dlg.cpBancoServidor->click();
    dlg.cpServidor->setText(host);
    dlg.cpPorta->setText(porta);
    dlg.cpBanco->setText(banco);
    dlg.cpUsuario->setText(usuario);
}

} // namespace

class TstParametrosBanco : public QObject
{
    Q_OBJECT

    ServidorPostgres m_servidor;
    std::unique_ptr<BaseTemporaria> base;
    std::unique_ptr<MessagesRecorder> rec;

    // Runs "Testar Conexão" and waits for its answer; the window cannot be confirmed meanwhile.
    // With a server slow to answer, also checks that the window repaints while the test runs.
    void testar(TfrmParametros &dlg, bool lento)
    {
        ContaPinturas pinturas;
        dlg.installEventFilter(&pinturas);
        dlg.btTestarConexao->click();
        QVERIFY(dlg.testandoConexao());
        QCOMPARE(dlg.btTestarConexao->text(), QStringLiteral("Testando... aguarde"));
        QVERIFY(!dlg.btConfirmar->isEnabled());
        dlg.btConfirmarClick();
        QVERIFY(dlg.isVisible());
        QCOMPARE(lerLocalBanco(), LocalBanco::Local);
        if (lento) {
            dlg.update();
            QTRY_VERIFY(pinturas.pinturas > 0);
            QVERIFY(dlg.testandoConexao()); // painted while the test was still running
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.testandoConexao(), 20000);
        dlg.removeEventFilter(&pinturas);
        QCOMPARE(dlg.btTestarConexao->text(), QStringLiteral("Testar Conexão"));
        QVERIFY(dlg.btConfirmar->isEnabled());
        QCOMPARE(rec->messages.size(), 1);
    }

private slots:
    void initTestCase()
    {
        // libpq never reads the user's own password file here.
        qputenv("PGPASSFILE", "/nonexistent/ventrix-pgpass");
        m_servidor.start(); // rows that need it skip with its reason
    }
    void cleanupTestCase() { m_servidor.stop(); }
    void init()
    {
        base = std::make_unique<BaseTemporaria>();
        base->protocolo(1, QStringLiteral("UM"));
        rec = std::make_unique<MessagesRecorder>();
    }
    void cleanup()
    {
        rec.reset();
        base.reset();
    }

    void escolhaHabilitaCamposDoServidor();
    void confirmarConfereEGravaOEndereco_data();
    void confirmarConfereEGravaOEndereco();
    void avisaQuandoOBancoDaProximaInicializacaoMuda_data();
    void avisaQuandoOBancoDaProximaInicializacaoMuda();
    void testarConexaoDizSeConectou_data();
    void testarConexaoDizSeConectou();
    void testarConexaoDesisteDeServidorMudo();
    void fecharDuranteOTesteNaoEspera();
    void estacaoSemProtocoloEscolheOBanco_data();
    void estacaoSemProtocoloEscolheOBanco();
};

namespace
{
// A socket in `pasta` that takes connections (in its queue) and never answers; -1 on failure.
int servidorMudo(const QTemporaryDir &pasta)
{
    const QByteArray caminho = QFile::encodeName(pasta.filePath(QStringLiteral(".s.PGSQL.5432")));
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    if (size_t(caminho.size()) >= sizeof(endereco.sun_path))
        return -1;
    std::memcpy(endereco.sun_path, caminho.constData(), size_t(caminho.size()));
    const int mudo = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (mudo < 0)
        return -1;
    if (::bind(mudo, reinterpret_cast<const sockaddr *>(&endereco), sizeof endereco) != 0 ||
        ::listen(mudo, 4) != 0) {
        ::close(mudo);
        return -1;
    }
    return mudo;
}
} // namespace

void TstParametrosBanco::escolhaHabilitaCamposDoServidor()
{
    {
        TfrmParametros dlg(*base->dm);
        QVERIFY(dlg.cpBancoLocal->isChecked());
        QCOMPARE(dlg.cpBancoLocal->text(), QStringLiteral("Local (neste computador)"));
        QCOMPARE(dlg.cpBancoServidor->text(), QStringLiteral("Servidor PostgreSQL"));
        QCOMPARE(dlg.cpPorta->text(), QStringLiteral("5432"));
        for (QWidget *w : QList<QWidget *>{dlg.cpServidor, dlg.cpPorta, dlg.cpBanco, dlg.cpUsuario,
                                           dlg.btTestarConexao})
            QVERIFY(!w->isEnabled());
        dlg.cpBancoServidor->click();
        for (QWidget *w : QList<QWidget *>{dlg.cpServidor, dlg.cpPorta, dlg.cpBanco, dlg.cpUsuario,
                                           dlg.btTestarConexao})
            QVERIFY(w->isEnabled());
        dlg.cpBancoLocal->click();
        QVERIFY(!dlg.cpServidor->isEnabled());
        QVERIFY(!dlg.btTestarConexao->isEnabled());
    }
    // A stored server opens with its address and its fields enabled.
    configurarServidor({QStringLiteral("lab-servidor"), 6543, QStringLiteral("ventrix"),
                        QStringLiteral("estacao")});
    TfrmParametros dlg(*base->dm);
    QVERIFY(dlg.cpBancoServidor->isChecked());
    QVERIFY(dlg.cpServidor->isEnabled());
    QCOMPARE(dlg.cpServidor->text(), QStringLiteral("lab-servidor"));
    QCOMPARE(dlg.cpPorta->text(), QStringLiteral("6543"));
    QCOMPARE(dlg.cpBanco->text(), QStringLiteral("ventrix"));
    QCOMPARE(dlg.cpUsuario->text(), QStringLiteral("estacao"));
}

void TstParametrosBanco::confirmarConfereEGravaOEndereco_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("porta");
    QTest::addColumn<QString>("banco");
    QTest::addColumn<QString>("problema"); // empty: stored
    QTest::addColumn<QString>("foco");     // the field that gets the focus on a refusal
    const QString semHost = QStringLiteral("Informe o servidor do banco de dados.");
    const QString porta = QStringLiteral("A porta do servidor deve ser um número de 1 a 65535.");
    const QString semBanco = QStringLiteral("Informe o nome do banco de dados no servidor.");
    QTest::newRow("válido, espaços tirados") << " lab "
                                             << " 5433 "
                                             << " ventrix "
                                             << ""
                                             << "";
    QTest::newRow("sem servidor") << "  "
                                  << "5432"
                                  << "ventrix" << semHost << "cpServidor";
    QTest::newRow("porta 0") << "lab"
                             << "0"
                             << "ventrix" << porta << "cpPorta";
    QTest::newRow("porta 65536") << "lab"
                                 << "65536"
                                 << "ventrix" << porta << "cpPorta";
    QTest::newRow("porta vazia") << "lab"
                                 << ""
                                 << "ventrix" << porta << "cpPorta";
    QTest::newRow("porta não numérica") << "lab"
                                        << "54a"
                                        << "ventrix" << porta << "cpPorta";
    QTest::newRow("sem banco") << "lab"
                               << "5432"
                               << "" << semBanco << "cpBanco";
}

void TstParametrosBanco::confirmarConfereEGravaOEndereco()
{
    QFETCH(QString, host);
    QFETCH(QString, porta);
    QFETCH(QString, banco);
    QFETCH(QString, problema);
    QFETCH(QString, foco);
    TfrmParametros dlg(*base->dm);
    digitarServidor(dlg, host, porta, banco, QStringLiteral("ana"));
    dlg.btConfirmar->click();
    if (!problema.isEmpty()) {
        QCOMPARE(rec->texts(), QStringList{problema});
        QCOMPARE(rec->last().caption, QStringLiteral("Atenção"));
        QVERIFY(dlg.focusWidget());
        QCOMPARE(dlg.focusWidget()->objectName(), foco);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // Nothing stored, nothing typed lost.
        QCOMPARE(lerLocalBanco(), LocalBanco::Local);
        QCOMPARE(lerTexto(Secao, Nome::TempoAmostragem, QStringLiteral("nada")),
                 QStringLiteral("nada"));
        QCOMPARE(dlg.cpServidor->text(), host);
        QCOMPARE(dlg.cpPorta->text(), porta);
        return;
    }
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(lerLocalBanco(), LocalBanco::Servidor);
    QCOMPARE(lerBancoServidor(), QStringLiteral("lab"));
    QCOMPARE(lerBancoPorta(0), 5433);
    QCOMPARE(lerBancoNome(), QStringLiteral("ventrix"));
    QCOMPARE(lerBancoUsuario(), QStringLiteral("ana"));
    QCOMPARE(lerTexto(Secao, Nome::TempoAmostragem, QString()), QStringLiteral("10"));
}

void TstParametrosBanco::avisaQuandoOBancoDaProximaInicializacaoMuda_data()
{
    QTest::addColumn<bool>("servidorAntes");
    QTest::addColumn<bool>("servidorDepois");
    QTest::addColumn<QString>("bancoDepois");
    QTest::addColumn<bool>("aviso");
    QTest::newRow("local continua local") << false << false << "ventrix" << false;
    QTest::newRow("servidor continua o mesmo") << true << true << "ventrix" << false;
    QTest::newRow("local para servidor") << false << true << "ventrix" << true;
    QTest::newRow("servidor para local") << true << false << "ventrix" << true;
    QTest::newRow("outro banco no servidor") << true << true << "outro" << true;
    // With the local choice the server's fields say nothing about the next start.
    QTest::newRow("local, endereço mudado") << false << false << "outro" << false;
}

void TstParametrosBanco::avisaQuandoOBancoDaProximaInicializacaoMuda()
{
    QFETCH(bool, servidorAntes);
    QFETCH(bool, servidorDepois);
    QFETCH(QString, bancoDepois);
    QFETCH(bool, aviso);
    configurarServidor({QStringLiteral("lab"), 5432, QStringLiteral("ventrix"), QString()});
    if (!servidorAntes)
        gravarLocalBanco(LocalBanco::Local);
    TfrmParametros dlg(*base->dm);
    dlg.cpBanco->setText(bancoDepois);
    (servidorDepois ? dlg.cpBancoServidor : dlg.cpBancoLocal)->click();
    dlg.btConfirmar->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(lerLocalBanco(), servidorDepois ? LocalBanco::Servidor : LocalBanco::Local);
    QCOMPARE(lerBancoNome(), bancoDepois);
    if (aviso) {
        QCOMPARE(rec->texts(), QStringList{QStringLiteral(
                                   "O banco de dados escolhido será usado a partir da próxima vez "
                                   "que o Ventrix for iniciado.")});
        QCOMPARE(rec->last().kind, MessageKind::Information);
    } else {
        QVERIFY2(rec->messages.isEmpty(), qPrintable(rec->texts().join('\n')));
    }
}

void TstParametrosBanco::testarConexaoDizSeConectou_data()
{
    QTest::addColumn<bool>("noServidor");
    QTest::newRow("servidor de teste") << true;
    QTest::newRow("pasta sem servidor") << false;
}

void TstParametrosBanco::testarConexaoDizSeConectou()
{
    QFETCH(bool, noServidor);
    if (!m_servidor.disponivel())
        QSKIP(qPrintable(QStringLiteral("PostgreSQL server rows skipped: ") + m_servidor.motivo()));
    QTemporaryDir semServidor;
    EnderecoServidor e = m_servidor.endereco(QStringLiteral("postgres"));
    if (!noServidor)
        e.host = semServidor.path();
    TfrmParametros dlg(*base->dm);
    digitarServidor(dlg, e.host, QString::number(e.porta), e.banco, e.usuario);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    testar(dlg, false);
    const Message &m = rec->last();
    if (noServidor) {
        QCOMPARE(m.kind, MessageKind::Information);
        QVERIFY2(m.text.startsWith(QStringLiteral("Conexão estabelecida com o servidor PostgreSQL "
                                                  "%1.\nVersão: PostgreSQL ")
                                       .arg(e.descricao())),
                 qPrintable(m.text));
    } else {
        QCOMPARE(m.kind, MessageKind::Error);
        QVERIFY2(m.text.startsWith(QStringLiteral("Não foi possível conectar ao servidor "
                                                  "PostgreSQL %1:\n")
                                       .arg(e.descricao())),
                 qPrintable(m.text));
    }
    // Testing stores nothing.
    QCOMPARE(lerLocalBanco(), LocalBanco::Local);
}

// A socket that takes connections (in its queue) and never answers: the test gives up after its
// time limit instead of waiting for ever.
void TstParametrosBanco::testarConexaoDesisteDeServidorMudo()
{
    QTemporaryDir pasta;
    const int mudo = servidorMudo(pasta);
    QVERIFY(mudo >= 0);

    TfrmParametros dlg(*base->dm);
    digitarServidor(dlg, pasta.path(), QStringLiteral("5432"), QStringLiteral("ventrix"),
                    QStringLiteral("ana"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    testar(dlg, true);
    ::close(mudo);
    QCOMPARE(rec->last().kind, MessageKind::Error);
    QVERIFY2(rec->last().text.contains(QStringLiteral("ana@%1:5432/ventrix").arg(pasta.path())),
             qPrintable(rec->last().text));
    QVERIFY2(rec->last().text.contains(QStringLiteral("timeout")), qPrintable(rec->last().text));
}

// Closing the dialog while the server has not answered returns at once: the test is abandoned
// (still running after the dialog is gone), its late answer shows nothing and stores nothing.
void TstParametrosBanco::fecharDuranteOTesteNaoEspera()
{
    QTemporaryDir pasta;
    const int mudo = servidorMudo(pasta);
    QVERIFY(mudo >= 0);
    {
        TfrmParametros dlg(*base->dm);
        digitarServidor(dlg, pasta.path(), QStringLiteral("5432"), QStringLiteral("ventrix"),
                        QStringLiteral("ana"));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.btTestarConexao->click();
        QVERIFY(dlg.testandoConexao());
        dlg.btCancelar->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.testandoConexao());
    }
    // The server never answers, so the test waits for its time limit: the dialog was destroyed
    // without waiting for it.
    QVERIFY(QThreadPool::globalInstance()->activeThreadCount() > 0);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::processEvents(); // a late answer would arrive now
    ::close(mudo);
    QVERIFY2(rec->messages.isEmpty(), qPrintable(rec->texts().join('\n')));
    QCOMPARE(lerLocalBanco(), LocalBanco::Local);
}

void TstParametrosBanco::estacaoSemProtocoloEscolheOBanco_data()
{
    QTest::addColumn<bool>("servidorAntes");
    QTest::addColumn<bool>("servidorDepois");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("local para servidor") << false << true << true;
    QTest::newRow("servidor para local") << true << false << true;
    QTest::newRow("local continua local") << false << false << false;
    QTest::newRow("servidor continua o mesmo") << true << true << false;
}

// A new station has no protocol of its own yet: it can still be pointed at the lab's server (or
// back to its local database); the stored protocol stays as it was. Keeping the same database
// still needs a protocol.
void TstParametrosBanco::estacaoSemProtocoloEscolheOBanco()
{
    QFETCH(bool, servidorAntes);
    QFETCH(bool, servidorDepois);
    QFETCH(bool, aceito);
    QCOMPARE(base->dm->excluirProtocolo(1), ResultadoExclusao::Excluido);
    if (servidorAntes)
        configurarServidor({QStringLiteral("lab"), 5432, QStringLiteral("ventrix"), QString()});
    TfrmParametros dlg(*base->dm);
    QCOMPARE(dlg.cpProtocolo->count(), 0);
    if (servidorDepois)
        digitarServidor(dlg, QStringLiteral("lab"), QStringLiteral("5432"),
                        QStringLiteral("ventrix"), QString());
    else
        dlg.cpBancoLocal->click();
    dlg.cpTempoAmostragem->setCurrentIndex(dlg.cpTempoAmostragem->findText(QStringLiteral("30")));
    dlg.btConfirmar->click();
    if (!aceito) {
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("Nenhum Protocolo selecionado!")});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(lerTexto(Secao, Nome::TempoAmostragem, QStringLiteral("nada")),
                 QStringLiteral("nada"));
        return;
    }
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(lerLocalBanco(), servidorDepois ? LocalBanco::Servidor : LocalBanco::Local);
    QCOMPARE(lerTexto(Secao, Nome::TempoAmostragem, QString()), QStringLiteral("30"));
    QCOMPARE(lerTexto(Secao, Nome::Protocolo, QStringLiteral("ausente")),
             QStringLiteral("ausente"));
    QCOMPARE(rec->texts(), QStringList{QStringLiteral("O banco de dados escolhido será usado a "
                                                      "partir da próxima vez que o Ventrix for "
                                                      "iniciado.")});
}

QTEST_MAIN(TstParametrosBanco)
#include "tst_parametros_banco.moc"
