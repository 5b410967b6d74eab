#include "core/settings.h"

#include "core/format.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <memory>
#include <optional>

namespace Settings
{
namespace
{
const QString Chave = QStringLiteral("Tavrel.Ventrix60");

std::unique_ptr<QSettings> abrir()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + Chave,
                                       QSettings::NativeFormat);
#else
    const QString caminho = localArmazenamento();
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    return std::make_unique<QSettings>(caminho, QSettings::IniFormat);
#endif
}

// The stored spelling of a name that matches `nome` without regard to case, or `nome` itself
// when nothing matches (a new entry keeps the caller's spelling).
QString grafiaExistente(const QStringList &existentes, const QString &nome)
{
    for (const QString &e : existentes)
        if (e.compare(nome, Qt::CaseInsensitive) == 0)
            return e;
    return nome;
}

// Full key ("Secao/Nome") of a value, matched without regard to case.
QString chaveDe(QSettings &s, const QString &secao, const QString &nome)
{
    const QString grupo = grafiaExistente(s.childGroups(), secao);
    s.beginGroup(grupo);
    const QString valor = grafiaExistente(s.childKeys(), nome);
    s.endGroup();
    return grupo + QLatin1Char('/') + valor;
}

std::optional<QString> lerBruto(const QString &secao, const QString &nome)
{
    auto s = abrir();
    const QString chave = chaveDe(*s, secao, nome);
    if (!s->contains(chave))
        return std::nullopt;
    const QVariant valor = s->value(chave);
    // An INI line written by hand with an unquoted comma ("IC=0,5000") comes back split into a
    // list; every value here is one string, so it is joined again.
    if (valor.typeId() == QMetaType::QStringList)
        return valor.toStringList().join(QLatin1Char(','));
    return valor.toString();
}
} // namespace

QString localArmazenamento()
{
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_CURRENT_USER\\") + Chave;
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + Chave + QStringLiteral(".ini");
#endif
}

QString lerTexto(const QString &secao, const QString &nome, const QString &padrao)
{
    return lerBruto(secao, nome).value_or(padrao);
}

void gravarTexto(const QString &secao, const QString &nome, const QString &valor)
{
    auto s = abrir();
    s->setValue(chaveDe(*s, secao, nome), valor);
    s->sync();
}

int lerInteiro(const QString &secao, const QString &nome, int padrao)
{
    const auto texto = lerBruto(secao, nome);
    if (!texto)
        return padrao;
    return Formato::lerInteiro(*texto).value_or(padrao);
}

void gravarInteiro(const QString &secao, const QString &nome, int valor)
{
    gravarTexto(secao, nome, QString::number(valor));
}

bool lerBooleano(const QString &secao, const QString &nome, bool padrao)
{
    return lerInteiro(secao, nome, padrao ? 1 : 0) != 0;
}

void gravarBooleano(const QString &secao, const QString &nome, bool valor)
{
    gravarTexto(secao, nome, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

double lerIC(double padrao)
{
    const auto texto = lerBruto(Secao, Nome::IC);
    if (!texto)
        return padrao;
    return Formato::lerNumero(*texto).value_or(padrao);
}
} // namespace Settings
