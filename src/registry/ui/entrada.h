#pragma once
// Input conventions of the data-entry dialogs: Enter moves to the next field, numeric fields
// take only digits and the comma, texts are upper case.
#include <QString>
#include <functional>

class FaixaTitulo;
class QDialog;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;
namespace Cadastros
{
struct FalhaValidacao;
// Shows a refused check's message box (error or warning) through the messages module.
void mostrar(const FalhaValidacao &falha, QWidget *parent = nullptr);
} // namespace Cadastros

// Enter (either key) in any field of `dlg` moves the focus to the next field instead of
// pressing a button; a focused button still takes Enter. Call once the fields exist.
void enterMudaDeCampo(QDialog *dlg);
// The field accepts only the digits and the comma (Backspace, Tab and the arrows still work).
void somenteNumeros(QLineEdit *campo);
// What is typed shows in upper case; at most `tamanho` characters (0: no limit).
void maiusculas(QLineEdit *campo, int tamanho = 0);
// The title strip of a group box inside a dialog (smaller letters than the display panels').
FaixaTitulo *faixaGrupo(const QString &titulo, QWidget *pai);
// Gives the focus back to `campo` once the current event is over (after a failed leave check).
void devolverFoco(QWidget *campo);

// The layout of a record dialog: the fields' form on top, then "&Inserir" (btInserir) and
// "C&ancelar" (btCancelar, which rejects the dialog) right-aligned at the bottom. The two
// buttons are created here, after the fields, so the tab order runs fields first.
void montarDialogoRegistro(QDialog *dlg, QFormLayout *campos, QPushButton *&btInserir,
                           QPushButton *&btCancelar);
// Caption and confirm button of a record dialog: "Novo <registro>" with "&Inserir" for a new
// row, "Alterar <registro>" with "&Alterar" for a change.
void modoDialogoRegistro(QDialog *dlg, QPushButton *btInserir, bool novo, const QString &registro);
// Shows a prepared record dialog; true when the operator confirmed and the row was written,
// and then *novoCodigo (when given) is `codigo()` of the written row.
bool executarDialogoRegistro(QDialog &dlg, int *novoCodigo, const std::function<int()> &codigo);
