#pragma once
// "&Localizar" / "Localizar &Próximo" of the registry windows, free of widgets. Each registry
// keeps one search state for the program's lifetime: the word last searched (upper case) and
// the row text of the last hit, so a repeated search never stops twice on the same row text.
#include <QString>
#include <QStringList>

struct EstadoBusca {
    QString SearchWord;
    QString LastMatch;
};

enum class Registro { Avaliados, Grupos, Protocolos };

namespace Busca
{
inline const QString TituloEntrada = QStringLiteral("Palavra a localizar:");
inline const QString RotuloEntrada = QStringLiteral("Pesquisar");

// The search state of one registry; it survives closing and reopening the window.
EstadoBusca &estado(Registro registro);

// The text a row is searched in: "/[" + display text + "]\" for every field, in field order.
QString textoLinha(const QStringList &textosExibidos);

// A new search: keeps the word in upper case and forgets the last hit. The caller then moves to
// the first row and runs localizarProximo from there.
void iniciar(EstadoBusca &estado, const QString &palavra);

// From row `inicio` on, the first row whose text differs from the last hit and contains the
// word (case-sensitive); it becomes the last hit. -1 when no row is left: the caller leaves the
// cursor at the end of the table, without a message.
int localizarProximo(EstadoBusca &estado, const QStringList &textosLinhas, int inicio);
} // namespace Busca
