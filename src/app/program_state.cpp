/*
 * Keeps the run-wide memory copies of laboratory, evaluator, protocol number and simulator switch
 * in step with the settings store: each read refreshes the copy from the store before returning
 * it, and each write sets the copy first and then stores it, so both agree afterwards.
 */
#include "app/program_state.h"

#include "core/settings.h"

void EstadoPrograma::carregarConfiguracaoInicial(const QString &versao)
{
    Settings::gravarVersao(versao);
    m_config.Laboratorio = Settings::lerLaboratorio();
    m_avaliacao.AvaliadorAtual = Settings::lerAvaliador();
    m_avaliacao.protocolo().Protocolo = Settings::lerProtocolo(Settings::ProtocoloInicio);
    m_config.Simulador = Settings::lerSimulador();
}

void EstadoPrograma::releParametros()
{
    // Only the protocol number is reloaded; the laboratory, evaluator and simulator copies keep
    // their values.
    m_avaliacao.protocolo().Protocolo = Settings::lerProtocolo(Settings::ProtocoloInicio);
}

QString EstadoPrograma::lerLaboratorio()
{
    m_config.Laboratorio = Settings::lerLaboratorio();
    return m_config.Laboratorio;
}

void EstadoPrograma::gravarLaboratorio(const QString &nome)
{
    m_config.Laboratorio = nome;
    Settings::gravarLaboratorio(nome);
}

QString EstadoPrograma::lerAvaliador()
{
    m_avaliacao.AvaliadorAtual = Settings::lerAvaliador();
    return m_avaliacao.AvaliadorAtual;
}

void EstadoPrograma::gravarAvaliador(const QString &nome)
{
    m_avaliacao.AvaliadorAtual = nome;
    Settings::gravarAvaliador(nome);
}

void EstadoPrograma::gravarSimulador(bool ligado)
{
    m_config.Simulador = ligado;
    Settings::gravarSimulador(ligado);
}

QString tituloComVersao(const QString &versao)
{
    return QStringLiteral("Ventrix [Versão: ") + versao + QLatin1Char(']');
}
