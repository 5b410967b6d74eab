#include "app/program_state.h"

#include "app/settings.h"

EstadoPrograma::EstadoPrograma()
    : m_dados(std::make_unique<TDados>()), m_protocolo(std::make_unique<TProtocolo>())
{
}

EstadoPrograma::~EstadoPrograma() = default;

void EstadoPrograma::carregarConfiguracaoInicial(const QString &versao)
{
    using namespace Settings;
    gravarTexto(Secao, Chave::Versao, versao);
    m_config.Laboratorio = lerTexto(Secao, Chave::Laboratorio, QString());
    m_config.AvaliadorAtual = lerTexto(Secao, Chave::Avaliador, QString());
    m_config.HardwareLimiar = static_cast<quint8>(lerInteiro(Secao, Chave::HardwareLimiar, 1));
    m_config.Serial = lerTexto(Secao, Chave::Serial, QStringLiteral("COM1"));
    m_config.Serial2 = lerTexto(Secao, Chave::Serial2, QStringLiteral("COM2"));
    m_config.AquisicaoFC = lerBooleano(Secao, Chave::AquisicaoFC, true);
    m_protocolo->Protocolo = lerInteiro(Secao, Chave::Protocolo, 0);
    m_config.Simulador = lerBooleano(Secao, Chave::Simulador, false);
}

void EstadoPrograma::releParametros()
{
    m_config.AquisicaoFC = Settings::lerBooleano(Settings::Secao, Chave::AquisicaoFC, true);
    m_protocolo->Protocolo = Settings::lerInteiro(Settings::Secao, Chave::Protocolo, 0);
}

QString EstadoPrograma::lerLaboratorio()
{
    m_config.Laboratorio = Settings::lerTexto(Settings::Secao, Chave::Laboratorio, QString());
    return m_config.Laboratorio;
}

void EstadoPrograma::gravarLaboratorio(const QString &nome)
{
    m_config.Laboratorio = nome;
    Settings::gravarTexto(Settings::Secao, Chave::Laboratorio, nome);
}

QString EstadoPrograma::lerAvaliador()
{
    m_config.AvaliadorAtual = Settings::lerTexto(Settings::Secao, Chave::Avaliador, QString());
    return m_config.AvaliadorAtual;
}

void EstadoPrograma::gravarAvaliador(const QString &nome)
{
    m_config.AvaliadorAtual = nome;
    Settings::gravarTexto(Settings::Secao, Chave::Avaliador, nome);
}

void EstadoPrograma::gravarSimulador(bool ligado)
{
    m_config.Simulador = ligado;
    Settings::gravarBooleano(Settings::Secao, Chave::Simulador, ligado);
}

QString tituloComVersao(const QString &versao)
{
    return QStringLiteral("Ventrix [Versão: ") + versao + QLatin1Char(']');
}
