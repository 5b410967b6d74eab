#pragma once
// Input conventions of the data-entry dialogs: Enter moves to the next field, numeric fields
// take only digits and the comma, texts are upper case.
#include <QString>

class FaixaTitulo;
class QDialog;
class QLineEdit;
class QWidget;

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
