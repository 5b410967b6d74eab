// A strap as the heart-rate source: beat periods from RR intervals or the heart rate, nothing
// while the strap senses no skin contact, and the receiver panel's state, failure count and
// pictures as the connection and the measurements go.
#include "device/ble_fonte.h"

#include <QTest>

using MedidasNoTempo = QList<std::pair<qint64, MedidaFC>>;

namespace
{
MedidaFC Medida(quint16 fc, ContatoPele contato, QList<quint16> rr = {})
{
    MedidaFC m;
    m.fc = fc;
    m.contato = contato;
    m.rr = std::move(rr);
    return m;
}
} // namespace

class TestBleFonte : public QObject
{
    Q_OBJECT
private slots:
    // Each row feeds its measurements in order and expects the queued beat periods plus the last
    // heart rate kept. RR values are in 1/1024 s, so 1024 gives 1000 ms and 819 gives 800 ms.
    // Without RR the period comes from the rate: 60000/72 = 833.3 gives 833. Measurements with
    // contact Ausente add nothing and leave ultimaFC at the previous 60. An RR of 876 gives 855.5,
    // which rounds to 855. In the last row, 60 gives 1000, RR 512 gives 500 and 100 gives 600, and
    // ultimaFC ends at 100.
    void beatPeriodsFromRRIntervalsElseFromTheHeartRate_data()
    {
        QTest::addColumn<QList<MedidaFC>>("medidas");
        QTest::addColumn<QList<quint16>>("periodos");
        QTest::addColumn<int>("ultimaFC");
        const auto sim = ContatoPele::Presente;
        const auto nao = ContatoPele::Ausente;
        const auto desconhecido = ContatoPele::NaoInformado;
        QTest::newRow("RR intervals, each one")
            << QList<MedidaFC>{Medida(75, sim, {1024, 819})} << QList<quint16>{1000, 800} << 75;
        QTest::newRow("no RR: the heart rate's period")
            << QList<MedidaFC>{Medida(72, sim)} << QList<quint16>{833} << 72;
        QTest::newRow("contact not told: taken")
            << QList<MedidaFC>{Medida(60, desconhecido)} << QList<quint16>{1000} << 60;
        QTest::newRow("contact lost: nothing, heart rate kept")
            << QList<MedidaFC>{Medida(60, sim), Medida(180, nao, {341}), Medida(90, nao)}
            << QList<quint16>{1000} << 60;
        // A rate of 0 has no period, so nothing is queued, and ultimaFC reads 0.
        QTest::newRow("heart rate 0 without RR: nothing")
            << QList<MedidaFC>{Medida(0, sim)} << QList<quint16>{} << 0;
        QTest::newRow("RR of 0 skipped, the others kept")
            << QList<MedidaFC>{Medida(70, sim, {0, 876})} << QList<quint16>{855} << 70;
        QTest::newRow("in arrival order")
            << QList<MedidaFC>{Medida(60, sim), Medida(120, sim, {512}), Medida(100, sim)}
            << QList<quint16>{1000, 500, 600} << 100;
    }
    // The strap is marked connected at time 0 before any measurement, and measurements arrive at
    // 1000, 2000, ... ms. tomarPeriodos hands the queue over and empties it, so a second call
    // returns an empty list.
    void beatPeriodsFromRRIntervalsElseFromTheHeartRate()
    {
        QFETCH(QList<MedidaFC>, medidas);
        QFETCH(QList<quint16>, periodos);
        QFETCH(int, ultimaFC);
        FonteCinta f;
        f.conectada(true, 0);
        qint64 t = 0;
        for (const MedidaFC &m : medidas)
            f.medida(m, t += 1000);
        QCOMPARE(f.tomarPeriodos(), periodos);
        QCOMPARE(f.tomarPeriodos(), QList<quint16>()); // taken once
        QCOMPARE(int(f.ultimaFC()), ultimaFC);
    }

    // A thousand measurements, each with one RR of 1000+i, overflow the queue. It keeps
    // MaximoPeriodos entries and drops the oldest, so the last entry comes from RR 1999.
    void periodsKeptBetweenStepsAreBounded()
    {
        FonteCinta f;
        f.conectada(true, 0);
        for (int i = 0; i < 1000; ++i)
            f.medida(Medida(60, ContatoPele::Presente, {quint16(1000 + i)}), i);
        const QList<quint16> p = f.tomarPeriodos();
        QCOMPARE(p.size(), FonteCinta::MaximoPeriodos);
        QCOMPARE(p.last(), quint16(RRMilissegundos(1999))); // the newest kept
    }

    // Events at given times, then atualizar() at `agora`.
    void receiverPanelFollowsTheStrap_data()
    {
        // The panel is expected to show one picture, a state number (4 in every connected row, 0
        // when not connected) and a failure count. That count is the whole seconds since the last
        // usable measurement, or since the connection if none came. For example, 7500 − 1000 =
        // 6500 gives 6, and 30500 − 1000 gives 29. atualizar returns true only when the strap has
        // sent nothing at all for 20 s (21000 − 1000). A strap still sending contact-lost
        // measurements is not reconnected.
        QTest::addColumn<bool>("conectada");
        QTest::addColumn<MedidasNoTempo>("medidas");
        QTest::addColumn<qint64>("agora");
        QTest::addColumn<QString>("figuras");
        QTest::addColumn<int>("estado");
        QTest::addColumn<int>("falhas");
        QTest::addColumn<bool>("reconectar");
        using L = MedidasNoTempo;
        const auto sim = ContatoPele::Presente;
        const auto nao = ContatoPele::Ausente;
        QTest::newRow("not connected: red, no device")
            << false << L{} << qint64(5500) << "red" << 0 << 5 << false;
        QTest::newRow("receiving: green, no failure")
            << true << L{{1000, Medida(70, sim)}, {2000, Medida(71, sim)}} << qint64(2500)
            << "green" << 4 << 0 << false;
        QTest::newRow("connected, nothing yet: orange")
            << true << L{} << qint64(2000) << "orange" << 4 << 2 << false;
        QTest::newRow("last usable 3 s ago: still green")
            << true << L{{1000, Medida(70, sim)}} << qint64(4000) << "green" << 4 << 3 << false;
        QTest::newRow("contact lost: orange, failures count")
            << true << L{{1000, Medida(70, sim)}, {2000, Medida(70, nao)}, {7000, Medida(70, nao)}}
            << qint64(7500) << "orange" << 4 << 6 << false;
        QTest::newRow("contact lost 30 s: no reconnection (the strap talks)")
            << true << L{{1000, Medida(70, sim)}, {30000, Medida(70, nao)}} << qint64(30500)
            << "orange" << 4 << 29 << false;
        QTest::newRow("silent 20 s: connect again")
            << true << L{{1000, Medida(70, sim)}} << qint64(21000) << "orange" << 4 << 20 << true;
    }
    void receiverPanelFollowsTheStrap()
    {
        QFETCH(bool, conectada);
        QFETCH(MedidasNoTempo, medidas);
        QFETCH(qint64, agora);
        QFETCH(QString, figuras);
        QFETCH(int, estado);
        QFETCH(int, falhas);
        QFETCH(bool, reconectar);
        FonteCinta f;
        f.conectada(conectada, 0);
        for (const auto &[t, m] : medidas)
            f.medida(m, t);
        Device receiver;
        // The receiver starts with red, black and green set at once, so a single expected picture
        // proves that atualizar replaces the whole set rather than adding to it.
        receiver.m_pictures = StatusPicture::Red | StatusPicture::Black | StatusPicture::Green;
        QCOMPARE(f.atualizar(receiver, agora), reconectar);
        QCOMPARE(StatusPicturesText(receiver.m_pictures), figuras);
        QCOMPARE(StateNumber(receiver.m_state), estado);
        QCOMPARE(receiver.m_failures, falhas);
    }

    // The failures after a drop count from the drop at 4000, not from the last measurement at
    // 1000. At 6500 that gives 2 rather than 5. Reconnecting at 9000 and measuring at 9500 brings
    // the panel back to green with no failures.
    void droppedStrapShowsRedAndCountsFromTheDrop()
    {
        FonteCinta f;
        f.conectada(true, 0);
        f.medida(Medida(70, ContatoPele::Presente), 1000);
        f.conectada(false, 4000);
        Device receiver;
        QVERIFY(!f.atualizar(receiver, 6500));
        QCOMPARE(StatusPicturesText(receiver.m_pictures), QStringLiteral("red"));
        QCOMPARE(receiver.m_failures, 2);
        f.conectada(true, 9000);
        f.medida(Medida(72, ContatoPele::Presente), 9500);
        QVERIFY(!f.atualizar(receiver, 10000));
        QCOMPARE(StatusPicturesText(receiver.m_pictures), QStringLiteral("green"));
        QCOMPARE(receiver.m_failures, 0);
    }
};

QTEST_APPLESS_MAIN(TestBleFonte)
#include "tst_ble_fonte.moc"
