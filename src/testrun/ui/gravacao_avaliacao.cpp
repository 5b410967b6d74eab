#include "testrun/ui/gravacao_avaliacao.h"

#include "app/messages.h"
#include "app/program_state.h"
#include "data/data_module.h"
#include "testrun/linha_avaliacao.h"
#include "testrun/ui/prog_bar.h"
#include "testrun/ui/tipo_teste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cmath>

GravacaoAvaliacao::GravacaoAvaliacao(TfrmDM &dm, EstadoPrograma &estado, QWidget *parent)
    : perguntarTipo(&TfrmTipoTeste::perguntar), m_dm(dm), m_estado(estado), m_parent(parent)
{
}

GravacaoAvaliacao::~GravacaoAvaliacao()
{
    fecharProgresso();
}

void GravacaoAvaliacao::progresso(int valor)
{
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
    m_progresso = nullptr;
}

bool GravacaoAvaliacao::executar(EntradaAnalise entrada)
{
    TDados &dados = m_estado.dados();
    const TProtocolo &protocolo = m_estado.protocolo();

    const std::optional<bool> maximo = perguntarTipo(m_parent);
    if (!maximo) {
        fecharProgresso();
        m_estado.RepetirGravacao = false;
        return false;
    }
    entrada.maximo = *maximo;
    const ResultadoAnalise resultado = AnalisarAvaliacao(dados, protocolo, entrada);
    for (const QString &aviso : resultado.avisos)
        Messages::warning(aviso, m_parent);

    // A repeated save keeps the progress window of the first run.
    m_estado.RepetirGravacao = false;
    progresso(10);

    const int n = dados.NumAmostras;
    const ModoGravacao modo = m_estado.ModoEdicao ? ModoGravacao::Substituir : ModoGravacao::Nova;
    const ResultadoGravacao gravacao =
        GravarAvaliacaoAnalisada(m_dm, dados, protocolo, resultado, modo, [&](int i) {
            progresso(int(std::nearbyint(i * 100.0 / std::max(n, 1))) - 10);
        });

    switch (gravacao) {
    case ResultadoGravacao::Gravada:
        progresso(100);
        QThread::msleep(100);
        fecharProgresso();
        Messages::information(MensagemAvaliacaoSalva(dados.Avaliacao), m_parent);
        return true;
    case ResultadoGravacao::ViolacaoChave:
        m_erroGravacao = m_dm.ultimoErro(); // the repair has its own
        m_estado.RepetirGravacao = RecuperarParaRepetir(m_dm, dados.Avaliacao, modo);
        if (m_estado.RepetirGravacao)
            return false;
        break;
    case ResultadoGravacao::Erro:
        break;
    }
    fecharProgresso();
    Messages::error(m_dm.ultimoErro(), m_parent);
    return false;
}

bool GravacaoAvaliacao::executarComRepeticao(const EntradaAnalise &entrada)
{
    if (executar(entrada))
        return true;
    if (!m_estado.RepetirGravacao)
        return false;
    const bool ok = executar(entrada);
    if (m_estado.RepetirGravacao) {
        // The repair did not help: nothing was stored; say so instead of leaving it silent.
        m_estado.RepetirGravacao = false;
        fecharProgresso();
        Messages::error(m_erroGravacao, m_parent);
    }
    return ok;
}
