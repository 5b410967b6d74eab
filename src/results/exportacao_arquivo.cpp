/*
 * Writes an export through QSaveFile, so the target name only changes when commit succeeds, and
 * builds the two-line failure message every export shares. The writer callback decides success and
 * may supply its own message.
 */
#include "results/exportacao_arquivo.h"

#include <QDir>
#include <QSaveFile>

QString mensagemFalhaGravacao(const QString &arquivo, const QString &motivo)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\".\n%2")
        .arg(QDir::toNativeSeparators(arquivo), motivo);
}

ResultadoExportacao
gravarArquivoExportado(const QString &arquivo,
                       const std::function<bool(QIODevice &, QString *mensagem)> &escrever)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return {false, mensagemFalhaGravacao(arquivo, f.errorString())};
    QString mensagem;
    if (!escrever(f, &mensagem)) {
        // The device's error is read before cancelWriting discards the temporary file; an empty
        // callback message falls back to that error.
        const QString motivo = f.errorString();
        f.cancelWriting();
        return {false, mensagem.isEmpty() ? mensagemFalhaGravacao(arquivo, motivo) : mensagem};
    }
    if (!f.commit())
        return {false, mensagemFalhaGravacao(arquivo, f.errorString())};
    return {true, {}};
}
