/*
 * Keeps one static search state per registry. It also builds each row's searchable text and steps
 * through row texts from a given row.
 */
#include "registry/busca.h"

namespace Busca
{

EstadoBusca &estado(Registro registro)
{
    // Function-local statics, made on first use and kept until the program ends. Protocolos falls
    // through to the return below.
    static EstadoBusca avaliados, grupos, protocolos;
    switch (registro) {
    case Registro::Avaliados:
        return avaliados;
    case Registro::Grupos:
        return grupos;
    case Registro::Protocolos:
        break;
    }
    return protocolos;
}

QString textoLinha(const QStringList &textosExibidos)
{
    QString texto;
    for (const QString &campo : textosExibidos)
        texto += QStringLiteral("/[") + campo + QStringLiteral("]\\");
    return texto;
}

void iniciar(EstadoBusca &e, const QString &palavra)
{
    // Only the word is upper-cased. The match is case-sensitive, so a row matches only when it
    // holds the word in upper case.
    e.SearchWord = palavra.toUpper();
    e.LastMatch.clear();
}

int localizarProximo(EstadoBusca &e, const QStringList &textosLinhas, int inicio)
{
    for (int i = qMax(inicio, 0); i < textosLinhas.size(); ++i) {
        const QString &texto = textosLinhas.at(i);
        // Two consecutive rows with equal text: the second is skipped because it equals LastMatch.
        // A negative inicio starts at row 0.
        if (texto != e.LastMatch && texto.contains(e.SearchWord, Qt::CaseSensitive)) {
            e.LastMatch = texto;
            return i;
        }
    }
    return -1;
}

} // namespace Busca
