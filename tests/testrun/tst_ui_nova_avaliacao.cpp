// The new-evaluation dialog: the field rules, the order of the start checks, the person and
// group lists and their lookups, the protocol load, the commands and "Manter dados".
#include "data/tamanho_obs.h"
#include "registry/ui/frm_novo_avaliado.h"
#include "registry/ui/frm_novo_grupo.h"
#include "support/base_temporaria.h"
#include "support/messages_recorder.h"
#include "support_teste.h"
#include "testrun/nova_avaliacao_regras.h"
#include "testrun/ui/nova_avaliacao.h"

#include <QApplication>
#include <QTimer>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace
{
// Keeps the items in list order, so comparing against a literal list also checks how the dialog
// sorted them.
QStringList itens(const QComboBox *c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// Selects the item with the given text the way a user would. If the text is absent, QVERIFY2
// returns from this helper only; the test is marked failed but the caller keeps running.
void escolher(QComboBox *c, const QString &texto)
{
    const int i = c->findText(texto);
    QVERIFY2(i >= 0, qPrintable(texto));
    c->setCurrentIndex(i);
    // setCurrentIndex never emits activated, which Qt sends only for user choices, so it is
    // emitted by hand to run the dialog's reaction to a pick.
    emit c->activated(i);
}

// A field set that passes every start check and every range (person 1, INDIVIDUAL, 70 kg, 1.75 m,
// 60 bpm, 15 % fat, ATIVO). Each test then breaks one field to reach a single failure. Weight and
// fat use a decimal comma.
CamposNovaAvaliacao CamposValidos()
{
    CamposNovaAvaliacao c;
    c.avaliado = QStringLiteral("1");
    c.grupo = QStringLiteral("INDIVIDUAL");
    c.peso = QStringLiteral("70,0");
    c.altura = QStringLiteral("1,75");
    c.fcRepouso = 60;
    c.gordura = QStringLiteral("15,0");
    c.individuo = QStringLiteral("ATIVO");
    return c;
}
} // namespace

// Every test runs against a fresh temporary base holding people 1 to 3 and groups 1 to 3 built by
// init. Each test also builds its own dialog over the members below.
class TestUiNovaAvaliacao : public QObject
{
    Q_OBJECT

    std::unique_ptr<BaseTemporaria> base;
    // Shared with the dialog. Tests read Grupo here to see which group id the dialog picked.
    std::unique_ptr<TDados> dados;
    // The dialog works on this same object. Tests change Protocolo after construction and read the
    // loaded stages back once a start is accepted.
    TProtocolo protocolo;

    // Builds a new dialog over the current base, dados and protocolo, so it must be called after
    // init and before cleanup.
    std::unique_ptr<TfrmNovaAvaliacao> dialogo()
    {
        return std::make_unique<TfrmNovaAvaliacao>(*base->dm, *dados, protocolo);
    }

private slots:
    // Qt runs this before every test function. Each run gets a new base, a new TDados and an empty
    // protocol, so no test sees another's rows or choices.
    void init()
    {
        base = std::make_unique<BaseTemporaria>();
        dados = std::make_unique<TDados>();
        protocolo = TProtocolo{};
        const QDate hoje = QDate::currentDate();
        // The 30 * 365.6 days put the birth date about ten days past the 30th birthday: 10968 days
        // against roughly 10957 for thirty calendar years, leap days included. This keeps the age
        // shown as 30 on any run date, and the other people use the same pattern for 20 and 40.
        base->avaliado(1, "MARIA SILVA", "MARI", hoje.addDays(-qint64(30 * 365.6)), "F", 1.62);
        // Ana has an empty nickname and no sex or height argument. The nickname list and the
        // lookups below depend on that.
        base->avaliado(2, "ANA COSTA", "", hoje.addDays(-qint64(20 * 365.6)));
        base->avaliado(3, "BRUNO LIMA", "BRU", hoje.addDays(-qint64(40 * 365.6)), "M", 1.81);
        // Two groups share the name EQUIPE with different seasons. A lookup by name alone is
        // ambiguous, so the season choice decides the id.
        base->grupo(1, "EQUIPE", "2007");
        base->grupo(2, "EQUIPE", "2008");
        base->grupo(3, "CLUBE", "2010");
    }
    // Drops the temporary base after each test. init replaces dados and protocolo on the next run.
    void cleanup() { base.reset(); }

    // Each row gives the text typed in a field, the text shown after leaving it, and the expected
    // error. An error leaves the text as typed: "7,2,5" stays and reports PesoInvalido. Accepted
    // text is normalised: "" becomes "0,0" and "72,50" becomes "72,5". The exit check on fat
    // allows 100 and refuses 100,1, a wider limit than the 2 to 70 start range.
    void saidaDosCamposNumericos_data()
    {
        QTest::addColumn<bool>("gordura");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<QString>("erro");
        QTest::newRow("empty weight") << false << ""
                                      << "0,0" << QString();
        QTest::newRow("weight 72,50") << false << "72,50"
                                      << "72,5" << QString();
        QTest::newRow("weight with two commas") << false << "7,2,5"
                                                << "7,2,5" << MsgNovaAvaliacao::PesoInvalido;
        QTest::newRow("fat 100") << true << "100"
                                 << "100,0" << QString();
        QTest::newRow("fat above 100") << true << "100,1"
                                       << "100,1" << MsgNovaAvaliacao::GorduraInvalida;
    }
    void saidaDosCamposNumericos()
    {
        QFETCH(bool, gordura);
        QFETCH(QString, texto);
        QFETCH(QString, resultado);
        QFETCH(QString, erro);
        // The column picks the exit rule: fat or weight.
        const SaidaCampo s = gordura ? SairGordura(texto) : SairPeso(texto);
        QCOMPARE(s.texto, resultado);
        // An absent error compares as an empty string, matching the rows that expect none.
        QCOMPARE(s.erro.value_or(QString()), erro);
    }

    // Each row names the first failing field, the message, and the field that should get the
    // focus. The height row expects Nenhum, so no field is named for it.
    void validacaoNaOrdem_data()
    {
        QTest::addColumn<QString>("falta");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("campo");
        using C = CampoNovaAvaliacao;
        QTest::newRow("person") << "avaliado" << MsgNovaAvaliacao::AvaliadoFalta
                                << int(C::Avaliado);
        QTest::newRow("group") << "grupo" << MsgNovaAvaliacao::GrupoFalta << int(C::Grupo);
        QTest::newRow("weight") << "peso" << MsgNovaAvaliacao::PesoZero << int(C::Peso);
        QTest::newRow("height") << "altura" << MsgNovaAvaliacao::AlturaForaFaixa << int(C::Nenhum);
        QTest::newRow("resting HR") << "fc" << MsgNovaAvaliacao::FCRepousoZero << int(C::FCRepouso);
        QTest::newRow("fat 0") << "gordura" << MsgNovaAvaliacao::GorduraForaFaixa
                               << int(C::Gordura);
        QTest::newRow("category") << "individuo" << MsgNovaAvaliacao::IndividuoFalta
                                  << int(C::Individuo);
        QTest::newRow("all there") << "" << QString() << int(C::Nenhum);
    }
    void validacaoNaOrdem()
    {
        QFETCH(QString, falta);
        QFETCH(QString, mensagem);
        QFETCH(int, campo);
        CamposNovaAvaliacao c = CamposValidos();
        // Everything after the missing field is missing too: the first check must win.
        const QStringList ordem{"avaliado", "grupo",   "peso",     "altura",
                                "fc",       "gordura", "individuo"};
        // Starts at the named field and breaks it and every later one. Example: falta = "peso"
        // gives i = 2, which clears peso, altura, fc, gordura and individuo, and only PesoZero may
        // come back. This proves weight is checked before everything after it. For "all there" i
        // starts at size and nothing is broken.
        for (qsizetype i = falta.isEmpty() ? ordem.size() : ordem.indexOf(falta); i < ordem.size();
             ++i) {
            const QString &f = ordem[i];
            if (f == "avaliado")
                c.avaliado.clear();
            if (f == "grupo")
                c.grupo.clear();
            if (f == "peso")
                c.peso = "0";
            // 2,71 m is used as an out-of-range height, giving AlturaForaFaixa.
            if (f == "altura")
                c.altura = "2,71";
            if (f == "fc")
                c.fcRepouso = 0;
            if (f == "gordura")
                c.gordura = "0";
            if (f == "individuo")
                c.individuo.clear();
        }
        const auto falha = ValidarNovaAvaliacao(c);
        QCOMPARE(falha ? falha->texto : QString(), mensagem);
        QCOMPARE(falha ? int(falha->campo) : int(CampoNovaAvaliacao::Nenhum), campo);
        // Validation takes the fields by reference. When every body check passed, either with no
        // failure or with only the category missing, "70,0" must have been rewritten as "70".
        if (!falha || falta == "individuo")
            QCOMPARE(c.peso, QStringLiteral("70")); // rewritten once the body data passed
    }

    // Start-time ranges: weight 10 to 300 kg, resting heart rate 20 to 200 bpm, fat 2 to 70 %. The
    // rows at 10, 300, 20, 200 and 2 show the bounds are inclusive. The rows just outside them,
    // 9,9, 300,1, 19, 1,9 and 70,1, each fail on their own field.
    void dadosCorporaisForaDaFaixaHumana_data()
    {
        QTest::addColumn<QString>("peso");
        QTest::addColumn<int>("fcRepouso");
        QTest::addColumn<QString>("gordura");
        QTest::addColumn<QString>("mensagem"); // empty: accepted
        QTest::addColumn<int>("campo");
        using C = CampoNovaAvaliacao;
        const QString peso = QStringLiteral("O Peso deve estar entre 10 e 300 kg!");
        const QString fc = QStringLiteral("A FC de Repouso deve estar entre 20 e 200 bpm!");
        const QString gordura = QStringLiteral("O % de Gordura deve estar entre 2 e 70!");
        // 99999999 kg passes as a number but must fail on the range, not on parsing.
        QTest::newRow("weight 99 999 999") << "99999999" << 60 << "15" << peso << int(C::Peso);
        QTest::newRow("weight 300,1") << "300,1" << 60 << "15" << peso << int(C::Peso);
        QTest::newRow("weight 9,9") << "9,9" << 60 << "15" << peso << int(C::Peso);
        QTest::newRow("weight 10") << "10" << 60 << "15" << QString() << int(C::Nenhum);
        QTest::newRow("weight 300") << "300" << 60 << "15" << QString() << int(C::Nenhum);
        QTest::newRow("resting HR 19") << "70" << 19 << "15" << fc << int(C::FCRepouso);
        QTest::newRow("resting HR 20") << "70" << 20 << "15" << QString() << int(C::Nenhum);
        QTest::newRow("resting HR 200") << "70" << 200 << "15" << QString() << int(C::Nenhum);
        QTest::newRow("fat 1,9") << "70" << 60 << "1,9" << gordura << int(C::Gordura);
        QTest::newRow("fat 70,1") << "70" << 60 << "70,1" << gordura << int(C::Gordura);
        QTest::newRow("fat 99") << "70" << 60 << "99" << gordura << int(C::Gordura);
        QTest::newRow("fat 2 and 70") << "70" << 60 << "2" << QString() << int(C::Nenhum);
    }
    void dadosCorporaisForaDaFaixaHumana()
    {
        QFETCH(QString, peso);
        QFETCH(int, fcRepouso);
        QFETCH(QString, gordura);
        QFETCH(QString, mensagem);
        QFETCH(int, campo);
        CamposNovaAvaliacao c = CamposValidos();
        c.peso = peso;
        c.fcRepouso = fcRepouso;
        c.gordura = gordura;
        const auto falha = ValidarNovaAvaliacao(c);
        QCOMPARE(falha ? falha->texto : QString(), mensagem);
        QCOMPARE(falha ? int(falha->campo) : int(CampoNovaAvaliacao::Nenhum), campo);
    }

    // The dialog itself: a weight typed as 99999999 is refused by "&Iniciar Avaliação" with the
    // range, the focus on the weight.
    void pesoImplausivelRecusadoNoDialogo()
    {
        MessagesRecorder rec;
        // Protocol 1 is stored and selected, so once the weight is corrected the same dialog can
        // be accepted.
        base->protocolo(ProtocoloEstagios(1, "watts", 60, {50, 100, 150}, 2));
        protocolo.Protocolo = 1;
        auto dlg = dialogo();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        escolher(dlg->cpAvaliado, "1");
        dlg->cpFCRepouso->setValue(60);
        dlg->cpGordura->setText("15");
        escolher(dlg->cpIndividuo, "ATIVO");
        // The weight is typed key by key into the focused field, as a user would enter it.
        dlg->cpPeso->setFocus();
        QTest::keyClicks(dlg->cpPeso, "99999999");
        dlg->btIniciarClick();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("O Peso deve estar entre 10 e 300 kg!")});
        QCOMPARE(rec.last().caption, QStringLiteral("Atenção"));
        QVERIFY(dlg->isVisible());
        // After the warning the focus goes back to the weight so it can be corrected at once.
        QCOMPARE(QApplication::focusWidget(), dlg->cpPeso);
        // The dialog stayed open after the refusal. A second click with 72 kg passes every check
        // and accepts it.
        dlg->cpPeso->setText("72");
        dlg->btIniciarClick();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
    }

    // Names are sorted alphabetically. Nicknames skip Ana's empty one. EQUIPE appears once
    // although it has two seasons, and INDIVIDUAL is added to the groups and preselected. No
    // person and no category start chosen.
    void listasDePessoasEGrupos()
    {
        auto dlg = dialogo();
        QCOMPARE(itens(dlg->cpAvaliado), QStringList({"1", "2", "3"}));
        QCOMPARE(itens(dlg->cpNome), QStringList({"ANA COSTA", "BRUNO LIMA", "MARIA SILVA"}));
        QCOMPARE(itens(dlg->cpApelido), QStringList({"BRU", "MARI"}));
        QCOMPARE(itens(dlg->cpGrupo), QStringList({"CLUBE", "EQUIPE", "INDIVIDUAL"}));
        QCOMPARE(dlg->cpGrupo->currentText(), QStringLiteral("INDIVIDUAL"));
        QCOMPARE(itens(dlg->cpIndividuo),
                 QStringList({"ATIVO", "ATLETA", "CICLISTA", "SEDENTÁRIO"}));
        QCOMPARE(dlg->cpIndividuo->currentIndex(), -1);
        QCOMPARE(dlg->cpAvaliado->currentIndex(), -1);
    }

    void escolherPessoaPreencheOsOutrosCampos_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("texto");
        QTest::newRow("by code") << "cpAvaliado"
                                 << "1";
        QTest::newRow("by name") << "cpNome"
                                 << "MARIA SILVA";
        QTest::newRow("by nickname") << "cpApelido"
                                     << "MARI";
    }
    // A pick in any of the three person lists fills the other two plus age, sex and height from
    // person 1. The age of 30 follows from the birth date set in init.
    void escolherPessoaPreencheOsOutrosCampos()
    {
        QFETCH(QString, lista);
        QFETCH(QString, texto);
        auto dlg = dialogo();
        escolher(dlg->findChild<QComboBox *>(lista), texto);
        QCOMPARE(dlg->cpAvaliado->currentText(), QStringLiteral("1"));
        QCOMPARE(dlg->cpNome->currentText(), QStringLiteral("MARIA SILVA"));
        QCOMPARE(dlg->cpApelido->currentText(), QStringLiteral("MARI"));
        QCOMPARE(dlg->cpIdade->text(), QStringLiteral("30"));
        QCOMPARE(dlg->cpSexo->text(), QStringLiteral("FEMININO"));
        QCOMPARE(dlg->cpAltura->text(), QStringLiteral("1,62"));
    }

    // After Bruno, picking Ana by name must move the code to 2 and clear the nickname rather than
    // keep BRU. Ana was created without a sex argument, and the sex shown for Bruno is expected to
    // stay.
    void pessoaSemApelidoDeixaApelidoVazio()
    {
        auto dlg = dialogo();
        escolher(dlg->cpAvaliado, "3");
        escolher(dlg->cpNome, "ANA COSTA");
        QCOMPARE(dlg->cpAvaliado->currentText(), QStringLiteral("2"));
        QCOMPARE(dlg->cpApelido->currentIndex(), -1);
        QCOMPARE(dlg->cpSexo->text(), QStringLiteral("MASCULINO"));
    }

    // Picking EQUIPE lists its seasons and selects the first, 2007, which is group 1. Picking 2008
    // switches to group 2. INDIVIDUAL sets group 0 and empties the seasons.
    void grupoETemporada()
    {
        auto dlg = dialogo();
        escolher(dlg->cpGrupo, "EQUIPE");
        QCOMPARE(dados->Grupo, 1); // the first group of that name
        QCOMPARE(itens(dlg->cpTemporada), QStringList({"2007", "2008"}));
        QCOMPARE(dlg->cpTemporada->currentText(), QStringLiteral("2007"));
        escolher(dlg->cpTemporada, "2008");
        QCOMPARE(dados->Grupo, 2);
        escolher(dlg->cpGrupo, "INDIVIDUAL");
        QCOMPARE(dados->Grupo, 0);
        QCOMPARE(dlg->cpTemporada->count(), 0);
    }

    // The three start outcomes in one dialog: no protocol chosen, an unknown id, and a valid one.
    void iniciarSemProtocoloOuComProtocolo()
    {
        MessagesRecorder rec;
        base->protocolo(ProtocoloEstagios(1, "watts", 60, {50, 100, 150}, 2));
        auto dlg = dialogo();
        escolher(dlg->cpAvaliado, "1");
        dlg->cpPeso->setText("70,0");
        dlg->cpFCRepouso->setValue(60);
        dlg->cpGordura->setText("15");
        escolher(dlg->cpIndividuo, "ATIVO");

        // protocolo is still empty, so every field check passes and the protocol check refuses the
        // start. The weight has already been normalised from "70,0" to "70" by then.
        dlg->btIniciarClick();
        QCOMPARE(rec.last().text, MsgNovaAvaliacao::SemProtocolo);
        QCOMPARE(rec.last().caption, QStringLiteral("Atenção"));
        QCOMPARE(dlg->cpPeso->text(), QStringLiteral("70"));

        // An id with no stored protocol gives a second warning.
        protocolo.Protocolo = 9; // no such protocol
        dlg->btIniciarClick();
        QCOMPARE(rec.count(MessageKind::Warning), 2);

        protocolo.Protocolo = 1;
        dlg->btIniciarClick();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // On acceptance the stored protocol is loaded into protocolo: three stages, with
        // Estagios[3] holding the third load, 150. Stages are counted from 1.
        QCOMPARE(protocolo.NumEstagios, 3);
        QCOMPARE(protocolo.Estagios[3].Carga, 150.0);
        // Only the two warnings were shown, so the accepted start adds no message.
        QCOMPARE(rec.messages.size(), 2);

        // Converts the accepted texts to values. "70" becomes 70.0, "1,62" becomes 1.62, and the
        // sex shown as FEMININO becomes 'F'.
        const CamposNovaAvaliacao c = dlg->campos();
        TDados copia;
        CopiarCamposParaDados(c, copia);
        QCOMPARE(copia.Avaliado, 1);
        QCOMPARE(copia.Idade, 30);
        QCOMPARE(copia.Sexo, QLatin1Char('F'));
        QCOMPARE(copia.Peso, 70.0);
        QCOMPARE(copia.Altura, 1.62);
        QCOMPARE(int(copia.FCRepouso), 60);
        QCOMPARE(copia.Gordura, 15.0);
        QCOMPARE(copia.Individuo, QStringLiteral("ATIVO"));
    }

    void parametrosMudamProtocoloEMantemCategoria()
    {
        auto dlg = dialogo();
        escolher(dlg->cpIndividuo, "CICLISTA");
        int chamadas = 0;
        // Replaces the parameters command with a stub that counts its calls and returns protocol
        // id 7.
        dlg->comandos().parametros = [&](QWidget *) {
            ++chamadas;
            return 7;
        };
        // One click calls the command once and stores its result as the chosen protocol. The
        // category picked before must survive.
        dlg->btParametros->click();
        QCOMPARE(chamadas, 1);
        QCOMPARE(protocolo.Protocolo, 7);
        QCOMPARE(dlg->cpIndividuo->currentText(), QStringLiteral("CICLISTA"));
    }

    void novoAvaliadoENovoGrupoEntramNasListas()
    {
        auto dlg = dialogo();
        // The stubs insert the new rows into the base themselves and return their ids. The dialog
        // must reload its lists and select those ids.
        dlg->comandos().novoAvaliado = [&](QWidget *) -> std::optional<int> {
            base->avaliado(4, "CARLA DIAS", "CACA", QDate(1990, 6, 1), "F", 1.7);
            return 4;
        };
        dlg->comandos().novoGrupo = [&](QWidget *) -> std::optional<int> {
            base->grupo(4, "EQUIPE", "2009");
            return 4;
        };
        dlg->btNovoAvaliado->click();
        QCOMPARE(dlg->cpAvaliado->currentText(), QStringLiteral("4"));
        QCOMPARE(dlg->cpNome->currentText(), QStringLiteral("CARLA DIAS"));
        QCOMPARE(dlg->cpApelido->currentText(), QStringLiteral("CACA"));
        dlg->btNovoGrupo->click();
        QCOMPARE(dlg->cpGrupo->currentText(), QStringLiteral("EQUIPE"));
        QCOMPARE(dlg->cpTemporada->currentText(), QStringLiteral("2009"));
        QCOMPARE(dados->Grupo, 4);

        // A command set to null and then applied disables its button.
        dlg->comandos().novoAvaliado = nullptr;
        dlg->aplicarComandos();
        QVERIFY(!dlg->btNovoAvaliado->isEnabled());
    }

    // Uses the real registration dialogs. The click blocks in the modal dialog, so a zero-delay
    // timer fills that dialog from inside its event loop and inserts the record.
    void novoAvaliadoPeloDialogoDoCadastro()
    {
        auto dlg = dialogo();
        QVERIFY(dlg->btNovoAvaliado->isEnabled());
        // QVERIFY here returns from the lambda only, and the outer test then fails on the values
        // it checks after the click.
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<TfrmNovoAvaliado *>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("Novo Avaliado"));
            d->cpNome->setText(QStringLiteral("DANIEL ROCHA"));
            d->cpApelido->setText(QStringLiteral("DANI"));
            d->cpNascimento->setText(QStringLiteral("15/03/1990"));
            d->cpSexo->setCurrentIndex(d->cpSexo->findText(QStringLiteral("MASCULINO")));
            d->cpAltura->setText(QStringLiteral("1,90"));
            d->btInserirClick();
        });
        dlg->btNovoAvaliado->click();
        // The new person gets id 4, after the three rows from init.
        QCOMPARE(dlg->cpAvaliado->currentText(), QStringLiteral("4"));
        QCOMPARE(dlg->cpNome->currentText(), QStringLiteral("DANIEL ROCHA"));
        QCOMPARE(dlg->cpApelido->currentText(), QStringLiteral("DANI"));
        QCOMPARE(dlg->cpAltura->text(), QStringLiteral("1,90"));
        QVERIFY(base->dm->avaliado(4)); // stored even if the evaluation is then cancelled

        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<TfrmNovoGrupo *>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->cpNome->setText(QStringLiteral("ACADEMIA"));
            d->cpTemporada->setText(QStringLiteral("2024"));
            d->btInserirClick();
        });
        dlg->btNovoGrupo->click();
        QCOMPARE(dlg->cpGrupo->currentText(), QStringLiteral("ACADEMIA"));
        QCOMPARE(dlg->cpTemporada->currentText(), QStringLiteral("2024"));
        // The new group also gets id 4, after the three groups from init, and becomes the current
        // group.
        QCOMPARE(dados->Grupo, 4);
    }

    // Confirmed fields are stored with manterDados set, read back, and restored into a new dialog.
    void manterDadosLembraEDevolveOsCampos()
    {
        CamposNovaAvaliacao c = CamposValidos();
        c.avaliado = "3";
        c.grupo = "CLUBE";
        c.peso = "81,5";
        c.obs = "JEJUM";
        c.avaliador = "DR. JOSE";
        c.manterDados = true;
        GravarCamposConfirmados(c);
        const CamposNovaAvaliacao lidos = LerDadosMantidos();
        QVERIFY(lidos.manterDados);

        auto dlg = dialogo();
        dlg->restaurarDadosMantidos(lidos);
        QVERIFY(dlg->cbManterDados->isChecked());
        // Only the person code was stored. Name and height come from person 3's row, so the height
        // is 1,81, not the 1,75 from CamposValidos.
        QCOMPARE(dlg->cpNome->currentText(), QStringLiteral("BRUNO LIMA"));
        QCOMPARE(dlg->cpAltura->text(), QStringLiteral("1,81"));
        QCOMPARE(dlg->cpGrupo->currentText(), QStringLiteral("CLUBE"));
        // Group CLUBE resolves to id 3 and is written into the shared dados.
        QCOMPARE(dados->Grupo, 3);
        QCOMPARE(dlg->cpPeso->text(), QStringLiteral("81,5"));
        QCOMPARE(dlg->cpFCRepouso->value(), 60);
        QCOMPARE(dlg->cpIndividuo->currentText(), QStringLiteral("ATIVO"));
        QCOMPARE(dlg->cpObs->toPlainText(), QStringLiteral("JEJUM"));

        // A remembered person who no longer exists leaves the list without a choice.
        c.avaliado = "99";
        GravarCamposConfirmados(c);
        auto outro = dialogo();
        outro->restaurarDadosMantidos(LerDadosMantidos());
        QCOMPARE(outro->cpAvaliado->currentIndex(), -1);
        QVERIFY(outro->cpIdade->text().isEmpty());
    }

    // Texts are turned to upper case whether set in code or typed, and notes are cut to TamanhoObs
    // characters, so the 45 extra are dropped.
    void textosEmMaiusculas()
    {
        auto dlg = dialogo();
        dlg->cpObs->setPlainText("pós treino");
        QCOMPARE(dlg->cpObs->toPlainText(), QStringLiteral("PÓS TREINO"));
        // No more than the column holds.
        dlg->cpObs->setPlainText(QString(TamanhoObs + 45, QLatin1Char('a')));
        QCOMPARE(dlg->cpObs->toPlainText(), QString(TamanhoObs, QLatin1Char('A')));
        dlg->show();
        dlg->cpAvaliador->setFocus();
        QTest::keyClicks(dlg->cpAvaliador, "ana");
        QCOMPARE(dlg->cpAvaliador->text(), QStringLiteral("ANA"));
    }

    // Enter moves on from every kind of field, the spin field of the resting heart rate
    // included (its text box is an inner widget that must not keep the focus).
    void enterPassaAoCampoSeguinte_data()
    {
        // Object names of the field that has the focus and of the field Enter must move it to.
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("para");
        QTest::newRow("avaliador") << "cpAvaliador"
                                   << "cpAvaliado";
        QTest::newRow("fc repouso") << "cpFCRepouso"
                                    << "cpPeso";
        QTest::newRow("peso") << "cpPeso"
                              << "cpGordura";
    }

    void enterPassaAoCampoSeguinte()
    {
        QFETCH(QString, de);
        QFETCH(QString, para);
        auto dlg = dialogo();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        auto *origem = dlg->findChild<QWidget *>(de);
        QVERIFY(origem);
        origem->setFocus();
        QVERIFY(origem->hasFocus());
        // The key goes to whatever widget holds the focus. For the spin box that is its inner text
        // box, not the spin box itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg->findChild<QWidget *>(para));
    }

    // A focused button takes Enter: it is pressed.
    void enterPressionaBotaoComFoco()
    {
        // Return on the focused Cancel button presses it, so the dialog closes as rejected instead
        // of moving on.
        auto dlg = dialogo();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        auto *cancelar = dlg->findChild<QPushButton *>(QStringLiteral("btCancelar"));
        cancelar->setFocus();
        QTest::keyClick(cancelar, Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
    }
};

// Creates the application and runs every test slot, with init and cleanup around each.
QTEST_MAIN(TestUiNovaAvaliacao)
#include "tst_ui_nova_avaliacao.moc"
