#pragma once
// The picture store: the program's own artwork, bundled as resources and handed out by the
// name of the component that shows it ("imMoldura_centro", "imSensorVerdeLimiar", "imLogo",
// "imCadastro"...). Windows copy a picture into their own controls when they are created.
//
// Pictures held:
//   title frame pieces  imMoldura_canto_esq (2x25), imMoldura_centro (172x25, stretchable),
//                       imMoldura_canto_dir (2x25); the orange strip of a dialog's group
//                       box: imGrupo_canto_esq, imGrupo_centro, imGrupo_canto_dir (same sizes)
//   title artwork       imCadastro, imBackup, imInicio, imNovoAvaliado, imNovoGrupo,
//                       imPortaSerial_Moldura, imProgBar, imNovoProtocolo (64x64)
//   protocol editor     imEstagiosMoldura (stretchable frame), imEstagiosLinha,
//                       imTipoErgometroLinha (separator lines)
//   device status       imSensor{Vermelho,Verde,Laranja,Cinza}Limiar,
//                       imSensor{Vermelho,Verde,Preto,Laranja,Cinza}FC (32x39)
//   slot toggle         imAlternar (white chevrons for the caption strip)
//   product             imLogo (the logo of the chart area), imMarca (small mark, 50x39)
//   toolbar             pictures 0..11 of the main window's actions, see iconeAcao
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

class TfrmImagens
{
public:
    static constexpr int NumImagensAcao = 12;

    // True when the store holds a picture of that name.
    static bool existe(const QString &nome);
    // Size the picture was drawn for (its natural size); empty for an unknown name.
    static QSize tamanhoNatural(const QString &nome);
    // The picture at its natural size, or scaled to `tamanho` (the aspect ratio is not kept:
    // stretchable pieces are meant to stretch). A null pixmap for an unknown name.
    static QPixmap imagem(const QString &nome, const QSize &tamanho = QSize());
    // Draws the picture into `alvo` (vector drawing, sharp at any size).
    static void desenhar(QPainter &painter, const QString &nome, const QRectF &alvo);

    // Picture `indice` (0..11) of the toolbar list, with its greyed form for the disabled state:
    // 0 persons, 1 groups, 2 protocols, 3 new evaluation, 4 browse evaluations, 5 print,
    // 6 interface port, 7 heart-rate port, 8 parameters, 9 chart settings, 10 backup, 11 exit.
    static QIcon iconeAcao(int indice);
    // The normal (cinza = false) or greyed picture of the toolbar list at 32x32.
    static QPixmap imagemAcao(int indice, bool cinza = false);
};
