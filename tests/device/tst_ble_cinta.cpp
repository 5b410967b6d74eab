// A strap as the heart-rate source, in this process, against a simulated BlueZ on a private
// D-Bus bus (bluez_simulada.h): connected and subscribed, its measurements at 1 Hz become beat
// periods and a green receiver panel; contact lost shows orange and gives none; a strap that
// drops shows red and is connected again when it comes back.
#include "bluez_simulada.h"
#include "device/ble_fonte.h"

#include <QTest>
#include <memory>

namespace
{
const QString Cinta = QStringLiteral("C0:FF:EE:00:00:02");
} // namespace

class TestBleCinta : public QObject
{
    Q_OBJECT

    std::unique_ptr<BluezSimulada> m_bluez;

    // One notification a second; the panel updated after each, as the acquisition steps do.
    void notificar(FonteCintaBluetooth &fonte, Device &receiver, const QString &valor)
    {
        QCOMPARE(m_bluez->comando(QStringLiteral("notify %1 %2").arg(Cinta, valor)),
                 QStringLiteral("ok"));
        QTest::qWait(1000);
        fonte.atualizar(receiver);
    }

private slots:
    void initTestCase()
    {
        const QString ausente = BluezSimulada::motivoAusencia();
        if (!ausente.isEmpty())
            QSKIP(qPrintable(QStringLiteral("simulated BlueZ unavailable: ") + ausente));
        // One bus for the whole program: Qt connects to the system bus once per process.
        m_bluez = std::make_unique<BluezSimulada>();
        QVERIFY(m_bluez->iniciar());
        m_bluez->usarNesteProcesso();
        QCOMPARE(m_bluez->comando(QStringLiteral("adapter")), QStringLiteral("ok"));
        QCOMPARE(m_bluez->comando(QStringLiteral("strap %1 Wahoo TICKR").arg(Cinta)),
                 QStringLiteral("ok"));
    }
    void cleanupTestCase() { m_bluez.reset(); }

    void strapFeedsBeatPeriodsAndTheReceiverPanel()
    {
        ConexaoCinta::Opcoes opcoes;
        opcoes.procuraMs = 3000;
        opcoes.pausaMs = 500;
        FonteCintaBluetooth fonte(Cinta, opcoes);
        Device receiver;
        fonte.atualizar(receiver);
        QCOMPARE(StatusPicturesText(receiver.m_pictures), QStringLiteral("red"));
        fonte.iniciar();
        QVERIFY(m_bluez->esperarInscricao(Cinta, 1));
        QTRY_COMPARE(fonte.conexao().estado(), EstadoCinta::Recebendo);

        notificar(fonte, receiver, QStringLiteral("16480004")); // 72, contact, RR 1000 ms
        notificar(fonte, receiver, QStringLiteral("064b"));     // 75, contact, no RR: 800 ms
        QCOMPARE(StatusPicturesText(receiver.m_pictures), QStringLiteral("green"));
        QCOMPARE(receiver.m_state, DeviceState::Streaming);
        QVERIFY(receiver.m_failures <= 1); // whole seconds since the last beat, at 1 Hz
        QCOMPARE(fonte.tomarPeriodos(), (QList<quint16>{1000, 800}));

        // Contact lost: nothing taken, the last heart rate stays, orange after a few seconds.
        for (int i = 0; i < 4; ++i)
            notificar(fonte, receiver, QStringLiteral("04b4"));
        QCOMPARE(fonte.tomarPeriodos(), QList<quint16>());
        QCOMPARE(int(fonte.fonte().ultimaFC()), 75);
        QCOMPARE(StatusPicturesText(receiver.m_pictures), QStringLiteral("orange"));
        QVERIFY(receiver.m_failures >= 3);

        // The strap drops: red, no device; it comes back and is connected again.
        QCOMPARE(m_bluez->comando(QStringLiteral("drop %1").arg(Cinta)), QStringLiteral("ok"));
        QTRY_VERIFY(fonte.conexao().estado() != EstadoCinta::Recebendo);
        fonte.atualizar(receiver);
        QCOMPARE(StatusPicturesText(receiver.m_pictures), QStringLiteral("red"));
        QCOMPARE(receiver.m_state, DeviceState::NoDevice);
        QCOMPARE(m_bluez->comando(QStringLiteral("back %1").arg(Cinta)), QStringLiteral("ok"));
        QVERIFY(m_bluez->esperarInscricao(Cinta, 2));
        QTRY_COMPARE(fonte.conexao().estado(), EstadoCinta::Recebendo);
        notificar(fonte, receiver, QStringLiteral("163c0004")); // 60, contact, RR 1000 ms
        QCOMPARE(StatusPicturesText(receiver.m_pictures), QStringLiteral("green"));
        QCOMPARE(fonte.tomarPeriodos(), QList<quint16>{1000});
        QCOMPARE(fonte.conexao().conexoes(), 2);
        fonte.parar();
    }

    // The source the acquisition step asks: made and started at its first call, on the calling
    // thread; each call sets the panel and gives the periods since the last.
    void sourceOfTheAcquisitionStepConnectsAtItsFirstCall()
    {
        ConexaoCinta::Opcoes opcoes;
        opcoes.procuraMs = 3000;
        opcoes.pausaMs = 500;
        Device receiver;
        {
            FonteBatimentos fonte = FonteCintaNoPasso(Cinta, opcoes);
            QCOMPARE(fonte(receiver), QList<quint16>());
            QCOMPARE(StatusPicturesText(receiver.m_pictures), QStringLiteral("red"));
            QVERIFY(m_bluez->esperarInscricao(Cinta, 3)); // two connections in the case before
            QTest::qWait(200);
            QCOMPARE(m_bluez->comando(QStringLiteral("notify %1 %2").arg(Cinta, "16780004")),
                     QStringLiteral("ok")); // 120, contact, RR 1000 ms
            QList<quint16> periodos;        // each call takes them: gather what the calls give
            QTRY_VERIFY(!(periodos += fonte(receiver)).isEmpty());
            QCOMPARE(periodos, QList<quint16>{1000});
            QCOMPARE(StatusPicturesText(receiver.m_pictures), QStringLiteral("green"));
        }
        // The source ended with the step: the strap is disconnected.
        QTRY_COMPARE(m_bluez->comando(QStringLiteral("state ") + Cinta).left(11),
                     QStringLiteral("connected=0"));
    }
};

QTEST_GUILESS_MAIN(TestBleCinta)
#include "tst_ble_cinta.moc"
