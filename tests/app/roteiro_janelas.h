#pragma once
// Window tests of a whole test: the modal windows of a run answered by a script, and the steps
// that pick the threshold on the editor's chart and answer the test type.
#include "chart/renderer.h"
#include "chart/ui/imagem_grafico.h"
#include "testrun/ui/fc_limiar.h"
#include "testrun/ui/tipo_teste.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

// The modal windows of the run, answered one after the other as they come up. A window that is
// not the expected one (or stays unanswered) is closed after a while, so a fault fails the test
// instead of hanging it.
class Roteiro : public QObject
{
public:
    struct Passo {
        const char *classe;
        std::function<void(QWidget *)> acao;
    };

    explicit Roteiro(QList<Passo> passos) : m_passos(std::move(passos))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { verificar(); });
        m_timer.start(10);
    }
    int feitos() const { return m_feitos; }
    QStringList inesperados;

private:
    void verificar()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            m_esperando = 0;
            return;
        }
        if (m_feitos < m_passos.size() && modal->inherits(m_passos[m_feitos].classe)) {
            m_esperando = 0;
            const auto acao = m_passos[m_feitos++].acao;
            acao(modal);
            return;
        }
        if (++m_esperando > 1500) { // 15 s on a window nobody answers
            inesperados << QString::fromLatin1(modal->metaObject()->className());
            if (auto *dlg = qobject_cast<QDialog *>(modal))
                dlg->done(QDialog::Rejected);
            m_esperando = 0;
        }
    }

    QList<Passo> m_passos;
    int m_feitos = 0;
    int m_esperando = 0;
    QTimer m_timer;
};

inline void escolher(QComboBox *c, const QString &texto)
{
    const int i = c->findText(texto);
    QVERIFY2(i >= 0, qPrintable(texto));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// The threshold picked on the chart at `amostra`, then "&Confirmar" ("Sim" by the recorder).
inline Roteiro::Passo LimiarNoGrafico(int amostra, int tempoAmostragem)
{
    return {"TfrmFCLimiar", [amostra, tempoAmostragem](QWidget *m) {
                auto *dlg = static_cast<TfrmFCLimiar *>(m);
                const TGrafico &g = dlg->grafico();
                const int x =
                    g.PlotLeft +
                    int(std::lround(amostra * tempoAmostragem * g.XAxis.Series[1].PixelsPerUnit));
                auto *imagem = dlg->findChild<ImagemGrafico *>(QStringLiteral("imGfc"));
                QTest::mouseMove(imagem, QPoint(x, 150));
                QTest::mouseClick(imagem, Qt::LeftButton, {}, QPoint(x, 150));
                dlg->btConfirmar()->click();
            }};
}
inline Roteiro::Passo TipoDoTeste(bool maximo)
{
    return {"TfrmTipoTeste", [maximo](QWidget *m) {
                auto *dlg = static_cast<TfrmTipoTeste *>(m);
                (maximo ? dlg->rbMaximo() : dlg->rbSubmaximo())->setChecked(true);
                dlg->btConfirmar()->click();
            }};
}
