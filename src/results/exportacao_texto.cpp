/*
 * Turns one evaluation, or a batch of evaluations, into delimited text lines and writes them as
 * Windows-1252 bytes with CR LF endings. percorrerExportacao drives the single export: it builds
 * the header texts with montarCabecalhos and hands each line to a callback while reporting
 * progress. linhasExportacaoTexto uses that callback to collect the lines in memory, and
 * exportarTexto uses it to send them to a GravadorLinhas. Both exports check the selected text
 * values with verificarTextos, so a character without a Windows-1252 byte stops the export with a
 * message. Because GravadorLinhas puts the file in place only in concluir, a stopped export leaves
 * nothing under the output name. Cells pass through textoSemFormula and celulaDelimitada, and the
 * separator is chosen from the file name.
 */
#include "results/exportacao_texto.h"

#include "core/arquivo_saida.h"
#include "core/format.h"
#include "data/data_module.h"
#include "data/records.h"

#include <algorithm>

namespace
{
const QChar Tab = QLatin1Char('\t');
const QChar PontoVirgula = QLatin1Char(';');
const QChar Aspas = QLatin1Char('"');
const QByteArray FimDeLinha = QByteArrayLiteral("\r\n");

// Windows-1252 bytes 0x80..0x9F. Five bytes have no character of their own; they stand for the
// C1 control characters of the same number, as the Windows and WHATWG tables map them.
constexpr char16_t Cp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// ASCII and 0xA0..0xFF keep their own value; any other code point is searched in Cp1252Alto, and a
// match at index k becomes byte 0x80 + k (index 3 gives 0x83). Lone surrogates and code points
// above 0xFF that are not in the table give nullopt.
std::optional<char> byteWindows1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    const auto *fim = std::end(Cp1252Alto);
    const auto *p = std::find(std::begin(Cp1252Alto), fim, c);
    if (p == fim)
        return std::nullopt;
    return char(0x80 + (p - std::begin(Cp1252Alto)));
}

// The code point is shown in upper-case hex padded to at least four digits, so 0x3A9 prints as
// 03A9 and 0x1F600 as 1F600.
QString mensagemSemWindows1252(const QString &campo, int avaliacao, char32_t c)
{
    return QStringLiteral("O campo \"%1\" da avaliação %2 contém o caractere \"%3\" (U+%4), que "
                          "não existe no código de caracteres do arquivo texto (Windows-1252).\n"
                          "Nada foi gravado. Corrija o texto ou exporte para uma planilha "
                          "(.xlsx), que guarda qualquer caractere.")
        .arg(campo)
        .arg(avaliacao)
        .arg(QString::fromUcs4(&c, 1))
        .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// The first selected text value of the evaluation without a Windows-1252 form, as the
// operator's message; empty when every one has one.
QString verificarTextos(const AvMestreLinha &linha, const ExportFlags &flags)
{
    const auto &campos = camposExportacao();
    // Only selected evaluation-level fields are checked here; sample values are not.
    for (int i = 0; i < NumCamposExportacao; ++i) {
        if (!flags[i] || campos[i].nivel != NivelCampo::Avaliacao)
            continue;
        char32_t c = 0;
        if (!paraWindows1252(textoValorAvaliacao(i, linha), &c))
            return mensagemSemWindows1252(campos[i].coluna, linha.Avaliacao, c);
    }
    return {};
}

// Writes Windows-1252 lines ended by CR LF to the output file, in blocks of about 64 KiB (the
// file is unbuffered; a batch has hundreds of thousands of lines); every write checked. The file
// is put in place only by concluir().
class GravadorLinhas
{
public:
    GravadorLinhas(const QString &arquivo, const QString &arquivoBanco)
        : m_arquivo(arquivo, arquivoBanco)
    {
    }
    bool abrir() { return m_arquivo.abrir(); }
    bool escrever(const QString &linha)
    {
        char32_t c = 0;
        std::optional<QByteArray> bytes = paraWindows1252(linha, &c);
        if (!bytes) { // the values were checked before; a line is never written changed
            m_mensagem = QStringLiteral("O caractere U+%1 não existe no código de caracteres do "
                                        "arquivo texto (Windows-1252). Nada foi gravado.")
                             .arg(QString::number(uint(c), 16).toUpper());
            return false;
        }
        // A line is never split across writes. The block goes to the file once it reaches
        // TamanhoBloco, so a single write can exceed 64 KiB by up to one line.
        m_bloco.append(*bytes).append(FimDeLinha);
        return m_bloco.size() < TamanhoBloco || esvaziar();
    }
    // The remaining partial block must be flushed before ArquivoSaida puts the file in place, or
    // the last lines would be lost.
    bool concluir() { return esvaziar() && m_arquivo.concluir(); }
    // After a failure: why, for the operator. Until concluir() nothing has the file's name.
    QString mensagem() const { return m_mensagem.isEmpty() ? m_arquivo.erro() : m_mensagem; }

private:
    static constexpr qsizetype TamanhoBloco = 64 * 1024;
    // The block is cleared even when the write fails; callers stop at the first false.
    bool esvaziar()
    {
        const bool ok = m_arquivo.escrever(m_bloco);
        m_bloco.clear();
        return ok;
    }

    ArquivoSaida m_arquivo;
    QByteArray m_bloco;
    QString m_mensagem;
};

void removerSeparadorFinal(QString &texto, QChar separador)
{
    if (texto.endsWith(separador))
        texto.chop(1);
}

// An evaluation-level value as its cell: a text value kept from being a formula, then quoted
// when it must be.
QString celulaAvaliacao(int i, const AvMestreLinha &linha, QChar sep)
{
    // Only Texto fields get the formula guard, so a negative number keeps its leading minus. Every
    // value is then quoted if it needs it.
    const QString valor = textoValorAvaliacao(i, linha);
    return celulaDelimitada(
        camposExportacao()[i].tipo == TipoValor::Texto ? textoSemFormula(valor) : valor, sep);
}

bool ehAvaliacao(int i)
{
    return camposExportacao()[i].nivel == NivelCampo::Avaliacao;
}

bool ehAmostra(int i)
{
    return camposExportacao()[i].nivel == NivelCampo::Amostra;
}

// The four header texts and the lines of one evaluation, built as the steps of the export say.
struct TextoAvaliacao {
    QString nomesAvaliacao, unidadesAvaliacao, valoresAvaliacao;
    QString nomesAmostras, unidadesAmostras;
};

TextoAvaliacao montarCabecalhos(const AvMestreLinha &linha, const ExportFlags &flags, QChar sep)
{
    const bool ciclo = avaliacaoCiclo(linha);
    const auto &campos = camposExportacao();
    TextoAvaliacao t;
    for (int i = 1; i < NumCamposExportacao; ++i) {
        if (!flags[i])
            continue;
        if (ehAvaliacao(i)) {
            t.nomesAvaliacao += campos[i].coluna + sep;
            if (i != CampoObs)
                t.unidadesAvaliacao += sep;
            t.valoresAvaliacao += celulaAvaliacao(i, linha, sep);
            if (i != CampoObs)
                t.valoresAvaliacao += sep;
        } else if (ehAmostra(i)) {
            t.nomesAmostras += campos[i].coluna + sep;
            t.unidadesAmostras += unidadeCampo(i, ciclo) + sep;
        }
    }
    // Each piece was appended as value then separator, so each text may end with one separator too
    // many, which is dropped here: names A and B give "A;B;" and then "A;B".
    for (QString *s : {&t.nomesAvaliacao, &t.unidadesAvaliacao, &t.valoresAvaliacao,
                       &t.nomesAmostras, &t.unidadesAmostras})
        removerSeparadorFinal(*s, sep);
    return t;
}

QString linhaAmostra(const TAmostra &a, const ExportFlags &flags, QChar sep)
{
    QString r;
    // The caller has already narrowed the flags to the evaluation's ergometer, so fields of the
    // other ergometer add no empty cells here.
    for (int i = TituloDados + 1; i < NumCamposExportacao; ++i)
        if (flags[i])
            r += textoValorAmostra(i, a) + sep;
    removerSeparadorFinal(r, sep);
    return r;
}

// Runs the export's steps, handing each line to `escrever` and the progress to `progresso`.
bool percorrerExportacao(const AvMestreLinha &linha, const QList<TAmostra> &amostras,
                         const ExportFlags &flagsEscolhidos, QChar sep,
                         const std::function<bool(const QString &)> &escrever,
                         const Progresso &progresso)
{
    // Fields of the other ergometer are removed before any text is built, so the sample headings
    // and the sample lines use the same columns.
    const ExportFlags flags = restringirAoErgometro(flagsEscolhidos, avaliacaoCiclo(linha));
    const TextoAvaliacao t = montarCabecalhos(linha, flags, sep);
    int posicao = 0;
    auto avancar = [&](int ate) {
        posicao = ate;
        if (progresso)
            progresso(posicao);
    };

    // With no evaluation field chosen, the names and units lines are not written, and neither is
    // the blank line before the sample headings.
    const bool linhasAvaliacao = !t.nomesAvaliacao.isEmpty();
    if (linhasAvaliacao && !(escrever(t.nomesAvaliacao) && escrever(t.unidadesAvaliacao)))
        return false;
    avancar(5);
    const bool valores = !t.valoresAvaliacao.isEmpty();
    if (valores && !escrever(t.valoresAvaliacao))
        return false;
    avancar(10);
    // With no sample field, progress jumps straight to where the sample loop would have ended (20
    // plus one per sample).
    if (t.nomesAmostras.isEmpty()) {
        avancar(20 + int(amostras.size()));
        return true;
    }
    // The blank line between the evaluation block and the sample headings appears only when that
    // block produced a line.
    if ((linhasAvaliacao || valores) && !escrever(QString()))
        return false;
    if (!escrever(t.nomesAmostras) || !escrever(t.unidadesAmostras))
        return false;
    avancar(20);
    // With 3 samples, progress goes 5, 10, 20, 21, 22, 23, and exportarTexto then reports 28. An
    // empty sample line is not written but still advances progress.
    for (const TAmostra &a : amostras) {
        const QString l = linhaAmostra(a, flags, sep);
        if (!l.isEmpty() && !escrever(l))
            return false;
        avancar(posicao + 1);
    }
    return true;
}
} // namespace

QChar separadorExportacao(const QString &arquivo)
{
    // The last slash of either kind marks where the name starts, so a dot in a folder name is not
    // taken as the extension. "dados.txt" gives a tab; "a.txt/dados" and "dados.TXT" give a
    // semicolon, since the comparison is case-sensitive.
    const qsizetype barra =
        std::max(arquivo.lastIndexOf(QLatin1Char('/')), arquivo.lastIndexOf(QLatin1Char('\\')));
    const qsizetype ponto = arquivo.lastIndexOf(QLatin1Char('.'));
    const bool txt = ponto > barra && arquivo.mid(ponto) == QLatin1String(".txt");
    return txt ? Tab : PontoVirgula;
}

std::optional<QByteArray> paraWindows1252(QStringView texto, char32_t *invalido)
{
    QByteArray r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        char32_t c = texto[i].unicode();
        // A surrogate pair becomes one code point and uses both units. A lone surrogate is looked
        // up as it is and fails.
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), texto[++i].unicode());
        const std::optional<char> b = byteWindows1252(c);
        if (!b) {
            // The first character without a byte is reported through invalido, when given, and the
            // partial result is discarded.
            if (invalido)
                *invalido = c;
            return std::nullopt;
        }
        r.append(*b);
    }
    return r;
}

QString celulaDelimitada(const QString &valor, QChar separador)
{
    // Quoting is needed for the separator, CR, LF or a quote; inner quotes are doubled, so a;b"c
    // with ';' becomes "a;b""c".
    const bool aspas = valor.contains(separador) || valor.contains(QLatin1Char('\r')) ||
                       valor.contains(QLatin1Char('\n')) || valor.contains(Aspas);
    if (!aspas)
        return valor;
    QString r = valor;
    r.replace(Aspas, QStringLiteral("\"\""));
    return Aspas + r + Aspas;
}

QString textoSemFormula(const QString &valor)
{
    // A value starting with one of these characters gets an apostrophe in front, so a spreadsheet
    // reads it as text: "=1+1" becomes "'=1+1". An empty value comes back unchanged.
    static const QString inicioDeFormula = QStringLiteral("=+-@\t\r");
    if (valor.isEmpty() || !inicioDeFormula.contains(valor.front()))
        return valor;
    return QLatin1Char('\'') + valor;
}

QStringList linhasExportacaoTexto(const AvMestreLinha &linha, const QList<TAmostra> &amostras,
                                  const ExportFlags &flags, QChar separador)
{
    QStringList r;
    // The callback never fails, so every line is collected, and no progress is reported.
    percorrerExportacao(linha, amostras, flags, separador,
                        [&r](const QString &l) {
                            r << l;
                            return true;
                        },
                        {});
    return r;
}

QString exportarTexto(const AvMestreLinha &linha, const QList<TAmostra> &amostras,
                      const ExportFlags &flags, const QString &arquivo, const QString &arquivoBanco,
                      const Progresso &progresso)
{
    // The texts are checked before the output file is opened, so a refused character returns its
    // message without touching any file.
    const QString semForma = verificarTextos(linha, flags);
    if (!semForma.isEmpty())
        return semForma;
    const QChar sep = separadorExportacao(arquivo);
    GravadorLinhas gravador(arquivo, arquivoBanco);
    // The chain stops at the first failure, and concluir runs only after every line was accepted.
    const bool ok =
        gravador.abrir() &&
        percorrerExportacao(
            linha, amostras, flags, sep,
            [&gravador](const QString &l) { return gravador.escrever(l); }, progresso) &&
        gravador.concluir();
    if (!ok)
        return gravador.mensagem();
    if (progresso)
        progresso(totalProgresso(int(amostras.size())));
    return {};
}

// ---- batch ----------------------------------------------------------------------------------

namespace
{
// A field's heading in the batch table: its column name and unit. A unit that differs between
// the ergometers (the load) shows both, as the chooser's unadapted list text does; the time is a
// number of seconds.
QString cabecalhoCampoLote(int i)
{
    const CampoExportacao &c = camposExportacao()[i];
    // A time field X is headed "X (s)". A field with the same unit U on both ergometers is headed
    // "X U", or just "X" when it has no unit.
    if (c.tipo == TipoValor::MinutosSegundos)
        return c.coluna + QStringLiteral(" (s)");
    const QString unidade = unidadeCampo(i, true);
    if (unidade != unidadeCampo(i, false))
        return c.textoLista;
    return unidade.isEmpty() ? c.coluna : c.coluna + QLatin1Char(' ') + unidade;
}
} // namespace

QString textoValorAmostraLote(int indice, const TAmostra &amostra)
{
    // A MinutosSegundos field becomes its plain number of seconds instead of mm:ss text. Indices
    // outside the field list go to textoValorAmostra unchanged.
    if (indice >= 0 && indice < NumCamposExportacao &&
        camposExportacao()[indice].tipo == TipoValor::MinutosSegundos)
        return Formato::geral(valorAmostra(indice, amostra));
    return textoValorAmostra(indice, amostra);
}

QStringList cabecalhoLote(const ExportFlags &flags)
{
    QStringList r;
    // Index 0 and title-level fields give no column.
    for (int i = 1; i < NumCamposExportacao; ++i)
        if (flags[i] && camposExportacao()[i].nivel != NivelCampo::Titulo)
            r << cabecalhoCampoLote(i);
    return r;
}

ResultadoLote exportarLote(const TfrmDM &dm, const QList<AvMestreLinha> &avaliacoes,
                           const ExportFlags &flags, const QString &arquivo,
                           const std::function<void(int)> &lidas)
{
    const QChar sep = separadorExportacao(arquivo);
    QList<int> camposAvaliacao, camposAmostra;
    for (int i = 1; i < NumCamposExportacao; ++i) {
        if (flags[i] && ehAvaliacao(i))
            camposAvaliacao << i;
        else if (flags[i] && ehAmostra(i))
            camposAmostra << i;
    }
    ResultadoLote r;
    GravadorLinhas gravador(arquivo, dm.arquivoBanco());
    auto falhou = [&](const QString &mensagem) {
        r.mensagem = mensagem.isEmpty() ? gravador.mensagem() : mensagem;
        return r;
    };
    if (!gravador.abrir() || !gravador.escrever(cabecalhoLote(flags).join(sep)))
        return falhou({});
    for (const AvMestreLinha &linha : avaliacoes) {
        // Texts are checked as each evaluation is reached; a failure here stops the batch before
        // concluir, so the lines already written get no file name.
        if (const QString m = verificarTextos(linha, flags); !m.isEmpty())
            return falhou(m);
        const QList<TAmostra> amostras = dm.amostras(linha.Avaliacao);
        if (!dm.ultimoErro().isEmpty())
            return falhou(dm.ultimoErro());
        const bool ciclo = avaliacaoCiclo(linha);
        QStringList prefixo;
        for (int i : camposAvaliacao)
            prefixo << celulaAvaliacao(i, linha, sep);
        const QString inicio = prefixo.join(sep);
        // The separator between the evaluation part and the sample part appears only when both
        // parts exist, so a row never starts or ends with an extra one.
        const QString juncao =
            !camposAvaliacao.isEmpty() && !camposAmostra.isEmpty() ? QString(sep) : QString();
        // Sample cells keep their separators even when empty (no sample, or a field of the other
        // ergometer), so the columns stay aligned: with two sample fields and no sample, the row
        // ends with one bare separator.
        auto escreverLinha = [&](const TAmostra *a) {
            QString l = inicio + juncao;
            for (qsizetype k = 0; k < camposAmostra.size(); ++k) {
                const int i = camposAmostra[k];
                if (k > 0)
                    l += sep;
                if (a && campoDoErgometro(i, ciclo))
                    l += textoValorAmostraLote(i, *a);
            }
            // r.linhas is counted before the write, so it includes a row whose write failed.
            ++r.linhas;
            return gravador.escrever(l);
        };
        // An evaluation without samples gets one row only when evaluation fields are chosen;
        // otherwise it adds no row but is still counted in r.avaliacoes.
        if (amostras.isEmpty() && !camposAvaliacao.isEmpty() && !escreverLinha(nullptr))
            return falhou({});
        for (const TAmostra &a : amostras)
            if (!escreverLinha(&a))
                return falhou({});
        ++r.avaliacoes;
        if (lidas)
            lidas(r.avaliacoes);
    }
    // Writes the last block and only then puts the file in place.
    if (!gravador.concluir())
        return falhou({});
    r.ok = true;
    return r;
}
