#include "data/protocol_loader.h"

#include <algorithm>

void CarregarProtocolo(const ProtocoloLinha &linha, const QList<EstagioLinha> &estagios,
                       TProtocolo &p)
{
    p.Protocolo = linha.Protocolo;
    p.Nome = linha.Nome;
    p.TipoErgometro = linha.TipoErgometro;
    p.TipoEstagio = linha.TipoEstagio;
    p.NumEstagios = linha.NumEstagios;
    p.UnidCarga = linha.UnidCarga;
    p.DuracaoTotal = linha.DuracaoTotal;
    p.Rpm = linha.Rpm;

    // The stage array holds at most MaxEstagios stages whatever the row says.
    const int n = std::clamp(p.NumEstagios, 0, MaxEstagios);
    EstagioLinha atual; // the last stage row read; stays on it when the rows run out
    for (int i = 1; i <= n; ++i) {
        if (i <= estagios.size())
            atual = estagios[i - 1];
        p.Estagios[i] =
            TEstagio{atual.Duracao,   atual.DuracaoFim, atual.Carga,         atual.CargaKgfm,
                     atual.CargaIncr, atual.Inclinacao, atual.InclinacaoIncr};
    }
    LimparEstagios(p, n + 1);
}
