#pragma once
// What every export shares: its outcome, its progress and the one way it writes its file.
#include <QString>
#include <functional>

class QIODevice;

struct ResultadoExportacao {
    bool ok = false;
    QString mensagem; // for the operator, when !ok
};

// Progress of an export of n samples: positions 0 .. totalProgresso(n).
using Progresso = std::function<void(int posicao)>;
constexpr int totalProgresso(int amostras)
{
    return amostras + 25;
}

// Writes `arquivo` under a temporary name in its folder and renames it into place only when
// `escrever` returned true and every write and the close succeeded; otherwise nothing appears
// under that name and a file already there stays as it was. `escrever` returns false with the
// operator's message in *mensagem to stop (an empty message stands for the device's error).
ResultadoExportacao
gravarArquivoExportado(const QString &arquivo,
                       const std::function<bool(QIODevice &, QString *mensagem)> &escrever);

// "Não foi possível gravar o arquivo "<nome>".": first line of every failed export's message,
// followed by the reason on the next line.
QString mensagemFalhaGravacao(const QString &arquivo, const QString &motivo);
