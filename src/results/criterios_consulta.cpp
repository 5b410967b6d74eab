/*
 * Converts between the stored criterion strings and what the criterion dialog or the command line
 * supplies. A stored criterion is a kind digit followed by the value: CriterioDoCampo splits it
 * for the dialog, AplicarRespostaCriterio checks the answer with ProblemaValorCriterio and writes
 * it back, and LerCriterioTexto builds the same key and value pair from CAMPO=TEXTO. Field names
 * are matched against the evaluation view's columns without regard to case by campoDaVisao, and
 * the list key always comes from nomeCriterio.
 */
#include "results/criterios_consulta.h"

#include "core/format.h"
#include "data/data_module.h"

namespace
{
bool tipoValido(int tipo)
{
    // The -1 that digitValue returns for a non-digit character, or that an empty text gives, falls
    // outside the range and so is refused.
    return tipo >= int(OperadorCriterio::IgualA) && tipo <= int(OperadorCriterio::MenorOuIgual);
}

// The view's own spelling of a field name typed in any case; empty when there is none.
QString campoDaVisao(const QString &campo)
{
    // The first column whose name matches wins, and the view's own spelling is returned, whatever
    // case was typed.
    for (const Esquema::Coluna &c : AvMestreLinha::tabela().colunas)
        if (c.nome.compare(campo, Qt::CaseInsensitive) == 0)
            return c.nome;
    return {};
}
} // namespace

std::optional<CriterioCampo> CriterioDoCampo(const ListaCriterios &criterios, const QString &campo)
{
    const QString nome = nomeCriterio(campo);
    if (!criterios.contains(nome))
        return std::nullopt;
    const QString texto = criterios.value(nome);
    CriterioCampo c;
    // Example: stored "3120" gives kind 3 and value "120". A first character that is not a valid
    // kind gives IgualA, and the first character is still dropped from the value.
    const int tipo = texto.isEmpty() ? -1 : texto.at(0).digitValue();
    c.tipo = tipoValido(tipo) ? tipo : int(OperadorCriterio::IgualA);
    c.valor = texto.mid(1);
    return c;
}

std::optional<QString> ProblemaValorCriterio(const QString &campo, int tipo, const QString &valor)
{
    using Op = OperadorCriterio;
    // Only the three comparing kinds are checked. Inicia com, Contem and any invalid kind pass
    // with no problem.
    if (tipo != int(Op::IgualA) && tipo != int(Op::MaiorOuIgual) && tipo != int(Op::MenorOuIgual))
        return std::nullopt;
    const Esquema::Tabela &visao = AvMestreLinha::tabela();
    const int i = visao.indice(campoDaVisao(campo));
    // A field that is not in the view is not checked.
    if (i < 0)
        return std::nullopt;
    const Esquema::Coluna &c = visao.colunas[i];
    const QString rotulo = c.rotulo.isEmpty() ? c.nome : c.rotulo;
    // The value is trimmed and upper-cased before parsing, and the message quotes it in that form.
    const QString texto = valor.trimmed().toUpper();
    switch (c.tipo) {
    case Esquema::Tipo::Inteiro:
    case Esquema::Tipo::Inteiro16:
        if (Formato::lerInteiro(texto))
            return std::nullopt;
        return QStringLiteral("O critério de %1 compara números inteiros: \"%2\" não é um número "
                              "inteiro.")
            .arg(rotulo, texto);
    case Esquema::Tipo::Real:
        if (Formato::lerNumero(texto))
            return std::nullopt;
        return QStringLiteral("O critério de %1 compara números: \"%2\" não é um número.")
            .arg(rotulo, texto);
    case Esquema::Tipo::Data:
        if (Formato::lerData(texto))
            return std::nullopt;
        return QStringLiteral("O critério de %1 compara datas: \"%2\" não é uma data "
                              "(dd/mm/aaaa).")
            .arg(rotulo, texto);
    case Esquema::Tipo::Texto:
        // Text columns accept any value for every kind.
        break;
    }
    return std::nullopt;
}

std::optional<QString> AplicarRespostaCriterio(ListaCriterios &criterios, const QString &campo,
                                               RespostaCriterio resposta, int tipo,
                                               const QString &valor)
{
    const QString nome = nomeCriterio(campo);
    // A blank value removes the criterion before the button is looked at, even on Cancelar, and is
    // never checked.
    if (valor.trimmed().isEmpty()) {
        criterios.remove(nome);
        return std::nullopt;
    }
    switch (resposta) {
    case RespostaCriterio::Confirmar:
        if (const std::optional<QString> problema = ProblemaValorCriterio(campo, tipo, valor))
            return problema;
        // A kind outside 0..4 that passed the check is not stored; the field's earlier criterion
        // stays.
        if (tipoValido(tipo))
            criterios.setValue(nome, valorCriterio(OperadorCriterio(tipo), valor));
        break;
    case RespostaCriterio::Remover:
        criterios.remove(nome);
        break;
    case RespostaCriterio::Cancelar:
        break;
    }
    return std::nullopt;
}

std::optional<ParCriterio> LerCriterioTexto(const QString &texto, QString *erro)
{
    // Only the first '=' splits the text, so the value itself may contain '='. erro is written on
    // every refusal, so it must point to a string.
    const qsizetype igual = texto.indexOf(QLatin1Char('='));
    if (igual < 0) {
        *erro = QStringLiteral("Critério sem '=': \"%1\" (use CAMPO=TEXTO).").arg(texto);
        return std::nullopt;
    }
    const QString campo = campoDaVisao(texto.left(igual).trimmed());
    if (campo.isEmpty()) {
        *erro = QStringLiteral("Campo desconhecido no critério \"%1\".").arg(texto);
        return std::nullopt;
    }
    const QString criterio = texto.mid(igual + 1);
    // Example: with a known field F, "F=2 silva" gives kind 2 and value " silva". The value is
    // passed to valorCriterio as typed, and only its blankness is tested here.
    const int tipo = criterio.isEmpty() ? -1 : criterio.at(0).digitValue();
    if (!tipoValido(tipo)) {
        *erro = QStringLiteral("Tipo de critério desconhecido em \"%1\": o texto começa com um "
                               "dígito de 0 a 4 (0 Igual a, 1 Inicia com, 2 Contem, 3 Maior ou "
                               "Igual que, 4 Menor ou Igual que).")
                    .arg(texto);
        return std::nullopt;
    }
    // The checks run in this order: '=', a known field, a kind digit, a non-blank value. The first
    // one that fails sets the message.
    if (criterio.mid(1).trimmed().isEmpty()) {
        *erro = QStringLiteral("Critério sem valor: \"%1\".").arg(texto);
        return std::nullopt;
    }
    return ParCriterio{nomeCriterio(campo), valorCriterio(OperadorCriterio(tipo), criterio.mid(1))};
}
