#pragma once
// A chart picture as an image file (PNG for ventrix-cli chart; JPG and BMP for the viewer's
// export). The file is encoded in memory first and then written whole through ArquivoSaida, so
// a failed encoding or a full disk never leaves a partial picture under the chosen name, and the
// database is never overwritten.
#include <QByteArray>
#include <QImage>
#include <QString>

// The bytes of an image file of the picture: `formato` "PNG", "JPG" or "BMP", `qualidade` 0..100
// or -1 for the format's default. Empty when the encoder fails.
QByteArray codificarImagem(const QImage &imagem, const char *formato, int qualidade = -1);

// Encodes the picture and writes it to `caminho` (never the database `arquivoBanco`, its lock or
// journals). Empty on success, else the operator's message.
QString gravarImagem(const QImage &imagem, const QString &caminho, const char *formato,
                     int qualidade, const QString &arquivoBanco);
