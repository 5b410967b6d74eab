#include "testrun/linha_avaliacao.h"

AvMestreLinha LinhaAvaliacaoAnalisada(const TDados &dados, const TProtocolo &protocolo,
                                      const ResultadoAnalise &r)
{
    AvMestreLinha linha;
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

ResultadoGravacao GravarAvaliacaoAnalisada(TfrmDM &dm, const TDados &dados,
                                           const TProtocolo &protocolo,
                                           const ResultadoAnalise &resultado, ModoGravacao modo,
                                           const std::function<void(int)> &progresso)
{
    return dm.gravarAvaliacao(dados, LinhaAvaliacaoAnalisada(dados, protocolo, resultado), modo,
                              progresso);
}

std::optional<ResultadoGravacao>
GravarComRecuperacao(TfrmDM &dm, int avaliacao, ModoGravacao modo,
                     const std::function<std::optional<ResultadoGravacao>()> &executar,
                     bool *repetirGravacao)
{
    bool repetir = false;
    if (!repetirGravacao)
        repetirGravacao = &repetir;
    *repetirGravacao = false;
    std::optional<ResultadoGravacao> r = executar();
    if (r == ResultadoGravacao::ViolacaoChave && modo == ModoGravacao::Nova &&
        dm.RecuperarAvaliacao(avaliacao)) {
        *repetirGravacao = true;
        r = executar();
    }
    *repetirGravacao = false;
    return r;
}
