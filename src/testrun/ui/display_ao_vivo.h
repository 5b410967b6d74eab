#pragma once
// The live display of a test, as the test controller sees it: the readings of the display
// column, the load caption, the clock, the status text and the live chart, plus the controls of
// the manual heart-rate entry. The main window implements it with its own widgets; the
// controller writes only through it, so it can be driven against a display of a test's own.
#include <QString>

class QAbstractButton;
class QImage;
class QLabel;
class QLineEdit;
class QSize;
class QWidget;

// The readings of the display column, by the names of their value labels.
enum class Leitura { instVE, instVEMed, instFC, instpFCMax, instCarga, instInclinacao, instVO2 };

// The manual heart-rate entry on the heart-rate panel (bound by EntradaFCManual): the value
// label, which the edit box replaces while the operator types, the edit box, the up/down pair
// with its two buttons and the confirm button.
struct ControlesFCManual {
    QLabel *instFC = nullptr;
    QLineEdit *cpFC = nullptr;
    QWidget *spFC = nullptr;
    QAbstractButton *spFCSobe = nullptr;
    QAbstractButton *spFCDesce = nullptr;
    QAbstractButton *btFCOK = nullptr;
};

class DisplayAoVivo
{
public:
    virtual ~DisplayAoVivo() = default;

    virtual void mostrarLeitura(Leitura leitura, const QString &texto) = 0;
    // The load panel's caption names the protocol's unit: "Carga (km/h)".
    virtual void mostrarUnidadeCarga(const QString &unidade) = 0;
    // The clock, "00:00:00".
    virtual void mostrarRelogio(const QString &texto) = 0;
    virtual void mostrarTextoStatus(const QString &texto) = 0;
    // The live chart: the size its bitmap should have, and the bitmap drawn, which takes the
    // product logo's place.
    virtual QSize tamanhoGrafico() const = 0;
    virtual void mostrarGrafico(const QImage &imagem) = 0;
    virtual ControlesFCManual controlesFCManual() const = 0;
};
