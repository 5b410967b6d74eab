// ventrix-cli suggest: the suggested threshold of a stored evaluation, as the threshold editor
// shows it (testrun/limiar_sugerido.h): "amostra=K tempo=mm:ss fc=BPM confianca=X", or
// "sem limiar" with exit code 1 when the ventilation shows no clear threshold. Nothing is stored.
#include "cli.h"
#include "core/format.h"
#include "data/carga_avaliacao.h"
#include "data/data_module.h"
#include "testrun/limiar_sugerido.h"

#include <limits>
#include <memory>

namespace
{
const QString Uso = QStringLiteral("suggest --evaluation N");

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
    if (!s.encontrada) {
        cliPrint(SemLimiar);
        return 1;
    }
    cliPrint(QStringLiteral("amostra=%1 tempo=%2 fc=%3 confianca=%4")
                 .arg(s.amostra)
                 .arg(Formato::minutosSegundos(s.tempoTotal))
                 .arg(s.fc)
                 .arg(QString::asprintf("%.2f", s.confianca)));
    return 0;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("suggest"), Uso,
        QStringLiteral("sugere o limiar da avaliação N pela curva da ventilação: amostra, tempo, "
                       "FC e confiança (0 a 1), ou \"sem limiar\" (saída 1)"),
        CliArgumentos{{{QStringLiteral("--evaluation"), QStringLiteral("N")}}}, sugerir);
