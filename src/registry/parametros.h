#pragma once
// The system parameters dialog without its widgets: what it reads from and writes to the
// settings store, the protocol lists it keeps in step, the calibration-index field rule, and the
// database of the next start (the "Banco de Dados" group).
#include "data/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Parametros
{
// The sample periods offered, in seconds.
inline const QStringList ItensTempoAmostragem = {QStringLiteral("05"), QStringLiteral("10"),
                                                 QStringLiteral("15"), QStringLiteral("30"),
                                                 QStringLiteral("60")};
constexpr int TempoRegressivoMaximo = 300;

inline const QString MsgSemProtocolo = QStringLiteral("Nenhum Protocolo selecionado!");
inline const QString MsgIC = QStringLiteral("Índice de Correção inválido. Deve ser maoir que 0!");

// The values the dialog edits, as the store holds them.
struct Valores {
    QString tempoAmostragem; // item text ("05" .. "60"); empty when none is selected
    int tempoRegressivo = 0;
    bool aquisicaoFC = true; // true = automatic
    int protocolo = 1;
    QString ic; // shown as stored ("1.00" by default)
};

// Reads with the dialog's defaults: "10", 0, true, 1, "1.00".
Valores ler();
// Writes TempoAmostragem, TempoRegressivo, AquisicaoFC, Protocolo and IC, in this order;
// Protocolo only when one is chosen (at least 1), else the stored one stays.
void gravar(const Valores &valores);

// One row of protocolos.db as the two lists use it (table order).
struct ItemProtocolo {
    int codigo = 0;
    QString nome;
};
// The number list (table order) and the name list (sorted).
QStringList codigos(const QList<ItemProtocolo> &protocolos);
QStringList nomesOrdenados(const QList<ItemProtocolo> &protocolos);

// The number selected on opening: the stored one when present, else the first; -1 (nothing)
// when there is no protocol.
int indiceInicial(const QList<ItemProtocolo> &protocolos, int armazenado);
// The number chosen -> its name (key search); nullopt when there is no such protocol.
std::optional<QString> nomeDoCodigo(const QList<ItemProtocolo> &protocolos,
                                    const QString &codigoTexto);
// The name chosen -> the number of the first protocol with that name, without regard to case.
std::optional<int> codigoDoNome(const QList<ItemProtocolo> &protocolos, const QString &nome);

// "&Confirmar" needs a protocol number of at least 1.
bool protocoloEscolhido(const QString &codigoTexto);

// Leaving the calibration-index field: the value (0 when the text does not convert) rewritten
// "%10.4f" trimmed; a value that is not above 0 is invalid (MsgIC), though the text stays.
struct SaidaIC {
    QString texto;
    bool valido = true;
};
SaidaIC sairIC(const QString &texto);
// --- "Banco de Dados": the database the program opens at its next start ----------------------

inline const QString MsgBancoNaProximaInicializacao =
    QStringLiteral("O banco de dados escolhido será usado a partir da próxima vez que o Ventrix "
                   "for iniciado.");

// The group's fields as typed.
struct ValoresBanco {
    bool servidor = false; // "Servidor PostgreSQL" (else "Local (neste computador)")
    QString host;
    QString porta; // text; the stored port when opening
    QString banco;
    QString usuario;
};

// The stored choice and address (port 5432 when none is stored).
ValoresBanco lerBanco();
// The server address the fields give (texts trimmed, the port read as a whole number), or
// nothing and the first problem in Portuguese (no host, a port that is not 1..65535, no
// database).
std::optional<EnderecoServidor> enderecoDigitado(const ValoresBanco &valores, QString *problema);
// Stores the choice and the address; a port text that is no usable port leaves the stored port
// as it was (only possible with the local choice: the dialog checks the server's address first).
void gravarBanco(const ValoresBanco &valores);
// The two sets of fields name different databases for the next start (the choice differs, or
// both name a server and the addresses differ).
bool bancoMudou(const ValoresBanco &antes, const ValoresBanco &depois);
// "&Confirmar": what it refuses, the first problem in the dialog's order, and the field that
// then gets the focus. Nothing is stored while a problem remains.
enum class CampoParametros { Protocolo, IC, Servidor, Porta, Banco };
struct RecusaConfirmar {
    CampoParametros campo = CampoParametros::Protocolo;
    QString texto;
    bool erro = false; // an error box ("Erro"); else a warning ("Atenção")
};
struct EntradaConfirmar {
    QString codigoProtocolo;  // the protocol number shown (empty when there is no protocol)
    QString ic;               // the calibration index as typed
    ValoresBanco bancoAberto; // as stored when the dialog opened
    ValoresBanco banco;       // as chosen now
};
// In order:
// - no protocol chosen (MsgSemProtocolo), unless the dialog changes the database of the next
//   start: a new station pointed at the lab's server before it has any protocol of its own
//   takes the protocols from there (the stored protocol stays as it was);
// - a calibration index that is not a number above 0 (MsgIC, as an error);
// - with the server chosen, an address that cannot be tried (no server, a port outside
//   1..65535, no database).
std::optional<RecusaConfirmar> recusaConfirmar(const EntradaConfirmar &entrada);

// What "Testar Conexão" tells the operator: the server and its version, or why it failed.
QString mensagemTesteConexao(const EnderecoServidor &servidor,
                             const BancoDados::TesteServidor &resultado);
} // namespace Parametros
