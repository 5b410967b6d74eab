#include "results/exportacao_planilha.h"

#include "core/arquivo_saida.h"
#include "core/format.h"
#include "data/data_module.h"
#include "data/records.h"
#include "results/exportacao_campos.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace
{
// Sheet rows (0-based): headings, values, sample headings and units, first sample.
constexpr lxw_row_t LinhaTitulos = 0;
constexpr lxw_row_t LinhaValores = 2;
constexpr lxw_row_t LinhaTitulosAmostras = 4;
constexpr lxw_row_t LinhaUnidadesAmostras = 5;
constexpr lxw_row_t PrimeiraLinhaAmostra = 7;
// Column ranges: T (last centred and turned heading), U (last bold heading), AE (last sample
// heading, last fitted column), C..AU (number format of the sample rows).
constexpr lxw_col_t ColunaT = 19;
constexpr lxw_col_t ColunaU = 20;
constexpr lxw_col_t ColunaAE = 30;
constexpr lxw_col_t ColunaC = 2;
constexpr lxw_col_t ColunaAU = 46;
const char *const FormatoNumero = "#,##0.00";
const char *const FormatoData = "dd/mm/yyyy";

// The sheet's headings differ from the text export's column names in three places: the weight
// and the height here, the sample quantities' in the quantity list (the difference of VE).
QString tituloPlanilha(int campo)
{
    static const QHash<int, QString> proprios = {
        {14, QStringLiteral("Peso (Kg)")},
        {15, QStringLiteral("Altura (m)")},
    };
    return proprios.value(campo, camposExportacao()[campo].planilha);
}

// Excel fits a column to the widest shown text; a text turned 90 degrees is one line high.
constexpr double LarguraTextoVirado = 3;

class Planilha
{
public:
    explicit Planilha(const QString &arquivo)
        : m_arquivo(arquivo.toLocal8Bit()), m_livro(workbook_new(m_arquivo.constData()))
    {
    }
    ~Planilha()
    {
        if (m_livro && !m_fechado)
            workbook_close(m_livro); // frees it; the temporary folder goes anyway
    }
    Planilha(const Planilha &) = delete;
    Planilha &operator=(const Planilha &) = delete;

    bool iniciar(const QString &nomeFolha)
    {
        if (!m_livro)
            return falhar(LXW_ERROR_CREATING_TMPFILE);
        m_folha = workbook_add_worksheet(m_livro, nomeFolha.toUtf8().constData());
        if (!m_folha)
            return falhar(LXW_ERROR_MEMORY_MALLOC_FAILED);
        m_tituloVirado = formato(true, true, true);
        m_tituloCentro = formato(true, true, false);
        m_negrito = formato(true, false, false);
        m_numero = workbook_add_format(m_livro);
        m_data = workbook_add_format(m_livro);
        if (!m_tituloVirado || !m_tituloCentro || !m_negrito || !m_numero || !m_data)
            return falhar(LXW_ERROR_MEMORY_MALLOC_FAILED);
        format_set_num_format(m_numero, FormatoNumero);
        format_set_num_format(m_data, FormatoData);
        return true;
    }

    lxw_format *tituloVirado() const { return m_tituloVirado; }
    lxw_format *tituloCentro() const { return m_tituloCentro; }
    lxw_format *negrito() const { return m_negrito; }
    lxw_format *numeroFormatado() const { return m_numero; }

    bool texto(lxw_row_t l, lxw_col_t c, const QString &t, lxw_format *f = nullptr)
    {
        if (t.isEmpty())
            return vazio(l, c, f);
        medir(c, f == m_tituloVirado ? LarguraTextoVirado : largura(t, f));
        return ok(worksheet_write_string(m_folha, l, c, t.toUtf8().constData(), f));
    }
    // A number; a value that is not finite is written as its text (a workbook cannot hold it).
    bool numero(lxw_row_t l, lxw_col_t c, double v, lxw_format *f = nullptr)
    {
        if (!std::isfinite(v))
            return texto(l, c, Formato::geral(v), f);
        medir(c, largura(f == m_numero ? Formato::numero(v, 2) : Formato::geral(v), f));
        return ok(worksheet_write_number(m_folha, l, c, v, f));
    }
    bool data(lxw_row_t l, lxw_col_t c, const QDate &d)
    {
        if (!d.isValid())
            return true;
        if (d.year() < 1900 || d.year() > 9999) // outside the workbook's calendar
            return texto(l, c, Formato::data(d));
        lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
        medir(c, largura(Formato::data(d), m_data));
        return ok(worksheet_write_datetime(m_folha, l, c, &dt, m_data));
    }
    // An empty cell that carries the format of its range.
    bool vazio(lxw_row_t l, lxw_col_t c, lxw_format *f)
    {
        return !f || ok(worksheet_write_blank(m_folha, l, c, f));
    }
    bool vazios(lxw_row_t l, lxw_col_t primeira, lxw_col_t ultima, lxw_format *f)
    {
        for (lxw_col_t c = primeira; c <= ultima; ++c)
            if (!vazio(l, c, f))
                return false;
        return true;
    }

    // Columns A..AE as wide as their widest text.
    bool ajustarLarguras()
    {
        for (lxw_col_t c = 0; c <= ColunaAE; ++c)
            if (m_larguras.contains(c) &&
                !ok(worksheet_set_column(m_folha, c, c, m_larguras.value(c), nullptr)))
                return false;
        return true;
    }

    bool fechar()
    {
        m_fechado = true;
        return ok(workbook_close(m_livro));
    }
    QString erro() const { return m_erro; }

private:
    lxw_format *formato(bool negrito, bool centro, bool virado)
    {
        lxw_format *f = workbook_add_format(m_livro);
        if (!f)
            return nullptr;
        if (negrito)
            format_set_bold(f);
        if (centro)
            format_set_align(f, LXW_ALIGN_CENTER);
        if (virado)
            format_set_rotation(f, 90);
        return f;
    }
    double largura(const QString &t, lxw_format *f) const
    {
        // Characters of the default font, a tenth more for bold, and the cell's margins.
        const bool negrito = f == m_tituloCentro || f == m_negrito || f == m_tituloVirado;
        return std::min(255.0, t.size() * (negrito ? 1.1 : 1.0) + 1.5);
    }
    void medir(lxw_col_t c, double l)
    {
        if (c <= ColunaAE)
            m_larguras[c] = std::max(m_larguras.value(c, 0.0), l);
    }
    bool ok(lxw_error e) { return e == LXW_NO_ERROR || falhar(e); }
    bool falhar(lxw_error e)
    {
        if (m_erro.isEmpty())
            m_erro = QString::fromUtf8(lxw_strerror(e));
        return false;
    }

    QByteArray m_arquivo;
    lxw_workbook *m_livro = nullptr;
    lxw_worksheet *m_folha = nullptr;
    lxw_format *m_tituloVirado = nullptr, *m_tituloCentro = nullptr, *m_negrito = nullptr;
    lxw_format *m_numero = nullptr, *m_data = nullptr;
    QHash<lxw_col_t, double> m_larguras;
    bool m_fechado = false;
    QString m_erro;
};

// Row 1 and row 3: the evaluation's 22 headings and values.
bool escreverAvaliacao(Planilha &p, const AvMestreLinha &linha)
{
    for (int campo = 1; campo <= CampoObs; ++campo) {
        const lxw_col_t c = lxw_col_t(campo - 1);
        lxw_format *f = c <= ColunaT ? p.tituloVirado() : c == ColunaU ? p.negrito() : nullptr;
        if (!p.texto(LinhaTitulos, c, tituloPlanilha(campo), f))
            return false;
        const QVariant v = linha.valor(camposExportacao()[campo].fonte);
        if (v.isNull())
            continue;
        bool ok = true;
        switch (camposExportacao()[campo].tipo) {
        case TipoValor::Inteiro:
        case TipoValor::Numero:
            ok = p.numero(LinhaValores, c, v.toDouble());
            break;
        case TipoValor::Data:
            ok = p.data(LinhaValores, c, v.toDate());
            break;
        default:
            ok = p.texto(LinhaValores, c, v.toString());
        }
        if (!ok)
            return false;
    }
    // Row 2 is empty but carries the formats of A1:T2 (centred, bold) and A1:U2 (bold).
    return p.vazios(LinhaTitulos + 1, 0, ColunaT, p.tituloCentro()) &&
           p.vazio(LinhaTitulos + 1, ColunaU, p.negrito());
}

// The sample fields of the ergometer in column order.
QList<int> camposAmostraPlanilha(bool ciclo)
{
    QList<int> r;
    for (int i = TituloDados + 1; i < NumCamposExportacao; ++i)
        if (campoDoErgometro(i, ciclo))
            r << i;
    return r;
}

// Rows 5 and 6: names and units, A5:AE6 bold and centred, row 5 turned.
bool escreverTitulosAmostras(Planilha &p, const QList<int> &campos, bool ciclo)
{
    for (qsizetype k = 0; k < campos.size(); ++k) {
        const lxw_col_t c = lxw_col_t(k);
        if (!p.texto(LinhaTitulosAmostras, c, tituloPlanilha(campos[k]), p.tituloVirado()) ||
            !p.texto(LinhaUnidadesAmostras, c, unidadeCampo(campos[k], ciclo), p.tituloCentro()))
            return false;
    }
    const lxw_col_t depois = lxw_col_t(campos.size());
    return p.vazios(LinhaTitulosAmostras, depois, ColunaAE, p.tituloVirado()) &&
           p.vazios(LinhaUnidadesAmostras, depois, ColunaAE, p.tituloCentro());
}

bool escreverAmostra(Planilha &p, lxw_row_t l, const TAmostra &a, const QList<int> &campos)
{
    for (qsizetype k = 0; k < campos.size(); ++k) {
        const lxw_col_t c = lxw_col_t(k);
        lxw_format *f = c >= ColunaC ? p.numeroFormatado() : nullptr;
        const int campo = campos[k];
        const bool ok = camposExportacao()[campo].tipo == TipoValor::MinutosSegundos
                            ? p.texto(l, c, textoValorAmostra(campo, a), f)
                            : p.numero(l, c, valorAmostra(campo, a), f);
        if (!ok)
            return false;
    }
    return p.vazios(l, lxw_col_t(std::max<qsizetype>(campos.size(), ColunaC)), ColunaAU,
                    p.numeroFormatado());
}
} // namespace

QString nomePlanilha(int avaliacao)
{
    return QStringLiteral("Avaliação ") + QString::number(avaliacao);
}

QString exportarPlanilha(const AvMestreLinha &linha, const QList<TAmostra> &amostras,
                         const QString &arquivo, const QString &arquivoBanco,
                         const Progresso &progresso)
{
    auto avancar = [&](int posicao) {
        if (progresso)
            progresso(posicao);
    };
    // libxlsxwriter writes the whole file at once under a name of its own; its bytes then go
    // into place by the one safe path of every output file.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        return mensagemFalhaGravacao(arquivo, pasta.errorString());
    const QString temporario = pasta.filePath(QStringLiteral("planilha.xlsx"));
    QString erro;
    {
        Planilha p(temporario);
        const bool ciclo = avaliacaoCiclo(linha);
        const QList<int> campos = camposAmostraPlanilha(ciclo);
        // Each cell gets its range's formats as it is written, so the steps that format a
        // range (progress 10 and 20) finish together with the cells before them.
        bool ok = p.iniciar(nomePlanilha(linha.Avaliacao)) && escreverAvaliacao(p, linha);
        if (ok) {
            avancar(5);
            avancar(10);
            ok = escreverTitulosAmostras(p, campos, ciclo);
        }
        int posicao = 20;
        if (ok) {
            avancar(15);
            avancar(posicao);
        }
        for (qsizetype i = 0; ok && i < amostras.size(); ++i) {
            ok = escreverAmostra(p, PrimeiraLinhaAmostra + lxw_row_t(i), amostras[i], campos);
            avancar(++posicao);
        }
        ok = ok && p.ajustarLarguras() && p.fechar();
        if (!ok)
            erro = p.erro();
    }
    if (!erro.isEmpty())
        return mensagemFalhaGravacao(arquivo, erro);

    QFile pronto(temporario);
    if (!pronto.open(QIODevice::ReadOnly))
        return mensagemFalhaGravacao(arquivo, pronto.errorString());
    const QByteArray conteudo = pronto.readAll();
    if (pronto.error() != QFileDevice::NoError)
        return mensagemFalhaGravacao(arquivo, pronto.errorString());
    erro = gravarArquivoSaida(arquivo, arquivoBanco, conteudo);
    if (erro.isEmpty())
        avancar(totalProgresso(int(amostras.size())));
    return erro;
}
