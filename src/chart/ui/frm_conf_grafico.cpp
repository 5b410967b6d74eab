/*
 * Builds the chart settings dialog with fixed geometry: a label, five curve check boxes and two
 * buttons. The constructor loads the stored OpcoesGrafico into the boxes and then runs
 * cbGraficoClick once, so Confirm's enabled state matches the loaded choices; every box click
 * repeats that check. opcoes() reads the boxes back, and btConfirmarClick stores them with
 * GravarOpcoesGrafico and accepts only when at least one curve is chosen.
 */
#include "chart/ui/frm_conf_grafico.h"

#include "chart/chart_settings.h"
#include "widgets/dialog_style.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

TfrmConfGrafico::TfrmConfGrafico(QWidget *parent, QWidget *main) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfGrafico"));
    setWindowTitle(QStringLiteral("Configuração do Gráfico..."));
    setFixedSize(266, 263);

    lbSelecione =
        new QLabel(QStringLiteral("Selecione as variáveis que deseja ver no Gráfico:"), this);
    lbSelecione->setWordWrap(true);
    lbSelecione->setGeometry(16, 12, 234, 36);

    // Rows are 28 pixels apart from y 56. Row 4 (VO2) sits at y 168 and ends at 190, above the
    // buttons at 214.
    auto criar = [this](const char *nome, const QString &texto, int linha) {
        auto *cb = new QCheckBox(texto, this);
        cb->setObjectName(QLatin1String(nome));
        cb->setGeometry(40, 56 + 28 * linha, 200, 22);
        connect(cb, &QCheckBox::clicked, this, &TfrmConfGrafico::cbGraficoClick);
        return cb;
    };
    cbGraficoVE = criar("cbGraficoVE", QStringLiteral("VE (l/min)"), 0);
    cbGraficoVEMed = criar("cbGraficoVEMed", QStringLiteral("VE Média Min."), 1);
    cbGraficoVE4 = criar("cbGraficoVE4", QStringLiteral("VE4 "), 2);
    cbGraficoFC = criar("cbGraficoFC", QStringLiteral("FC (bpm)"), 3);
    cbGraficoVO2 = criar("cbGraficoVO2", QStringLiteral("VO2"), 4);

    btConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    btConfirmar->setGeometry(40, 214, 88, 28);
    btConfirmar->setDefault(true);
    btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setGeometry(138, 214, 88, 28);
    connect(btConfirmar, &QPushButton::clicked, this, &TfrmConfGrafico::btConfirmarClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    const OpcoesGrafico o = LerOpcoesGrafico();
    cbGraficoVE->setChecked(o.VE);
    cbGraficoVEMed->setChecked(o.VEMed);
    cbGraficoVE4->setChecked(o.VE4);
    cbGraficoFC->setChecked(o.FC);
    cbGraficoVO2->setChecked(o.VO2);
    // Without this call the button would stay enabled even when the stored choices hold no curve.
    cbGraficoClick();

    prepararDialogo(this, main);
}

OpcoesGrafico TfrmConfGrafico::opcoes() const
{
    OpcoesGrafico o;
    o.VE = cbGraficoVE->isChecked();
    o.VEMed = cbGraficoVEMed->isChecked();
    o.VE4 = cbGraficoVE4->isChecked();
    o.FC = cbGraficoFC->isChecked();
    o.VO2 = cbGraficoVO2->isChecked();
    return o;
}

void TfrmConfGrafico::cbGraficoClick()
{
    // Called on each click, so Confirm turns off as soon as the last box is unchecked and back on
    // with the first.
    btConfirmar->setEnabled(opcoes().algumaCurva());
}

void TfrmConfGrafico::btConfirmarClick()
{
    const OpcoesGrafico o = opcoes();
    if (!o.algumaCurva())
        return; // the live chart needs at least one curve
    GravarOpcoesGrafico(o);
    accept();
}
