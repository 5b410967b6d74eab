/*
 * Reloads a stored evaluation, re-derives its header, protocol fields and sampling timing, then
 * analyses it and replaces the stored copy. CarregarAvaliacaoParaReanalise runs the load, the
 * sample count check, the period check and PrepararReanalise in that order, stopping at the first
 * failure. ReanalisarAvaliacao then analyses the records and saves them through
 * ModoGravacao::Substituir against the row first read.
 */
#include "testrun/reanalise.h"

#include "testrun/estado_teste.h"
#include "testrun/linha_avaliacao.h"

#include <algorithm>

CargaReanalise CarregarAvaliacaoParaReanalise(const TfrmDM &dm, int avaliacao, TDados &dados,
                                              TProtocolo &protocolo)
{
    CargaReanalise r;
    // More stored rows than the record holds fail the load: analysing the first 1440 and
    // replacing the rows with them would lose the rest.
    const CargaAvaliacao carga = CarregarAvaliacao(dm, avaliacao, dados);
    if (!carga.ok()) {
        r.erro = carga.erro;
        return r;
    }
    const AvMestreLinha &linha = *carga.linha;
    // An evaluation with no samples is refused before the period check, which would otherwise
    // report a single-sample message.
    if (carga.amostras == 0) {
        r.erro = QStringLiteral("A avaliação %1 não tem amostras.").arg(avaliacao);
        return r;
    }
    // Checked before preparation because the analysis divides by this period.
    if (const std::optional<QString> falha = FalhaPeriodoAmostragem(dados, avaliacao)) {
        r.erro = *falha;
        return r;
    }
    r.entrada = PrepararReanalise(linha, dados, protocolo);
    r.linha = linha;
    r.ok = true;
    return r;
}

std::optional<QString> FalhaPeriodoAmostragem(const TDados &dados, int avaliacao)
{
    // Samples are indexed from 1, so sample 2 exists only when there are at least two.
    if (dados.NumAmostras < 2)
        return QStringLiteral("A avaliação %1 tem uma única amostra: o tempo de amostragem não "
                              "pode ser calculado.\nA avaliação não pode ser editada nem "
                              "analisada de novo.")
            .arg(avaliacao);
    // The difference is taken in 64 bits, so a later time smaller than the earlier one gives a
    // negative period rather than wrapping. For example, times 15 and 30 give 15 s, which is
    // accepted, while 0 and 90 give 90 s, which is refused.
    const qint64 periodo =
        qint64(dados.Amostras[2].TempoTotal) - qint64(dados.Amostras[1].TempoTotal);
    if (periodo < 1 || periodo > 60)
        return QStringLiteral("O tempo entre as amostras 1 e 2 da avaliação %1 (%2 s) não é um "
                              "tempo de amostragem válido (1 a 60 s).\nA avaliação não pode ser "
                              "editada nem analisada de novo.")
            .arg(avaliacao)
            .arg(periodo);
    return std::nullopt;
}

EntradaAnalise PrepararReanalise(const AvMestreLinha &linha, TDados &dados, TProtocolo &protocolo)
{
    // Only the listed fields come from the row; everything else the analysis computes anew.
    const qint32 numAmostras = dados.NumAmostras;
    LimparDados(dados, 1, 0, 0);
    dados.NumAmostras = numAmostras;
    dados.Avaliacao = linha.Avaliacao;
    dados.Data = deData(linha.Data);
    dados.Avaliado = linha.Avaliado;
    dados.Grupo = linha.Grupo;
    dados.Idade = linha.Idade;
    // An empty stored sex becomes a blank character.
    dados.Sexo = linha.Sexo.isEmpty() ? QLatin1Char(' ') : linha.Sexo.at(0);
    dados.Avaliador = linha.Avaliador;
    // Clamped into the 16-bit field, so a stored -5 becomes 0 and 70000 becomes 65535.
    dados.FCRepouso = quint16(std::clamp(linha.FCRepouso, 0, 65535));
    dados.Peso = linha.Peso;
    dados.Gordura = linha.Gordura;
    dados.Individuo = linha.Individuo;
    dados.Obs = linha.Obs;
    dados.FCLimiar = quint16(std::clamp(linha.FCLimiar, 0, 65535));
    dados.FCLimiarAmostra = linha.FCLimiarAmostra;

    protocolo.Protocolo = linha.Protocolo;
    // Only the exact text "CICLO" selects a cycle ergometer (1); any other text means a treadmill
    // (2).
    protocolo.TipoErgometro = linha.TipoErgometro == TextoCiclo ? 1 : 2;
    protocolo.UnidCarga = linha.UnidCarga;
    protocolo.Rpm = linha.RPM;

    EntradaAnalise e;
    e.TempoAmostragem = TempoAmostragemArmazenado(dados);
    e.AmostrasMinuto = AmostrasPorMinuto(e.TempoAmostragem);
    // The boolean drives the analysis, while the original text is kept to be written back
    // unchanged.
    e.AquisicaoFC = linha.AquisicaoFC == TextoAquisicaoAutomatica;
    e.AquisicaoFCArmazenada = linha.AquisicaoFC;
    return e;
}

ResultadoReanalise ReanalisarAvaliacao(TfrmDM &dm, TDados &dados, const TProtocolo &protocolo,
                                       const EntradaAnalise &entrada, const AvMestreLinha &lida)
{
    ResultadoReanalise r;
    r.analise = AnalisarAvaliacao(dados, protocolo, entrada);
    const Gravacao g =
        GravarAvaliacaoAnalisada(dm, dados, protocolo, r.analise, ModoGravacao::Substituir(lida));
    r.gravada = g == ResultadoGravacao::Gravada;
    // The data module's last error is reported only when the save did not succeed.
    if (!r.gravada)
        r.erro = dm.ultimoErro();
    return r;
}
