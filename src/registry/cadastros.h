#pragma once
// Rules of the person and group registries, free of widgets: the codes of new rows, the checks
// of the two record dialogs and the texts of the refused deletes. The rows themselves are the
// data module's AvaliadoLinha and GrupoLinha; group 0 ("INDIVIDUAL") is never changed or
// deleted.
#include "core/messages.h"
#include "data/data_module.h"

#include <QDate>
#include <QString>
#include <optional>

namespace Cadastros
{
// Field sizes of the two tables, used as the edit boxes' limits.
constexpr int TamNomeAval = 50;
constexpr int TamApelido = 15;
constexpr int TamTexto50 = 50;

inline const QString Feminino = QStringLiteral("FEMININO");
inline const QString Masculino = QStringLiteral("MASCULINO");

// Key of a new row: the last key in key order plus one; 1 when the table is empty. Groups start
// at 1 because group 0 is always there.
int proximoCodigo(std::optional<int> ultimaChave);

// A check that failed: which message, of which kind, and the field that gets the focus. The
// dialogs show it (registry/ui/entrada.h).
enum class CampoAvaliado { Nome, Nascimento, Sexo, Altura };
struct FalhaValidacao {
    MessageKind tipo;
    QString texto;
    CampoAvaliado campo = CampoAvaliado::Nome;
};

// What the person dialog holds when "&Inserir"/"&Alterar" is pressed: the texts as typed (the
// birth date as the masked text, blanks for the unfilled places) and the chosen sex
// ("FEMININO", "MASCULINO" or empty).
struct EntradaAvaliado {
    QString nome, apelido, nascimento, sexo, altura, modalidade, posicao, observacao;
};

// The birth-date field holds no digit at all (the bare mask "  /  /    ").
bool dataVazia(const QString &texto);
// The date of a "dd/mm/yyyy" text; invalid date when it is not a real calendar date.
QDate lerData(const QString &texto);
// Check run when the birth-date field is left: a non-empty text must be a real date, and not
// one after `hoje` (nobody is born in the future; the age would come out negative).
std::optional<FalhaValidacao> validarSaidaData(const QString &texto,
                                               const QDate &hoje = QDate::currentDate());

// Confirm of the person dialog. Checks in order: name, birth date present, sex, height
// (1 to 3 m); a date that validarSaidaData refuses is refused too, so no invalid or future date
// is ever stored. On success fills `saida` (texts upper case, trimmed to the table sizes; the
// key is left as it was) and returns nullopt.
std::optional<FalhaValidacao> validarAvaliado(const EntradaAvaliado &entrada, AvaliadoLinha &saida,
                                              const QDate &hoje = QDate::currentDate());

// Confirm of the group dialog: the name is required.
std::optional<FalhaValidacao> validarGrupo(const QString &nome);

// The display of Sexo in the dialog: "FEMININO" for "F", anything else "MASCULINO".
QString sexoPorExtenso(const QString &sexo);

// Refused deletes and their shared question.
inline const QString ConfirmaExclusao = QStringLiteral("Confirma a exclusão?");
QString mensagemAvaliadoEmUso();
QString mensagemGrupoEmUso();
QString mensagemProtocoloEmUso();
} // namespace Cadastros
