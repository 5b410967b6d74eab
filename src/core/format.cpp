/*
 * Formats numbers and dates as text with a decimal comma and a '.' thousands separator, and parses
 * dates back. There are two rounding paths. The printf patterns go through formatar, which parses
 * each conversion into a Conversao and passes it to converterF or converterD; these round the
 * exact binary value through std::to_chars. Masks, numero and geral go through fixo15, which cuts
 * the value to 15 significant digits and rounds that decimal text half away from zero into a Fixo.
 * A mask is split by secoes, each section is parsed by analisar into a Mascara, and aplicar lays a
 * Fixo into it.
 */
#include "core/format.h"

#include "core/data_hora.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace Formato
{
namespace
{
// In the output, Virgula is the decimal separator and Ponto the thousands separator; in mask
// syntax the roles are swapped ('.' marks the decimal point, ',' asks for grouping).
const QChar Virgula = QLatin1Char(',');
const QChar Ponto = QLatin1Char('.');

// A non-negative number split into integer digits (no leading zeros, empty for 0) and exactly
// `decimais` fraction digits.
struct Fixo {
    bool negativo = false;
    std::string inteiro;
    std::string fracao;
    // Also true when both strings are empty, which is how fixo15 returns a zero with no decimals.
    bool zero() const
    {
        return inteiro.find_first_not_of('0') == std::string::npos &&
               fracao.find_first_not_of('0') == std::string::npos;
    }
};

// Caps the decimals of fixo15 and the precision of converterF.
constexpr int MaxDecimais = 40;

// 15 significant digits, then half away from zero at `decimais` places.
Fixo fixo15(double valor, int decimais)
{
    decimais = std::clamp(decimais, 0, MaxDecimais);
    Fixo r;
    // signbit sees -0.0 as negative; every zero result clears the sign again further down.
    r.negativo = std::signbit(valor);
    const double abs = std::fabs(valor);
    if (abs == 0) {
        r.fracao.assign(decimais, '0');
        r.negativo = false;
        return r;
    }
    char buf[64];
    // Scientific notation with 14 digits after the point gives exactly 15 significant digits:
    // 1234.5 becomes "1.23450000000000e+03", so digitos is "123450000000000" and the exponent is
    // 3.
    auto res = std::to_chars(buf, buf + sizeof buf, abs, std::chars_format::scientific, 14);
    std::string texto(buf, res.ptr);
    const auto e = texto.find('e');
    std::string digitos;
    for (size_t i = 0; i < e; ++i)
        if (texto[i] != '.')
            digitos += texto[i];
    // For 0.0123 the exponent is -2, so p is -1: the first significant digit sits one place after
    // the point.
    int p = std::atoi(texto.c_str() + e + 1) + 1; // digits before the decimal point
    // With 1234.5 and 2 decimals, k = 4 + 2 = 6 and mantidos is "123450"; with 0.0123 and 3
    // decimals, k = -1 + 3 = 2 and mantidos is "12".
    const int k = p + decimais;                   // digits kept
    std::string mantidos;
    if (k > 0) {
        mantidos = digitos.substr(0, std::min<size_t>(k, digitos.size()));
        // Pads with zeros when more digits are kept than the 15 available, e.g. 1e20 with 0
        // decimals.
        mantidos.resize(k, '0');
    }
    // proximo is the first dropped digit; past the 15th it is '0', so no rounding happens there.
    const char proximo = (k >= 0 && k < int(digitos.size())) ? digitos[k] : '0';
    // Carry from the right: for 9.96 with 1 decimal, mantidos "99" with proximo '6' becomes "00"
    // and then "100" with p = 2, giving "10" and "0". For 0.06 with 1 decimal, k is 0 and mantidos
    // is empty, so only the '1' is inserted and p becomes 0.
    if (k >= 0 && proximo >= '5') {
        int i = int(mantidos.size()) - 1;
        while (i >= 0 && mantidos[i] == '9')
            mantidos[i--] = '0';
        if (i >= 0) {
            ++mantidos[i];
        } else {
            mantidos.insert(mantidos.begin(), '1');
            ++p;
        }
    }
    // k < 0 means the value is below a tenth of the last kept place (0.001 with 1 decimal gives p
    // = -2, k = -1); like an empty mantidos, this rounds to zero with no sign.
    if (k < 0 || mantidos.empty()) {
        r.fracao.assign(decimais, '0');
        r.negativo = false;
        return r;
    }
    if (p > 0) {
        r.inteiro = mantidos.substr(0, p);
        r.fracao = mantidos.substr(p);
    } else {
        // When p <= 0, -p zeros lead the fraction: 0.0123 with 3 decimals gives "0" + "12" =
        // "012".
        r.fracao = std::string(-p, '0') + mantidos;
    }
    // Puts the integer part in the documented form: no leading zeros, and empty when it is zero.
    const auto nz = r.inteiro.find_first_not_of('0');
    r.inteiro = nz == std::string::npos ? std::string() : r.inteiro.substr(nz);
    if (r.zero())
        r.negativo = false;
    return r;
}

// Puts a Ponto before each group of three digits counted from the right: "1234567" gives
// "1.234.567"; empty input gives an empty string.
QString agrupar(const std::string &inteiro)
{
    QString r;
    const int n = int(inteiro.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            r += Ponto;
        r += QLatin1Char(inteiro[i]);
    }
    return r;
}

// Only for non-finite input: NaN gives "NAN", negative infinity "-INF", anything else "INF".
QString naoFinito(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---- printf patterns ----

// One conversion of a printf pattern ("%-06.2f"): flags, width, precision and type.
struct Conversao {
    bool esquerda = false; // '-'
    bool zeros = false;    // '0'
    bool sinal = false;    // '+'
    int largura = 0;
    // -1 means the pattern gave no precision.
    int precisao = -1;
    char tipo = 0;
};

// Pads up to largura. '-' takes precedence over '0', and zeros go after a leading sign, so "-5" at
// width 4 becomes "-005"; otherwise the padding is leading spaces.
QString preencher(const Conversao &e, QString corpo)
{
    const int falta = e.largura - int(corpo.size());
    if (falta <= 0)
        return corpo;
    if (e.esquerda)
        return corpo + QString(falta, QLatin1Char(' '));
    if (e.zeros) {
        const int pos =
            (corpo.startsWith(QLatin1Char('-')) || corpo.startsWith(QLatin1Char('+'))) ? 1 : 0;
        corpo.insert(pos, QString(falta, QLatin1Char('0')));
        return corpo;
    }
    return QString(falta, QLatin1Char(' ')) + corpo;
}

QString sinalDe(bool negativo, const Conversao &e)
{
    return negativo ? QStringLiteral("-") : (e.sinal ? QStringLiteral("+") : QString());
}

QString converterF(double v, const Conversao &e)
{
    if (!std::isfinite(v))
        return preencher(e, naoFinito(v));
    // With no precision the default is 2 decimals; the result is limited to 0..MaxDecimais.
    const int prec = std::clamp(e.precisao < 0 ? 2 : e.precisao, 0, MaxDecimais);
    // Room for the largest double in fixed notation (309 integer digits) plus 40 decimals and the
    // point.
    char buf[400];
    // Only the magnitude is formatted; the sign is added afterwards through sinalDe.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, prec);
    if (res.ec != std::errc())
        return preencher(e, naoFinito(v));
    QString corpo = QString::fromLatin1(buf, int(res.ptr - buf));
    corpo.replace(Ponto, Virgula);
    // A value that rounds to all zeros, such as -0.001 with "%.2f", shows "0,00" with no minus
    // sign.
    bool tudoZero = true;
    for (QChar c : corpo)
        if (c.isDigit() && c != QLatin1Char('0'))
            tudoZero = false;
    return preencher(e, sinalDe(v < 0 && !tudoZero, e) + corpo);
}

QString converterD(long long v, const Conversao &e)
{
    // The negation is done in unsigned arithmetic, so the most negative long long does not
    // overflow.
    QString digitos = QString::number(v < 0 ? -(unsigned long long)v : (unsigned long long)v);
    // Precision is a minimum digit count: "%2.2d" with 7 gives "07".
    if (e.precisao > digitos.size())
        digitos.prepend(QString(e.precisao - digitos.size(), QLatin1Char('0')));
    Conversao semZeros = e;
    if (e.precisao >= 0)
        semZeros.zeros = false; // as in C, a precision disables zero padding
    return preencher(semZeros, sinalDe(v < 0, e) + digitos);
}

// Literal characters are copied and "%%" gives "%". Flags, width and precision are then read, and
// only f, d and u reach `converter`. For any other type, the text from '%' up to the type
// character is copied, and that character is copied as a literal on the next pass, so "%x" stays
// "%x". A null pattern gives an empty string.
template <typename F> QString formatar(const char *padrao, F converter)
{
    QString r;
    if (!padrao)
        return r;
    for (const char *c = padrao; *c;) {
        if (*c != '%') {
            r += QLatin1Char(*c++);
            continue;
        }
        const char *inicio = c++;
        if (*c == '%') {
            r += QLatin1Char('%');
            ++c;
            continue;
        }
        Conversao e;
        for (;; ++c) {
            if (*c == '-')
                e.esquerda = true;
            else if (*c == '0')
                e.zeros = true;
            else if (*c == '+')
                e.sinal = true;
            else
                break;
        }
        while (*c >= '0' && *c <= '9')
            e.largura = e.largura * 10 + (*c++ - '0');
        if (*c == '.') {
            ++c;
            e.precisao = 0;
            while (*c >= '0' && *c <= '9')
                e.precisao = e.precisao * 10 + (*c++ - '0');
        }
        // The width is capped at 400 characters.
        e.largura = std::min(e.largura, 400);
        e.tipo = *c;
        // 'u' is handled exactly like 'd', sign included.
        if (e.tipo == 'f' || e.tipo == 'd' || e.tipo == 'u') {
            r += converter(e);
            ++c;
        } else { // unknown conversion: shown as written
            r += QString::fromLatin1(inicio, int(c - inicio));
        }
    }
    return r;
}

// NaN gives 0. Magnitudes from 9.2e18 on saturate so that llround stays within range, the lowest
// result being one above the minimum; other values round half away from zero.
long long paraInteiro(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2e18)
        return std::numeric_limits<long long>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<long long>::min() + 1;
    return std::llround(v);
}

// ---- masks ----

struct Mascara {
    QString prefixo, sufixo;
    // Counted from the first '0' on, '#' included: "#00" gives 2 and "0#" gives 2.
    int inteirosMin = 0; // forced integer digits
    // The position of the last '0' after the point: "0.0#" gives 1 and "0.#0" gives 2.
    int decimaisMin = 0; // forced decimals ('0' after the point)
    int decimaisMax = 0; // all placeholders after the point
    bool milhar = false; // ',' in the integer part
    bool temDigitos = false;
};

// Quoted text (an unclosed quote runs to the end) and other characters build up literal text. What
// comes before the first placeholder becomes the prefix, what follows the last becomes the suffix,
// and what lies in between is dropped. A second '.' or a ',' after the point counts as a literal.
Mascara analisar(const QString &secao)
{
    Mascara m;
    bool aposPonto = false, primeiroZero = false;
    int placeholdersInt = 0, posUltimoZeroDec = 0, decimais = 0;
    QString literal;
    for (int i = 0; i < secao.size(); ++i) {
        const QChar c = secao[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int fim = secao.indexOf(c, i + 1);
            const int ate = fim < 0 ? int(secao.size()) : fim;
            literal += secao.mid(i + 1, ate - i - 1);
            i = ate;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!m.temDigitos)
                m.prefixo = literal;
            m.temDigitos = true;
            literal.clear(); // literals between placeholders are not placed
            if (aposPonto) {
                ++decimais;
                if (c == QLatin1Char('0'))
                    posUltimoZeroDec = decimais;
            } else {
                if (c == QLatin1Char('0'))
                    primeiroZero = true;
                if (primeiroZero)
                    ++m.inteirosMin;
                ++placeholdersInt;
            }
        } else if (c == Ponto && !aposPonto && m.temDigitos) {
            aposPonto = true;
        } else if (c == Ponto && !aposPonto) {
            aposPonto = true;
            m.prefixo = literal;
            literal.clear();
            m.temDigitos = true;
        } else if (c == Virgula && !aposPonto) {
            m.milhar = true;
        } else {
            literal += c;
        }
    }
    m.sufixo = literal;
    m.decimaisMax = decimais;
    m.decimaisMin = posUltimoZeroDec;
    return m;
}

// Splits on ';' outside quotes and keeps the quotes for analisar. There is always at least one
// section: "a;b;" gives "a", "b" and "".
QStringList secoes(const QString &mask)
{
    QStringList r;
    QString atual;
    QChar aspas;
    for (QChar c : mask) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspas = c;
        } else if (c == QLatin1Char(';')) {
            r << atual;
            atual.clear();
            continue;
        }
        atual += c;
    }
    r << atual;
    return r;
}

// Zero-pads the integer to inteirosMin and trims trailing fraction zeros down to decimaisMin. With
// "#,##0.00" and 1234.5, "1234" and "50" give "1.234,50". With no forced integer digit, a zero
// integer prints nothing: "#.00" with 0.5 gives ",50". The sign goes after the prefix.
QString aplicar(const Mascara &m, const Fixo &f, bool comSinal)
{
    std::string inteiro = f.inteiro;
    if (int(inteiro.size()) < m.inteirosMin)
        inteiro.insert(0, m.inteirosMin - inteiro.size(), '0');
    std::string fracao = f.fracao;
    while (int(fracao.size()) > m.decimaisMin && !fracao.empty() && fracao.back() == '0')
        fracao.pop_back();
    QString corpo = m.milhar ? agrupar(inteiro) : QString::fromLatin1(inteiro);
    if (!fracao.empty())
        corpo += Virgula + QString::fromLatin1(fracao);
    return m.prefixo + (comSinal && f.negativo ? QStringLiteral("-") : QString()) + corpo +
           m.sufixo;
}
} // namespace

// For d and u the double is rounded to an integer through paraInteiro; for f its exact binary
// value is rounded by converterF.
QString printf(const char *pattern, double value)
{
    return formatar(pattern, [&](const Conversao &e) {
        return e.tipo == 'f' ? converterF(value, e) : converterD(paraInteiro(value), e);
    });
}

QString printf(const char *pattern, int value)
{
    return formatar(pattern, [&](const Conversao &e) {
        return e.tipo == 'f' ? converterF(value, e) : converterD(value, e);
    });
}

// Removes the blanks that the width padding added.
QString printfTrim(const char *pattern, double value)
{
    return printf(pattern, value).trimmed();
}

// An empty integer part is shown as "0". numero(0.5, 0) rounds the digit '5' up to "1", and
// numero(-0.4, 0) gives "0" with no sign.
QString numero(double value, int decimais)
{
    if (!std::isfinite(value))
        return naoFinito(value);
    const Fixo f = fixo15(value, decimais);
    QString r = f.negativo ? QStringLiteral("-") : QString();
    r += agrupar(f.inteiro.empty() ? std::string("0") : f.inteiro);
    if (!f.fracao.empty())
        r += Virgula + QString::fromLatin1(f.fracao);
    return r;
}

// Keeps 15 significant digits and drops trailing zeros. 0.1+0.2 reads "3.00000000000000e-01" and
// gives "0,3"; 123.45 has exponent 2, so three integer digits give "123,45"; 100 keeps only the
// digit "1" and is padded back to "100".
QString geral(double value)
{
    if (!std::isfinite(value))
        return naoFinito(value);
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string texto(buf, res.ptr);
    const auto e = texto.find('e');
    int expoente = std::atoi(texto.c_str() + e + 1);
    std::string digitos;
    for (size_t i = 0; i < e; ++i)
        if (texto[i] != '.')
            digitos += texto[i];
    while (digitos.size() > 1 && digitos.back() == '0')
        digitos.pop_back();
    QString r = value < 0 ? QStringLiteral("-") : QString();
    // Exponent form: 1.5e-7 gives "1,5E-7".
    if (expoente >= 15 || expoente < -5) {
        r += QLatin1Char(digitos[0]);
        if (digitos.size() > 1)
            r += Virgula + QString::fromLatin1(digitos.substr(1));
        return r + QLatin1Char('E') + QString::number(expoente);
    }
    if (expoente < 0) {
        r += QStringLiteral("0,") + QString(-expoente - 1, QLatin1Char('0')) +
             QString::fromLatin1(digitos);
    } else {
        const int nInt = expoente + 1;
        if (int(digitos.size()) <= nInt) {
            r += QString::fromLatin1(digitos) +
                 QString(nInt - int(digitos.size()), QLatin1Char('0'));
        } else {
            r += QString::fromLatin1(digitos.substr(0, nInt)) + Virgula +
                 QString::fromLatin1(digitos.substr(nInt));
        }
    }
    return r;
}

// The first section covers every value unless another applies. The second covers negatives and
// supplies its own sign, so comSinal is cleared. The third covers values that round to zero at the
// first section's decimals: "0;-0;zero" with 0.3 gives "zero", shown from an exact 0. An empty
// second or third section falls back to the first.
QString mascara(const QString &mask, double value)
{
    if (!std::isfinite(value))
        return naoFinito(value);
    const QStringList s = secoes(mask);
    Mascara m = analisar(s[0]);
    // Only a wholly empty mask falls back to geral; text without placeholders prints its literals
    // at the return below.
    if (!m.temDigitos && s.size() == 1 && s[0].isEmpty())
        return geral(value);
    Fixo f = fixo15(value, m.decimaisMax);
    bool comSinal = true;
    if (f.zero() && s.size() >= 3 && !s[2].isEmpty()) {
        m = analisar(s[2]);
        f = fixo15(0, m.decimaisMax);
    } else if (f.negativo && s.size() >= 2 && !s[1].isEmpty()) {
        m = analisar(s[1]);
        f = fixo15(-value, m.decimaisMax);
        comSinal = false;
    }
    if (!m.temDigitos)
        return m.prefixo + m.sufixo;
    return aplicar(m, f, comSinal);
}

// The absolute value is taken in long long, so the most negative int can be negated; more than 99
// minutes just widens the field: -75 gives "-01:15".
QString minutosSegundos(int segundos)
{
    const long long s = std::llabs(static_cast<long long>(segundos));
    QString r = printf("%2.2d:", int(s / 60)) + printf("%2.2d", int(s % 60));
    return segundos < 0 ? QStringLiteral("-") + r : r;
}

// A value outside the supported range gives an empty string.
QString data(double diasDesde1899)
{
    return data(paraData(diasDesde1899));
}

QString data(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Accepts 1–2 digit day and month and a 2- or 4-digit year. A two-digit year gets the current year
// / 100 * 100 added. An impossible day such as 31/02 fails the QDate validity check.
std::optional<QDate> lerData(const QString &texto)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const auto m = re.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int ano = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        ano += QDate::currentDate().year() / 100 * 100;
    const QDate d(ano, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

} // namespace Formato
