/*
 * Starts and carries out the edit of a stored evaluation's header. PrepararEdicao decides, from
 * the samples already loaded, whether an edit can begin and gets its analysis input.
 * CamposIniciaisEdicao fills the dialog's fields from the stored row and the person.
 * EditarAvaliacao, the command-line path, loads the evaluation into records of its own, applies
 * the requested changes through the same leave-field rules and validation the dialog uses, copies
 * the fields into the record, and runs the reanalysis that stores the result.
 */
#include "results/edicao.h"

#include "core/format.h"
#include "data/tamanho_obs.h"
#include "testrun/reanalise.h"

#include <memory>

PreparacaoEdicao PrepararEdicao(const AvMestreLinha &linha, int amostras, TDados &dados,
                                TProtocolo &protocolo)
{
    PreparacaoEdicao r;
    // Zero or fewer samples end the flow without a message.
    if (amostras <= 0) {
        r.inicio = InicioEdicao::SemAmostras;
        return r;
    }
    // A missing sampling period leaves inicio at its default, Recusada, with the reason in erro.
    if (const std::optional<QString> falha = FalhaPeriodoAmostragem(dados, linha.Avaliacao)) {
        r.erro = *falha;
        return r;
    }
    r.entrada = PrepararReanalise(linha, dados, protocolo);
    r.inicio = InicioEdicao::Pronta;
    return r;
}

CamposNovaAvaliacao CamposIniciaisEdicao(const AvMestreLinha &linha,
                                         const std::optional<AvaliadoLinha> &pessoa,
                                         const QString &avaliadorAtual, const QDate &hoje)
{
    CamposNovaAvaliacao c;
    c.avaliador = avaliadorAtual;
    // The person's fields are filled only when the person was found; otherwise they stay empty.
    if (pessoa)
        MostrarAvaliado(*pessoa, hoje, c);
    // Group 0 shows the individual group's name. Any other group shows its stored name only when
    // the group was found, and empty otherwise.
    c.grupo = linha.Grupo == 0 ? NomeGrupoIndividual
                               : (linha.grupoEncontrado ? linha.NomeGrupo : QString());
    c.fcRepouso = linha.FCRepouso;
    // The stored numbers pass through the fields' leave rules as the dialog shows them.
    c.peso = SairPeso(Formato::geral(linha.Peso)).texto;
    c.gordura = SairGordura(Formato::geral(linha.Gordura)).texto;
    // A category that CategoriaIndividuo does not recognise leaves the field empty.
    c.individuo = CategoriaIndividuo(linha.Individuo).value_or(QString());
    c.obs = linha.Obs;
    return c;
}

namespace
{
ResultadoEdicao resultado(ResultadoEdicao::Estado estado, const QString &mensagem)
{
    ResultadoEdicao r;
    r.estado = estado;
    r.mensagem = mensagem;
    return r;
}

// The requested changes applied to the fields as typing them and leaving each field would;
// the refusal's message otherwise.
std::optional<QString> aplicarPedido(const PedidoEdicao &p, CamposNovaAvaliacao &c)
{
    if (p.avaliador)
        c.avaliador = p.avaliador->toUpper();
    if (p.peso) {
        const SaidaCampo s = SairPeso(*p.peso);
        if (s.erro)
            return s.erro;
        c.peso = s.texto;
    }
    if (p.gordura) {
        const SaidaCampo s = SairGordura(*p.gordura);
        if (s.erro)
            return s.erro;
        c.gordura = s.texto;
    }
    if (p.fcRepouso) {
        // A rate above FCRepousoMaxima is refused. A negative rate is raised to 0, so -5 is stored
        // as 0.
        if (*p.fcRepouso > FCRepousoMaxima)
            return FCRepousoAcimaMaxima();
        c.fcRepouso = std::max(*p.fcRepouso, 0);
    }
    if (p.individuo) {
        const std::optional<QString> categoria = CategoriaIndividuo(*p.individuo);
        if (!categoria)
            return CategoriaIndividuoInvalida();
        c.individuo = *categoria;
    }
    if (p.obs) {
        const QString obs = p.obs->toUpper();
        if (obs.size() > TamanhoObs) // the dialog takes no more; the column would cut it
            return ObsAcimaDoLimite(obs.size());
        c.obs = obs;
    }
    return std::nullopt;
}
} // namespace

QString ObsAcimaDoLimite(qsizetype caracteres)
{
    return QStringLiteral("As Observações aceitam no máximo %1 caracteres, como na Edição de "
                          "Avaliação; foram informados %2.")
        .arg(TamanhoObs)
        .arg(caracteres);
}

ResultadoEdicao EditarAvaliacao(TfrmDM &dm, const PedidoEdicao &pedido)
{
    using Estado = ResultadoEdicao::Estado;
    // Fresh records, owned by this call, are loaded with the evaluation, so the edit works on
    // copies separate from the program's own record.
    auto dados = std::make_unique<TDados>();
    auto protocolo = std::make_unique<TProtocolo>();
    CargaReanalise carga = CarregarAvaliacaoParaReanalise(dm, pedido.avaliacao, *dados, *protocolo);
    if (!carga.ok)
        return resultado(Estado::Erro, carga.erro);
    const AvMestreLinha &linha = carga.linha;
    const std::optional<AvaliadoLinha> pessoa = dm.avaliado(linha.Avaliado);
    // A person who is not found is not an error unless the data module reported one; the fields
    // then open without the person's data.
    if (!pessoa && !dm.ultimoErro().isEmpty())
        return resultado(Estado::Erro, dm.ultimoErro());

    CamposNovaAvaliacao campos =
        CamposIniciaisEdicao(linha, pessoa, linha.Avaliador, QDate::currentDate());
    if (const std::optional<QString> recusa = aplicarPedido(pedido, campos))
        return resultado(Estado::Recusada, *recusa);
    // The dialog's save checks run on the fields after the requested changes, so a combination
    // that the dialog would refuse is refused here with the same text.
    if (const std::optional<FalhaNovaAvaliacao> falha = ValidarNovaAvaliacao(campos))
        return resultado(Estado::Recusada, falha->texto);
    CopiarCamposParaDados(campos, *dados);

    // The analysis runs as maximal unless the stored test type is the submaximal text.
    carga.entrada.maximo = linha.TipoTeste != TextoSubmaximo;
    const ResultadoReanalise r = ReanalisarAvaliacao(dm, *dados, *protocolo, carga.entrada, linha);
    // A reanalysis that did not store is Erro with its message. Warnings and VO2Maximo are copied
    // from the analysis and the record in both cases.
    ResultadoEdicao e = resultado(r.gravada ? Estado::Gravada : Estado::Erro, r.erro);
    e.avisos = r.analise.avisos;
    e.VO2Maximo = dados->VO2Maximo;
    return e;
}
