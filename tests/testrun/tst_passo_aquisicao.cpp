// The device side of a test: failure counters and status pictures, and the acquisition step
// against the in-process simulator (data packets as fast as they are read, short time-outs).
#include "device/link_factory.h"
#include "device/sim/simulated_device.h"
#include "testrun/passo_aquisicao.h"

#include <QTest>
#include <thread>

namespace
{
// Tests the acquisition step and the receiver and interface failure ladders, run against the
// shared in-process simulated devices. `init` resets both simulators and the captured outputs, and
// `cleanup` closes the ports after every test. Tests that only count failures call the ladder
// functions on a local `DeviceLinks` that has no open port. Step tests open both devices with
// `abrirDispositivos` and build a step with `novoPasso`, whose callbacks append to `pulsos` and
// `periodos`. They then call `executar` repeatedly and check the captured values, the simulator's
// command counts and the counters and pictures on `links`.
constexpr int Timeout = 20; // ms: the simulator answers at once, silence costs little
}

class TestPassoAquisicao : public QObject
{
    Q_OBJECT

    DeviceLinks links;
    // Each call of `segundoInterface` appends here, and `periodos` gets each receiver period; both
    // are cleared in `init`, so their sizes count only the current test's calls.
    QList<int> pulsos;
    QList<quint16> periodos;

    // Both callbacks capture `this`, so the step must not outlive the fixture. With `aquisicaoFC`
    // false the receiver is not read at all.
    PassoAquisicao novoPasso(bool aquisicaoFC = true)
    {
        SaidasAquisicao s;
        s.segundoInterface = [this](int p) { pulsos << p; };
        s.batimentoReceiver = [this](quint16 p) { periodos << p; };
        return PassoAquisicao(s, aquisicaoFC, Timeout);
    }

    // Opens both simulated devices and starts their streams, as the poller leaves them.
    void abrirDispositivos()
    {
        // A failed check inside this helper returns only from the helper; QTest still records the
        // failure and the calling test goes on.
        QCOMPARE(OpenPort(links.m_interface.m_link, SimPortInterface), PortStatus::Open);
        QCOMPARE(OpenPort(links.m_receiver.m_link, SimPortReceiver), PortStatus::Open);
        // Each link must answer `CmdStart` with a `CommandStart` reply within 500 ms; that start
        // is included in the simulator's later command counts.
        for (auto *link : {&links.m_interface.m_link, &links.m_receiver.m_link}) {
            ReplyBuffer r{};
            QVERIFY(SendPacket(*link, CmdStart));
            QCOMPARE(ReadReply(*link, r, CommandStart, 500), ReplyStatus::Received);
        }
        // The step reads interface packets only with this type; `interfaceTipoDoisNaoDaPacotes`
        // switches it to `TextLines` and gets no pulses.
        links.m_hardwareType = HardwareType::Packets;
    }

private slots:
    void init()
    {
        // The simulators are shared objects reached by reference, so faults, rate and command
        // counts left by an earlier test must be cleared before each test.
        for (SimulatedDevice *d : {&SimulatedInterface(), &SimulatedReceiver()}) {
            d->setFaults({});
            d->setRate(0);
            d->reset();
        }
        // A fresh `DeviceLinks` starts each test with zero failures and no pictures.
        links = DeviceLinks();
        pulsos.clear();
        periodos.clear();
    }

    void cleanup()
    {
        ClosePort(links.m_interface.m_link);
        ClosePort(links.m_receiver.m_link);
    }

    // Traces the receiver ladder: reads 1 to 10 keep Green and read 11 turns it Orange without
    // Red. In `acoes`, index k holds read k+1, so index 20 (read 21) asks to stop and index 21
    // (read 22) asks to identify. Index 22 (read 23) asks to start because identification
    // succeeded after read 22. A successful start clears the counter.
    void escadaDoReceiver()
    {
        DeviceLinks l;
        ReceiverDadosRecebidos(l);
        QCOMPARE(TopStatusPicture(l.m_receiver.m_pictures), StatusPictures(StatusPicture::Green));
        QList<AcaoReceiver> acoes;
        for (int k = 1; k <= 23; ++k) {
            acoes << ReceiverFalhaLeitura(l);
            if (k == 10)
                QCOMPARE(TopStatusPicture(l.m_receiver.m_pictures),
                         StatusPictures(StatusPicture::Green));
            if (k == 11) {
                QCOMPARE(TopStatusPicture(l.m_receiver.m_pictures),
                         StatusPictures(StatusPicture::Orange));
                QVERIFY(!l.m_receiver.m_pictures.testFlag(StatusPicture::Red));
            }
            // Reporting success only after the identify request is what moves read 23 on to
            // `Iniciar`.
            if (k == 22)
                ReceiverResultadoIdentificacao(l, true);
        }
        for (int k = 0; k < 23; ++k) {
            const AcaoReceiver esperada = k == 20   ? AcaoReceiver::Parar
                                          : k == 21 ? AcaoReceiver::Identificar
                                          : k == 22 ? AcaoReceiver::Iniciar
                                                    : AcaoReceiver::Nenhuma;
            QCOMPARE(acoes[k], esperada);
        }
        ReceiverResultadoInicio(l, true);
        QCOMPARE(l.m_receiver.m_failures, 0);
        ReceiverDadosRecebidos(l);
        QCOMPARE(TopStatusPicture(l.m_receiver.m_pictures), StatusPictures(StatusPicture::Green));
    }

    // A failed identification leaves the counter at 21 and shows Red, so the next read asks to
    // identify again. A failed start leaves it at 22 and asks to start again.
    void identificacaoFalhaTentaDeNovo()
    {
        DeviceLinks l;
        l.m_receiver.m_failures = 21;
        l.m_receiver.m_pictures = StatusPicture::Orange;
        QCOMPARE(ReceiverFalhaLeitura(l), AcaoReceiver::Identificar);
        ReceiverResultadoIdentificacao(l, false);
        QCOMPARE(l.m_receiver.m_failures, 21);
        QCOMPARE(TopStatusPicture(l.m_receiver.m_pictures), StatusPictures(StatusPicture::Red));
        QCOMPARE(ReceiverFalhaLeitura(l), AcaoReceiver::Identificar);
        ReceiverResultadoIdentificacao(l, true);
        QCOMPARE(ReceiverFalhaLeitura(l), AcaoReceiver::Iniciar);
        ReceiverResultadoInicio(l, false);
        QCOMPARE(l.m_receiver.m_failures, 22);
        QCOMPARE(ReceiverFalhaLeitura(l), AcaoReceiver::Iniciar);
    }

    // A count of 0 shows Orange rather than Green. Ten failed reads keep Orange, and the eleventh
    // leaves the whole set as exactly Red, not only its top picture. Data with a count of 2 clears
    // the counter and shows Green.
    void imagensDaInterface()
    {
        DeviceLinks l;
        InterfaceDadosRecebidos(l, 3);
        QCOMPARE(TopStatusPicture(l.m_interface.m_pictures), StatusPictures(StatusPicture::Green));
        InterfaceDadosRecebidos(l, 0);
        QCOMPARE(TopStatusPicture(l.m_interface.m_pictures), StatusPictures(StatusPicture::Orange));
        for (int k = 1; k <= 10; ++k)
            InterfaceFalhaLeitura(l);
        QCOMPARE(TopStatusPicture(l.m_interface.m_pictures), StatusPictures(StatusPicture::Orange));
        InterfaceFalhaLeitura(l);
        QCOMPARE(l.m_interface.m_pictures, StatusPictures(StatusPicture::Red));
        InterfaceDadosRecebidos(l, 2);
        QCOMPARE(l.m_interface.m_failures, 0);
        QCOMPARE(TopStatusPicture(l.m_interface.m_pictures), StatusPictures(StatusPicture::Green));
    }

    // Each call reads one packet from each device: 30 calls give 30 pulses and 30 periods with no
    // failure.
    void passoLeUmPacotePorDispositivo()
    {
        abrirDispositivos();
        PassoAquisicao passo = novoPasso();
        for (int k = 0; k < 30; ++k)
            passo.executar(links);
        QCOMPARE(pulsos.size(), 30);
        QCOMPARE(periodos.size(), 30);
        QCOMPARE(links.m_interface.m_failures, 0);
        QCOMPARE(links.m_receiver.m_failures, 0);
        for (quint16 p : periodos)
            QVERIFY(p >= 300 && p <= 1000); // the model's person: 60 to 190 bpm
        QCOMPARE(TopStatusPicture(links.m_receiver.m_pictures),
                 StatusPictures(StatusPicture::Green));
    }

    // A zero count is delivered as a pulse of 0 and shown Orange; it is not counted as a failed
    // read.
    void contagemZeroMostraLaranja()
    {
        SimFaults f;
        f.zeroCount = true;
        SimulatedInterface().setFaults(f);
        abrirDispositivos();
        PassoAquisicao passo = novoPasso();
        passo.executar(links);
        QCOMPARE(pulsos, QList<int>{0});
        QCOMPARE(TopStatusPicture(links.m_interface.m_pictures),
                 StatusPictures(StatusPicture::Orange));
    }

    void semReceiverNaAquisicaoManual()
    {
        abrirDispositivos();
        PassoAquisicao passo = novoPasso(false); // manual heart rate: the receiver is not read
        for (int k = 0; k < 5; ++k)
            passo.executar(links);
        QCOMPARE(pulsos.size(), 5);
        QVERIFY(periodos.isEmpty());
    }

    // With text-line hardware the step takes no pulse from the interface and records no failure.
    void interfaceTipoDoisNaoDaPacotes()
    {
        abrirDispositivos();
        links.m_hardwareType = HardwareType::TextLines;
        PassoAquisicao passo = novoPasso();
        passo.executar(links);
        QVERIFY(pulsos.isEmpty());
        QCOMPARE(links.m_interface.m_failures, 0);
    }

    void receiverQueParaEReiniciado()
    {
        // The receiver stops streaming after 5 beats but keeps answering: 21 failed reads stop
        // it, the 22nd identifies it, the 23rd starts it again and the beats come back.
        SimFaults f;
        f.stopStreamingAfter = 5;
        SimulatedReceiver().setFaults(f);
        abrirDispositivos();
        // With its link reset, the interface is skipped and only the receiver is exercised.
        links.m_interface.m_link.reset(); // only the receiver in this test
        PassoAquisicao passo = novoPasso();
        for (int k = 0; k < 5 + 23; ++k)
            passo.executar(links);
        QCOMPARE(periodos.size(), 5);
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandStop), 1);
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandIdentify), 1);
        // Two starts: one from `abrirDispositivos` and one sent after the 23rd failed read.
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandStart), 2);
        // The successful restart cleared the counter, so the next call reads a sixth beat.
        QCOMPARE(links.m_receiver.m_failures, 0);
        passo.executar(links);
        QCOMPARE(periodos.size(), 6);
    }

    // After 24 silent reads, read 21 stops the receiver. Reads 22, 23 and 24 each identify,
    // because each identification gets no answer; the counter stays at 21 and the picture is Red.
    void receiverMudoRepeteIdentificacao()
    {
        abrirDispositivos();
        links.m_interface.m_link.reset();
        SimFaults f;
        f.silent = true;
        SimulatedReceiver().setFaults(f);
        PassoAquisicao passo = novoPasso();
        for (int k = 0; k < 24; ++k)
            passo.executar(links);
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandStop), 1);
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandIdentify), 3);
        QCOMPARE(links.m_receiver.m_failures, 21);
        QCOMPARE(TopStatusPicture(links.m_receiver.m_pictures), StatusPictures(StatusPicture::Red));
    }

    // Outputs made by `SaidasEnfileiradas` are queued to the thread of `contexto`, which is this
    // test thread. The lists stay empty right after `join`, and `QTRY_COMPARE` runs the event loop
    // until all 200 arrive in order. Beats are sent for even k only: 100 of them, the last 198.
    void saidasEnfileiradasMantemAOrdem()
    {
        QObject contexto;
        QList<int> recebidos;
        QList<quint16> batimentos;
        const SaidasAquisicao s = SaidasEnfileiradas(
            &contexto, [&](int p) { recebidos << p; }, [&](quint16 p) { batimentos << p; });
        // `s` is captured by reference; this is sound only because the thread is joined while `s`
        // is still in scope.
        std::thread outra([&s] {
            for (int k = 0; k < 200; ++k) {
                s.segundoInterface(k);
                if (k % 2 == 0)
                    s.batimentoReceiver(quint16(k));
            }
        });
        outra.join();
        QVERIFY(recebidos.isEmpty()); // nothing runs on the device thread itself
        QTRY_COMPARE(recebidos.size(), 200);
        for (int k = 0; k < 200; ++k)
            QCOMPARE(recebidos[k], k);
        QCOMPARE(batimentos.size(), 100);
        QCOMPARE(batimentos.last(), quint16(198));
    }

    void passoParaDeviceThread()
    {
        // The job given to DeviceThread::startAcquisition runs one step per call.
        abrirDispositivos();
        SaidasAquisicao s;
        s.segundoInterface = [this](int p) { pulsos << p; };
        // Only `segundoInterface` is set; two calls of the job give exactly two pulses.
        const DeviceThread::Job job = CriarPassoAquisicao(s, true, Timeout);
        job(links);
        job(links);
        QCOMPARE(pulsos.size(), 2);
    }
};

// The core event loop this sets up is what delivers the queued outputs in
// `saidasEnfileiradasMantemAOrdem`.
QTEST_GUILESS_MAIN(TestPassoAquisicao)
#include "tst_passo_aquisicao.moc"
