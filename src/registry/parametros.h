#pragma once
// The system parameters dialog without its widgets: what it reads from and writes to the
// settings store, the protocol lists it keeps in step, and the calibration-index field rule.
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
// Writes TempoAmostragem, TempoRegressivo, AquisicaoFC, Protocolo and IC, in this order.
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
// "%10.4f" trimmed; a value of 0 is invalid (MsgIC), though the text stays.
struct SaidaIC {
    QString texto;
    bool valido = true;
};
SaidaIC sairIC(const QString &texto);
} // namespace Parametros
