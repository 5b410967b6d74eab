// The protocol editor's rules: stage generation, limits, field checks, navigation and the values
// a protocol is saved with.
#include "registry/editor_protocolo.h"
#include "support/messages_recorder.h"

#include <QtTest>

using namespace Protocolos;
using Campo = EditorProtocolo::Campo;

namespace
{
// Captures what the editor hands to the tables.
struct Gravacao {
    // Counts how many times the editor called the recorder returned by gravador(); tests use 0 to
    // prove that a refused save never reached the tables.
    int chamadas = 0;
    // Holds the flag from the last call: true for a save from Modo::Novo, false for one from
    // Modo::Alterar.
    bool novo = false;
    TProtocolo protocolo;
    // The lambda captures this, so the Gravacao must outlive every salvar call that uses it. It
    // always returns true, so the only failures a test sees come from the editor's own checks.
    EditorProtocolo::Gravador gravador()
    {
        return [this](const TProtocolo &p, bool n) {
            ++chamadas;
            novo = n;
            protocolo = p;
            return true;
        };
    }
};

// The editor's messages and questions go to the messages module as the window's do, where the
// recorder answers them.
EditorProtocolo::Operador operadorDaJanela()
{
    // The first callable sends each editor message to Messages::error. The second sends each
    // question to Messages::question and returns its answer, so a test must queue rec.answers
    // before any call that asks.
    return {[](const QString &m) { Messages::error(m); },
            [](const QString &p) { return Messages::question(p); }};
}

// A new protocol opened as the registry's "&Inserir" does.
EditorProtocolo novoEditor(int codigo = 1)
{
    // Modo::Novo gives the "Novo Protocolo" caption and the "&Inserir" button, and saving through
    // it passes true as the recorder's second argument.
    EditorProtocolo ed(operadorDaJanela());
    ed.abrir(novoProtocolo(codigo), EditorProtocolo::Modo::Novo);
    return ed;
}

// Fills the shown stage and applies it.
void aplicarEstagio(EditorProtocolo &ed, int duracao, const QString &carga,
                    const QString &cargaIncr, int rpm = -1)
{
    ed.alterarDuracao(duracao);
    ed.alterarCarga(carga);
    // The increment is typed only when its field is enabled. On the last stage of an irregular
    // protocol it is disabled and shows "0,00".
    if (ed.tela().cargaIncrHabilitada)
        ed.alterarCargaIncr(cargaIncr);
    // A negative rpm leaves the field as it is. The helpers pass 60 only for stage 1 and -1 for
    // later stages.
    if (rpm >= 0)
        ed.alterarRpm(rpm);
    ed.aplicar();
}

// An irregular cycle protocol (RPM 60, kgfm) whose stage i has duration d[i-1] and load i.
EditorProtocolo irregular(const QList<int> &duracoes, MessagesRecorder &rec)
{
    EditorProtocolo ed = novoEditor();
    ed.alterarNome(QStringLiteral("IRREGULAR"));
    ed.alterarNumEstagios(duracoes.size());
    ed.escolherIrregulares();
    for (int i = 0; i < duracoes.size(); ++i) {
        // Applying any stage but the last asks whether to configure the following stages.
        // Answering No keeps each stage's own duration and load. The answer is queued before
        // aplicar because the question is asked during aplicar.
        if (i + 1 < duracoes.size())
            rec.answers << false; // "Configurar próximos Estágios...?" -> No
        // Stage i gets load i and increment "0". With durations {2, 3, 4}, stage 2 is 3 minutes at
        // 2 kgfm.
        aplicarEstagio(ed, duracoes[i], QString::number(i + 1), QStringLiteral("0"),
                       i == 0 ? 60 : -1);
        // Called after the last stage too; proximo on the last stage leaves the shown stage
        // unchanged, as regularTravaEstagiosSeguintes checks.
        ed.proximo();
    }
    return ed;
}
} // namespace

// Each private slot runs as one test case. A slot named X_data fills the rows that X reads with
// QFETCH.
class TstProtocolos : public QObject
{
    Q_OBJECT

private slots:
    void conversoes();
    void exemploRegularCiclo();
    void limite120Minutos_data();
    void limite120Minutos();
    void limite120NaGravacao();
    void irregularDuracaoFim();
    void esteiraKgfmZero();
    void cicloEmWatts();
    void estagioTodoZeroRecusado();
    void saidaDeCampo_data();
    void saidaDeCampo();
    void crescerIrregularComSim();
    void crescerIrregularComNao();
    void rpmZeroNoCicloRecusado();
    void regularTravaEstagiosSeguintes();
    void edicaoPendenteTravaNavegacao();
    void cancelarEstagioRecarrega();
    void tornarRegularGeraDoEstagio1();
    void nomeHabilitaInserir();
    void nomeVazioRecusadoEPedido();
    void trocaDeErgometro();
    void alterarProtocoloGravaComoAlteracao();
    void respostasDoOperadorSaoEntradasDoEditor();
};

void TstProtocolos::conversoes()
{
    // Worked case: 1.5 kgfm at 60 rpm gives 1.5 × 0.98 × 60 = 88.2 watts. KgfmDeWatts reverses
    // this by dividing by the same two factors.
    QCOMPARE(WattsDeKgfm(1.5, 60), 1.5 * 0.98 * 60);
    QCOMPARE(KgfmDeWatts(58.8, 60), 58.8 / 0.98 / 60);
    QCOMPARE(KgfmDeWatts(100, 0), 0.0); // never a division by zero
    // The argument is the ergometer kind. The first kind offers two units and the second offers
    // only km/h.
    QCOMPARE(unidades(1), QStringList({"kgfm", "watts"}));
    QCOMPARE(unidades(2), QStringList({"km/h"}));
}

void TstProtocolos::exemploRegularCiclo()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor(13);
    QCOMPARE(ed.tela().caption, QStringLiteral("Novo Protocolo"));
    QCOMPARE(ed.tela().botaoSalvar, QStringLiteral("&Inserir"));
    // A new protocol puts focus on the name field first, and inserir stays off until a name is set
    // and a stage is applied.
    QCOMPARE(ed.tomarFoco(), Campo::Nome);
    QVERIFY(!ed.tela().inserir);
    ed.alterarNome(QStringLiteral("balke ciclo"));
    ed.alterarNumEstagios(10);
    // In the default regular mode, one apply on stage 1 generates all ten stages. Stage i gets 1 +
    // 0.5 × (i − 1) kgfm, so stage 10 gets 5.5.
    aplicarEstagio(ed, 3, QStringLiteral("1"), QStringLiteral("0,5"), 60);
    QVERIFY(rec.messages.isEmpty());
    // Applying with a name already set enables saving and moving to the next stage, and produces
    // no message or question.
    QVERIFY(ed.tela().inserir);
    QVERIFY(ed.tela().proximo);

    const TProtocolo &p = ed.protocolo();
    for (int i = 1; i <= 10; ++i) {
        QCOMPARE(p.Estagios[i].CargaKgfm, 1.0 + 0.5 * (i - 1));
        QCOMPARE(p.Estagios[i].Duracao, 3);
        QCOMPARE(p.Estagios[i].CargaIncr, 0.5);
    }
    // Stages past NumEstagios are left untouched at zero.
    QCOMPARE(p.Estagios[11].Duracao, 0);

    Gravacao g;
    QVERIFY(ed.salvar(g.gravador()));
    QCOMPARE(g.chamadas, 1);
    QVERIFY(g.novo);
    const TProtocolo &s = g.protocolo;
    // The name is saved in upper case.
    QCOMPARE(s.Nome, QStringLiteral("BALKE CICLO"));
    QCOMPARE(s.Rpm, 60);
    QCOMPARE(s.UnidCarga, QStringLiteral("kgfm"));
    QCOMPARE(s.DuracaoTotal, 30);
    // Each value is kgfm × 0.98 × 60. Stage 1 gives 1 × 58.8 = 58.8 and stage 10 gives 5.5 × 58.8
    // = 323.4.
    const double watts[] = {58.8, 88.2, 117.6, 147.0, 176.4, 205.8, 235.2, 264.6, 294.0, 323.4};
    for (int i = 1; i <= 10; ++i) {
        // Checked with a tolerance because these products of doubles need not match the literals
        // exactly.
        QVERIFY2(qAbs(s.Estagios[i].Carga - watts[i - 1]) < 1e-9, qPrintable(QString::number(i)));
        // DuracaoFim is the running total of durations, so stage i of a regular 3-minute protocol
        // ends at 3 × i. The last one, 30, equals DuracaoTotal.
        QCOMPARE(s.Estagios[i].DuracaoFim, 3 * i);
    }
    // The record keeps what was stored.
    QCOMPARE(ed.protocolo().Estagios[10].DuracaoFim, 30);
}

void TstProtocolos::limite120Minutos_data()
{
    QTest::addColumn<bool>("irregulares");
    QTest::addColumn<int>("estagios");
    QTest::addColumn<bool>("recusado");
    // 25 stages × 5 minutes = 125, which exceeds 120 and is refused. 24 × 5 = 120 is accepted, so
    // the limit includes 120 itself.
    QTest::newRow("regular 25 x 5") << false << 25 << true;
    QTest::newRow("regular 24 x 5") << false << 24 << false;
    QTest::newRow("irregular 25 x 5") << true << 25 << true;
    QTest::newRow("irregular 24 x 5") << true << 24 << false;
}

// The shown stage's duration is checked against the whole protocol as it is changed.
void TstProtocolos::limite120Minutos()
{
    QFETCH(bool, irregulares);
    QFETCH(int, estagios);
    QFETCH(bool, recusado);
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    ed.alterarNome(QStringLiteral("P"));
    ed.alterarNumEstagios(estagios);
    if (irregulares) {
        ed.escolherIrregulares();
        // Stages 2..n hold 5 minutes already; stage 1 is the one being changed.
        TProtocolo p = ed.protocolo();
        for (int i = 1; i <= estagios; ++i)
            p.Estagios[i].Duracao = 5;
        // Reopening in Alterar mode loads the prepared durations directly, without going through
        // apply and the question for each stage.
        ed.abrir(p, EditorProtocolo::Modo::Alterar);
    }
    // The check runs when the duration is changed: a regular protocol multiplies it by the stage
    // count, and an irregular one adds it to the other stages.
    ed.alterarDuracao(5);
    QCOMPARE(rec.contains(MsgDuracao), recusado);
    // A refused duration turns aplicar off but leaves cancelar on. Any pending edit also disables
    // both navigation buttons.
    QCOMPARE(ed.tela().aplicar, !recusado);
    QVERIFY(ed.tela().cancelar);
    QVERIFY(!ed.tela().proximo && !ed.tela().anterior);
    if (recusado) {
        // Typing a valid load does not clear the refusal. aplicar shows a second error and stores
        // nothing, so stage 1 keeps its zero load.
        ed.alterarCarga(QStringLiteral("1")); // an apply is still refused
        ed.aplicar();
        QCOMPARE(rec.count(MessageKind::Error), 2);
        QCOMPARE(ed.protocolo().Estagios[1].CargaKgfm, 0.0);
        return;
    }
    ed.alterarCarga(QStringLiteral("1"));
    ed.alterarRpm(50);
    // Only the irregular rows use this answer, because applying stage 1 of several irregular
    // stages asks about the next ones. In regular mode aplicar asks nothing, as
    // exemploRegularCiclo shows.
    rec.answers << false;
    ed.aplicar();
    Gravacao g;
    QVERIFY(ed.salvar(g.gravador()));
    // Both accepted rows total 24 × 5 = 120 minutes.
    QCOMPARE(g.protocolo.DuracaoTotal, 120);
}

// Growing the stage count after applying is only caught when saving.
void TstProtocolos::limite120NaGravacao()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    ed.alterarNome(QStringLiteral("P"));
    ed.alterarNumEstagios(2);
    aplicarEstagio(ed, 5, QStringLiteral("1"), QStringLiteral("1"), 60);
    ed.proximo();
    QCOMPARE(ed.tela().estagio, 2);
    // Changing the count does not recheck the duration. The stored stages would now total 25 × 5 =
    // 125.
    ed.alterarNumEstagios(25);
    Gravacao g;
    // salvar rechecks the total, refuses without calling the recorder, and returns the shown stage
    // to 1.
    QVERIFY(!ed.salvar(g.gravador()));
    QCOMPARE(g.chamadas, 0);
    QCOMPARE(rec.last().text, MsgDuracao);
    QCOMPARE(rec.last().kind, MessageKind::Error);
    QCOMPARE(ed.tela().estagio, 1);
    // With 24 stages the regular total is 24 × 5 = 120, so the same save now succeeds.
    ed.alterarNumEstagios(24);
    QVERIFY(ed.salvar(g.gravador()));
    QCOMPARE(g.protocolo.DuracaoTotal, 120);
    QCOMPARE(g.protocolo.NumEstagios, 24);
}

void TstProtocolos::irregularDuracaoFim()
{
    MessagesRecorder rec;
    EditorProtocolo ed = irregular({2, 3, 4}, rec);
    QVERIFY2(rec.count(MessageKind::Error) == 0, qPrintable(rec.texts().join('|')));
    Gravacao g;
    QVERIFY(ed.salvar(g.gravador()));
    QCOMPARE(g.protocolo.TipoEstagio, Irregular);
    // Running totals of 2, 3 and 4 minutes: 2, 2 + 3 = 5 and 5 + 4 = 9. The last one is also
    // DuracaoTotal.
    QCOMPARE(g.protocolo.Estagios[1].DuracaoFim, 2);
    QCOMPARE(g.protocolo.Estagios[2].DuracaoFim, 5);
    QCOMPARE(g.protocolo.Estagios[3].DuracaoFim, 9);
    QCOMPARE(g.protocolo.DuracaoTotal, 9);
    QCOMPARE(g.protocolo.Estagios[2].CargaKgfm, 2.0);
    // Stage 3 holds load 3 kgfm, saved as 3 × 0.98 × 60 = 176.4 watts.
    QCOMPARE(g.protocolo.Estagios[3].Carga, 3 * 0.98 * 60);
}

void TstProtocolos::esteiraKgfmZero()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    ed.alterarNome(QStringLiteral("ESTEIRA"));
    ed.alterarNumEstagios(3);
    ed.alterarErgometro(Esteira);
    // The treadmill offers only km/h, hides the rpm field, and shows and enables inclination.
    QCOMPARE(ed.tela().unidades, QStringList{KmH});
    QCOMPARE(ed.tela().unidade, KmH);
    QVERIFY(!ed.tela().rpmVisivel);
    QVERIFY(ed.tela().inclinacaoVisivel && ed.tela().inclinacaoHabilitada);
    ed.alterarDuracao(2);
    ed.alterarCarga(QStringLiteral("5"));
    ed.alterarCargaIncr(QStringLiteral("1,5"));
    ed.alterarInclinacao(QStringLiteral("1"));
    ed.alterarInclinacaoIncr(QStringLiteral("2"));
    // Later stages are generated from stage 1 with both increments. Stage 3 gets speed 5 + 1.5 × 2
    // = 8 and inclination 1 + 2 × 2 = 5.
    ed.aplicar();
    Gravacao g;
    QVERIFY(ed.salvar(g.gravador()));
    const TProtocolo &s = g.protocolo;
    QCOMPARE(s.TipoErgometro, Esteira);
    // Treadmill stages keep their km/h value in Carga, while CargaKgfm and the protocol's Rpm are
    // saved as zero.
    QCOMPARE(s.Rpm, 0);
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(s.Estagios[i].CargaKgfm, 0.0);
        QCOMPARE(s.Estagios[i].Carga, 5 + 1.5 * (i - 1));
        QCOMPARE(s.Estagios[i].Inclinacao, 1.0 + 2 * (i - 1));
    }
}

void TstProtocolos::cicloEmWatts()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    ed.alterarNome(QStringLiteral("W"));
    ed.alterarNumEstagios(2);
    // In watts the typed value goes straight into Carga, so stage 2 is 100 + 25 = 125. CargaKgfm
    // is derived back at the protocol's 50 rpm.
    ed.alterarUnidade(Watts);
    aplicarEstagio(ed, 1, QStringLiteral("100"), QStringLiteral("25"), 50);
    Gravacao g;
    QVERIFY(ed.salvar(g.gravador()));
    QCOMPARE(g.protocolo.UnidCarga, Watts);
    QCOMPARE(g.protocolo.Estagios[2].Carga, 125.0);
    QCOMPARE(g.protocolo.Estagios[2].CargaKgfm, 125 / 0.98 / 50);
}

void TstProtocolos::estagioTodoZeroRecusado()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    ed.alterarNumEstagios(2);
    // The empty increment reads as zero, so the stage has zero load and zero increment and is
    // refused with MsgEstagioIncorreto, even though its duration is 3.
    aplicarEstagio(ed, 3, QStringLiteral("0"), QStringLiteral(""), 60);
    QCOMPARE(rec.last().text, MsgEstagioIncorreto);
    QCOMPARE(rec.last().kind, MessageKind::Error);
    QCOMPARE(ed.tomarFoco(), Campo::Carga);
    QCOMPARE(ed.protocolo().Estagios[1].Duracao, 0); // nothing stored
    // After the refusal aplicar stays on so the stage can be corrected and applied again, while
    // saving and navigation stay off.
    QVERIFY(ed.tela().aplicar);
    QVERIFY(!ed.tela().inserir);
    QVERIFY(!ed.tela().proximo);
}

void TstProtocolos::saidaDeCampo_data()
{
    QTest::addColumn<int>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<QString>("erro");
    // The enum values are stored as ints because the "campo" column is declared as int.
    const int carga = int(CampoNumerico::Carga), incr = int(CampoNumerico::CargaIncr),
              incl = int(CampoNumerico::Inclinacao), inclIncr = int(CampoNumerico::InclinacaoIncr);
    // When there is no error the text comes back with two decimals and a comma. In the rows that
    // report an error it comes back as typed.
    QTest::newRow("vazio") << carga << ""
                           << "0,00"
                           << "";
    QTest::newRow("carga 1,5") << carga << "1,5"
                               << "1,50"
                               << "";
    // As the row name says, an unreadable load is taken as 1 and shown as "1,00" without an error.
    QTest::newRow("carga ilegível conta 1") << carga << "1,2,3"
                                            << "1,00"
                                            << "";
    // An unreadable increment is taken as -1, which is then refused, so the text "," comes back
    // unchanged.
    QTest::newRow("incremento ilegível conta -1")
        << incr << ","
        << ","
        << "O Incremento de Carga informado não é válido!";
    QTest::newRow("carga negativa") << carga << "-1"
                                    << "-1"
                                    << "A Carga informada não é válida!";
    // 150 is refused while 100 is accepted, so 100 is still a valid inclination.
    QTest::newRow("inclinação 150") << incl << "150"
                                    << "150"
                                    << "A Inclinação informada não é válida!";
    QTest::newRow("inclinação 100") << incl << "100"
                                    << "100,00"
                                    << "";
    QTest::newRow("incremento de inclinação 101")
        << inclIncr << "101"
        << "101"
        << "O Incremento da Inclinação informado não é válido!";
}

void TstProtocolos::saidaDeCampo()
{
    QFETCH(int, campo);
    QFETCH(QString, texto);
    QFETCH(QString, resultado);
    QFETCH(QString, erro);
    const SaidaCampo s = Protocolos::sairCampo(CampoNumerico(campo), texto);
    QCOMPARE(s.texto, resultado);
    // erro is an optional; value_or maps "no error" to the empty string that the rows expect.
    QCOMPARE(s.erro.value_or(QString()), erro);
}

void TstProtocolos::crescerIrregularComSim()
{
    MessagesRecorder rec;
    EditorProtocolo ed = irregular({2, 3, 4, 5}, rec);
    // Stage 4 with an increment so the generated stages differ from it.
    TProtocolo p = ed.protocolo();
    // The stage-4 increment of 0.5 lets the test see that the added stages keep increasing from
    // stage 4 instead of copying it.
    p.Estagios[4].CargaIncr = 0.5;
    ed.abrir(p, EditorProtocolo::Modo::Alterar);
    const TProtocolo antes = ed.protocolo();

    rec.answers << true; // "Acrescentar Estágio com base no último Estágio?"
    // Answering Yes to PerguntaAcrescentar extends from stage 4. Stage 5 gets duration 5 and load
    // 4 + 0.5 = 4.5, stage 6 gets 5.0, and stages 1 to 4 keep their values.
    ed.alterarNumEstagios(6);
    QCOMPARE(rec.last().text, PerguntaAcrescentar);
    const TProtocolo &q = ed.protocolo();
    QCOMPARE(q.NumEstagios, 6);
    for (int i = 1; i <= 4; ++i) {
        QCOMPARE(q.Estagios[i].Duracao, antes.Estagios[i].Duracao);
        QCOMPARE(q.Estagios[i].CargaKgfm, antes.Estagios[i].CargaKgfm);
    }
    QCOMPARE(q.Estagios[5].Duracao, 5);
    QCOMPARE(q.Estagios[5].CargaKgfm, 4.5);
    QCOMPARE(q.Estagios[6].CargaKgfm, 5.0);
    // After growing, the shown stage moves to the new last stage, where the increment is disabled
    // and shown as "0,00".
    QCOMPARE(ed.tela().estagio, 6);
    QVERIFY(!ed.tela().cargaIncrHabilitada); // the last stage has no increment
    QCOMPARE(ed.tela().cargaIncr, QStringLiteral("0,00"));

    // Shrinking clears every stage from 3 up to MaxEstagios. The shown stage is clamped to the new
    // last stage, 2, and stage 2 keeps its own load.
    ed.alterarNumEstagios(2);
    QCOMPARE(ed.protocolo().NumEstagios, 2);
    QCOMPARE(ed.tela().estagio, 2);
    for (int i = 3; i <= MaxEstagios; ++i) {
        QCOMPARE(ed.protocolo().Estagios[i].Duracao, 0);
        QCOMPARE(ed.protocolo().Estagios[i].CargaKgfm, 0.0);
    }
    QCOMPARE(ed.protocolo().Estagios[2].CargaKgfm, 2.0);
}

void TstProtocolos::crescerIrregularComNao()
{
    MessagesRecorder rec;
    EditorProtocolo ed = irregular({2, 3}, rec);
    rec.answers << false;
    // Answering No grows the count but leaves stages 3 and 4 empty.
    ed.alterarNumEstagios(4);
    QCOMPARE(ed.protocolo().NumEstagios, 4);
    QCOMPARE(ed.protocolo().Estagios[3].Duracao, 0);
    QCOMPARE(ed.protocolo().Estagios[4].CargaKgfm, 0.0);
}

void TstProtocolos::rpmZeroNoCicloRecusado()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    ed.alterarNome(QStringLiteral("SEM RPM"));
    ed.alterarNumEstagios(3);
    // An rpm of 0 passes aplicar without any message. Only salvar checks it.
    aplicarEstagio(ed, 3, QStringLiteral("1"), QStringLiteral("0,5"), 0);
    QVERIFY(rec.messages.isEmpty());
    Gravacao g;
    QVERIFY(!ed.salvar(g.gravador()));
    QCOMPARE(g.chamadas, 0);
    QCOMPARE(rec.last().kind, MessageKind::Error);
    QCOMPARE(rec.last().text, MsgRpm);
    // The rpm refusal puts focus on the rpm field.
    QCOMPARE(ed.tomarFoco(), Campo::Rpm);
    ed.alterarRpm(60);
    ed.aplicar();
    QVERIFY(ed.salvar(g.gravador()));
    // Stage 3 is 1 + 0.5 × 2 = 2 kgfm, saved as 2 × 0.98 × 60 = 117.6 watts.
    QCOMPARE(g.protocolo.Estagios[3].Carga, 2 * 0.98 * 60);
}

void TstProtocolos::regularTravaEstagiosSeguintes()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    ed.alterarNumEstagios(3);
    QVERIFY(!ed.tela().proximo); // stage 1 of a new protocol not applied yet
    // Stage 1 of a regular protocol is labelled as the starting load, and later stages as plain
    // load.
    QCOMPARE(ed.tela().rotuloCarga, QStringLiteral("Carga Inicial:"));
    aplicarEstagio(ed, 2, QStringLiteral("1"), QStringLiteral("1"), 60);
    QVERIFY(ed.tela().proximo && !ed.tela().anterior);
    ed.proximo();
    const auto &t = ed.tela();
    QCOMPARE(t.estagio, 2);
    QCOMPARE(t.rotuloCarga, QStringLiteral("Carga:"));
    QCOMPARE(t.rotuloInclinacao, QStringLiteral("Inclinação (%):"));
    QCOMPARE(t.carga, QStringLiteral("2,00"));
    // In regular mode, every stage after the first shows its generated values and keeps all its
    // fields and buttons disabled. Stage 2 shows 1 + 1 = 2,00.
    QVERIFY(!t.duracaoHabilitada && !t.cargaHabilitada && !t.cargaIncrHabilitada);
    QVERIFY(!t.unidadeHabilitada && !t.rpmHabilitado);
    QVERIFY(t.anterior && t.proximo);
    QVERIFY(!t.aplicar && !t.cancelar);
    ed.proximo();
    QVERIFY(!ed.tela().proximo);
    ed.proximo(); // never past the last stage
    QCOMPARE(ed.tela().estagio, 3);
    // Switching to irregular on stage 3 makes its duration and load editable, but the last stage
    // still offers no increment.
    ed.escolherIrregulares();
    QVERIFY(ed.tela().duracaoHabilitada && ed.tela().cargaHabilitada);
    QVERIFY(!ed.tela().cargaIncrHabilitada); // last stage
    ed.anterior();
    QVERIFY(ed.tela().cargaIncrHabilitada);
    // Going back to stage 2 shows the increment that regular generation gave it.
    QCOMPARE(ed.tela().cargaIncr, QStringLiteral("1,00"));
}

void TstProtocolos::edicaoPendenteTravaNavegacao()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    ed.alterarNumEstagios(3);
    aplicarEstagio(ed, 2, QStringLiteral("1"), QStringLiteral("1"), 60);
    // An edit made after applying disables proximo, and a call to proximo is ignored while the
    // edit is pending.
    ed.alterarCargaIncr(QStringLiteral("2"));
    QVERIFY(ed.tela().aplicar && ed.tela().cancelar);
    QVERIFY(!ed.tela().proximo);
    ed.proximo();
    QCOMPARE(ed.tela().estagio, 1);
    ed.alterarNome(QStringLiteral("X")); // a pending edit keeps saving off
    QVERIFY(!ed.tela().inserir);
}

void TstProtocolos::cancelarEstagioRecarrega()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    ed.alterarNumEstagios(3);
    aplicarEstagio(ed, 2, QStringLiteral("1"), QStringLiteral("1"), 60);
    ed.alterarCarga(QStringLiteral("9"));
    ed.alterarUnidade(Watts);
    rec.answers << false;
    // Each cancel asks PerguntaCancelarEstagio. Answering No keeps both the typed load and the
    // changed unit.
    ed.cancelarEstagio();
    QCOMPARE(rec.last().text, PerguntaCancelarEstagio);
    QCOMPARE(ed.tela().carga, QStringLiteral("9")); // No: nothing changes
    rec.answers << true;
    // Answering Yes reloads the stored stage: 1,00 in kgfm. The stage is no longer pending, so
    // aplicar and cancelar go off and proximo comes back on.
    ed.cancelarEstagio();
    QCOMPARE(ed.tela().carga, QStringLiteral("1,00"));
    QCOMPARE(ed.tela().unidade, Kgfm);
    QVERIFY(!ed.tela().aplicar && !ed.tela().cancelar);
    QVERIFY(ed.tela().proximo);
}

void TstProtocolos::tornarRegularGeraDoEstagio1()
{
    MessagesRecorder rec;
    EditorProtocolo ed = irregular({2, 3, 4}, rec);
    rec.answers << false;
    // Answering No leaves the protocol irregular and the regulares option unchecked.
    ed.escolherRegulares();
    QCOMPARE(ed.protocolo().TipoEstagio, Irregular);
    QVERIFY(!ed.tela().regulares);
    rec.answers << true;
    // Answering Yes regenerates every stage from stage 1. Its 2 minutes, 1 kgfm and increment of 0
    // give stages that are all 2 minutes at 1.0, and the shown stage returns to 1.
    ed.escolherRegulares();
    QCOMPARE(rec.last().text, PerguntaRegulares);
    QCOMPARE(ed.protocolo().TipoEstagio, Regular);
    QCOMPARE(ed.tela().estagio, 1);
    QVERIFY(ed.tela().regulares && ed.tela().inserir);
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(ed.protocolo().Estagios[i].Duracao, 2);
        QCOMPARE(ed.protocolo().Estagios[i].CargaKgfm, 1.0);
    }
}

void TstProtocolos::nomeHabilitaInserir()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    ed.alterarNome(QStringLiteral("a"));
    // A name alone does not enable inserir. An applied stage is needed as well.
    QVERIFY(!ed.tela().inserir); // nothing applied yet
    aplicarEstagio(ed, 2, QStringLiteral("1"), QString(), 60);
    QVERIFY(ed.tela().inserir);
    // Clearing the name turns inserir off again, and typing a new one turns it back on.
    ed.alterarNome(QString());
    QVERIFY(!ed.tela().inserir);
    ed.alterarNome(QStringLiteral("b"));
    QVERIFY(ed.tela().inserir);
    QCOMPARE(ed.protocolo().Nome, QStringLiteral("B"));
}

void TstProtocolos::nomeVazioRecusadoEPedido()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    aplicarEstagio(ed, 2, QStringLiteral("1"), QString(), 60);
    Gravacao g;
    // Nothing in this test sets a name, so salvar refuses with MsgNome and puts focus on the name
    // field.
    QVERIFY(!ed.salvar(g.gravador()));
    QCOMPARE(rec.last().text, MsgNome);
    QCOMPARE(rec.last().kind, MessageKind::Error);
    QCOMPARE(ed.tomarFoco(), Campo::Nome);
    ed.alterarNome(QStringLiteral("N"));
    QVERIFY(ed.tela().inserir);
    QVERIFY(ed.salvar(g.gravador()));
    // No stage count was set, and the total of 2 from one 2-minute stage shows that a single stage
    // was saved.
    QCOMPARE(g.protocolo.DuracaoTotal, 2);
}

void TstProtocolos::trocaDeErgometro()
{
    MessagesRecorder rec;
    EditorProtocolo ed = novoEditor();
    ed.alterarNumEstagios(2);
    // Switching to the treadmill sets the unit to km/h and rpm to 0. It counts as a stage edit, so
    // it must be applied like one.
    ed.alterarErgometro(Esteira);
    QCOMPARE(ed.protocolo().TipoErgometro, Esteira);
    QCOMPARE(ed.protocolo().UnidCarga, KmH);
    QCOMPARE(ed.tela().rpm, 0);
    QVERIFY(ed.tela().aplicar); // to be applied like any stage change
    // Switching back to the cycle restores the two units with kgfm chosen, resets inclination to
    // "0,00", hides the inclination field, and shows and enables rpm.
    ed.alterarErgometro(Ciclo);
    QCOMPARE(ed.tela().unidades, QStringList({"kgfm", "watts"}));
    QCOMPARE(ed.tela().unidade, Kgfm);
    QCOMPARE(ed.tela().inclinacao, QStringLiteral("0,00"));
    QVERIFY(ed.tela().rpmVisivel && ed.tela().rpmHabilitado && !ed.tela().inclinacaoVisivel);
}

void TstProtocolos::alterarProtocoloGravaComoAlteracao()
{
    MessagesRecorder rec;
    TProtocolo p = novoProtocolo(4);
    p.Nome = QStringLiteral("GUARDADO");
    p.NumEstagios = 2;
    p.Rpm = 50;
    p.Estagios[1] = {3, 3, 49, 1, 1, 0, 0};
    p.Estagios[2] = {3, 6, 98, 2, 1, 0, 0};
    EditorProtocolo ed(operadorDaJanela());
    // Modo::Alterar shows the stored code and the "&Alterar" button. The loaded stages count as
    // applied, so proximo is on, while inserir stays off until something is edited.
    ed.abrir(p, EditorProtocolo::Modo::Alterar);
    QCOMPARE(ed.tela().caption, QStringLiteral("Alterar Protocolo"));
    QCOMPARE(ed.tela().botaoSalvar, QStringLiteral("&Alterar"));
    QCOMPARE(ed.tela().protocolo, QStringLiteral("4"));
    QCOMPARE(ed.tela().carga, QStringLiteral("1,00"));
    QCOMPARE(ed.tela().rpm, 50);
    QVERIFY(ed.tela().proximo);
    QVERIFY(!ed.tela().inserir);
    ed.alterarNome(QStringLiteral("GUARDADO 2"));
    QVERIFY(ed.tela().inserir);
    Gravacao g;
    QVERIFY(ed.salvar(g.gravador()));
    // A save from Alterar passes false and keeps the protocol code 4.
    QVERIFY(!g.novo);
    QCOMPARE(g.protocolo.Protocolo, 4);
    // Carga for stage 2 is computed from its 2 kgfm at the protocol's 50 rpm: 2 × 0.98 × 50 = 98.
    QCOMPARE(g.protocolo.Estagios[2].Carga, 2 * 0.98 * 50);
}

void TstProtocolos::respostasDoOperadorSaoEntradasDoEditor()
{
    // The editor opens no message box itself: what it says and asks reaches only its Operador.
    MessagesRecorder rec;
    QStringList avisos, perguntas;
    QList<bool> respostas{false, true};
    // The lambdas capture local lists by reference. ed is declared after them, so it is destroyed
    // before they are.
    EditorProtocolo ed({[&](const QString &m) { avisos << m; },
                        [&](const QString &p) {
                            perguntas << p;
                            // Each question takes the next queued answer: false for the first
                            // cancel and true for the second.
                            return respostas.takeFirst();
                        }});
    ed.abrir(novoProtocolo(1), EditorProtocolo::Modo::Novo);
    ed.alterarCarga(QStringLiteral("2"));
    ed.cancelarEstagio(); // No: the edit stays
    QCOMPARE(ed.tela().carga, QStringLiteral("2"));
    QVERIFY(ed.edicaoPendente());
    ed.cancelarEstagio(); // Yes: the stored value is back
    QCOMPARE(ed.tela().carga, QStringLiteral("0,00"));
    QVERIFY(!ed.edicaoPendente());
    QCOMPARE(perguntas, (QStringList{PerguntaCancelarEstagio, PerguntaCancelarEstagio}));

    // DuracaoMaxima is accepted for a single stage. With two regular stages the same duration
    // doubles the total, and that produces the only warning.
    ed.alterarDuracao(DuracaoMaxima);
    ed.alterarNumEstagios(2);
    ed.alterarDuracao(DuracaoMaxima);
    QCOMPARE(avisos, QStringList{MsgDuracao});
    // Messages recorded nothing because every message went to this Operador.
    QVERIFY(rec.messages.isEmpty());
}

// Runs the tests under a console application, without creating any widgets.
QTEST_GUILESS_MAIN(TstProtocolos)
#include "tst_protocolos.moc"
