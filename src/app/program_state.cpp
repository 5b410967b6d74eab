#include "app/program_state.h"

using namespace Settings;

void EstadoPrograma::carregarConfiguracaoInicial(const QString &versao)
{
    gravarTexto(Secao, Nome::Versao, versao);
    m_config.Laboratorio = lerTexto(Secao, Nome::Laboratorio, QString());
    m_avaliacao.AvaliadorAtual = lerTexto(Secao, Nome::Avaliador, QString());
    m_config.HardwareLimiar =
        static_cast<quint8>(lerInteiro(Secao, Nome::HardwareLimiar, Padrao::HardwareLimiar));
    m_config.Serial = lerTexto(Secao, Nome::Serial, Padrao::SerialInicio);
    m_config.Serial2 = lerTexto(Secao, Nome::Serial2, Padrao::Serial2Inicio);
    m_config.AquisicaoFC = lerBooleano(Secao, Nome::AquisicaoFC, Padrao::AquisicaoFCInicio);
    m_avaliacao.protocolo().Protocolo = lerInteiro(Secao, Nome::Protocolo, Padrao::ProtocoloInicio);
    m_config.Simulador = lerBooleano(Secao, Nome::Simulador, false);
}

void EstadoPrograma::releParametros()
{
    m_config.AquisicaoFC = lerBooleano(Secao, Nome::AquisicaoFC, Padrao::AquisicaoFCInicio);
    m_avaliacao.protocolo().Protocolo = lerInteiro(Secao, Nome::Protocolo, Padrao::ProtocoloInicio);
}

QString EstadoPrograma::lerLaboratorio()
{
    m_config.Laboratorio = lerTexto(Secao, Nome::Laboratorio, QString());
    return m_config.Laboratorio;
}

void EstadoPrograma::gravarLaboratorio(const QString &nome)
{
    m_config.Laboratorio = nome;
    gravarTexto(Secao, Nome::Laboratorio, nome);
}

QString EstadoPrograma::lerAvaliador()
{
    m_avaliacao.AvaliadorAtual = lerTexto(Secao, Nome::Avaliador, QString());
    return m_avaliacao.AvaliadorAtual;
}

void EstadoPrograma::gravarAvaliador(const QString &nome)
{
    m_avaliacao.AvaliadorAtual = nome;
    gravarTexto(Secao, Nome::Avaliador, nome);
}

void EstadoPrograma::gravarSimulador(bool ligado)
{
    m_config.Simulador = ligado;
    gravarBooleano(Secao, Nome::Simulador, ligado);
}

QString tituloComVersao(const QString &versao)
{
    return QStringLiteral("Ventrix [Versão: ") + versao + QLatin1Char(']');
}
