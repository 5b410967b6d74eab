#include "results/exportacao_planilha.h"

#include "core/arquivo_saida.h"
#include "core/format.h"
#include "core/settings.h"
#include "data/data_module.h"
#include "data/records.h"
#include "results/exportacao_campos.h"
#include "results/exportacao_texto.h"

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

// How a workbook is written: the sheet of one evaluation keeps its cells in memory (its ranges are
// formatted cell by cell); a batch table writes its rows one after the other to a temporary file
// as they come (libxlsxwriter's constant memory), so its size is bounded by the disk only.
enum class ModoPlanilha { Memoria, Linhas };

lxw_workbook *novoLivro(const QByteArray &arquivo, ModoPlanilha modo)
{
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = modo == ModoPlanilha::Linhas ? LXW_TRUE : LXW_FALSE;
    return workbook_new_opt(arquivo.constData(), &opcoes);
}

class Planilha
{
public:
    explicit Planilha(const QString &arquivo, ModoPlanilha modo = ModoPlanilha::Memoria,
                      lxw_col_t ultimaColunaAjustada = ColunaAE)
        : m_arquivo(arquivo.toLocal8Bit()), m_livro(novoLivro(m_arquivo, modo)),
          m_ultimaColunaAjustada(ultimaColunaAjustada)
    {
    }
    ~Planilha()
    {
        if (m_livro && !m_fechado)
            workbook_close(m_livro); // frees it; the temporary folder goes anyway
    }
    Planilha(const Planilha &) = delete;
    Planilha &operator=(const Planilha &) = delete;

    bool iniciar(const QString &nomeFolha, const MetadadosPlanilha &metadados)
    {
        if (!m_livro)
            return falhar(LXW_ERROR_CREATING_TMPFILE);
        if (!definirPropriedades(metadados))
            return false;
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

    // The first `linhas` rows stay in view while the sheet scrolls.
    bool congelarLinhas(lxw_row_t linhas)
    {
        worksheet_freeze_panes(m_folha, linhas, 0);
        return true;
    }

    // Columns A..AE (a batch table: every column) as wide as their widest text.
    bool ajustarLarguras()
    {
        for (lxw_col_t c = 0; c <= m_ultimaColunaAjustada; ++c)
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
    // The document properties: the laboratory as author and company, the export's time as the
    // creation date (also the date of the workbook's parts in its zip container).
    bool definirPropriedades(const MetadadosPlanilha &m)
    {
        m_titulo = m.titulo.toUtf8();
        m_laboratorio = m.laboratorio.toUtf8();
        lxw_doc_properties p{};
        p.title = m_titulo.isEmpty() ? nullptr : m_titulo.data();
        p.author = m_laboratorio.isEmpty() ? nullptr : m_laboratorio.data();
        p.company = p.author;
        const qint64 segundos = m.criada.isValid() ? m.criada.toSecsSinceEpoch() : 0;
        // Before 1980 a zip container cannot date its parts; 0 lets the library take the time.
        p.created = segundos >= 315532800 ? time_t(segundos) : time_t(0);
        return ok(workbook_set_properties(m_livro, &p));
    }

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
        if (c <= m_ultimaColunaAjustada)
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
    lxw_col_t m_ultimaColunaAjustada;
    QByteArray m_titulo, m_laboratorio; // the properties' texts live as long as the workbook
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
const QString TituloExportacao = QStringLiteral("Ventrix - ");

quint16 lerU16(const QByteArray &b, qsizetype i)
{
    return quint16(quint8(b[i]) | quint8(b[i + 1]) << 8);
}
quint32 lerU32(const QByteArray &b, qsizetype i)
{
    return quint32(lerU16(b, i)) | quint32(lerU16(b, i + 2)) << 16;
}
void gravarU16(QByteArray &b, qsizetype i, quint16 v)
{
    b[i] = char(v & 0xFF);
    b[i + 1] = char(v >> 8);
}

// libxlsxwriter dates every part of the zip container 1 January 1980. Gives each part (its
// local header and its central directory entry) the workbook's creation time instead, in the
// local time a zip stores. A container not laid out as expected is left as it is.
void datarPartesZip(QByteArray &zip, const QDateTime &quando)
{
    const QDateTime local = quando.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (!local.isValid() || d.year() < 1980 || d.year() > 2107)
        return;
    const quint16 data = quint16((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const quint16 hora = quint16(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
    // End of central directory: 22 bytes, no comment (libxlsxwriter writes none).
    const qsizetype fim = zip.size() - 22;
    if (fim < 0 || lerU32(zip, fim) != 0x06054b50)
        return;
    const quint32 entradas = lerU16(zip, fim + 10);
    qsizetype pos = lerU32(zip, fim + 16);
    for (quint32 n = 0; n < entradas; ++n) {
        if (pos < 0 || pos + 46 > fim || lerU32(zip, pos) != 0x02014b50)
            return;
        const qsizetype parte = lerU32(zip, pos + 42);
        if (parte + 30 > pos || lerU32(zip, parte) != 0x04034b50)
            return;
        gravarU16(zip, pos + 12, hora);
        gravarU16(zip, pos + 14, data);
        gravarU16(zip, parte + 10, hora);
        gravarU16(zip, parte + 12, data);
        pos += 46 + lerU16(zip, pos + 28) + lerU16(zip, pos + 30) + lerU16(zip, pos + 32);
    }
}

// Puts the workbook libxlsxwriter wrote under a name of its own in place, its parts dated
// `criada`, through the output file opened (and its target checked) before the workbook was
// begun.
QString entregar(ArquivoSaida &saida, const QString &temporario, const QString &arquivo,
                 const QDateTime &criada)
{
    QFile pronto(temporario);
    if (!pronto.open(QIODevice::ReadOnly))
        return mensagemFalhaGravacao(arquivo, pronto.errorString());
    QByteArray conteudo = pronto.readAll();
    if (pronto.error() != QFileDevice::NoError)
        return mensagemFalhaGravacao(arquivo, pronto.errorString());
    datarPartesZip(conteudo, criada);
    if (!saida.escrever(conteudo) || !saida.concluir())
        return saida.erro();
    return {};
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
    ArquivoSaida saida(arquivo, arquivoBanco);
    if (!saida.abrir())
        return saida.erro();
    QTemporaryDir pasta;
    if (!pasta.isValid())
        return mensagemFalhaGravacao(arquivo, pasta.errorString());
    const QString temporario = pasta.filePath(QStringLiteral("planilha.xlsx"));
    QString erro;
    MetadadosPlanilha metadados = metadadosPlanilha();
    metadados.titulo = TituloExportacao + nomePlanilha(linha.Avaliacao);
    {
        Planilha p(temporario);
        const bool ciclo = avaliacaoCiclo(linha);
        const QList<int> campos = camposAmostraPlanilha(ciclo);
        // Each cell gets its range's formats as it is written, so the steps that format a
        // range (progress 10 and 20) finish together with the cells before them.
        bool ok =
            p.iniciar(nomePlanilha(linha.Avaliacao), metadados) && escreverAvaliacao(p, linha);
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
    erro = entregar(saida, temporario, arquivo, metadados.criada);
    if (erro.isEmpty())
        avancar(totalProgresso(int(amostras.size())));
    return erro;
}

MetadadosPlanilha metadadosPlanilha()
{
    MetadadosPlanilha m;
    m.laboratorio = Settings::lerLaboratorio();
    m.criada = QDateTime::currentDateTime();
    return m;
}

// ---- batch ----------------------------------------------------------------------------------

namespace
{
// The rows a sheet holds: the header and 1 048 575 data rows.
constexpr qint64 LinhasDadosPlanilha = 1048575;

// One batch value as its typed cell; a value without a number (an empty date or a person's field
// of a person that no longer exists) stays an empty cell.
bool celulaAvaliacao(Planilha &p, lxw_row_t l, lxw_col_t c, int campo, const AvMestreLinha &linha)
{
    const CampoExportacao &def = camposExportacao()[campo];
    const QVariant v = linha.valor(def.fonte);
    if (v.isNull())
        return true;
    switch (def.tipo) {
    case TipoValor::Inteiro:
    case TipoValor::Numero:
        return p.numero(l, c, v.toDouble());
    case TipoValor::Data:
        return p.data(l, c, v.toDate());
    default:
        return p.texto(l, c, v.toString());
    }
}
} // namespace

ResultadoLote exportarLotePlanilha(const TfrmDM &dm, const QList<AvMestreLinha> &avaliacoes,
                                   const ExportFlags &flags, const QString &arquivo,
                                   const std::function<void(int)> &lidas)
{
    ResultadoLote r;
    QList<int> camposAvaliacao, camposAmostra;
    for (int i = 1; i < NumCamposExportacao; ++i) {
        if (!flags[i])
            continue;
        if (camposExportacao()[i].nivel == NivelCampo::Avaliacao)
            camposAvaliacao << i;
        else if (camposExportacao()[i].nivel == NivelCampo::Amostra)
            camposAmostra << i;
    }
    const QStringList cabecalho = cabecalhoLote(flags);
    if (cabecalho.isEmpty()) {
        r.mensagem = QStringLiteral("Nenhum campo escolhido para exportar.");
        return r;
    }
    ArquivoSaida saida(arquivo, dm.arquivoBanco());
    if (!saida.abrir()) {
        r.mensagem = saida.erro();
        return r;
    }
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        r.mensagem = mensagemFalhaGravacao(arquivo, pasta.errorString());
        return r;
    }
    const QString temporario = pasta.filePath(QStringLiteral("tabela.xlsx"));
    MetadadosPlanilha metadados = metadadosPlanilha();
    metadados.titulo = TituloExportacao + QStringLiteral("Avaliações");
    {
        Planilha p(temporario, ModoPlanilha::Linhas, lxw_col_t(cabecalho.size() - 1));
        auto falhou = [&](const QString &mensagem) {
            r.mensagem = mensagem.isEmpty() ? mensagemFalhaGravacao(arquivo, p.erro()) : mensagem;
            r.linhas = 0;
            r.avaliacoes = 0;
            return r;
        };
        if (!p.iniciar(QStringLiteral("Avaliações"), metadados) || !p.congelarLinhas(1))
            return falhou({});
        for (qsizetype k = 0; k < cabecalho.size(); ++k)
            if (!p.texto(0, lxw_col_t(k), cabecalho[k], p.negrito()))
                return falhou({});
        const lxw_col_t inicioAmostras = lxw_col_t(camposAvaliacao.size());
        for (const AvMestreLinha &linha : avaliacoes) {
            const QList<TAmostra> amostras = dm.amostras(linha.Avaliacao);
            if (!dm.ultimoErro().isEmpty())
                return falhou(dm.ultimoErro());
            const qint64 novas =
                amostras.isEmpty() ? (camposAvaliacao.isEmpty() ? 0 : 1) : amostras.size();
            if (r.linhas + novas > LinhasDadosPlanilha)
                return falhou(QStringLiteral("A tabela passa das %1 linhas que uma planilha "
                                             "comporta. Nada foi gravado. Restrinja os critérios "
                                             "ou exporte para um arquivo .csv.")
                                  .arg(LinhasDadosPlanilha));
            const bool ciclo = avaliacaoCiclo(linha);
            auto escreverLinha = [&](const TAmostra *a) {
                const lxw_row_t l = lxw_row_t(++r.linhas);
                for (qsizetype k = 0; k < camposAvaliacao.size(); ++k)
                    if (!celulaAvaliacao(p, l, lxw_col_t(k), camposAvaliacao[k], linha))
                        return false;
                for (qsizetype k = 0; a && k < camposAmostra.size(); ++k) {
                    const int i = camposAmostra[k];
                    if (campoDoErgometro(i, ciclo) &&
                        !p.numero(l, inicioAmostras + lxw_col_t(k), valorAmostra(i, *a)))
                        return false;
                }
                return true;
            };
            if (amostras.isEmpty() && !camposAvaliacao.isEmpty() && !escreverLinha(nullptr))
                return falhou({});
            for (const TAmostra &a : amostras)
                if (!escreverLinha(&a))
                    return falhou({});
            ++r.avaliacoes;
            if (lidas)
                lidas(r.avaliacoes);
        }
        if (!p.ajustarLarguras() || !p.fechar())
            return falhou({});
    }
    r.mensagem = entregar(saida, temporario, arquivo, metadados.criada);
    if (!r.mensagem.isEmpty()) {
        r.linhas = 0;
        r.avaliacoes = 0;
        return r;
    }
    r.ok = true;
    return r;
}
