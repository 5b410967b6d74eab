// The strap's Heart Rate Measurement (0x2A37): every flag combination read from its bytes,
// short and inconsistent values refused, RR intervals in 1/1024 s converted to milliseconds.
#include "device/ble_medida.h"

#include <QTest>

// These declarations let the QTest data columns below carry ContatoPele and an optional energy
// value.
Q_DECLARE_METATYPE(ContatoPele)
Q_DECLARE_METATYPE(std::optional<quint16>)

class TestBleMedida : public QObject
{
    Q_OBJECT
private slots:
    // The value is a flags byte followed by the rate (one byte, or two little-endian bytes with
    // bit 0x01), two energy bytes with bit 0x08, and pairs of RR bytes with bit 0x10. Contact is
    // read only when bit 0x04 is set; bit 0x02 then says present or absent. The RR list keeps the
    // raw 1/1024 s units; milliseconds come only from RRMilissegundos.
    void readsEveryFlagCombination_data()
    {
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<int>("fc");
        QTest::addColumn<ContatoPele>("contato");
        QTest::addColumn<std::optional<quint16>>("energia");
        QTest::addColumn<QList<quint16>>("rr");
        const auto none = std::optional<quint16>();
        const auto nao = ContatoPele::NaoInformado;
        // Flags 0x00..0x1F: heart-rate width x contact bits x energy x RR. Values chosen so a
        // byte read from the wrong place would show: 8-bit rate 0x48 (72), 16-bit rate 0x012C
        // (300), energy 0x0302 (770 kJ), RR 0x0400 (1024 = 1 s) and 0x0333 (819).
        for (int flags = 0; flags < 0x20; ++flags) {
            QByteArray v(1, char(flags));
            const bool fc16 = flags & 0x01;
            // The bytes "2c01" read little-endian give 0x012C, which is 300.
            v += fc16 ? QByteArray::fromHex("2c01") : QByteArray::fromHex("48");
            std::optional<quint16> energia;
            if (flags & 0x08) {
                v += QByteArray::fromHex("0203");
                energia = 770;
            }
            QList<quint16> rr;
            if (flags & 0x10) {
                v += QByteArray::fromHex("00043303");
                rr = {1024, 819};
            }
            ContatoPele contato = nao;
            if (flags & 0x04)
                contato = (flags & 0x02) ? ContatoPele::Presente : ContatoPele::Ausente;
            QTest::addRow("flags %02x", flags)
                << v << (fc16 ? 300 : 72) << contato << energia << rr;
        }
        // In flags 0xe6, bits 0x02 and 0x04 set give contact present, bits 0x01, 0x08 and 0x10
        // clear give an 8-bit rate of 0x5a = 90 with no extras, and the top three bits are
        // ignored.
        QTest::newRow("reserved bits ignored") << QByteArray::fromHex("e65a") << 90
                                               << ContatoPele::Presente << none << QList<quint16>();
        QTest::newRow("16-bit rate above 255")
            << QByteArray::fromHex("01ff01") << 511 << nao << none << QList<quint16>();
        QTest::newRow("16-bit rate, high byte read as such")
            << QByteArray::fromHex("010001") << 256 << nao << none << QList<quint16>();
        // Flags 0x04 with bit 0x02 clear means contact is supported but absent, and the rate of 0
        // is returned as is rather than refused.
        QTest::newRow("heart rate 0 read as sent")
            << QByteArray::fromHex("0400") << 0 << ContatoPele::Ausente << none << QList<quint16>();
        // The RR bytes "3a03" give 0x033a = 826, kept in 1/1024 s units.
        QTest::newRow("one RR interval")
            << QByteArray::fromHex("10503a03") << 80 << nao << none << QList<quint16>{826};
        // Flags 0x11 give a 16-bit rate (0xff32) followed by nine RR values, the first being
        // 0xffff.
        QTest::newRow("nine RR intervals, largest values")
            << QByteArray::fromHex("1132ff"
                                   "ffff"
                                   "0100"
                                   "0200"
                                   "0300"
                                   "0400"
                                   "0500"
                                   "0600"
                                   "0700"
                                   "0800")
            << 0xff32 << nao << none << QList<quint16>{0xffff, 1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("energy at its largest") << QByteArray::fromHex("0840ffff") << 64 << nao
                                               << std::optional<quint16>(65535) << QList<quint16>();
    }
    void readsEveryFlagCombination()
    {
        QFETCH(QByteArray, valor);
        QFETCH(int, fc);
        QFETCH(ContatoPele, contato);
        QFETCH(std::optional<quint16>, energia);
        QFETCH(QList<quint16>, rr);
        const std::optional<MedidaFC> m = LerMedidaFC(valor);
        QVERIFY(m.has_value());
        QCOMPARE(int(m->fc), fc);
        QCOMPARE(m->contato, contato);
        QCOMPARE(m->energiaKJ, energia);
        QCOMPARE(m->rr, rr);
    }

    // The length must match the flags exactly: missing bytes and leftover bytes are both refused.
    // For example, flags 0x19 announce a 16-bit rate, energy and RR, but "1948000203" stops after
    // the energy. And "092c01020300" carries one byte more than a 16-bit rate plus energy.
    void refusesShortOrInconsistentValues_data()
    {
        QTest::addColumn<QByteArray>("valor");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("flags only") << QByteArray::fromHex("00");
        QTest::newRow("16-bit rate cut after one byte") << QByteArray::fromHex("0148");
        QTest::newRow("energy flag without energy") << QByteArray::fromHex("0848");
        QTest::newRow("energy cut after one byte") << QByteArray::fromHex("084802");
        QTest::newRow("RR flag without an interval") << QByteArray::fromHex("1048");
        QTest::newRow("RR flag, half an interval") << QByteArray::fromHex("104800");
        QTest::newRow("RR, one and a half intervals") << QByteArray::fromHex("1048000433");
        QTest::newRow("energy and RR, RR missing") << QByteArray::fromHex("1948000203");
        QTest::newRow("bytes left over without RR flag") << QByteArray::fromHex("004800");
        QTest::newRow("RR bytes without the RR flag") << QByteArray::fromHex("00480004");
        QTest::newRow("16-bit rate, energy and a byte more") << QByteArray::fromHex("092c01020300");
    }
    void refusesShortOrInconsistentValues()
    {
        QFETCH(QByteArray, valor);
        QVERIFY(!LerMedidaFC(valor).has_value());
    }

    // Milliseconds are rr × 1000 / 1024 rounded to the nearest integer: 512 gives exactly 500, and
    // 819 gives 799.8, which becomes 800.
    void rrIntervalsInMillisecondsRoundedToNearest_data()
    {
        QTest::addColumn<int>("rr");
        QTest::addColumn<int>("ms");
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("one second") << 1024 << 1000;
        QTest::newRow("1/1024 s rounds to 1 ms") << 1 << 1; // 0.977
        QTest::newRow("half a millisecond rounds up") << 512 << 500;
        QTest::newRow("819 -> 799.8") << 819 << 800;
        QTest::newRow("826 -> 806.6") << 826 << 807;
        QTest::newRow("793 -> 774.4") << 793 << 774;
        QTest::newRow("largest") << 65535 << 63999; // 63999.02
    }
    void rrIntervalsInMillisecondsRoundedToNearest()
    {
        QFETCH(int, rr);
        QFETCH(int, ms);
        QCOMPARE(RRMilissegundos(quint16(rr)), ms);
    }

    // The period is 60000/fc rounded to the nearest integer, so 72 gives 833. 65535 gives 1 rather
    // than 0, and a rate of 0 returns 0 because it has no period.
    void beatPeriodOfAHeartRate_data()
    {
        QTest::addColumn<int>("fc");
        QTest::addColumn<int>("periodo");
        QTest::newRow("0 has none") << 0 << 0;
        QTest::newRow("60") << 60 << 1000;
        QTest::newRow("72") << 72 << 833;   // 833.3
        QTest::newRow("180") << 180 << 333; // 333.3
        QTest::newRow("1") << 1 << 60000;
        QTest::newRow("65535") << 65535 << 1; // 0.92
    }
    void beatPeriodOfAHeartRate()
    {
        QFETCH(int, fc);
        QFETCH(int, periodo);
        QCOMPARE(int(PeriodoDaFC(quint16(fc))), periodo);
    }
};

QTEST_APPLESS_MAIN(TestBleMedida)
#include "tst_ble_medida.moc"
