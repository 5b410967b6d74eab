#pragma once
// The progress fixture: person 1 of the report fixture with five evaluations run on the
// simulator, on both ergometers, maximal and submaximal, their dates set so that the date order
// differs from the number order and two share a date; person 2 without evaluations.
#include "report/fixture_relatorio.h"
#include "report/relatorio_avaliacao.h"

#include <QSqlQuery>

namespace fixture
{
struct EvolucaoTeste {
    int numero = 0;
    int protocolo = 0;
    bool maximo = true;
    int minutos = 0;
    QDate data;
};

// In number order; date order is 5, 1, 2, 3, 4 (3 and 4 share a date).
inline QList<EvolucaoTeste> testesEvolucao()
{
    return {{1, ProtocoloCiclo, true, 0, QDate(2024, 1, 10)},
            {2, ProtocoloEsteira, true, 0, QDate(2024, 3, 5)},
            {3, ProtocoloCiclo, false, 8, QDate(2024, 6, 20)},
            {4, ProtocoloCiclo, true, 0, QDate(2024, 6, 20)},
            {5, ProtocoloEsteira, false, 6, QDate(2023, 12, 1)}};
}
inline const QList<int> OrdemDatasEvolucao = {5, 1, 2, 3, 4};

struct BancoEvolucao : BancoRelatorio {
    BancoEvolucao() { preencherEvolucao(); }

    void preencherEvolucao()
    {
        AvaliadoLinha p;
        p.Avaliado = 2;
        p.NomeAval = QStringLiteral("MARIA SEM TESTES");
        p.Nascimento = QDate(1990, 1, 1);
        p.Sexo = QStringLiteral("F");
        p.Altura = 1.6;
        QVERIFY2(dm->inserirAvaliado(p), qPrintable(dm->ultimoErro()));
        for (const EvolucaoTeste &t : testesEvolucao()) {
            PedidoSimulacao pedido;
            pedido.avaliado = 1;
            pedido.protocolo = t.protocolo;
            pedido.maximo = t.maximo;
            pedido.minutos = t.minutos;
            pedido.pessoa.breakSecond = 240 + 20 * t.numero; // within the shortest test
            pedido.peso = QString::number(70 + t.numero);
            pedido.avaliador = QStringLiteral("DRA. ANA");
            ParametrosTeste parametros;
            parametros.TempoAmostragem = 10;
            parametros.AquisicaoFC = true;
            auto dados = std::make_unique<TDados>();
            auto registro = std::make_unique<TProtocolo>();
            const ResultadoSimulacao r =
                SimularAvaliacao(*dm, pedido, parametros, *dados, *registro);
            QVERIFY2(r.ok, qPrintable(r.erro));
            QCOMPARE(r.avaliacao, t.numero);
            QSqlQuery q(dm->database().conexao());
            q.prepare(QStringLiteral("UPDATE avmestre SET Data = ? WHERE Avaliacao = ?"));
            q.addBindValue(t.data.toString(Qt::ISODate));
            q.addBindValue(t.numero);
            QVERIFY(q.exec());
        }
    }
};

// The report of an evaluation, as the browser's print button builds it; null after a warning.
inline std::shared_ptr<const DadosRelatorio> relatorioDe(TfrmDM &dm, int avaliacao)
{
    auto dados = std::make_unique<TDados>();
    PedidoRelatorio pedido;
    pedido.avaliacao = avaliacao;
    QString erro;
    const std::optional<RelatorioAvaliacao> r = GerarRelatorio(dm, pedido, *dados, {}, erro);
    if (!r) {
        qWarning("relatório: %s", qPrintable(erro));
        return nullptr;
    }
    return r->dados;
}

// The line `history` prints for an evaluation, made from its own report's values.
inline QString linhaHistoricoDoRelatorio(const DadosRelatorio &d)
{
    const ResultadosAvaliacao &r = d.resultados;
    const AvMestreLinha &l = d.avaliacao;
    return QStringList{QString::number(l.Avaliacao),
                       l.Data.toString(QStringLiteral("dd/MM/yyyy")),
                       l.TipoErgometro,
                       l.TipoTeste,
                       QString::asprintf("%.2f", r.VO2MaximoRelativo),
                       QString::number(l.FCLimiar),
                       QString::asprintf("%.2f", r.amostraLV1.Carga),
                       QString::asprintf("%.2f", r.amostraLV2.Carga),
                       QString::number(r.FCMaxAtingida)}
        .join(QLatin1Char('\t'));
}
} // namespace fixture
