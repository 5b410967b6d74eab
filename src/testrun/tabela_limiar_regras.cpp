/*
 * Turns the evaluation record into the threshold editor's rows and back, checks each cell as it is
 * typed and the threshold on confirm, and maps a chart column to a sample. PreencherTabelaLimiar
 * and GravarTabelaLimiar are a pair: rows are 0-based while samples are 1-based, so row i-1 is
 * sample i. The write-back drops the threshold once its sample falls past the new row count.
 */
#include "testrun/tabela_limiar_regras.h"

#include "core/format.h"
#include "testrun/formulas.h"
#include "testrun/limites_amostra.h"

#include <algorithm>
#include <limits>

QString MsgLimiar::PerguntaAlteracoes(bool salvar)
{
    return (salvar ? QStringLiteral("Salvar ") : QStringLiteral("Cancelar ")) +
           QStringLiteral("alterações na Tabela?");
}

QList<LinhaLimiar> PreencherTabelaLimiar(const TDados &dados, const TProtocolo &protocolo)
{
    QList<LinhaLimiar> linhas;
    // The clamp makes a negative count give no rows and keeps an oversized one from reading past
    // Amostras[MaxAmostras].
    const int n = std::clamp(dados.NumAmostras, 0, MaxAmostras);
    linhas.reserve(n);
    for (int i = 1; i <= n; ++i) {
        const TAmostra &a = dados.Amostras[i];
        linhas.append({a.TempoTotal, CargaNaUnidade(a, protocolo), a.Inclinacao, a.VE, a.FC});
    }
    return linhas;
}

EntradaCelulaLimiar ValidarCelulaLimiar(ColunaEditavelLimiar coluna, const QString &texto)
{
    struct Limite {
        int digitos, decimais;
        double maximo;
    };
    // FC breaks out of the switch, so it and any value outside the enum get the integer limit:
    // five digits, no decimals.
    const Limite limite = [coluna]() -> Limite {
        switch (coluna) {
        case ColunaEditavelLimiar::Carga:
            return {5, 2, LimitesAmostra::CargaMaxima};
        case ColunaEditavelLimiar::VE:
            return {5, 2, LimitesAmostra::VEMaxima};
        case ColunaEditavelLimiar::Inclinacao:
            return {3, 2, LimitesAmostra::InclinacaoMaxima};
        case ColunaEditavelLimiar::FC:
            break;
        }
        return {5, 0, LimitesAmostra::FCMaxima};
    }();
    // Only the first comma splits the text; a second comma lands in the decimals and fails the
    // digit check. Example for Inclinacao: "12,5" gives integer part "12" and decimals "5", within
    // 3 and 2 digits.
    const qsizetype virgula = texto.indexOf(QLatin1Char(','));
    const QStringView inteira = QStringView(texto).left(virgula < 0 ? texto.size() : virgula);
    const QStringView decimais = virgula < 0 ? QStringView() : QStringView(texto).mid(virgula + 1);
    const auto soDigitos = [](QStringView t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // A comma in the FC column is refused as soon as it is typed, even with nothing after it.
    if (!soDigitos(inteira) || !soDigitos(decimais) || inteira.size() > limite.digitos ||
        decimais.size() > limite.decimais || (virgula >= 0 && limite.decimais == 0))
        return EntradaCelulaLimiar::Recusada;
    const std::optional<double> valor = Formato::lerNumero(texto);
    if (!valor)
        return EntradaCelulaLimiar::Incompleta; // empty, or the comma alone
    // The maximum is inclusive: a value equal to the limit is accepted.
    return *valor > limite.maximo ? EntradaCelulaLimiar::Recusada : EntradaCelulaLimiar::Aceita;
}

bool GravarTabelaLimiar(const QList<LinhaLimiar> &linhas, TDados &dados,
                        const TProtocolo &protocolo)
{
    // Rows beyond MaxAmostras are ignored, and the row count becomes the sample count, so deleting
    // rows shortens the test.
    const int n = std::min<int>(linhas.size(), MaxAmostras);
    for (int i = 1; i <= n; ++i) {
        const LinhaLimiar &l = linhas[i - 1];
        AplicarLinhaEditor(dados.Amostras[i], protocolo, l.Carga, l.Inclinacao, l.VE, l.FC);
    }
    dados.NumAmostras = n;
    // Clears the entries after the last row, so samples dropped from the table leave no stale
    // values.
    LimparDados(dados, 2, n + 1, MaxAmostras);
    // Example: threshold at sample 40 with 35 rows left clears both threshold fields and returns
    // true, so the caller empties the threshold field.
    if (dados.FCLimiarAmostra > dados.NumAmostras) {
        dados.FCLimiar = 0;
        dados.FCLimiarAmostra = 0;
        return true;
    }
    return false;
}

int AmostraSobPonteiro(int x, const TGrafico &grafico, int tempoAmostragem, int numAmostras)
{
    // The final clamp needs numAmostras of at least 1 as its upper bound.
    if (numAmostras < 1)
        return 0;
    // The pixel offset from the plot's left edge over pixels per unit gives seconds. Example: x
    // 250, PlotLeft 50, 2 pixels per unit and sampling 5 s give 100 s, then sample 20.
    const double segundos = Dividir(x - grafico.PlotLeft, grafico.XAxis.Series[1].PixelsPerUnit);
    const double amostra = Dividir(segundos, tempoAmostragem);
    // Far outside the plot the quotient could leave the int range: limit it first.
    const double limitada = std::clamp(amostra, -1.0, double(numAmostras) + 1);
    return std::clamp(ArredondarPar(limitada), 1, numAmostras);
}

std::optional<FalhaConfirmacaoLimiar> VerificarConfirmacaoLimiar(const QList<LinhaLimiar> &linhas,
                                                                 const QString &textoLimiar,
                                                                 quint16 &fcLimiar)
{
    // Any row with FC 0 blocks confirmation before the threshold text is looked at, and the focus
    // stays where it is.
    for (const LinhaLimiar &l : linhas)
        if (l.FC == 0)
            return FalhaConfirmacaoLimiar{MsgLimiar::FCZero, false};
    if (textoLimiar.isEmpty())
        return FalhaConfirmacaoLimiar{MsgLimiar::LimiarNaoDefinido, true};
    const std::optional<int> fc = Formato::lerInteiro(textoLimiar);
    // Zero, negatives and values above 65535 are refused, so the cast below cannot wrap; fcLimiar
    // is written only when every check passes.
    if (!fc || *fc == 0 || *fc < 0 || *fc > std::numeric_limits<quint16>::max())
        return FalhaConfirmacaoLimiar{MsgLimiar::LimiarInvalido, true};
    fcLimiar = quint16(*fc);
    return std::nullopt;
}
