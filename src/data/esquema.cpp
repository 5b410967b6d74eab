/*
 * Builds column descriptions and answers lookups on a table's columns. real, texto and data start
 * from inteiro, then change only the type or size. oculta, consulta and exibida each take a Coluna
 * by value and return a changed copy, so they can wrap each other. textoExibicao picks a formatter
 * by the column type.
 */
#include "data/esquema.h"

#include "core/format.h"

namespace Esquema
{
Coluna inteiro(const char *nome, const QString &formato, const QString &rotulo)
{
    Coluna c;
    c.nome = QString::fromLatin1(nome);
    c.tipo = Tipo::Inteiro;
    c.formato = formato;
    c.rotulo = rotulo;
    return c;
}

Coluna real(const char *nome, const QString &formato, const QString &rotulo)
{
    Coluna c = inteiro(nome, formato, rotulo);
    c.tipo = Tipo::Real;
    return c;
}

Coluna texto(const char *nome, int tamanho, const QString &rotulo)
{
    Coluna c = inteiro(nome, {}, rotulo);
    c.tipo = Tipo::Texto;
    c.tamanho = tamanho;
    return c;
}

Coluna data(const char *nome)
{
    // The display path formats dates with Formato::data, not with this mask.
    Coluna c = inteiro(nome, QStringLiteral("dd/mm/yyyy"));
    c.tipo = Tipo::Data;
    return c;
}

Coluna oculta(Coluna c)
{
    c.oculta = true;
    return c;
}

Coluna consulta(Coluna c, Origem origem, const char *campoOrigem)
{
    c.origem = origem;
    c.campoOrigem = QString::fromLatin1(campoOrigem);
    return c;
}

Coluna exibida(Coluna c, QString (*exibicao)(int))
{
    c.exibicao = exibicao;
    return c;
}

int Tabela::indice(const QString &nomeColuna) const
{
    // This is a linear scan, so the first column with a duplicate name wins.
    for (int i = 0; i < colunas.size(); ++i)
        if (colunas[i].nome == nomeColuna)
            return i;
    return -1;
}

const Coluna &Tabela::coluna(const QString &nomeColuna) const
{
    const int i = indice(nomeColuna);
    // Callers must pass an existing name, because the assertion only runs in debug builds.
    Q_ASSERT_X(i >= 0, "Esquema::Tabela::coluna", qPrintable(nomeColuna));
    return colunas[i];
}

QStringList Tabela::colunasArmazenadas() const
{
    QStringList r;
    for (const Coluna &c : colunas)
        if (c.armazenada())
            r << c.nome;
    return r;
}

QString textoExibicao(const Coluna &c, const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return {};
    switch (c.tipo) {
    case Tipo::Inteiro:
    case Tipo::Inteiro16:
        // A display function takes precedence over the mask, and only integer types consult it.
        if (c.exibicao)
            return c.exibicao(valor.toInt());
        return Formato::mascara(c.formato, double(valor.toLongLong()));
    case Tipo::Real:
        return Formato::mascara(c.formato, valor.toDouble());
    case Tipo::Data:
        return Formato::data(valor.toDate());
    case Tipo::Texto:
        // Texts fall through to the plain toString below.
        break;
    }
    return valor.toString();
}

QString ajustarTexto(const Coluna &c, const QString &texto)
{
    // A size of 0 means no limit; otherwise, for example, size 3 cuts "abcdef" to "abc".
    return c.tamanho > 0 ? texto.left(c.tamanho) : texto;
}
} // namespace Esquema
