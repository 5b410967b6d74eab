#include "results/ui/exportacao_consulta.h"

#include "core/messages.h"
#include "data/data_module.h"
#include "results/exportacao_planilha.h"
#include "results/exportacao_texto.h"
#include "results/ui/frm_exportar_campos.h"
#include "testrun/ui/prog_bar.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QUrl>
#include <memory>
#include <optional>

namespace
{
const QString FiltroTabulado = QStringLiteral("Arquivo de Texto (tabulado) (*.txt)");
const QString FiltroSeparado = QStringLiteral("Arquivo de Texto (separado por vígula) (*.csv)");
const QString FiltroPlanilha = QStringLiteral("Arquivos do Microsoft Excel (*.xlsx)");

// The file dialog of an export: Qt's own everywhere, so that a type change can set the typed
// name's extension; it asks before replacing a file.
void prepararDialogo(QFileDialog *dlg, const QString &nome, const QStringList &filtros)
{
    dlg->setOption(QFileDialog::DontUseNativeDialog);
    dlg->setAcceptMode(QFileDialog::AcceptSave);
    dlg->setFileMode(QFileDialog::AnyFile);
    dlg->setNameFilters(filtros);
    dlg->selectNameFilter(filtros.constFirst());
    dlg->setDefaultSuffix(QFileInfo(nome).suffix());
    dlg->selectFile(nome);
    // The browser's one dialog serves both exports: only this export's rule stays connected.
    QObject::disconnect(dlg, &QFileDialog::filterSelected, nullptr, nullptr);
    QObject::connect(dlg, &QFileDialog::filterSelected, dlg, [dlg](const QString &filtro) {
        const QString extensao = filtro.section(QStringLiteral("*."), -1).chopped(1);
        dlg->setDefaultSuffix(extensao);
        auto *campo = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (campo && !campo->text().isEmpty())
            campo->setText(QFileInfo(campo->text()).completeBaseName() + '.' + extensao);
    });
}

// The browser's save dialog, or one of our own in `pasta`, prepared by `preparar`; the chosen
// file, nothing when the operator gave up.
std::optional<QString> escolherArquivo(const AmbienteExportacao &a, int avaliacao,
                                       void (*preparar)(QFileDialog *, int))
{
    std::unique_ptr<QFileDialog> proprio;
    QFileDialog *dlg = a.dSalvar;
    if (!dlg) {
        proprio = std::make_unique<QFileDialog>(a.janela);
        proprio->setObjectName(QStringLiteral("dSalvar"));
        proprio->setDirectory(a.pasta);
        proprio->setSizeGripEnabled(true);
        dlg = proprio.get();
    }
    preparar(dlg, avaliacao);
    if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty())
        return std::nullopt;
    return dlg->selectedFiles().constFirst();
}

// The browser's state during an export, given back on every way out.
class Exportando
{
public:
    explicit Exportando(const AmbienteExportacao &a) : m_a(a)
    {
        if (m_a.exportando)
            m_a.exportando(true);
    }
    ~Exportando()
    {
        if (m_a.progresso && m_mostrou) {
            m_a.progresso->hide();
            m_a.progresso->setWindowTitle(m_tituloAntes); // the window serves other work too
        }
        if (m_a.exportando)
            m_a.exportando(false);
    }
    Exportando(const Exportando &) = delete;
    Exportando &operator=(const Exportando &) = delete;

    // Shows the progress window over `amostras` samples; the returned function moves its bar.
    Progresso mostrarProgresso(int amostras)
    {
        TfrmProgBar *p = m_a.progresso;
        if (!p)
            return {};
        m_mostrou = true;
        m_tituloAntes = p->windowTitle();
        p->setWindowTitle(QStringLiteral("Exportando..."));
        p->pbProgBar()->setRange(0, totalProgresso(amostras));
        p->definirProgresso(0);
        p->show();
        return [p](int posicao) { p->definirProgresso(posicao); };
    }

private:
    const AmbienteExportacao &m_a;
    bool m_mostrou = false;
    QString m_tituloAntes;
};

// The evaluation's row and samples; nullopt after the error box when they cannot be read.
struct Lida {
    AvMestreLinha linha;
    QList<TAmostra> amostras;
};
std::optional<Lida> lerAvaliacao(const AmbienteExportacao &a, int numero)
{
    std::optional<AvMestreLinha> linha = a.dm->avaliacao(numero);
    if (!linha) {
        Messages::error(a.dm->ultimoErro().isEmpty()
                            ? QStringLiteral("Avaliação %1 não encontrada.").arg(numero)
                            : a.dm->ultimoErro(),
                        a.janela);
        return std::nullopt;
    }
    QList<TAmostra> amostras = a.dm->amostras(numero);
    if (!a.dm->ultimoErro().isEmpty()) {
        Messages::error(a.dm->ultimoErro(), a.janela);
        return std::nullopt;
    }
    return Lida{std::move(*linha), std::move(amostras)};
}

bool concluir(const AmbienteExportacao &a, const QString &erro)
{
    if (!erro.isEmpty())
        Messages::error(erro, a.janela);
    return erro.isEmpty();
}

bool abrirNoDesktop(const QString &caminho)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
}

// The end of an export that wrote `arquivo`: where it is, and its folder on request. `nota`
// follows on a line of its own.
void avisarExportado(const AmbienteExportacao &a, const QString &arquivo, const QString &nota = {})
{
    QString texto = mensagemExportado(arquivo);
    if (!nota.isEmpty())
        texto += QLatin1Char('\n') + nota;
    const QStringList botoes = {BotaoAbrirPasta, QStringLiteral("OK")};
    if (Messages::escolhaInformacao(texto, botoes, 1, a.janela) != 0)
        return;
    const QString pasta = QFileInfo(arquivo).absolutePath();
    if (!(a.abrirPasta ? a.abrirPasta(pasta) : abrirNoDesktop(pasta)))
        Messages::error(QStringLiteral("Não foi possível abrir a pasta %1.")
                            .arg(QDir::toNativeSeparators(pasta)),
                        a.janela);
}

// The text export up to its file; the chosen file when it was written.
std::optional<QString> gravarTexto(const AmbienteExportacao &a, int avaliacao)
{
    Exportando estado(a);
    const std::optional<Lida> lida = lerAvaliacao(a, avaliacao);
    if (!lida)
        return std::nullopt;
    const std::optional<ExportFlags> flags =
        TfrmExportarCampos::escolher(a.janela, avaliacaoCiclo(lida->linha));
    if (!flags)
        return std::nullopt;
    const std::optional<QString> arquivo =
        escolherArquivo(a, avaliacao, &prepararDialogoExportarTexto);
    if (!arquivo)
        return std::nullopt;
    const Progresso progresso = estado.mostrarProgresso(int(lida->amostras.size()));
    if (!concluir(a, exportarTexto(lida->linha, lida->amostras, *flags, *arquivo,
                                   a.dm->arquivoBanco(), progresso)))
        return std::nullopt;
    return arquivo;
}

// The spreadsheet export up to its file; the chosen file when it was written.
std::optional<QString> gravarPlanilha(const AmbienteExportacao &a, int avaliacao)
{
    Exportando estado(a);
    const std::optional<QString> arquivo =
        escolherArquivo(a, avaliacao, &prepararDialogoExportarPlanilha);
    if (!arquivo)
        return std::nullopt;
    const std::optional<Lida> lida = lerAvaliacao(a, avaliacao);
    if (!lida)
        return std::nullopt;
    const Progresso progresso = estado.mostrarProgresso(int(lida->amostras.size()));
    if (!concluir(a, exportarPlanilha(lida->linha, lida->amostras, *arquivo, a.dm->arquivoBanco(),
                                      progresso)))
        return std::nullopt;
    return arquivo;
}
} // namespace

QString mensagemExportado(const QString &arquivo)
{
    return QStringLiteral("Exportado para %1").arg(QDir::toNativeSeparators(arquivo));
}

void prepararDialogoExportarTexto(QFileDialog *dlg, int avaliacao)
{
    prepararDialogo(dlg, QStringLiteral("Ventrix60-Avaliação%1.txt").arg(avaliacao),
                    {FiltroTabulado, FiltroSeparado});
}

void prepararDialogoExportarPlanilha(QFileDialog *dlg, int avaliacao)
{
    prepararDialogo(dlg, QStringLiteral("Ventrix-Avaliação%1.xlsx").arg(avaliacao),
                    {FiltroPlanilha});
}

bool exportarTextoDaConsulta(const AmbienteExportacao &a, int avaliacao)
{
    // The message comes once the browser has its normal state back.
    const std::optional<QString> arquivo = gravarTexto(a, avaliacao);
    if (!arquivo)
        return false;
    avisarExportado(a, *arquivo);
    return true;
}

bool exportarPlanilhaDaConsulta(const AmbienteExportacao &a, int avaliacao)
{
    const std::optional<QString> arquivo = gravarPlanilha(a, avaliacao);
    if (!arquivo)
        return false;
    // The workbook is opened as before; the message tells where it is whether a spreadsheet
    // program took it or not.
    const bool aberta = a.abrirPlanilha ? a.abrirPlanilha(*arquivo) : abrirNoDesktop(*arquivo);
    avisarExportado(a, *arquivo,
                    aberta ? QString()
                           : QStringLiteral("Nenhum programa de planilhas pôde abri-lo."));
    return true;
}
