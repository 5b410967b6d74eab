// Analysis and saving with their windows: the test-type question, the two warnings, the save in
// one transaction with the confirmation under the stored number, cancelling, the repeated save
// after a key violation and the re-analysis of a stored evaluation (refused when another station
// changed it).
#include "support/base_temporaria.h"
#include "support/messages_recorder.h"
#include "support_teste.h"
#include "testrun/avaliacao_corrente.h"
#include "testrun/ui/gravacao_avaliacao.h"
#include "testrun/ui/prog_bar.h"

#include <QApplication>
#include <QSqlQuery>

namespace
{
// Loads 50 x6, 100 x6, 150 x6 at 10 s; the heart rate climbs 2 bpm per sample from 100.
void PreencherTeste(TDados &d, const QList<int> &porEstagio = {6, 6, 6})
{
    PreencherAvaliado(d);
    d.Avaliacao = 1;
    int i = 0;
    for (int e = 0; e < porEstagio.size(); ++e)
        for (int k = 0; k < porEstagio[e]; ++k) {
            ++i;
            TAmostra &a = d.Amostras[i];
            a.SeqAmostra = i;
            a.TempoTotal = 10 * i;
            a.Carga = 50.0 * (e + 1);
            a.CargaKgfm = KgfmDeWatts(a.Carga, 60);
            a.VE = 20 + i;
            a.VE4 = CalcularVE4(a.VE);
            a.FC = quint16(100 + 2 * i);
        }
    d.NumAmostras = i;
    d.FCMaxPrevistaCiclo = FCMaxPrevistaCicloDaIdade(d.Idade);
    d.FCMaxPrevistaEsteira = FCMaxPrevistaEsteiraDaIdade(d.Idade);
    d.FCLimiar = d.Amostras[8].FC;
    d.FCLimiarAmostra = 8;
}

EntradaAnalise Entrada()
{
    EntradaAnalise e;
    e.TempoAmostragem = 10;
    e.AmostrasMinuto = 6;
    e.AquisicaoFC = true;
    return e;
}
} // namespace

class TestUiGravacao : public QObject
{
    Q_OBJECT

    std::unique_ptr<BaseTemporaria> base;
    std::unique_ptr<AvaliacaoCorrente> avaliacao;
    QList<std::optional<bool>> respostas; // answers to the test-type question, first first
    int perguntas = 0;

    std::unique_ptr<GravacaoAvaliacao> gravacao()
    {
        auto g = std::make_unique<GravacaoAvaliacao>(*base->dm, *avaliacao, nullptr);
        g->perguntarTipo = [this](QWidget *) -> std::optional<bool> {
            ++perguntas;
            return respostas.isEmpty() ? std::optional<bool>(true) : respostas.takeFirst();
        };
        return g;
    }
    int janelasProgresso() const
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<TfrmProgBar *>(w) && w->isVisible();
        return n;
    }

private slots:
    void init()
    {
        base = std::make_unique<BaseTemporaria>();
        avaliacao = std::make_unique<AvaliacaoCorrente>();
        avaliacao->protocolo() = ProtocoloEstagios(1, "watts", 60, {50, 100, 150}, 1);
        PreencherTeste(avaliacao->dados());
        respostas.clear();
        perguntas = 0;
    }
    void cleanup()
    {
        avaliacao.reset();
        base.reset();
    }

    void maximoGravaEConfirma()
    {
        MessagesRecorder rec;
        QVERIFY(gravacao()->executarComRepeticao(Entrada()));
        QCOMPARE(rec.texts(), QStringList({"Avaliação 1 foi salva com sucesso!"}));
        QCOMPARE(rec.last().caption, QStringLiteral("Ventrix"));
        QCOMPARE(base->dm->amostras(1).size(), 18);
        const auto linha = base->dm->avaliacao(1);
        QVERIFY(linha);
        QCOMPARE(linha->TipoTeste, QStringLiteral("MÁXIMO"));
        QCOMPARE(linha->AquisicaoFC, QStringLiteral("AUTOMÁTICA"));
        QCOMPARE(linha->VO2Maximo, (12 * 150.0 + 300) / 70);
        QCOMPARE(linha->CargaMaxTempoSeg, 180);
        QCOMPARE(janelasProgresso(), 0);
    }

    void cancelarNaoGravaNada()
    {
        MessagesRecorder rec;
        respostas << std::nullopt;
        QVERIFY(!gravacao()->executarComRepeticao(Entrada()));
        QVERIFY(rec.messages.isEmpty());
        QVERIFY(!base->dm->avaliacao(1));
        QVERIFY(base->dm->amostras(1).isEmpty());
        QVERIFY(!avaliacao->RepetirGravacao);
    }

    void submaximoIrregularAvisaECalculaComoMaximo()
    {
        MessagesRecorder rec;
        PreencherTeste(avaliacao->dados(), {2, 6, 6}); // 50 W for only two samples
        // The heart rate reaches beyond the prediction too: both warnings, in this order.
        for (int i = 1; i <= 14; ++i)
            avaliacao->dados().Amostras[i].FC = quint16(150 + 3 * i);
        respostas << false;
        QVERIFY(gravacao()->executar(Entrada()));
        QCOMPARE(rec.count(MessageKind::Warning), 2);
        QVERIFY(rec.messages[0].text.contains("Estágios são Irregulares"));
        QVERIFY(rec.messages[1].text.contains("FC Máxima Atingida é maior"));
        const auto linha = base->dm->avaliacao(1);
        QCOMPARE(linha->TipoTeste, QStringLiteral("SUBMÁXIMO"));
        QCOMPARE(linha->AmostrasAcrescidas, 0);
        QCOMPARE(linha->VO2Maximo, (12 * 150.0 + 300) / 70);
    }

    void violacaoDeChaveRepareERepeteComNovaPergunta()
    {
        MessagesRecorder rec;
        // Sample rows of number 1 left behind without their evaluation.
        QSqlQuery q(base->dm->database().conexao());
        QVERIFY(
            q.exec("INSERT INTO avdados (Avaliacao, SeqAmostra, TempoTotal) VALUES (1, 1, 10)"));
        QVERIFY(gravacao()->executarComRepeticao(Entrada()));
        QCOMPARE(perguntas, 2); // the whole run, dialog included, once more
        QCOMPARE(rec.count(MessageKind::Information), 1);
        QCOMPARE(rec.count(MessageKind::Error), 0);
        QVERIFY(!avaliacao->RepetirGravacao);
        QCOMPARE(base->dm->amostras(1).size(), 18);
        QCOMPARE(base->dm->amostras(1).first().TempoTotal, 10);
        QCOMPARE(base->dm->amostras(1).first().FC, quint16(102));
    }

    // Another station stored the proposed number while the test ran: the evaluation is stored
    // under the next one, which the confirmation and the record show; nothing stored is touched.
    void numeroPropostoGravadoEmOutraEstacaoRecebeOSeguinte()
    {
        MessagesRecorder rec;
        QVERIFY(gravacao()->executar(Entrada()));
        avaliacao->dados().Avaliacao = 2;
        QVERIFY(gravacao()->executar(Entrada()));
        rec.clear();
        perguntas = 0;
        avaliacao->dados().Avaliacao = 1; // proposed before 1 and 2 were stored
        avaliacao->dados().Amostras[1].FC = 90;
        QVERIFY(gravacao()->executarComRepeticao(Entrada()));
        QCOMPARE(perguntas, 1);
        QCOMPARE(rec.texts(), QStringList({"Avaliação 3 foi salva com sucesso!"}));
        QCOMPARE(avaliacao->dados().Avaliacao, 3);
        QCOMPARE(base->dm->todasAvaliacoes().size(), 3);
        QCOMPARE(base->dm->amostras(3).first().FC, quint16(90));
        QCOMPARE(base->dm->amostras(1).size(), 18);
        QCOMPARE(base->dm->amostras(1).first().FC, quint16(102));
        QCOMPARE(base->dm->amostras(2).size(), 18);
        QCOMPARE(janelasProgresso(), 0);
    }

    void violacaoQueARecuperacaoNaoResolveMostraOErro()
    {
        MessagesRecorder rec;
        avaliacao->dados().Amostras[5].SeqAmostra = 4; // two samples 4: the save can never land
        QVERIFY(!gravacao()->executarComRepeticao(Entrada()));
        QCOMPARE(perguntas, 2);
        QCOMPARE(rec.count(MessageKind::Error), 1);
        QVERIFY2(rec.last().text.startsWith(QStringLiteral("Erro ao gravar a amostra 4 da "
                                                           "avaliação 1: ")),
                 qPrintable(rec.last().text));
        QVERIFY(!avaliacao->RepetirGravacao);
        QVERIFY(!base->dm->avaliacao(1));
        QVERIFY(base->dm->amostras(1).isEmpty());
        QCOMPARE(janelasProgresso(), 0);
    }

    void reanaliseSubstituiAmostrasEMantemNumero()
    {
        MessagesRecorder rec;
        QVERIFY(gravacao()->executar(Entrada()));
        TDados &d = avaliacao->dados();
        d.NumAmostras = 12; // the stored evaluation was cut in the editor
        d.Amostras[1].FC = 90;
        avaliacao->ModoEdicao = true;
        avaliacao->LinhaLida = *base->dm->avaliacao(1);
        respostas << false;
        QVERIFY(gravacao()->executar(Entrada()));
        QCOMPARE(base->dm->todasAvaliacoes().size(), 1);
        QCOMPARE(base->dm->amostras(1).size(), 12);
        QCOMPARE(int(base->dm->amostras(1).first().FC), 90);
        QCOMPARE(base->dm->avaliacao(1)->TipoTeste, QStringLiteral("SUBMÁXIMO"));
    }

    // Another station changed the evaluation after it was read here: the re-analysis says so
    // and writes nothing.
    void reanaliseDeAvaliacaoAlteradaEmOutraEstacaoRecusada()
    {
        MessagesRecorder rec;
        QVERIFY(gravacao()->executar(Entrada()));
        avaliacao->ModoEdicao = true;
        avaliacao->LinhaLida = *base->dm->avaliacao(1);
        QSqlQuery q(base->dm->database().conexao());
        QVERIFY(q.exec("UPDATE avmestre SET FCLimiar = 150 WHERE Avaliacao = 1"));
        q.finish();
        avaliacao->dados().NumAmostras = 12;
        rec.clear();
        const auto g = gravacao();
        QVERIFY(!g->executarComRepeticao(Entrada()));
        QVERIFY(g->alteradaEmOutraEstacao());
        QCOMPARE(rec.texts().size(), 1);
        QCOMPARE(rec.last().kind, MessageKind::Error);
        QCOMPARE(rec.last().text,
                 QStringLiteral("A avaliação 1 foi alterada ou excluída em outra estação depois "
                                "de aberta aqui. Nada foi gravado; abra-a de novo."));
        QCOMPARE(base->dm->amostras(1).size(), 18);
        QCOMPARE(base->dm->avaliacao(1)->FCLimiar, 150);
        QCOMPARE(janelasProgresso(), 0);
    }
};

QTEST_MAIN(TestUiGravacao)
#include "tst_ui_gravacao.moc"
