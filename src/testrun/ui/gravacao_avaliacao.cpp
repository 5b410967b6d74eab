/*
 * Runs the analyse-and-save sequence of an evaluation together with its windows. analisarEGravar
 * asks the test type through perguntarTipo, runs AnalisarAvaliacao, shows its warnings, and saves
 * through GravarAvaliacaoAnalisada while feeding a progress window created on demand. concluir
 * turns the outcome into a message and closes that window. executar does one run, and
 * executarComRepeticao hands the same run to GravarComRecuperacao. m_progresso outlives a single
 * run, so a repeated run reuses the window, and concluir or the destructor closes it.
 */
#include "testrun/ui/gravacao_avaliacao.h"

#include "core/messages.h"
#include "data/data_module.h"
#include "testrun/avaliacao_corrente.h"
#include "testrun/linha_avaliacao.h"
#include "testrun/ui/prog_bar.h"
#include "testrun/ui/tipo_teste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cmath>

GravacaoAvaliacao::GravacaoAvaliacao(TfrmDM &dm, AvaliacaoCorrente &avaliacao, QWidget *parent)
    : perguntarTipo(&TfrmTipoTeste::perguntar), m_dm(dm), m_avaliacao(avaliacao), m_parent(parent)
{
}

GravacaoAvaliacao::~GravacaoAvaliacao()
{
    fecharProgresso();
}

void GravacaoAvaliacao::progresso(int valor)
{
    // The window is created only when none is open; with WA_DeleteOnClose and the QPointer, a
    // closed window leaves m_progresso null, so the next call builds a new one.
    if (!m_progresso) {
        m_progresso = new TfrmProgBar(m_parent);
        m_progresso->setAttribute(Qt::WA_DeleteOnClose);
        m_progresso->setWindowTitle(TituloProgressoGravacao);
        m_progresso->show();
    }
    m_progresso->definirProgresso(valor);
    // The save runs on this thread: let the window show its progress.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void GravacaoAvaliacao::fecharProgresso()
{
    if (m_progresso)
        m_progresso->close();
    // Cleared explicitly so a later progresso call never reaches a window that was just closed.
    m_progresso = nullptr;
}

ModoGravacao GravacaoAvaliacao::modo() const
{
    return m_avaliacao.ModoEdicao ? ModoGravacao::Substituir(m_avaliacao.LinhaLida)
                                  : ModoGravacao::Nova;
}

std::optional<Gravacao> GravacaoAvaliacao::analisarEGravar(EntradaAnalise entrada)
{
    TDados &dados = m_avaliacao.dados();
    const TProtocolo &protocolo = m_avaliacao.protocolo();

    const std::optional<bool> maximo = perguntarTipo(m_parent);
    // A cancelled question ends the run with nothing and closes any progress window left open by
    // an earlier run.
    if (!maximo) {
        fecharProgresso();
        return std::nullopt;
    }
    entrada.maximo = *maximo;
    const ResultadoAnalise resultado = AnalisarAvaliacao(dados, protocolo, entrada);
    for (const QString &aviso : resultado.avisos)
        Messages::warning(aviso, m_parent);

    // A repeated save keeps the progress window of the first run.
    m_avaliacao.RepetirGravacao = false;
    progresso(10);

    const int n = dados.NumAmostras;
    return GravarAvaliacaoAnalisada(m_dm, dados, protocolo, resultado, modo(), [&](int i) {
        // Samples saved map onto the bar minus 10: with n = 200 and i = 100, 50 − 10 gives 40;
        // max(n, 1) keeps a run with no samples from dividing by zero.
        progresso(int(std::nearbyint(i * 100.0 / std::max(n, 1))) - 10);
    });
}

bool GravacaoAvaliacao::concluir(std::optional<Gravacao> gravacao)
{
    // Set before the null check, so a cancelled run clears the flag left by an earlier one.
    m_alterada = gravacao == ResultadoGravacao::Alterada;
    if (!gravacao) // cancelled; the progress window is closed
        return false;
    if (*gravacao == ResultadoGravacao::Gravada) {
        progresso(100);
        // Holds the full bar on screen for 100 ms before the window closes.
        QThread::msleep(100);
        fecharProgresso();
        Messages::information(MensagemAvaliacaoSalva(gravacao->avaliacao), m_parent);
        return true;
    }
    fecharProgresso();
    Messages::error(m_dm.ultimoErro(), m_parent);
    return false;
}

bool GravacaoAvaliacao::executar(const EntradaAnalise &entrada)
{
    return concluir(analisarEGravar(entrada));
}

bool GravacaoAvaliacao::executarComRepeticao(const EntradaAnalise &entrada)
{
    return concluir(GravarComRecuperacao(
        m_dm, m_avaliacao.dados().Avaliacao, modo(), [&] { return analisarEGravar(entrada); },
        &m_avaliacao.RepetirGravacao));
}
