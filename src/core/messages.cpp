/*
 * Sends every operator message through one handler kept in a function-local static. enviar builds
 * the Message and calls the installed handler, or falls back to paraStderr when none is set. The
 * public functions only pick the kind, the caption and the buttons. escolha and escolhaInformacao
 * turn the handler's answer into a valid button index or -1.
 */
#include "core/messages.h"

#include <QTextStream>
#include <cstdio>

namespace Messages
{
namespace
{
MessageHandler &handlerAtual()
{
    static MessageHandler handler;
    return handler;
}

// Without a window layer (command-line tool) the operator reads the terminal; a question or a
// choice cannot be answered there, so it is declined.
int paraStderr(const Message &m)
{
    QTextStream err(stderr);
    err << m.caption << ": " << m.text << Qt::endl;
    // 0 makes question return false; -1 makes escolha and escolhaInformacao report no answer.
    return m.opcoes.isEmpty() ? 0 : -1;
}

int enviar(MessageKind kind, const QString &caption, const QString &text, QWidget *parent,
           const QStringList &opcoes = {}, int padrao = 0)
{
    const Message m{kind, caption, text, opcoes, padrao};
    const MessageHandler &h = handlerAtual();
    return h ? h(m, parent) : paraStderr(m);
}
} // namespace

const QString CaptionErro = QStringLiteral("Erro");
const QString CaptionAtencao = QStringLiteral("Atenção");
const QString CaptionProduto = QStringLiteral("Ventrix");

void setHandler(MessageHandler handler)
{
    // An empty function makes enviar fall back to standard error again.
    handlerAtual() = std::move(handler);
}

void error(const QString &text, QWidget *parent)
{
    enviar(MessageKind::Error, CaptionErro, text, parent);
}

void warning(const QString &text, QWidget *parent)
{
    enviar(MessageKind::Warning, CaptionAtencao, text, parent);
}

bool question(const QString &text, QWidget *parent)
{
    // Any nonzero answer counts as Yes.
    return enviar(MessageKind::Question, CaptionAtencao, text, parent) != 0;
}

int escolha(const QString &text, const QStringList &opcoes, QWidget *parent)
{
    // A choice is shown with the error kind and the "Erro" caption; an answer outside 0..size-1
    // becomes -1.
    const int i = enviar(MessageKind::Error, CaptionErro, text, parent, opcoes);
    return i >= 0 && i < opcoes.size() ? i : -1;
}

int escolhaInformacao(const QString &text, const QStringList &opcoes, int padrao, QWidget *parent)
{
    const int i = enviar(MessageKind::Information, CaptionProduto, text, parent, opcoes, padrao);
    return i >= 0 && i < opcoes.size() ? i : -1;
}

void information(const QString &text, QWidget *parent)
{
    enviar(MessageKind::Information, CaptionProduto, text, parent);
}

void informationAtencao(const QString &text, QWidget *parent)
{
    enviar(MessageKind::Information, CaptionAtencao, text, parent);
}

void show(MessageKind kind, const QString &caption, const QString &text, QWidget *parent)
{
    enviar(kind, caption, text, parent);
}
} // namespace Messages
