#pragma once
// One panel of the live display column: a caption strip over a white value label in a bold
// fixed-pitch font. The three panels of the shared bottom slot also carry a small flat button
// at the left of the caption that switches the slot to the next quantity.
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

class FaixaTitulo;

class PainelDisplay : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Largura = 176;

    PainelDisplay(const QString &nomePainel, const QString &titulo, const QString &nomeValor,
                  const QString &textoInicial, const QColor &corValor, int fonteValor,
                  QWidget *parent = nullptr);

    QLabel *valor() const { return m_valor; }
    FaixaTitulo *faixa() const { return m_faixa; }
    QString titulo() const;
    void definirTitulo(const QString &titulo);

    // Adds the slot's toggle button with its hint; clicked() of the returned button toggles.
    QToolButton *adicionarBotaoAlternar(const QString &dica);
    QToolButton *botaoAlternar() const { return m_alternar; }

    // Panel height, value label height and value font size (the column's layout rule).
    void aplicarAlturas(int alturaPainel, int alturaValor, int fonteValor);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void posicionarFilhos();

    FaixaTitulo *m_faixa;
    QLabel *m_valor;
    QToolButton *m_alternar = nullptr;
    int m_alturaValor;
};

// Up/down button pair (the manual heart-rate entry's spin button).
class BotaoSobeDesce : public QWidget
{
    Q_OBJECT
public:
    explicit BotaoSobeDesce(QWidget *parent = nullptr);
    QToolButton *botaoSobe() const { return m_sobe; }
    QToolButton *botaoDesce() const { return m_desce; }

signals:
    void subir();
    void descer();

private:
    QToolButton *m_sobe;
    QToolButton *m_desce;
};
