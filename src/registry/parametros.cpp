/*
 * Carries the parameters dialog's values to and from the settings store: ler/gravar move Valores,
 * and lerBanco/gravarBanco move the database group. The list helpers keep the protocol number list
 * and name list in step by mapping between codigo and nome. recusaConfirmar runs before anything
 * is stored; it reuses protocoloEscolhido, sairIC, bancoMudou and the address checks, and returns
 * only the first refusal.
 */
#include "registry/parametros.h"

#include "core/format.h"
#include "core/settings.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace Parametros
{

Valores ler()
{
    Valores v;
    v.tempoAmostragem = Settings::lerTempoAmostragemTexto();
    v.tempoRegressivo = Settings::lerTempoRegressivo();
    v.aquisicaoFC = Settings::lerAquisicaoFC(Settings::AquisicaoFCPrograma);
    v.protocolo = Settings::lerProtocolo(Settings::ProtocoloDialogo);
    v.ic = Settings::lerICTexto();
    return v;
}

void gravar(const Valores &v)
{
    Settings::gravarTempoAmostragem(v.tempoAmostragem);
    Settings::gravarTempoRegressivo(v.tempoRegressivo);
    Settings::gravarAquisicaoFC(v.aquisicaoFC);
    // With no protocol chosen (below 1), the stored protocol is left as it was.
    if (v.protocolo >= 1)
        Settings::gravarProtocolo(v.protocolo);
    Settings::gravarIC(v.ic);
}

QStringList codigos(const QList<ItemProtocolo> &protocolos)
{
    QStringList lista;
    for (const ItemProtocolo &p : protocolos)
        lista << QString::number(p.codigo);
    return lista;
}

QStringList nomesOrdenados(const QList<ItemProtocolo> &protocolos)
{
    QStringList lista;
    for (const ItemProtocolo &p : protocolos)
        lista << p.nome;
    // The names are compared with Brazilian Portuguese collation; stable_sort keeps equal names in
    // table order.
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    std::stable_sort(lista.begin(), lista.end(),
                     [&](const QString &a, const QString &b) { return collator(a, b); });
    return lista;
}

int indiceInicial(const QList<ItemProtocolo> &protocolos, int armazenado)
{
    if (protocolos.isEmpty())
        return -1;
    // Returns the first row with the stored code; e.g. stored 7 found at index 2 gives 2, and a
    // code not found selects the first row (0).
    for (int i = 0; i < protocolos.size(); ++i)
        if (protocolos.at(i).codigo == armazenado)
            return i;
    return 0;
}

std::optional<QString> nomeDoCodigo(const QList<ItemProtocolo> &protocolos,
                                    const QString &codigoTexto)
{
    // Text that is not a whole number gives nullopt before any search.
    const auto codigo = Formato::lerInteiro(codigoTexto);
    if (!codigo)
        return std::nullopt;
    for (const ItemProtocolo &p : protocolos)
        if (p.codigo == *codigo)
            return p.nome;
    return std::nullopt;
}

std::optional<int> codigoDoNome(const QList<ItemProtocolo> &protocolos, const QString &nome)
{
    // Duplicate names differing only in case resolve to the first in table order.
    for (const ItemProtocolo &p : protocolos)
        if (p.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return p.codigo;
    return std::nullopt;
}

bool protocoloEscolhido(const QString &codigoTexto)
{
    // Unreadable text counts as 0, so it is refused like an empty choice.
    return Formato::lerInteiro(codigoTexto).value_or(0) >= 1;
}

SaidaIC sairIC(const QString &texto)
{
    // Unreadable text becomes 0 and is rewritten as that value, so the field shows the number that
    // was checked; 0 and negatives are invalid.
    const double valor = Formato::lerNumero(texto).value_or(0.0);
    return {Formato::printfTrim("%10.4f", valor), valor > 0};
}

ValoresBanco lerBanco()
{
    ValoresBanco v;
    v.servidor = Settings::lerLocalBanco() == Settings::LocalBanco::Servidor;
    v.host = Settings::lerBancoServidor();
    v.porta = QString::number(Settings::lerBancoPorta(EnderecoServidor::PortaPadrao));
    v.banco = Settings::lerBancoNome();
    v.usuario = Settings::lerBancoUsuario();
    return v;
}

namespace
{
EnderecoServidor enderecoDosCampos(const ValoresBanco &v)
{
    EnderecoServidor e;
    e.host = v.host.trimmed();
    // An unreadable port becomes 0, which portaValida and problema then refuse.
    e.porta = Formato::lerInteiro(v.porta.trimmed()).value_or(0);
    e.banco = v.banco.trimmed();
    e.usuario = v.usuario.trimmed();
    return e;
}

bool mesmoEndereco(const EnderecoServidor &a, const EnderecoServidor &b)
{
    // Compared after trimming, so " host" and "host" name the same server.
    return a.host == b.host && a.porta == b.porta && a.banco == b.banco && a.usuario == b.usuario;
}
} // namespace

std::optional<EnderecoServidor> enderecoDigitado(const ValoresBanco &valores, QString *problema)
{
    const EnderecoServidor e = enderecoDosCampos(valores);
    *problema = e.problema();
    if (!problema->isEmpty())
        return std::nullopt;
    return e;
}

void gravarBanco(const ValoresBanco &valores)
{
    const EnderecoServidor e = enderecoDosCampos(valores);
    Settings::gravarLocalBanco(valores.servidor ? Settings::LocalBanco::Servidor
                                                : Settings::LocalBanco::Local);
    Settings::gravarBancoServidor(e.host);
    // Only a valid port is stored; otherwise the stored port stays.
    if (EnderecoServidor::portaValida(e.porta))
        Settings::gravarBancoPorta(e.porta);
    Settings::gravarBancoNome(e.banco);
    Settings::gravarBancoUsuario(e.usuario);
}

bool bancoMudou(const ValoresBanco &antes, const ValoresBanco &depois)
{
    if (antes.servidor != depois.servidor)
        return true;
    // Both local means no change, whatever the server fields hold; both server compares the
    // trimmed addresses.
    return depois.servidor && !mesmoEndereco(enderecoDosCampos(antes), enderecoDosCampos(depois));
}

std::optional<RecusaConfirmar> recusaConfirmar(const EntradaConfirmar &e)
{
    using C = CampoParametros;
    // A missing protocol is only refused when the database of the next start stays the same.
    if (!protocoloEscolhido(e.codigoProtocolo) && !bancoMudou(e.bancoAberto, e.banco))
        return RecusaConfirmar{C::Protocolo, MsgSemProtocolo, false};
    // The IC refusal is the only one shown as an error box (erro true).
    if (!sairIC(e.ic).valido)
        return RecusaConfirmar{C::IC, MsgIC, true};
    // With the local choice the address fields are not checked at all.
    if (!e.banco.servidor)
        return std::nullopt;
    const EnderecoServidor endereco = enderecoDosCampos(e.banco);
    const QString problema = endereco.problema();
    if (problema.isEmpty())
        return std::nullopt;
    // The field that the address's first problem names (EnderecoServidor::problema's order).
    const C campo = endereco.host.isEmpty()                          ? C::Servidor
                    : !EnderecoServidor::portaValida(endereco.porta) ? C::Porta
                                                                     : C::Banco;
    return RecusaConfirmar{campo, problema, false};
}

QString mensagemTesteConexao(const EnderecoServidor &servidor,
                             const BancoDados::TesteServidor &resultado)
{
    // On failure the test's own error text is returned unchanged.
    if (!resultado.conectou)
        return resultado.erro;
    const QString conectado = QStringLiteral("Conexão estabelecida com o servidor PostgreSQL %1.")
                                  .arg(servidor.descricao());
    if (resultado.versao.isEmpty())
        return conectado;
    // The version on its own line: a server's version text can be long.
    return conectado + QStringLiteral("\nVersão: ") + resultado.versao;
}
} // namespace Parametros
