/*
 * Encodes the picture fully in memory with QImageWriter, and only then passes the whole bytes to
 * gravarArquivoSaida, so a failed encoding never touches the file.
 */
#include "chart/imagem_arquivo.h"

#include "app/arquivo_saida.h"

#include <QBuffer>
#include <QImageWriter>

QByteArray codificarImagem(const QImage &imagem, const char *formato, int qualidade)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter escritor(&buffer, formato);
    escritor.setQuality(qualidade);
    if (!escritor.write(imagem))
        return {};
    return bytes;
}

QString gravarImagem(const QImage &imagem, const QString &caminho, const char *formato,
                     int qualidade, const QString &arquivoBanco)
{
    const QByteArray bytes = codificarImagem(imagem, formato, qualidade);
    // Empty bytes mean the buffer or the encoder failed; both give the same operator message.
    if (bytes.isEmpty())
        return mensagemFalhaGravacao(caminho, QStringLiteral("a imagem não pôde ser gerada"));
    return gravarArquivoSaida(caminho, arquivoBanco, bytes);
}
