/*
 * Turns an analysed test into its stored evaluation: LinhaAvaliacaoAnalisada builds the row,
 * GravarAvaliacaoAnalisada hands it and the records to the data module and keeps the stored
 * number, and GravarComRecuperacao wraps any save run, repeating it once after clearing stray
 * sample rows.
 */
#include "testrun/linha_avaliacao.h"

AvMestreLinha LinhaAvaliacaoAnalisada(const TDados &dados, const TProtocolo &protocolo,
                                      const ResultadoAnalise &r)
{
    AvMestreLinha linha;
    // The fields assigned below override whatever this read put in them.
    linha.lerDeDados(dados);
    linha.Protocolo = protocolo.Protocolo;
    linha.TipoTeste = r.TipoTeste;
    linha.TipoErgometro = r.TipoErgometro;
    linha.AquisicaoFC = r.AquisicaoFC;
    linha.FCMaximaIdade = r.FCMaximaIdade;
    linha.CargaMaxTempoSeg = int(r.CargaMaxTempoSeg);
    linha.CargaMaxTempoMin = r.CargaMaxTempoMin;
    linha.RPM = protocolo.Rpm;
    linha.UnidCarga = protocolo.UnidCarga;
    return linha;
}

Gravacao GravarAvaliacaoAnalisada(TfrmDM &dm, TDados &dados, const TProtocolo &protocolo,
                                  const ResultadoAnalise &resultado, const ModoGravacao &modo,
                                  const std::function<void(int)> &progresso)
{
    const Gravacao g = dm.gravarAvaliacao(
        dados, LinhaAvaliacaoAnalisada(dados, protocolo, resultado), modo, progresso);
    // On any other result dados.Avaliacao keeps its earlier number.
    if (g == ResultadoGravacao::Gravada)
        dados.Avaliacao = g.avaliacao;
    return g;
}

std::optional<Gravacao>
GravarComRecuperacao(TfrmDM &dm, int avaliacao, const ModoGravacao &modo,
                     const std::function<std::optional<Gravacao>()> &executar,
                     bool *repetirGravacao)
{
    bool repetir = false;
    if (!repetirGravacao)
        repetirGravacao = &repetir;
    *repetirGravacao = false;
    std::optional<Gravacao> r = executar();
    // Recovery is tried only for a new test that hit a key violation; the repeated run's result
    // replaces the first.
    if (r == ResultadoGravacao::ViolacaoChave && modo.nova() && dm.RecuperarAvaliacao(avaliacao)) {
        *repetirGravacao = true;
        r = executar();
    }
    *repetirGravacao = false;
    return r;
}
