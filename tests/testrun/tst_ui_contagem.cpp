// The countdown before a test and the stage-change warning: their display, beeps and ends, and
// the two windows that run them.
#include "support/messages_recorder.h"
#include "testrun/contagem_regras.h"
#include "testrun/ui/inicio.h"
#include "testrun/ui/sons.h"
#include "testrun/ui/tempo_intervalo.h"
#include "testrun/ui/tempo_regressivo.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Registers Bipe with Qt's meta-type system so the enum can be carried inside a QVariant, which
// the test data and signal-spy machinery use for values of custom types.
Q_DECLARE_METATYPE(Bipe)

class TestUiContagem : public QObject
{
    Q_OBJECT

    QList<Bipe> bipes;
    // Every window and rule tested below gets this one player, so the tones they play are read
    // back from bipes rather than heard.
    Sons som;

private slots:
    // Runs before each test function, so every test starts with an empty tone list and a fresh
    // observer bound to this fixture.
    void init()
    {
        bipes.clear();
        som.setObservador([this](Bipe b) { bipes.append(b); });
    }
    // Setting an empty function after each test stops any later tone from reaching a list that
    // belongs to a finished test.
    void cleanup() { som.setObservador({}); }

    // A second Sons with its own observer must receive only what is played on it, and the
    // fixture's player only its own tones.
    void cadaTocadorTemOSeuObservador()
    {
        // Two players (two windows, two tests) never share where their tones go.
        Sons outro;
        QList<Bipe> doOutro;
        outro.setObservador([&doOutro](Bipe b) { doOutro.append(b); });
        outro.tocar(Bipe::Curto);
        QCOMPARE(doOutro, QList<Bipe>{Bipe::Curto});
        QVERIFY(bipes.isEmpty());
        som.tocar(Bipe::Final);
        QCOMPARE(bipes, QList<Bipe>{Bipe::Final});
        // Still one entry: the Final played on som did not reach the other player's observer.
        QCOMPARE(doOutro.size(), 1);
    }

    // Each embedded tone must open from its path and begin with a RIFF header whose bytes 8 to 11
    // read WAVE; the size check rules out a file that is little more than a header.
    void tonsEmbutidosSaoWav()
    {
        for (Bipe b : {Bipe::Curto, Bipe::Final}) {
            QFile f(Sons::arquivo(b));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            const QByteArray cabecalho = f.read(12);
            QVERIFY(cabecalho.startsWith("RIFF") && cabecalho.mid(8, 4) == "WAVE");
            QVERIFY(f.size() > 1000);
        }
        // The Nenhum tone has no file, so its path is empty.
        QVERIFY(Sons::arquivo(Bipe::Nenhum).isEmpty());
    }

    void textoContagem_data()
    {
        QTest::addColumn<int>("segundos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("5 s") << 5 << "00:05";
        // Minutes only appear above 60 seconds, so 60 is shown as 00:60 while 61 becomes 01:01.
        QTest::newRow("60 s stays in seconds") << 60 << "00:60";
        QTest::newRow("61 s") << 61 << "01:01";
        QTest::newRow("65 s") << 65 << "01:05";
        QTest::newRow("300 s") << 300 << "05:00";
    }
    void textoContagem()
    {
        QFETCH(int, segundos);
        QFETCH(QString, texto);
        QCOMPARE(TextoContagem(segundos), texto);
    }

    // Each call lowers s before reporting it, so from 65 the first text is 01:04 and the loop
    // collects 64 texts, down to 00:01. Short tones fall on s = 5, 4, 3, 2 and 1, and the Final
    // tone only comes with the step that ends the count.
    void tempoRegressivoDe65SegundosBipaNosUltimosCinco()
    {
        int s = 65;
        QStringList textos;
        QList<int> bipesEm;
        PassoContagem p;
        while (!(p = PassoTempoRegressivo(s)).terminou) {
            textos << p.texto;
            if (p.bipe == Bipe::Curto)
                bipesEm << s;
            QCOMPARE(p.bipe == Bipe::Final, false);
        }
        QCOMPARE(p.bipe, Bipe::Final);
        QCOMPARE(textos.mid(0, 5), QStringList({"01:04", "01:03", "01:02", "01:01", "00:60"}));
        QCOMPARE(textos.last(), QStringLiteral("00:01"));
        QCOMPARE(textos.size(), 64);
        QCOMPARE(bipesEm, QList<int>({5, 4, 3, 2, 1}));
    }

    // From 5 the interval count gives four short tones and then the ending step with the Final
    // tone, which leaves s at -1.
    void tempoIntervaloTerminaUmaVezAbaixoDeZero()
    {
        int s = 5;
        QList<Bipe> sons;
        PassoContagem p;
        while (!(p = PassoTempoIntervalo(s)).terminou)
            sons << p.bipe;
        QCOMPARE(sons, QList<Bipe>(4, Bipe::Curto));
        QCOMPARE(p.bipe, Bipe::Final);
        QCOMPARE(s, -1);
        // A count already below zero ends without the final tone.
        int atrasado = 0;
        const PassoContagem t = PassoTempoIntervalo(atrasado);
        QVERIFY(t.terminou);
        QCOMPARE(t.bipe, Bipe::Nenhum);
    }

    // A three-second countdown whose callback counts purges: one purge and one tone per tick
    // (Curto, Curto, Final), and the label still reads 00:01 when the dialog accepts.
    void janelaTempoRegressivoContaPurgaEFechaComOk()
    {
        int purgas = 0;
        TfrmTempoRegressivo dlg(som, 3, [&] { ++purgas; });
        QCOMPARE(dlg.cpTempoStatus()->text(), QStringLiteral("00:03"));
        // A 5 ms tick lets the modal exec finish the whole three-second count almost at once.
        dlg.tmTempo()->setInterval(5);
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(purgas, 3);
        QCOMPARE(bipes, QList<Bipe>({Bipe::Curto, Bipe::Curto, Bipe::Final}));
        QCOMPARE(dlg.cpTempoStatus()->text(), QStringLiteral("00:01"));
    }

    void janelaTempoRegressivoCancelaSoComSim()
    {
        MessagesRecorder rec;
        // A 100-second count cannot run out while the two questions are answered.
        TfrmTempoRegressivo dlg(som, 100);
        dlg.show();
        rec.answers << false;
        dlg.btCancelar()->click();
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.tmTempo()->isActive()); // the count goes on after "Não"
        QCOMPARE(rec.last().text, QStringLiteral("Interromper teste?"));
        rec.answers << true;
        dlg.btCancelar()->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
    }

    void janelaInicioCancelaSoComSim()
    {
        MessagesRecorder rec;
        TfrmInicio dlg;
        dlg.show();
        // Both answers are queued together and used in order, one for each question asked.
        rec.answers << false << true;
        dlg.btCancelar()->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(rec.last().text, QStringLiteral("Interromper Avalição?"));
        dlg.btCancelar()->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // Loads are shown with one decimal and a comma, so 2.26 rounds to "2,3"; the remaining stages
    // are padded to two digits, and 0 gives "00".
    void mudancaDeEstagioMostraProximaCargaEPassaAoDisplay_data()
    {
        QTest::addColumn<int>("figura");
        QTest::addColumn<double>("carga");
        QTest::addColumn<int>("restantes");
        QTest::addColumn<QString>("textoCarga");
        QTest::addColumn<QString>("textoEstagio");
        QTest::newRow("watts") << int(FiguraCarga::Watts) << 150.0 << 3 << "150,0"
                               << "03";
        QTest::newRow("kgfm") << int(FiguraCarga::Kgfm) << 2.26 << 1 << "2,3"
                              << "01";
        QTest::newRow("after the last stage") << int(FiguraCarga::KmH) << 0.0 << 0 << "0,0"
                                              << "00";
    }
    // armar shows the window on top with the stage, the five seconds and the next load. At a 5 ms
    // tick the count runs out, emits cargaProxima once carrying the load text, hides the window,
    // and plays four short tones followed by the final one.
    void mudancaDeEstagioMostraProximaCargaEPassaAoDisplay()
    {
        QFETCH(int, figura);
        QFETCH(double, carga);
        QFETCH(int, restantes);
        QFETCH(QString, textoCarga);
        QFETCH(QString, textoEstagio);
        TfrmTempoIntervalo janela(som);
        QSignalSpy carga_(&janela, &TfrmTempoIntervalo::cargaProxima);
        AvisoEstagio aviso;
        aviso.estagiosRestantes = restantes;
        aviso.segundos = 5;
        aviso.cargaProxima = carga;
        aviso.figura = FiguraCarga(figura);
        janela.armar(aviso);
        QVERIFY(janela.isVisible());
        QVERIFY(janela.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(janela.cpEstagio()->text(), textoEstagio);
        QCOMPARE(janela.cpTempo()->text(), QStringLiteral("00:05"));
        QCOMPARE(janela.cpCarga()->text(), textoCarga);
        janela.tmTempo()->setInterval(5);
        // QTRY_COMPARE keeps running the event loop until the timer has fired enough times for the
        // signal to arrive.
        QTRY_COMPARE(carga_.count(), 1);
        QCOMPARE(carga_.first().first().toString(), textoCarga);
        QVERIFY(!janela.isVisible());
        QCOMPARE(bipes,
                 QList<Bipe>({Bipe::Curto, Bipe::Curto, Bipe::Curto, Bipe::Curto, Bipe::Final}));
    }

    // The window is hidden with ocultar before its count ends, and the 60 ms wait spans far more
    // than five 5 ms ticks, so any late emission would have shown up.
    void mudancaDeEstagioOcultadaNaoPassaCarga()
    {
        TfrmTempoIntervalo janela(som);
        QSignalSpy carga(&janela, &TfrmTempoIntervalo::cargaProxima);
        AvisoEstagio aviso;
        aviso.segundos = 5;
        aviso.cargaProxima = 200;
        janela.armar(aviso);
        janela.tmTempo()->setInterval(5);
        janela.ocultar();
        QVERIFY(!janela.isVisible());
        QTest::qWait(60);
        QCOMPARE(carga.count(), 0); // in recovery a late count would show a stage load again
    }

    void mudancaDeEstagioCancelarInterrompeSoComSim()
    {
        MessagesRecorder rec;
        TfrmTempoIntervalo janela(som);
        QSignalSpy interromper(&janela, &TfrmTempoIntervalo::interromper);
        janela.armar(AvisoEstagio{2, 5, 100, FiguraCarga::Watts});
        // The first answer, "Não", must emit nothing; the second, "Sim", emits interromper once.
        rec.answers << false << true;
        janela.btCancelar()->click();
        QCOMPARE(interromper.count(), 0);
        janela.btCancelar()->click();
        QCOMPARE(interromper.count(), 1);
        QCOMPARE(rec.last().text, QStringLiteral("Interromper Avaliação?"));
    }

    void mudancaDeEstagioEncerradaSobAPerguntaSaiDepoisDela()
    {
        // The test ends by itself while "Interromper Avaliação?" is open: the window (the
        // question box's parent) stays until the question is answered, then its owner deletes
        // it, and the "Sim" interrupts nothing any more.
        DonoJanelaEstagio dono;
        // The QPointer becomes null once the owner deletes the window, which lets the test see
        // when it is gone.
        QPointer<TfrmTempoIntervalo> janela = dono.criar(som, nullptr);
        QSignalSpy interromper(janela.data(), &TfrmTempoIntervalo::interromper);
        janela->armar(AvisoEstagio{2, 5, 100, FiguraCarga::Watts});
        bool vivaNaPergunta = false;
        // The handler stands in for the question box: while the question is pending it ends the
        // test through the owner, notes whether the window is still alive, and answers "Sim".
        Messages::setHandler([&](const Message &, QWidget *) {
            dono.encerrar();
            vivaNaPergunta = !janela.isNull();
            return true;
        });
        janela->btCancelar()->click();
        // Puts the default message handling back before the test's checks run.
        Messages::setHandler({});
        QVERIFY(vivaNaPergunta);
        QCOMPARE(interromper.count(), 0);
        // QTRY_VERIFY runs the event loop, because the window is removed only after the question
        // has returned.
        QTRY_VERIFY(janela.isNull());
    }

    // With no question pending, encerrar removes the window straight away: the pointer is null
    // with no event loop run, and the owner holds no window.
    void mudancaDeEstagioEncerradaSemPerguntaSaiNaHora()
    {
        DonoJanelaEstagio dono;
        QPointer<TfrmTempoIntervalo> janela = dono.criar(som, nullptr);
        dono.encerrar();
        QVERIFY(janela.isNull());
        QVERIFY(!dono.janela());
    }
};

// QTEST_MAIN builds a full application object, which the dialogs and windows in these tests need.
QTEST_MAIN(TestUiContagem)
#include "tst_ui_contagem.moc"
