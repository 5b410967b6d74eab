/*
 * Widget-free helpers for the registry forms. They number new keys, check dates, turn an evaluated
 * person's typed fields into a stored row, and give the refusal texts used when evaluations still
 * use a record.
 */
#include "registry/cadastros.h"

#include "core/format.h"

namespace Cadastros
{

int proximoCodigo(std::optional<int> ultimaChave)
{
    // With no last key the first code is 1; a last key of 41 gives 42.
    return ultimaChave ? *ultimaChave + 1 : 1;
}

bool dataVazia(const QString &texto)
{
    // A date text with no digit counts as empty, so an input mask holding only separators is
    // empty.
    for (const QChar c : texto)
        if (c.isDigit())
            return false;
    return true;
}

QDate lerData(const QString &texto)
{
    return Formato::lerData(texto).value_or(QDate());
}

std::optional<FalhaValidacao> validarSaidaData(const QString &texto, const QDate &hoje)
{
    // An empty date passes here, as does one that parses and is not later than hoje. An unparsable
    // or future date is an Error on the birth field.
    if (dataVazia(texto))
        return std::nullopt;
    if (const QDate data = lerData(texto); data.isValid() && data <= hoje)
        return std::nullopt;
    return FalhaValidacao{MessageKind::Error, QStringLiteral("A data informada não é válida!"),
                          CampoAvaliado::Nascimento};
}

static QString maiusculas(const QString &texto, int tamanho)
{
    return texto.trimmed().toUpper().left(tamanho);
}

std::optional<FalhaValidacao> validarAvaliado(const EntradaAvaliado &e, AvaliadoLinha &saida,
                                              const QDate &hoje)
{
    // Checks run in a fixed order, and the first failure returns with its message kind and field.
    // saida is written only when every check passes.
    if (e.nome.trimmed().isEmpty())
        return FalhaValidacao{MessageKind::Warning, QStringLiteral("O Nome deve ser informado!"),
                              CampoAvaliado::Nome};
    if (dataVazia(e.nascimento))
        return FalhaValidacao{MessageKind::Warning,
                              QStringLiteral("A Data de Nascimento deve ser informada!"),
                              CampoAvaliado::Nascimento};
    if (auto falha = validarSaidaData(e.nascimento, hoje))
        return falha;
    if (e.sexo != Feminino && e.sexo != Masculino)
        return FalhaValidacao{MessageKind::Warning, QStringLiteral("O Sexo deve ser informado!"),
                              CampoAvaliado::Sexo};
    // Unparsable text reads as 0. The height must lie from 1 to 3 inclusive: a typed value outside
    // that range is an Error, and a blank one a Warning.
    const double altura = Formato::lerNumero(e.altura).value_or(0.0);
    if (altura < 1 || altura > 3) {
        if (!e.altura.trimmed().isEmpty())
            return FalhaValidacao{MessageKind::Error,
                                  QStringLiteral("A Altura informada não é válida!"),
                                  CampoAvaliado::Altura};
        return FalhaValidacao{MessageKind::Warning, QStringLiteral("A Altura deve ser informada!"),
                              CampoAvaliado::Altura};
    }
    // Text fields are trimmed, upper-cased and cut to their column lengths.
    saida.NomeAval = maiusculas(e.nome, TamNomeAval);
    saida.Apelido = maiusculas(e.apelido, TamApelido);
    saida.Nascimento = lerData(e.nascimento);
    // Only Feminino or Masculino reach here; each is stored as one letter.
    saida.Sexo = e.sexo == Feminino ? QStringLiteral("F") : QStringLiteral("M");
    saida.Altura = altura;
    saida.Modalidade = maiusculas(e.modalidade, TamTexto50);
    saida.Posicao = maiusculas(e.posicao, TamTexto50);
    saida.Observacao = maiusculas(e.observacao, TamTexto50);
    return std::nullopt;
}

std::optional<FalhaValidacao> validarGrupo(const QString &nome)
{
    if (nome.trimmed().isEmpty())
        return FalhaValidacao{MessageKind::Warning, QStringLiteral("O Nome deve ser informado!"),
                              CampoAvaliado::Nome};
    return std::nullopt;
}

QString sexoPorExtenso(const QString &sexo)
{
    // Any stored code other than "F" reads as Masculino.
    return sexo == QLatin1String("F") ? Feminino : Masculino;
}

// The refusals keep their blanks: they centre the lines in the message box.
QString mensagemAvaliadoEmUso()
{
    return QStringLiteral("Existem Avaliações deste Avaliado\nVocê deve excluí-las primeiro.   "
                          "\n\n    Exclusão Cancelada        ");
}

QString mensagemGrupoEmUso()
{
    return QStringLiteral("Existem Avaliações deste Grupo\nVocê deve excluí-las primeiro.   "
                          "\n\n  Exclusão Cancelada        ");
}

QString mensagemProtocoloEmUso()
{
    return QStringLiteral("Existem Avaliações com este Protocolo\n   Você deve excluí-las "
                          "primeiro.    \n\n         Exclusão Cancelada!         ");
}

} // namespace Cadastros
