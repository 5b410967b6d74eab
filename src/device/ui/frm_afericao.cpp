/*
 * Counts sensor pulses live. btTestarClick installs an application-wide event filter and starts a
 * LeituraContinua whose callback adds each reading to a 16-bit total. Escape, caught by that
 * filter or by reject, ends the count: it destroys the reading and removes the filter. A count is
 * running exactly when m_leitura is set, and each handler checks that. Zerar then clears the
 * display and enables Testar again.
 */
#include "device/ui/frm_afericao.h"

#include "device/device_thread.h"
#include "device/leitura_sensor.h"
#include "widgets/caixa_grupo.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TfrmAfericao::TfrmAfericao(DeviceThread &devices, QWidget *parent)
    : QDialog(parent), m_devices(devices)
{
    setObjectName(QStringLiteral("TfrmAfericao"));
    setWindowTitle(QStringLiteral("Teste do Sensor"));
    setFixedSize(192, 167);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    QVBoxLayout *caixa = caixaGrupo(this, layout, QStringLiteral("Pulsos"));
    cpPulsos = new QLabel(QStringLiteral("0"), this);
    cpPulsos->setObjectName(QStringLiteral("cpPulsos"));
    cpPulsos->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Courier New"), 32);
    f.setStyleHint(QFont::Monospace);
    f.setBold(true);
    cpPulsos->setFont(f);
    QPalette p = cpPulsos->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    cpPulsos->setPalette(p);
    caixa->addWidget(cpPulsos);
    cpObs = new QLabel(this);
    cpObs->setObjectName(QStringLiteral("cpObs"));
    cpObs->setAlignment(Qt::AlignCenter);
    cpObs->setAutoFillBackground(true);
    QPalette branco = cpObs->palette();
    branco.setColor(QPalette::Window, Qt::white);
    cpObs->setPalette(branco);
    caixa->addWidget(cpObs);

    btTestar = new QPushButton(QStringLiteral("&Testar"), this);
    btTestar->setObjectName(QStringLiteral("btTestar"));
    btZerar = new QPushButton(QStringLiteral("&Zerar"), this);
    btZerar->setObjectName(QStringLiteral("btZerar"));
    btZerar->setEnabled(false);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btTestar);
    botoes->addWidget(btZerar);
    layout->addLayout(botoes);

    connect(btTestar, &QPushButton::clicked, this, [this] { btTestarClick(); });
    connect(btZerar, &QPushButton::clicked, this, [this] { btZerarClick(); });
}

// The window has a fixed width: a hint whose longest line is wider than the label is shown in
// a smaller font (down to 6 points) instead of being cut.
void TfrmAfericao::mostrarAviso(const QString &texto)
{
    constexpr int MenorTamanho = 6;
    QFont f = font();
    const int largura = cpObs->contentsRect().width();
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    const auto larguraTexto = [&linhas](const QFont &fonte) {
        const QFontMetrics m(fonte);
        int maior = 0;
        for (const QString &l : linhas)
            maior = std::max(maior, m.horizontalAdvance(l));
        return maior;
    };
    // Shrinks one point at a time from the dialog's font, measuring every line. A 9-point font
    // that is too wide at 9 and 8 but fits at 7 ends at 7. At 6 points the loop stops even if the
    // text still overflows.
    while (f.pointSize() > MenorTamanho && larguraTexto(f) > largura)
        f.setPointSize(f.pointSize() - 1);
    cpObs->setFont(f);
    cpObs->setText(texto);
}

TfrmAfericao::~TfrmAfericao()
{
    // The filter is on qApp only while counting, so a dialog destroyed mid-count removes it here;
    // the unique_ptr releases the reading after this body.
    if (m_leitura)
        qApp->removeEventFilter(this);
}

void TfrmAfericao::btTestarClick()
{
    if (m_leitura)
        return;
    btTestar->setEnabled(false);
    mostrarAviso(QStringLiteral(" Coletando...\n (Pressione ESC para encerrar)"));
    // Only the total restarts here. Testar can be pressed again only after Zerar, which has
    // already put "0" on the display.
    m_total = 0;
    // Escape ends the count whichever widget has the focus.
    qApp->installEventFilter(this);
    // Setting m_leitura marks the dialog as counting. Each reading the job delivers goes to
    // pulsosLidos.
    m_leitura = std::make_unique<LeituraContinua>(
        m_devices, LeituraTipo2::Linha, this,
        [this](const LeituraPulsos &leitura) { pulsosLidos(leitura); }, true);
}

void TfrmAfericao::pulsosLidos(const LeituraPulsos &leitura)
{
    if (!m_leitura)
        return; // read before the count ended
    // The cast back to 16 bits wraps: 65530 plus 10 pulses shows 4.
    m_total = quint16(m_total + leitura.pulsos);
    cpPulsos->setText(QString::number(m_total));
}

void TfrmAfericao::encerrarContagem()
{
    if (!m_leitura)
        return;
    qApp->removeEventFilter(this);
    m_leitura.reset(); // stops the job at the end of its read
    // Testar stays disabled, so a new count needs Zerar first.
    btZerar->setEnabled(true);
    cpObs->clear();
}

void TfrmAfericao::btZerarClick()
{
    cpPulsos->setText(QStringLiteral("0"));
    btTestar->setEnabled(true);
    btZerar->setEnabled(false);
}

bool TfrmAfericao::eventFilter(QObject *obj, QEvent *ev)
{
    // Only Escape during a count is consumed, so reject is not called as well. Outside a count,
    // Escape passes on and closes the dialog through reject.
    if (ev->type() == QEvent::KeyPress && m_leitura &&
        static_cast<QKeyEvent *>(ev)->key() == Qt::Key_Escape) {
        encerrarContagem();
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}

// QDialog's close event also comes through here, so closing the window during a count only ends
// the count.
void TfrmAfericao::reject()
{
    // Escape while counting ends the count, it does not close the window.
    if (m_leitura) {
        encerrarContagem();
        return;
    }
    QDialog::reject();
}
