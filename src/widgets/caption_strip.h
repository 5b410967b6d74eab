#pragma once
// The title frame drawn above panels and grids: the picture store's left corner, stretched
// centre and right corner, with a caption in white bold on top. Panels and grids use the navy
// pieces (imMoldura_*); the group boxes of dialogs the orange ones (imGrupo_*).
#include <QPixmap>
#include <QString>
#include <QWidget>

class FaixaTitulo : public QWidget
{
    Q_OBJECT
public:
    enum class Pecas { Moldura, Grupo };

    explicit FaixaTitulo(const QString &titulo = QString(), QWidget *parent = nullptr,
                         Pecas pecas = Pecas::Moldura);

    QString titulo() const { return m_titulo; }
    void setTitulo(const QString &titulo);
    // Room kept free at the left of the caption (for a small button laid on the strip).
    void setMargemEsquerda(int px);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QString m_titulo;
    QString m_prefixoPecas; // "imMoldura" or "imGrupo"
    int m_margemEsquerda = 0;
    QPixmap m_fundo; // the three pieces drawn at the current size
};
