#pragma once
// Test helper: while alive, records every operator message instead of showing it and answers
// questions from a queue (then from a default). Restores the default handler when destroyed.
//
//   MessagesRecorder rec;
//   rec.answers << true;              // the first question is answered "Sim"
//   rec.escolhas << 1;                // the first choice is answered with its second button
//   ... run the code ...
//   QCOMPARE(rec.count(MessageKind::Error), 1);
//   QCOMPARE(rec.last().text, QString("..."));
#include "core/messages.h"

#include <QList>

class MessagesRecorder
{
public:
    explicit MessagesRecorder(bool defaultAnswer = false) : defaultAnswer(defaultAnswer)
    {
        Messages::setHandler([this](const Message &m, QWidget *) -> int {
            messages.append(m);
            if (!m.opcoes.isEmpty())
                return escolhas.isEmpty() ? -1 : escolhas.takeFirst();
            if (m.kind != MessageKind::Question)
                return 0;
            return answers.isEmpty() ? this->defaultAnswer : answers.takeFirst();
        });
    }
    ~MessagesRecorder() { Messages::setHandler({}); }
    MessagesRecorder(const MessagesRecorder &) = delete;
    MessagesRecorder &operator=(const MessagesRecorder &) = delete;

    int count(MessageKind kind) const
    {
        int n = 0;
        for (const Message &m : messages)
            n += m.kind == kind;
        return n;
    }
    bool contains(const QString &text) const
    {
        for (const Message &m : messages)
            if (m.text == text)
                return true;
        return false;
    }
    const Message &last() const { return messages.last(); }
    QStringList texts() const
    {
        QStringList r;
        for (const Message &m : messages)
            r << m.text;
        return r;
    }
    void clear() { messages.clear(); }

    QList<Message> messages; // in the order they were sent
    QList<bool> answers;     // answers to the next questions, first first
    QList<int> escolhas;     // buttons pressed on the next choices, first first (then none: -1)
    bool defaultAnswer;      // answer once the queue is empty
};
