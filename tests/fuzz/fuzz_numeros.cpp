// The parsers of typed numbers and dates (Formato::lerNumero, lerInteiro, lerData) and the
// stored date-time values (days since 1899-12-30) read back as dates. A parsed number is finite
// or refused, and is refused exactly when the text is not one number as the rule reads it; a
// whole number fits an int; a date is valid and comes back from its own display text. Any
// double, finite or not, gives a date that is valid or empty, and the number formats never fail
// on it.
//
// The input is the text (UTF-8); its first eight bytes are also taken as a double.
#include "core/data_hora.h"
#include "core/format.h"
#include "fuzz_apoio.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>

namespace
{
void ConferirNumero(const QString &texto)
{
    static const QRegularExpression regra(
        QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][+-]?[0-9]+)?$"));
    const std::optional<double> v = Formato::lerNumero(texto);
    const bool formato = regra.match(texto.trimmed()).hasMatch();
    if (!v) {
        // Refused: not the form, or too large for a double.
        if (formato) {
            bool ok = false;
            const double d =
                QString(texto.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            VX_FUZZ_PROMESSA(!ok || !std::isfinite(d));
        }
        return;
    }
    VX_FUZZ_PROMESSA(std::isfinite(*v));
    VX_FUZZ_PROMESSA(formato);
    // Its own shortest exact text reads back to the same number.
    const std::optional<double> volta = Formato::lerNumero(QString::number(*v, 'g', 17));
    VX_FUZZ_PROMESSA(volta && *volta == *v);
}

void ConferirInteiro(const QString &texto)
{
    static const QRegularExpression regra(QStringLiteral("^[+-]?[0-9]+$"));
    const std::optional<int> v = Formato::lerInteiro(texto);
    if (!v)
        return;
    VX_FUZZ_PROMESSA(regra.match(texto.trimmed()).hasMatch());
    VX_FUZZ_PROMESSA(Formato::lerInteiro(QString::number(*v)) == v);
    const std::optional<double> comoReal = Formato::lerNumero(texto);
    VX_FUZZ_PROMESSA(comoReal && *comoReal == double(*v));
}

void ConferirData(const QString &texto)
{
    const std::optional<QDate> d = Formato::lerData(texto);
    if (!d)
        return;
    VX_FUZZ_PROMESSA(d->isValid());
    const QString exibida = Formato::data(*d);
    if (d->year() >= 1000 && d->year() <= 9999)
        VX_FUZZ_PROMESSA(Formato::lerData(exibida) == d);
    // The stored value of that day reads back as the day.
    VX_FUZZ_PROMESSA(paraData(deData(*d)) == *d);
}

void ConferirValor(double v)
{
    const QDate dia = paraData(v);
    const QDateTime momento = paraDataHora(v);
    if (!std::isfinite(v)) {
        VX_FUZZ_PROMESSA(!dia.isValid() && !momento.isValid());
    } else if (dia.isValid()) {
        VX_FUZZ_PROMESSA(deData(dia) == std::trunc(v));
    }
    if (momento.isValid())
        VX_FUZZ_PROMESSA(std::isfinite(deDataHora(momento)));
    (void)Formato::data(v);
    const QString geral = Formato::geral(v);
    // The display's 15 digits read back within their rounding (at the ends of the double range
    // the rounded text falls outside it: above the largest double, below the smallest normal one).
    if (v == 0 || (std::fabs(v) > 1e-300 && std::fabs(v) < 1e300)) {
        const std::optional<double> volta = Formato::lerNumero(geral);
        VX_FUZZ_PROMESSA(volta.has_value());
        VX_FUZZ_PROMESSA(std::fabs(*volta - v) <= 1e-14 * std::fabs(v));
    }
    (void)Formato::numero(v, 2);
    (void)Formato::mascara(QStringLiteral("#,##0.00"), v);
    (void)Formato::printf("%6.1f", v);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    ConferirNumero(texto);
    ConferirInteiro(texto);
    ConferirData(texto);
    if (tamanho >= sizeof(double)) {
        double v = 0;
        std::memcpy(&v, dados, sizeof v);
        ConferirValor(v);
    }
    return 0;
}
