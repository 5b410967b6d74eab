// Loading a stored protocol into the protocol record.
#include "data/data_module.h"
#include "data/protocol_loader.h"
#include "support/messages_recorder.h"

#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace
{
// A protocol row with `linhas` stage rows (stage i: i minutes, load 25*i) though it claims
// `numEstagios` stages.
void gravarProtocolo(TfrmDM &dm, int codigo, int numEstagios, int linhas)
{
    // Saves the protocol with its real stage count, then overwrites NumEstagios in the table, so
    // the stored header can claim more or fewer stages than there are stage rows.
    auto p = std::make_unique<TProtocolo>();
    p->Protocolo = codigo;
    p->Nome = QStringLiteral("PROTOCOLO %1").arg(codigo);
    p->TipoErgometro = 2;
    p->TipoEstagio = 2;
    p->NumEstagios = linhas;
    p->UnidCarga = QStringLiteral("km/h");
    p->DuracaoTotal = 30;
    p->Rpm = 0;
    // The running sum makes stage i end at 1+2+…+i: stage 1 ends at 1, stage 2 at 3 and stage 3 at
    // 6. Each stage has load 25*i with increment 25 and inclination 1.5*i with increment 0.5.
    int fim = 0;
    for (int i = 1; i <= linhas; ++i) {
        fim += i;
        p->Estagios[i] = TEstagio{i, fim, 25.0 * i, 0, 25, 1.5 * i, 0.5};
    }
    QVERIFY(dm.gravarProtocolo(*p));
    QSqlQuery q(dm.database().conexao());
    // This goes straight to SQL after the save, so nothing rewrites the stage rows to match the
    // new count.
    q.prepare(QStringLiteral("UPDATE protocolos SET NumEstagios = ? WHERE Protocolo = ?"));
    q.addBindValue(numEstagios);
    q.addBindValue(codigo);
    QVERIFY(q.exec());
}

// A record whose every stage holds something, so clearing shows.
std::unique_ptr<TProtocolo> protocoloSujo(int codigo)
{
    // Every stage is filled with 9s. A loader that skips clearing a stage leaves these values
    // behind, and the checks against zero catch them.
    auto p = std::make_unique<TProtocolo>();
    p->Protocolo = codigo;
    p->Nome = QStringLiteral("ANTERIOR");
    p->NumEstagios = MaxEstagios;
    for (int i = 1; i <= MaxEstagios; ++i)
        p->Estagios[i] = TEstagio{9, 9, 9, 9, 9, 9, 9};
    return p;
}

// True only when all seven stage fields are zero, which is the state the loader gives to unused
// stages.
bool estagioZerado(const TEstagio &e)
{
    return e.Duracao == 0 && e.DuracaoFim == 0 && e.Carga == 0 && e.CargaKgfm == 0 &&
           e.CargaIncr == 0 && e.Inclinacao == 0 && e.InclinacaoIncr == 0;
}
} // namespace

// Every case shares one data module, and initTestCase stores five protocols in it once. Cases load
// into a fresh dirty record, so they don't depend on each other's order.
class TstProtocolLoader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_dm.reset(); }

    void carregaCabecalhoEEstagios();
    void estagiosAlemDoUltimoZerados();
    void codigoInexistenteNaoMexeNoRegistro();
    void menosLinhasQueEstagiosRepeteAUltima();
    void semLinhasDeEstagioFicamZeros();
    void maisLinhasQueEstagiosUsaAsPrimeiras();
    void contagemAcimaDe120Limitada();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MessagesRecorder> m_rec;
    std::unique_ptr<TfrmDM> m_dm;
};

void TstProtocolLoader::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_rec = std::make_unique<MessagesRecorder>();
    m_dm = std::make_unique<TfrmDM>(m_dir.path());
    QVERIFY(m_dm->TabelasAbertas);
    // Code 1 has 3 rows for 3 claimed stages. Code 2 has 2 rows for 4, code 3 has none for 2, code
    // 4 has 5 rows for 2, and code 5 has 2 rows for 500.
    gravarProtocolo(*m_dm, 1, 3, 3);
    gravarProtocolo(*m_dm, 2, 4, 2);
    gravarProtocolo(*m_dm, 3, 2, 0);
    gravarProtocolo(*m_dm, 4, 2, 5);
    gravarProtocolo(*m_dm, 5, 500, 2);
}

void TstProtocolLoader::carregaCabecalhoEEstagios()
{
    auto p = protocoloSujo(1);
    QVERIFY(m_dm->CarregarProtocolo(*p));
    QCOMPARE(p->Nome, QStringLiteral("PROTOCOLO 1"));
    QCOMPARE(p->TipoErgometro, 2);
    QCOMPARE(p->TipoEstagio, 2);
    QCOMPARE(p->NumEstagios, 3);
    QCOMPARE(p->UnidCarga, QStringLiteral("km/h"));
    QCOMPARE(p->DuracaoTotal, 30);
    QCOMPARE(p->Rpm, 0);
    QCOMPARE(p->Estagios[1].Duracao, 1);
    // Stage 2 ends at 1+2 = 3.
    QCOMPARE(p->Estagios[2].DuracaoFim, 3);
    QCOMPARE(p->Estagios[3].Carga, 75.0);
    QCOMPARE(p->Estagios[3].CargaIncr, 25.0);
    // Stage 3 has inclination 1.5*3 = 4.5.
    QCOMPARE(p->Estagios[3].Inclinacao, 4.5);
    QCOMPARE(p->Estagios[3].InclinacaoIncr, 0.5);
    QVERIFY(m_dm->CarregarProtocolo(*p)); // loading again gives the same record
}

void TstProtocolLoader::estagiosAlemDoUltimoZerados()
{
    auto p = protocoloSujo(1);
    QVERIFY(m_dm->CarregarProtocolo(*p));
    for (int i = 4; i <= MaxEstagios; ++i)
        QVERIFY2(estagioZerado(p->Estagios[i]), qPrintable(QString::number(i)));
    QCOMPARE(p->Estagios[4].Carga, 0.0); // the stage after the last has no load
}

void TstProtocolLoader::codigoInexistenteNaoMexeNoRegistro()
{
    auto p = protocoloSujo(99);
    // With no stored protocol the load fails before it writes anything, so the name, count and
    // stages all stay as they were.
    QVERIFY(!m_dm->CarregarProtocolo(*p));
    QCOMPARE(p->Nome, QStringLiteral("ANTERIOR"));
    QCOMPARE(p->NumEstagios, MaxEstagios);
    QCOMPARE(p->Estagios[MaxEstagios].Carga, 9.0);
}

void TstProtocolLoader::menosLinhasQueEstagiosRepeteAUltima()
{
    auto p = protocoloSujo(2);
    QVERIFY(m_dm->CarregarProtocolo(*p));
    // The header count stays at the claimed 4. Stages 3 and 4, which have no row, copy stage 2:
    // duration 2, end 3 and load 50.
    QCOMPARE(p->NumEstagios, 4);
    QCOMPARE(p->Estagios[2].Carga, 50.0);
    for (int i : {3, 4}) {
        QCOMPARE(p->Estagios[i].Carga, 50.0);
        QCOMPARE(p->Estagios[i].Duracao, 2);
        QCOMPARE(p->Estagios[i].DuracaoFim, 3);
    }
    QVERIFY(estagioZerado(p->Estagios[5]));
}

void TstProtocolLoader::semLinhasDeEstagioFicamZeros()
{
    auto p = protocoloSujo(3);
    QVERIFY(m_dm->CarregarProtocolo(*p));
    // With no stage rows at all, there is no last row to repeat, so every stage is zeroed while
    // NumEstagios stays at 2.
    QCOMPARE(p->NumEstagios, 2);
    for (int i = 1; i <= MaxEstagios; ++i)
        QVERIFY(estagioZerado(p->Estagios[i]));
}

void TstProtocolLoader::maisLinhasQueEstagiosUsaAsPrimeiras()
{
    auto p = protocoloSujo(4);
    // Only the first two of the five rows are used, matching the claimed count, so stage 3 is
    // zero.
    QVERIFY(m_dm->CarregarProtocolo(*p));
    QCOMPARE(p->Estagios[2].Carga, 50.0);
    QVERIFY(estagioZerado(p->Estagios[3]));
}

void TstProtocolLoader::contagemAcimaDe120Limitada()
{
    auto p = protocoloSujo(5);
    QVERIFY(m_dm->CarregarProtocolo(*p));
    // The header keeps 500, but filling stops at MaxEstagios. The last slot repeats stage 2's load
    // of 50.
    QCOMPARE(p->NumEstagios, 500);
    QCOMPARE(p->Estagios[MaxEstagios].Carga, 50.0);
}

QTEST_GUILESS_MAIN(TstProtocolLoader)
#include "tst_protocol_loader.moc"
