/*
 * Derives the litre-per-pulse index from a litre value and a pulse count stored in
 * MemoriaCalibracao. Each value shows as a clickable label over a hidden edit box of the same
 * geometry. A click or an arrow swaps the box in; its check button or Enter parses the text,
 * stores it, swaps the label back and recomputes the index label through ResultadoCalibracao. The
 * pulse count can also be streamed from the device by a LeituraContinua, which the pulse check
 * button or the destructor stops. Confirmar accepts only when the index label parses as a positive
 * number.
 */
#include "device/ui/frm_calibracao.h"

#include "core/format.h"
#include "core/messages.h"
#include "device/device_thread.h"
#include "device/leitura_sensor.h"
#include "device/memoria_calibracao.h"
#include "widgets/caixa_grupo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// These three bounds apply to the arrow buttons only; values confirmed from the edit boxes are not
// checked against them.
constexpr double LitrosMaximo = 9999.9;
constexpr double PassoLitros = 0.1;
constexpr int PulsosMaximo = 9999;
// Height of a value's row, its top offset inside the area, and the area's fixed width.
constexpr int AlturaValor = 24;
constexpr int TopoValor = 6;
constexpr int LarguraArea = 175;

const QString MsgInterfaceProblemas = QStringLiteral(
    "Equipamento não encontrado ou com problemas.\nVerifique a porta de comunicação!");
const QString MsgIndiceInvalido =
    QStringLiteral("Índice de Calibração (Litro x Pulso) deve ser maoir que 0.");

// Two decimals; the length of this text is what sizes the litres edit box.
QString textoLitros(double litros)
{
    return Formato::printfTrim("%4.2f", litros);
}

QString textoPulsos(int pulsos)
{
    // The format pads to four columns, and trimming removes the padding, so 7 gives "7".
    return Formato::printf("%4d", pulsos).trimmed();
}

QToolButton *botaoPequeno(QWidget *pai, const QString &nome, const QString &texto,
                          const QString &dica)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    return b;
}

QLabel *rotuloValor(QWidget *pai, const QString &nome, const QString &texto)
{
    auto *l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSize(14);
    f.setBold(true);
    l->setFont(f);
    // The pointing-hand cursor marks the label as clickable; the click itself is handled by the
    // dialog's event filter.
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QLineEdit *campoValor(QWidget *pai, const QString &nome, const QString &texto)
{
    auto *c = new QLineEdit(texto, pai);
    c->setObjectName(nome);
    c->setAlignment(Qt::AlignCenter);
    // Only digits and commas can be typed, and an empty box is allowed. The box starts hidden
    // behind its label.
    c->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), c));
    c->hide();
    return c;
}
} // namespace

QRect GeometriaCampoCalibracao(int caracteres, int topo, int altura)
{
    struct Faixa {
        int esquerda, largura;
    };
    constexpr Faixa faixas[] = {{46, 81}, {38, 97}, {27, 113}, {19, 129}};
    // Picks one of four fixed rectangles by text length, clamped to 4 through 7 characters. Each
    // extra character widens the box by 16 pixels and moves it left by 8 to 11, so its centre
    // stays near 85. For example, 6 characters give x 27 and width 113, and 2 characters use the
    // 4-character rectangle.
    const Faixa f = faixas[std::clamp(caracteres, 4, 7) - 4];
    return QRect(f.esquerda, topo, f.largura, altura);
}

TfrmCalibracao::TfrmCalibracao(DeviceThread &devices, MemoriaCalibracao &memoria,
                               std::function<bool()> interfaceAusente, QWidget *parent)
    : QDialog(parent), m_devices(devices), m_memoria(memoria),
      m_interfaceAusente(std::move(interfaceAusente))
{
    setObjectName(QStringLiteral("TfrmCalibracao"));
    setWindowTitle(QStringLiteral("Calibração Litro x Pulso"));
    setFixedSize(193, 389);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 8, 4, 8);
    layout->setSpacing(6);

    // Each value sits in an area of fixed geometry: the edit box widens with its text. The
    // area takes the box's whole width so that the small buttons at its right stay inside.
    const auto area = [this](QVBoxLayout *caixa) {
        caixa->setContentsMargins(0, caixa->contentsMargins().top(), 0,
                                  caixa->contentsMargins().bottom());
        auto *w = new QWidget(this);
        w->setFixedSize(LarguraArea, TopoValor * 2 + AlturaValor);
        caixa->addWidget(w);
        return w;
    };
    const auto setas = [](QWidget *pai, const QString &nome, QToolButton *&sobe,
                          QToolButton *&desce) {
        sobe = botaoPequeno(pai, nome + QStringLiteral("Sobe"), QStringLiteral("▲"), QString());
        desce = botaoPequeno(pai, nome + QStringLiteral("Desce"), QStringLiteral("▼"), QString());
        // The up and down arrows are stacked in the left 16 pixels, each half the row's height.
        sobe->setGeometry(2, TopoValor, 16, AlturaValor / 2);
        desce->setGeometry(2, TopoValor + AlturaValor / 2, 16, AlturaValor / 2);
    };

    QWidget *litros = area(caixaGrupo(this, layout, QStringLiteral("Litros")));
    instLitro = rotuloValor(litros, QStringLiteral("instLitro"), QStringLiteral("0,00"));
    // The label and its edit box share this rectangle; only one of them is visible at a time.
    instLitro->setGeometry(GeometriaCampoCalibracao(4, TopoValor, AlturaValor));
    cpLitro = campoValor(litros, QStringLiteral("cpLitro"), QStringLiteral("0,00"));
    cpLitro->setGeometry(GeometriaCampoCalibracao(4, TopoValor, AlturaValor));
    setas(litros, QStringLiteral("spLitro"), spLitroSobe, spLitroDesce);
    btLitroOK = botaoPequeno(litros, QStringLiteral("btLitroOK"), QStringLiteral("✓"),
                             QStringLiteral("Confirmar"));
    btLitroOK->setGeometry(150, TopoValor, 22, AlturaValor);
    // Enabled by cpLitroChange once the edit box holds text.
    btLitroOK->setEnabled(false);

    QWidget *pulsos = area(caixaGrupo(this, layout, QStringLiteral("Pulsos")));
    instPulso = rotuloValor(pulsos, QStringLiteral("instPulso"), QStringLiteral("0"));
    instPulso->setGeometry(GeometriaCampoCalibracao(4, TopoValor, AlturaValor));
    cpPulso = campoValor(pulsos, QStringLiteral("cpPulso"), QStringLiteral("0"));
    cpPulso->setGeometry(GeometriaCampoCalibracao(4, TopoValor, AlturaValor));
    setas(pulsos, QStringLiteral("spPulso"), spPulsoSobe, spPulsoDesce);
    btLerPulsos = botaoPequeno(pulsos, QStringLiteral("btLerPulsos"), QStringLiteral("..."),
                               QStringLiteral("Ler Pulsos..."));
    // The pulse area splits its right column: the read button takes the top half and the check
    // button the bottom half.
    btLerPulsos->setGeometry(150, TopoValor, 22, AlturaValor / 2);
    btPulsoOK = botaoPequeno(pulsos, QStringLiteral("btPulsoOK"), QStringLiteral("✓"),
                             QStringLiteral("Confirmar"));
    btPulsoOK->setGeometry(150, TopoValor + AlturaValor / 2, 22, AlturaValor / 2);
    btPulsoOK->setEnabled(false);

    QVBoxLayout *resultado = caixaGrupo(this, layout, QStringLiteral("Litro x Pulso"));
    cpIC = rotuloValor(this, QStringLiteral("cpIC"), QStringLiteral("0"));
    // The result label has no event filter and a plain arrow cursor, so it only displays the
    // index.
    cpIC->setCursor(Qt::ArrowCursor);
    cpIC->setMinimumHeight(TopoValor * 2 + AlturaValor);
    resultado->addWidget(cpIC);

    layout->addStretch();
    btConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btConfirmar);
    botoes->addWidget(btCancelar);
    layout->addLayout(botoes);

    // Clicks on the two labels open their edit boxes, and Enter in the two boxes confirms them;
    // both pass through this dialog's eventFilter.
    instLitro->installEventFilter(this);
    instPulso->installEventFilter(this);
    cpLitro->installEventFilter(this);
    cpPulso->installEventFilter(this);
    connect(spLitroSobe, &QToolButton::clicked, this, [this] { spLitroClick(true); });
    connect(spLitroDesce, &QToolButton::clicked, this, [this] { spLitroClick(false); });
    connect(spPulsoSobe, &QToolButton::clicked, this, [this] { spPulsoClick(true); });
    connect(spPulsoDesce, &QToolButton::clicked, this, [this] { spPulsoClick(false); });
    connect(cpLitro, &QLineEdit::textChanged, this, [this] { cpLitroChange(); });
    connect(cpPulso, &QLineEdit::textChanged, this, [this] { cpPulsoChange(); });
    connect(btLitroOK, &QToolButton::clicked, this, [this] { btLitroOKClick(); });
    connect(btLerPulsos, &QToolButton::clicked, this, [this] { btLerPulsosClick(); });
    connect(btPulsoOK, &QToolButton::clicked, this, [this] { btPulsoOKClick(); });
    connect(btConfirmar, &QPushButton::clicked, this, [this] { btConfirmarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmCalibracao::~TfrmCalibracao()
{
    pararLeitura();
}

bool TfrmCalibracao::eventFilter(QObject *obj, QEvent *ev)
{
    // A release of any mouse button on a label starts editing it. Enter in an edit box runs its
    // check button's action only while that button is enabled.
    if (ev->type() == QEvent::MouseButtonRelease) {
        if (obj == instLitro)
            instLitroClick();
        else if (obj == instPulso)
            instPulsoClick();
    } else if (ev->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(ev)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (obj == cpLitro && btLitroOK->isEnabled()) {
                btLitroOKClick();
                return true;
            }
            if (obj == cpPulso && btPulsoOK->isEnabled()) {
                btPulsoOKClick();
                return true;
            }
            if (obj == cpLitro || obj == cpPulso)
                return true; // Enter never closes the dialog from an edit box
        }
    }
    return QDialog::eventFilter(obj, ev);
}

QString TfrmCalibracao::resultado() const
{
    // The index text exactly as shown; ExecutarCalibracao returns it as the result.
    return cpIC->text();
}

void TfrmCalibracao::instLitroClick()
{
    // Editing starts from the shown value, selected so that typing replaces it.
    cpLitro->setText(instLitro->text());
    instLitro->hide();
    cpLitro->show();
    cpLitro->setFocus();
    cpLitro->selectAll();
}

void TfrmCalibracao::spLitroClick(bool sobe)
{
    instLitroClick();
    // The stored litres change at once, before the check button is pressed. Each step adds or
    // subtracts 0.1, and the box shows the result with two decimals: 1.00 up once gives 1.10.
    double &litros = m_memoria.litros;
    if (sobe && litros < LitrosMaximo)
        litros += PassoLitros;
    else if (!sobe && litros > 0)
        litros -= PassoLitros;
    cpLitro->setText(textoLitros(litros));
}

void TfrmCalibracao::cpLitroChange()
{
    btLitroOK->setEnabled(!cpLitro->text().isEmpty());
    // The width follows the stored litres, not the typed text. For example, 123.45 formats as 6
    // characters and picks the 6-character rectangle.
    cpLitro->setGeometry(GeometriaCampoCalibracao(int(textoLitros(m_memoria.litros).size()),
                                                  TopoValor, AlturaValor));
}

void TfrmCalibracao::btLitroOKClick()
{
    // Text that fails to parse, or parses to infinity or NaN, leaves the box open with an error.
    // Otherwise the value is stored, the label shows it with two decimals, and the index is
    // recomputed.
    const std::optional<double> litros = Formato::lerNumero(cpLitro->text());
    if (!litros || !std::isfinite(*litros)) {
        Messages::error(QStringLiteral("'%1' não é um valor numérico válido.").arg(cpLitro->text()),
                        this);
        return;
    }
    m_memoria.litros = *litros;
    instLitro->setText(textoLitros(*litros));
    cpLitro->hide();
    instLitro->show();
    btLitroOK->setEnabled(false);
    recalcular();
}

void TfrmCalibracao::instPulsoClick()
{
    cpPulso->setText(instPulso->text());
    instPulso->hide();
    cpPulso->show();
    cpPulso->setFocus();
    cpPulso->selectAll();
}

void TfrmCalibracao::spPulsoClick(bool sobe)
{
    instPulsoClick();
    // The stored count steps by one within 0 through 9999 and is written into the box just opened.
    int &pulsos = m_memoria.pulsos;
    if (sobe && pulsos < PulsosMaximo)
        ++pulsos;
    else if (!sobe && pulsos > 0)
        --pulsos;
    cpPulso->setText(textoPulsos(pulsos));
}

void TfrmCalibracao::cpPulsoChange()
{
    // While a reading runs, the check button stays enabled even for an empty box, because pressing
    // it is what stops the reading.
    if (!m_leitura)
        btPulsoOK->setEnabled(!cpPulso->text().isEmpty());
    cpPulso->setGeometry(GeometriaCampoCalibracao(int(textoPulsos(m_memoria.pulsos).size()),
                                                  TopoValor, AlturaValor));
}

void TfrmCalibracao::btLerPulsosClick()
{
    // The reading is refused when the interface is reported missing. Otherwise the count restarts
    // at 0, polling on the device thread is switched off, and the read button stays disabled until
    // a count is confirmed.
    if (m_interfaceAusente && m_interfaceAusente()) {
        Messages::error(MsgInterfaceProblemas, this);
        return;
    }
    btPulsoOK->setEnabled(true);
    btLerPulsos->setEnabled(false);
    m_devices.setPollingEnabled(false);
    m_memoria.pulsos = 0;
    m_leitura = std::make_unique<LeituraContinua>(
        m_devices, LeituraTipo2::Bloco, this,
        [this](const LeituraPulsos &leitura) { pulsosLidos(leitura); }, false);
}

void TfrmCalibracao::pulsosLidos(const LeituraPulsos &leitura)
{
    if (!m_leitura)
        return; // read before the reading was stopped
    int &pulsos = m_memoria.pulsos;
    // Summed in 64 bits and capped at INT_MAX. The label gets the trimmed formatted text and the
    // box the plain number.
    pulsos = int(std::min<qint64>(qint64(pulsos) + leitura.pulsos, INT_MAX));
    instPulso->setText(textoPulsos(pulsos));
    cpPulso->setText(QString::number(pulsos));
}

// With no reading running this only resets, so both the destructor and the check button can call
// it.
void TfrmCalibracao::pararLeitura()
{
    if (m_leitura)
        m_leitura->parar();
    m_leitura.reset();
}

void TfrmCalibracao::btPulsoOKClick()
{
    // The reading stops before parsing, so an invalid number still ends it. The read button then
    // stays disabled until a valid count is confirmed.
    pararLeitura();
    const std::optional<int> pulsos = Formato::lerInteiro(cpPulso->text());
    if (!pulsos) {
        Messages::error(QStringLiteral("'%1' não é um valor inteiro válido.").arg(cpPulso->text()),
                        this);
        return;
    }
    m_memoria.pulsos = *pulsos;
    instPulso->setText(textoPulsos(*pulsos));
    cpPulso->hide();
    instPulso->show();
    btLerPulsos->setEnabled(true);
    btPulsoOK->setEnabled(false);
    recalcular();
}

void TfrmCalibracao::recalcular()
{
    // Recomputed from both stored values after either one is confirmed.
    cpIC->setText(ResultadoCalibracao(m_memoria.litros, m_memoria.pulsos));
}

void TfrmCalibracao::btConfirmarClick()
{
    // Text that does not parse counts as -1, so an empty or non-numeric index is rejected like
    // zero.
    const double indice = Formato::lerNumero(cpIC->text()).value_or(-1.0);
    if (indice > 0) {
        accept();
        return;
    }
    Messages::error(MsgIndiceInvalido, this);
}
