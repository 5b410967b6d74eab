// The browser's criteria: "CAMPO=TEXTO" as the command line gives them (LerCriterioTexto), the
// stored pairs as the browser keeps them, the criterion dialog's reading and answer, and the
// record filter that applies them. A criterion accepted from text names a field of the view in
// its own spelling and holds a kind digit 0..4 and a non-blank value, upper case and trimmed; a
// refused one says why. The filter only ever removes criteria (those whose operand does not
// convert), never adds or changes one, and gives the same answer again on what it left.
//
// The input is UTF-8 text, one criterion per line; lines with "=" are also stored as they stand.
#include "data/data_module.h"
#include "fuzz_apoio.h"
#include "results/criterios_consulta.h"

#include <QStringList>

namespace
{
bool Digito04(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('4');
}

QList<AvMestreLinha> Linhas()
{
    AvMestreLinha vazia;
    AvMestreLinha cheia;
    cheia.Avaliacao = 12;
    cheia.Avaliado = 3;
    cheia.NomeAval = QStringLiteral("JOSÉ DA CONCEIÇÃO");
    cheia.Grupo = 1;
    cheia.NomeGrupo = QStringLiteral("EQUIPE A");
    cheia.TipoTeste = QStringLiteral("MÁXIMO");
    cheia.Data = QDate(2009, 1, 30);
    cheia.Idade = 34;
    cheia.Peso = 70.5;
    cheia.VO2Maximo = 48.25;
    cheia.Obs = QStringLiteral("RECUPERADA");
    return {vazia, cheia};
}

void ConferirFiltro(const ListaCriterios &criterios)
{
    static const QList<AvMestreLinha> linhas = Linhas();
    for (const AvMestreLinha &linha : linhas) {
        ListaCriterios depois = criterios;
        const bool resultado = avMestreFilterRecord(linha, depois);
        VX_FUZZ_PROMESSA(depois.count() <= criterios.count());
        for (const auto &[nome, valor] : depois.itens())
            VX_FUZZ_PROMESSA(criterios.contains(nome) && criterios.value(nome) == valor);
        if (depois.count() == criterios.count()) {
            ListaCriterios outra = depois;
            VX_FUZZ_PROMESSA(avMestreFilterRecord(linha, outra) == resultado);
            VX_FUZZ_PROMESSA(outra.count() == depois.count());
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    if (linhas.size() > 64)
        return 0; // the command line and the browser hold a few criteria, not thousands
    ListaCriterios lidos;
    ListaCriterios guardados;
    for (const QString &linha : linhas) {
        QString erro;
        const std::optional<ParCriterio> par = LerCriterioTexto(linha, &erro);
        if (par) {
            VX_FUZZ_PROMESSA(par->nome.startsWith(QStringLiteral("avMestre")));
            const QString campo = par->nome.mid(8);
            bool daVisao = false;
            for (const Esquema::Coluna &c : AvMestreLinha::tabela().colunas)
                daVisao = daVisao || c.nome == campo;
            VX_FUZZ_PROMESSA(daVisao);
            VX_FUZZ_PROMESSA(par->valor.size() >= 2 && Digito04(par->valor.at(0)));
            const QString operando = par->valor.mid(1);
            VX_FUZZ_PROMESSA(operando == operando.trimmed().toUpper());
            VX_FUZZ_PROMESSA(!operando.trimmed().isEmpty());
            lidos.setValue(par->nome, par->valor);

            // The dialog shows it back as kind and value.
            const std::optional<CriterioCampo> mostrado = CriterioDoCampo(lidos, campo);
            VX_FUZZ_PROMESSA(mostrado && mostrado->tipo == par->valor.at(0).digitValue());
            VX_FUZZ_PROMESSA(mostrado->valor == operando);
        } else {
            VX_FUZZ_PROMESSA(!erro.isEmpty());
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual >= 0)
            guardados.setValue(linha.left(igual), linha.mid(igual + 1));
    }
    ConferirFiltro(lidos);
    ConferirFiltro(guardados);

    // The dialog on every field with what was stored, and its answer with the text as value.
    ListaCriterios editados = guardados;
    for (const Esquema::Coluna &c : AvMestreLinha::tabela().colunas) {
        if (const std::optional<CriterioCampo> cc = CriterioDoCampo(guardados, c.nome))
            VX_FUZZ_PROMESSA(cc->tipo >= 0 && cc->tipo <= 4);
        const QString valor = linhas.value(0);
        const int tipo = tamanho > 0 ? dados[0] % 6 : 0;
        const QString nome = nomeCriterio(c.nome);
        const QString antes = editados.value(nome);
        const bool tinha = editados.contains(nome);
        const std::optional<QString> problema =
            AplicarRespostaCriterio(editados, c.nome, RespostaCriterio::Confirmar, tipo, valor);
        if (valor.trimmed().isEmpty()) {
            VX_FUZZ_PROMESSA(!problema && !editados.contains(nome));
        } else if (problema) {
            // A value the kind cannot compare on this field changes nothing and says why.
            VX_FUZZ_PROMESSA(!problema->isEmpty());
            VX_FUZZ_PROMESSA(editados.contains(nome) == tinha && editados.value(nome) == antes);
            VX_FUZZ_PROMESSA(ProblemaValorCriterio(c.nome, tipo, valor).has_value());
        } else if (tipo <= 4) {
            VX_FUZZ_PROMESSA(editados.value(nome) == valorCriterio(OperadorCriterio(tipo), valor));
        }
    }
    ConferirFiltro(editados);
    return 0;
}
