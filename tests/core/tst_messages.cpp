// Operator messages without a window layer and through the test recorder.
#include "core/messages.h"
#include "support/messages_recorder.h"

#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <unistd.h>

class TstMessages : public QObject
{
    Q_OBJECT
private slots:
    void withoutHandlerWritesToStderrAndDeclines();
    void kindsAndCaptions_data();
    void kindsAndCaptions();
    void questionsAnsweredFromQueueThenDefault();
    void recorderRestoresDefaultWhenDestroyed();
    void choiceGivesTheIndexOfTheButtonPressed();
};

namespace
{
// Runs `f` with standard error sent to a temporary file and returns what was written.
template <typename F> QString capturarStderr(F f)
{
    QTemporaryFile arquivo;
    if (!arquivo.open())
        return {};
    // Flushing first keeps text already buffered for the real stderr out of the capture file. The
    // second flush pushes whatever f left buffered into the file before the original descriptor is
    // put back.
    std::fflush(stderr);
    // dup keeps a copy of the original stderr so dup2 can restore it afterwards. close then
    // releases that copy.
    const int salvo = dup(STDERR_FILENO);
    dup2(arquivo.handle(), STDERR_FILENO);
    f();
    std::fflush(stderr);
    dup2(salvo, STDERR_FILENO);
    close(salvo);
    // The redirected descriptor shares arquivo's file offset, so after f's writes the position
    // sits at the end. Seeking to 0 lets readAll return everything written.
    arquivo.seek(0);
    return QString::fromUtf8(arquivo.readAll());
}
} // namespace

void TstMessages::withoutHandlerWritesToStderrAndDeclines()
{
    // An empty handler leaves Messages on its fallback. The assertions below show that the
    // fallback writes a caption-prefixed line to stderr and answers questions with false.
    Messages::setHandler({});
    // Starting at true means the comparison only passes if question really returned false. It also
    // fails when the capture file could not be opened and the lambda never ran.
    bool resposta = true;
    const QString saida = capturarStderr([&] {
        Messages::error("Falha ao gravar!");
        resposta = Messages::question("Deseja excluir?");
    });
    QCOMPARE(resposta, false);
    QVERIFY2(saida.contains("Erro: Falha ao gravar!"), qPrintable(saida));
    QVERIFY2(saida.contains(QString::fromUtf8("Atenção: Deseja excluir?")), qPrintable(saida));
}

void TstMessages::kindsAndCaptions_data()
{
    // funcao picks which Messages call kindsAndCaptions makes: 0 error, 1 warning, 2 question,
    // anything else information. tipo holds MessageKind as an int so the column needs no
    // registered enum type.
    QTest::addColumn<int>("funcao");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("error") << 0 << int(MessageKind::Error) << "Erro";
    QTest::newRow("warning") << 1 << int(MessageKind::Warning) << QString::fromUtf8("Atenção");
    QTest::newRow("question") << 2 << int(MessageKind::Question) << QString::fromUtf8("Atenção");
    // Information messages carry the program name as their caption, not a severity word.
    QTest::newRow("information") << 3 << int(MessageKind::Information) << "Ventrix";
}

void TstMessages::kindsAndCaptions()
{
    QFETCH(int, funcao);
    QFETCH(int, tipo);
    QFETCH(QString, titulo);
    MessagesRecorder rec;
    switch (funcao) {
    case 0:
        Messages::error("texto");
        break;
    case 1:
        Messages::warning("texto");
        break;
    case 2:
        Messages::question("texto");
        break;
    default:
        Messages::information("texto");
    }
    QCOMPARE(rec.messages.size(), 1);
    QCOMPARE(int(rec.last().kind), tipo);
    QCOMPARE(rec.last().caption, titulo);
    QCOMPARE(rec.last().text, QString("texto"));
    QCOMPARE(rec.count(MessageKind(tipo)), 1);
}

void TstMessages::questionsAnsweredFromQueueThenDefault()
{
    // The argument is the answer given once the answers queue is empty, as the call for "4" shows.
    MessagesRecorder rec(true);
    rec.answers << false << true << false;
    QCOMPARE(Messages::question("1"), false);
    // Non-question messages are recorded but use up no queued answer, so "2" still receives the
    // second value, true.
    Messages::warning("not a question: takes no answer");
    QCOMPARE(Messages::question("2"), true);
    QCOMPARE(Messages::question("3"), false);
    QCOMPARE(Messages::question("4"), true); // queue empty: the default
    QCOMPARE(rec.texts(), QStringList({"1", "not a question: takes no answer", "2", "3", "4"}));
    QVERIFY(rec.contains("3"));
}

void TstMessages::recorderRestoresDefaultWhenDestroyed()
{
    {
        MessagesRecorder rec(true);
        // Once the recorder is destroyed, the same question falls back to stderr and false. This
        // shows the recorder's handler did not outlive it.
        QCOMPARE(Messages::question("sim?"), true);
    }
    bool resposta = true;
    capturarStderr([&] { resposta = Messages::question("sim?"); });
    QCOMPARE(resposta, false);
}

void TstMessages::choiceGivesTheIndexOfTheButtonPressed()
{
    const QStringList opcoes = {"Um", "Dois", "Sair"};
    {
        MessagesRecorder rec;
        // Each escolha call takes one value from escolhas. 1 is a valid index into three options
        // and is returned; 7 is out of range and gives -1; the third call finds the queue empty
        // and also gives -1.
        rec.escolhas << 1 << 7;
        QCOMPARE(Messages::escolha("qual?", opcoes), 1);
        // The plain choice form is recorded as an Error, which is why count(Error) reaches 3 after
        // three calls.
        QCOMPARE(rec.last().caption, QStringLiteral("Erro"));
        QCOMPARE(rec.last().opcoes, opcoes);
        QCOMPARE(Messages::escolha("qual?", opcoes), -1); // no such button
        QCOMPARE(Messages::escolha("qual?", opcoes), -1); // nobody answered
        QCOMPARE(rec.count(MessageKind::Error), 3);
    }
    int resposta = 0;
    const QString saida = capturarStderr([&] { resposta = Messages::escolha("qual?", opcoes); });
    QCOMPARE(resposta, -1);
    QVERIFY2(saida.contains("Erro: qual?"), qPrintable(saida));

    // The information form: caption "Ventrix", the button Enter presses carried along.
    MessagesRecorder rec;
    // 2 is the last valid index for three options and is returned. 3 is one past it and gives -1.
    rec.escolhas << 2 << 3;
    QCOMPARE(Messages::escolhaInformacao("feito", opcoes, 1), 2);
    QCOMPARE(rec.last().kind, MessageKind::Information);
    QCOMPARE(rec.last().caption, QStringLiteral("Ventrix"));
    QCOMPARE(rec.last().opcoes, opcoes);
    // padrao records the third argument unchanged.
    QCOMPARE(rec.last().padrao, 1);
    QCOMPARE(Messages::escolhaInformacao("feito", opcoes, 1), -1); // no such button
}

QTEST_GUILESS_MAIN(TstMessages)
#include "tst_messages.moc"
