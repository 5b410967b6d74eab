#include "data/carga_avaliacao.h"

#include "data/amostra_campos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

QString MsgCarga::NaoEncontrada(int avaliacao)
{
    return QStringLiteral("Avaliação %1 não encontrada.").arg(avaliacao);
}

namespace
{
// The samples of one evaluation in sample order, one row more than a record holds at most: that
// row, when there is one, is the overflow.
const QString &sqlAmostras()
{
    static const QString sql = [] {
        QStringList colunas;
        for (const CampoAmostra &c : CamposAmostra)
            colunas << c.nome();
        return QStringLiteral("SELECT %1 FROM avdados WHERE Avaliacao = ? ORDER BY SeqAmostra "
                              "LIMIT %2")
            .arg(colunas.join(QStringLiteral(", ")))
            .arg(MaxAmostras + 1);
    }();
    return sql;
}
} // namespace

CargaAvaliacao CarregarAmostrasAvaliacao(const TfrmDM &dm, int avaliacao, TDados &dados)
{
    CargaAvaliacao r;
    LimparDados(dados, 2, 0, MaxAmostras);
    dados.NumAmostras = 0;
    r.registroAlterado = true;
    QSqlQuery q(dm.database().conexao());
    q.setForwardOnly(true);
    if (!q.prepare(sqlAmostras())) {
        r.erro = q.lastError().text();
        return r;
    }
    q.addBindValue(avaliacao);
    if (!q.exec()) {
        r.erro = q.lastError().text();
        return r;
    }
    while (q.next()) {
        if (dados.NumAmostras == MaxAmostras) {
            r.erro = MsgCarga::LimiteSobreposicao;
            break;
        }
        TAmostra &a = dados.Amostras[size_t(++dados.NumAmostras)];
        for (int i = 0; i < NumCamposAmostra; ++i)
            GravarCampo(a, CamposAmostra[size_t(i)].codigo, q.value(i).toDouble());
    }
    // A read that stops part-way (a lost connection) ends the rows as if there were no more.
    if (r.ok() && q.lastError().isValid())
        r.erro = q.lastError().text();
    r.amostras = dados.NumAmostras;
    return r;
}

CargaAvaliacao CarregarAvaliacao(const TfrmDM &dm, int avaliacao, TDados &dados)
{
    CargaAvaliacao r;
    std::optional<AvMestreLinha> linha = dm.avaliacao(avaliacao);
    if (!linha) {
        r.erro = dm.ultimoErro().isEmpty() ? MsgCarga::NaoEncontrada(avaliacao) : dm.ultimoErro();
        return r;
    }
    r = CarregarAmostrasAvaliacao(dm, avaliacao, dados);
    r.linha = std::move(linha);
    return r;
}
