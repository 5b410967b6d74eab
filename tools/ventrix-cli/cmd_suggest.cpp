// ventrix-cli suggest: the two ventilatory breaks the suggestion finds in a stored evaluation
// (testrun/limiar_sugerido.h), one line each, "lv1: amostra=K tempo=mm:ss fc=BPM incerteza=S"
// and "lv2: ..." (S whole seconds), or "lv1: sem limiar"; with --json one object,
// {"lv1": {"amostra": K, "tempo": SECONDS, "fc": BPM, "incerteza": S} or null, "lv2": ...}.
// Exit code 1 when neither break is found. Nothing is stored.
#include "cli.h"
#include "core/format.h"
#include "data/carga_avaliacao.h"
#include "data/data_module.h"
#include "testrun/limiar_sugerido.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <memory>

namespace
{
const QString Uso = QStringLiteral("suggest --evaluation N [--json]");

QString linha(const char *nome, const QuebraSugerida &q)
{
    if (!q.encontrada)
        return QStringLiteral("%1: ").arg(QLatin1String(nome)) + SemLimiar;
    return QStringLiteral("%1: amostra=%2 tempo=%3 fc=%4 incerteza=%5")
        .arg(QLatin1String(nome))
        .arg(q.amostra)
        .arg(Formato::minutosSegundos(q.tempoTotal))
        .arg(q.fc)
        .arg(q.incerteza);
}

QJsonValue json(const QuebraSugerida &q)
{
    if (!q.encontrada)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("amostra"), q.amostra},
                       {QStringLiteral("tempo"), q.tempoTotal},
                       {QStringLiteral("fc"), int(q.fc)},
                       {QStringLiteral("incerteza"), q.incerteza}};
}

int sugerir(const CliContext &c)
{
    if (!c.args.contains(QStringLiteral("--evaluation"))) {
        cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + Uso);
        return 2;
    }
    const auto avaliacao =
        cliIntOption(c.args, QStringLiteral("--evaluation"), 0, 1, std::numeric_limits<int>::max());
    if (!avaliacao)
        return 2;
    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;
    // An evaluation with more samples than a record holds is refused, as the browser and the
    // re-analysis refuse it.
    auto dados = std::make_unique<TDados>();
    const CargaAvaliacao carga = CarregarAvaliacao(*dm, *avaliacao, *dados);
    if (!carga.ok()) {
        cliError(QString(carga.erro).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return 1;
    }

    const SugestaoLimiar s = SugerirLimiar(*dados);
    if (cliFlag(c.args, QStringLiteral("--json"))) {
        const QJsonObject o{{QStringLiteral("lv1"), json(s.lv1)},
                            {QStringLiteral("lv2"), json(s.lv2())}};
        cliPrint(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    } else {
        cliPrint(linha("lv1", s.lv1));
        cliPrint(linha("lv2", s.lv2()));
    }
    return s.lv1.encontrada || s.encontrada ? 0 : 1;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("suggest"), Uso,
        QStringLiteral("sugere as duas quebras da ventilação da avaliação N (LV1 e LV2): amostra, "
                       "tempo, FC e incerteza em segundos, ou \"sem limiar\"; saída 1 sem "
                       "nenhuma; --json: um objeto JSON"),
        CliArgumentos{
            {{QStringLiteral("--evaluation"), QStringLiteral("N")}, {QStringLiteral("--json")}}},
        sugerir);
