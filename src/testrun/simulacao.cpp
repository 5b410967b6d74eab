#include "testrun/simulacao.h"

#include "core/format.h"
#include "registry/cadastros.h"
#include "testrun/analise.h"
#include "testrun/aquisicao.h"
#include "testrun/diario_teste.h"
#include "testrun/linha_avaliacao.h"
#include "testrun/nova_avaliacao_regras.h"
#include "testrun/tabela_limiar_regras.h"

#include <QDate>
#include <QFile>
#include <algorithm>
#include <memory>
#include <optional>

namespace
{
// Highest resting heart rate the dialog's spin field takes.

ResultadoSimulacao falha(const QString &erro)
{
    ResultadoSimulacao r;
    r.erro = erro;
    return r;
}

// The dialog's fields for the chosen person, as "&Iniciar Avaliação" finds them; nullopt (and
// the message) when a field is refused.
std::optional<CamposNovaAvaliacao> camposDialogo(const PedidoSimulacao &pedido,
                                                 const AvaliadoLinha &pessoa, QString &erro)
{
    CamposNovaAvaliacao c;
    c.avaliador = pedido.avaliador;
    c.grupo = NomeGrupoIndividual;
    MostrarAvaliado(pessoa, QDate::currentDate(), c);

    // Leaving the weight and body-fat fields.
    const SaidaCampo peso = SairPeso(pedido.peso);
    if (peso.erro) {
        erro = *peso.erro;
        return std::nullopt;
    }
    const SaidaCampo gordura = SairGordura(pedido.gordura);
    if (gordura.erro) {
        erro = *gordura.erro;
        return std::nullopt;
    }
    c.peso = peso.texto;
    c.gordura = gordura.texto;
    if (pedido.fcRepouso > FCRepousoMaxima) {
        erro = FCRepousoAcimaMaxima();
        return std::nullopt;
    }
    c.fcRepouso = pedido.fcRepouso;
    const std::optional<QString> individuo = CategoriaIndividuo(pedido.individuo);
    if (!individuo) {
        erro = CategoriaIndividuoInvalida();
        return std::nullopt;
    }
    c.individuo = *individuo;

    if (const std::optional<FalhaNovaAvaliacao> f = ValidarNovaAvaliacao(c)) {
        erro = f->texto;
        return std::nullopt;
    }
    return c;
}

// The threshold the operator would confirm in the threshold editor: the given heart rate and
// the first sample that reaches it, or the sample where the simulated ventilation breaks and its
// heart rate.
bool escolherLimiar(const RespostasEncerramento &respostas, TDados &dados,
                    const TProtocolo &protocolo, QString &erro)
{
    const int fcLimiar = respostas.fcLimiar;
    if (fcLimiar > 0) {
        const int amostra = PrimeiraAmostraComFC(dados, fcLimiar);
        if (amostra == 0) {
            erro = QStringLiteral("Nenhuma amostra atingiu a FC Limiar de %1 bpm.").arg(fcLimiar);
            return false;
        }
        dados.FCLimiarAmostra = amostra;
        dados.FCLimiar = quint16(fcLimiar);
    } else {
        const int amostra = AmostraQuebraVentilacaoSimulada(dados, respostas.pessoa);
        if (amostra == 0) {
            erro = QStringLiteral("O teste terminou antes da quebra da ventilação simulada (%1); "
                                  "informe a FC Limiar.")
                       .arg(Formato::minutosSegundos(
                           SegundoQuebraVentilacaoSimulada(respostas.pessoa)));
            return false;
        }
        dados.FCLimiarAmostra = amostra;
        dados.FCLimiar = dados.Amostras[amostra].FC;
    }
    // The editor's confirmation checks (no sample with heart rate 0, a threshold above 0).
    quint16 fc = 0;
    if (const auto f = VerificarConfirmacaoLimiar(PreencherTabelaLimiar(dados, protocolo),
                                                  QString::number(dados.FCLimiar), fc)) {
        erro = f->texto;
        return false;
    }
    return true;
}
} // namespace

ResultadoSimulacao SimularAvaliacao(TfrmDM &dm, const PedidoSimulacao &pedido,
                                    const ParametrosTeste &parametros, TDados &dados,
                                    TProtocolo &protocolo)
{
    if (pedido.minutos < 0)
        return falha(QStringLiteral("A duração do teste não pode ser negativa."));
    if (pedido.fcLimiar < 0 || pedido.fcLimiar > FCManualMaxima)
        return falha(QStringLiteral("A FC Limiar deve ser de 1 a %1.").arg(FCManualMaxima));

    // The test start numbers the evaluation before the new-evaluation dialog opens.
    const std::optional<int> numero = dm.proximaAvaliacao();
    if (!numero)
        return falha(dm.ultimoErro());

    // The new-evaluation dialog: person, fields, protocol.
    const std::optional<AvaliadoLinha> pessoa = dm.avaliado(pedido.avaliado);
    if (!pessoa)
        return falha(dm.ultimoErro().isEmpty()
                         ? QStringLiteral("Avaliado %1 não encontrado.").arg(pedido.avaliado)
                         : dm.ultimoErro());
    QString erro;
    const std::optional<CamposNovaAvaliacao> campos = camposDialogo(pedido, *pessoa, erro);
    if (!campos)
        return falha(erro);
    if (pedido.protocolo < 1 || !dm.protocolo(pedido.protocolo))
        return falha(QStringLiteral("Protocolo %1 não encontrado.").arg(pedido.protocolo));
    protocolo = TProtocolo{};
    protocolo.Protocolo = pedido.protocolo;
    if (!dm.CarregarProtocolo(protocolo))
        return falha(MsgNovaAvaliacao::ErroCarregarProtocolo(pedido.protocolo));

    // The test start: a cleared record with the new number.
    LimparDados(dados, 3, 0, MaxAmostras);
    dados.Avaliacao = *numero;
    dados.Grupo = 0; // "INDIVIDUAL"
    CopiarCamposParaDados(*campos, dados);
    ParametrosTeste p = parametros;
    p.AquisicaoFC = true;
    p.TempoRegressivo = 0;
    EstadoTeste estado;
    estado.AvaliadorAtual = pedido.avaliador;
    PrepararTeste(estado, p, dados);

    // The journal of the test, in the station's data folder.
    QString erroDiario;
    if (!RemoverDiariosDescartados(dm.pastaDados(), &erroDiario))
        return falha(erroDiario);
    const std::unique_ptr<DiarioTeste> diario = DiarioTeste::criar(
        dm.pastaDados(), CabecalhoDoTeste(dm, dados, estado), dados, protocolo, &erroDiario);
    if (!diario)
        return falha(erroDiario);

    // The whole acquisition.
    ResultadoSimulacao r;
    {
        // The realistic person exercises on the protocol's stages (the first stage's length, in
        // minutes).
        SimPhysiology pessoa = pedido.pessoa;
        if (pessoa.realistic && protocolo.NumEstagios > 0 && protocolo.Estagios[1].Duracao > 0)
            pessoa.stageSeconds = std::min(protocolo.Estagios[1].Duracao, 60) * 60;
        SimuladorInterno simulador(estado.IC, pessoa);
        if (!simulador.ligar(&erro))
            return falha(erro);
        TesteSemJanela::Opcoes opcoes;
        opcoes.limiteMinutos = pedido.minutos;
        opcoes.ritmo = pedido.ritmo;
        opcoes.diario = diario.get();
        opcoes.fonteFC = pedido.fonteFC;
        TesteSemJanela teste(dados, protocolo, estado, opcoes);
        r.fim = teste.executar(simulador.links());
        if (teste.errosDivisaoRpm() > 0)
            r.avisos << MsgDivisaoRpmZero;
    }
    if (!diario->esperar())
        r.avisos << diario->erro();
    if (r.fim == FimExecucao::SemDados)
        return falha(QStringLiteral("A Interface do Ventrix parou de enviar dados."));
    if (dados.NumAmostras == 0)
        return falha(QStringLiteral("O teste terminou sem amostras."));

    EntradaAnalise entrada;
    entrada.TempoAmostragem = estado.TempoAmostragem;
    entrada.AmostrasMinuto = estado.AmostrasMinuto;
    entrada.AquisicaoFC = estado.AquisicaoFC;
    ResultadoSimulacao g = AnalisarEGravarSemJanela(
        dm, {pedido.maximo, pedido.fcLimiar, pedido.pessoa}, entrada, dados, protocolo);
    g.avisos = r.avisos + g.avisos;
    g.fim = r.fim;
    if (g.ok && !diario->remover(&erroDiario))
        g.avisos << erroDiario;
    return g;
}

ResultadoSimulacao AnalisarEGravarSemJanela(TfrmDM &dm, const RespostasEncerramento &respostas,
                                            const EntradaAnalise &entradaBase, TDados &dados,
                                            const TProtocolo &protocolo)
{
    // The threshold editor, the test-type answer and the analysis.
    QString erro;
    if (!escolherLimiar(respostas, dados, protocolo, erro))
        return falha(erro);
    EntradaAnalise entrada = entradaBase;
    entrada.maximo = respostas.maximo;
    ResultadoSimulacao r;
    const ResultadoAnalise analise = AnalisarAvaliacao(dados, protocolo, entrada);
    r.avisos << analise.avisos;

    // The save, repeated once after the repair of sample rows an earlier failure left behind.
    const std::optional<Gravacao> g =
        GravarComRecuperacao(dm, dados.Avaliacao, ModoGravacao::Nova, [&] {
            return GravarAvaliacaoAnalisada(dm, dados, protocolo, analise, ModoGravacao::Nova);
        });
    if (g != ResultadoGravacao::Gravada)
        return falha(dm.ultimoErro());
    r.ok = true;
    r.avaliacao = g->avaliacao;
    return r;
}

ResultadoSimulacao GravarDiarioSemJanela(TfrmDM &dm, const QString &caminho,
                                         const RespostasEncerramento &respostas)
{
    if (respostas.fcLimiar < 0 || respostas.fcLimiar > FCManualMaxima)
        return falha(QStringLiteral("A FC Limiar deve ser de 1 a %1.").arg(FCManualMaxima));
    QString erro;
    // Claimed first and read through the claim: another program storing it at the same time
    // finds it claimed, and one that stored it before finds it gone.
    ReservaDiario reserva;
    if (!reserva.reservar(caminho, &erro))
        return falha(erro);
    std::optional<DiarioLido> diario = reserva.ler(&erro);
    if (!diario)
        return falha(erro);
    if (diario->dados->NumAmostras == 0)
        return falha(QStringLiteral("O diário não tem amostras."));
    const std::optional<int> numero = dm.proximaAvaliacao();
    if (!numero)
        return falha(dm.ultimoErro());
    TDados &dados = *diario->dados;
    dados.Avaliacao = *numero;
    dados.Obs = ObsRecuperada(dados.Obs);
    EntradaAnalise entrada;
    entrada.TempoAmostragem = diario->cabecalho.tempoAmostragem;
    entrada.AmostrasMinuto = diario->cabecalho.amostrasMinuto;
    entrada.AquisicaoFC = diario->cabecalho.aquisicaoFC;
    ResultadoSimulacao r =
        AnalisarEGravarSemJanela(dm, respostas, entrada, dados, *diario->protocolo);
    if (r.ok && !reserva.remover(&erro))
        r.avisos << erro;
    return r;
}
