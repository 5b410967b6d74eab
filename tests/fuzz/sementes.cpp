// Writes the binary seed inputs of the fuzz targets with the program's own writers, into the
// folder named by VX_SEMENTES (tests/fuzz/corpus): journals as a test writes them, backup archives
// of ours and of the earlier program, and the helper's streams of the earlier program's tables.
// Built on request only (target fuzz-sementes); the inputs it wrote are kept in the repository.
#include "backup/fixture_backup.h"
#include "backup/tabela_isolada.h"
#include "data/data_module.h"
#include "testrun/diario_teste.h"

#include <QBuffer>
#include <QTest>

using namespace Fixture;

// Each private slot writes one group of seeds; QTest runs initTestCase first and then the other
// slots in the order they are declared, and a failed check stops only the slot it is in.
class GerarSementes : public QObject
{
    Q_OBJECT
private:
    // Returns VX_SEMENTES/alvo/nome, with one subfolder per fuzz target; only the folder is
    // created here, never the file.
    QString destino(const QString &alvo, const QString &nome)
    {
        const QString pasta = QDir(qEnvironmentVariable("VX_SEMENTES")).filePath(alvo);
        // The result of mkpath is not checked; a folder that could not be made shows up later,
        // when the copy or the open into it fails.
        QDir().mkpath(pasta);
        return QDir(pasta).filePath(nome);
    }
    void copiar(const QString &de, const QString &alvo, const QString &nome)
    {
        const QString para = destino(alvo, nome);
        // QFile::copy does not overwrite an existing file, so the old seed is removed first and a
        // rerun replaces every seed it writes.
        QFile::remove(para);
        QVERIFY(QFile::copy(de, para));
    }

private slots:
    // With VX_SEMENTES empty, QDir would resolve the seeds against the working folder, so every
    // other slot is stopped before it writes anything.
    void initTestCase() { QVERIFY(!qEnvironmentVariable("VX_SEMENTES").isEmpty()); }

    // Writes one journal at three stages, copied after each: the header alone, then with three
    // samples, then marked as discarded.
    void diarios()
    {
        QTemporaryDir pasta;
        TDados dados;
        dados.Avaliacao = 7;
        dados.Avaliado = 1;
        dados.Peso = 70.5;
        TProtocolo protocolo;
        protocolo.Protocolo = 1;
        protocolo.Nome = QStringLiteral("BALKE");
        protocolo.NumEstagios = 2;
        protocolo.Estagios[1] = {3, 3, 50, 0.85, 50, 0, 0};
        protocolo.Estagios[2] = {3, 6, 100, 1.7, 50, 0, 0};
        CabecalhoDiario c;
        c.inicio = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
        c.nomeAvaliado = QStringLiteral("JOSÉ DA CONCEIÇÃO");
        c.nomeGrupo = QStringLiteral("EQUIPE A");
        c.tempoAmostragem = 15;
        c.amostrasMinuto = 4;
        c.aquisicaoFC = true;
        c.ic = 0.0025;
        QString erro;
        auto diario = DiarioTeste::criar(pasta.path(), c, dados, protocolo, &erro);
        QVERIFY2(diario, qPrintable(erro));
        // Copied right after creation, before any sample, so this seed holds the header only.
        copiar(diario->caminho(), "diario", "so_cabecalho");
        // Each pass fills sample i and the running totals as they stand after i samples (for i =
        // 2: TempoTotal 30, FC 104, NumAmostras 2), then appends it under its index.
        for (int i = 1; i <= 3; ++i) {
            TAmostra &a = dados.Amostras[i];
            a.SeqAmostra = i;
            a.TempoTotal = 15 * i;
            a.VE = 12.5 + i;
            a.FC = quint16(90 + 7 * i);
            dados.NumAmostras = i;
            dados.FCMaxAtingida = a.FC;
            dados.FCMaxAmostra = i;
            diario->anexarAmostra(dados, i);
        }
        // The copy is taken only after esperar reports success, so the three appends are expected
        // to be in the file.
        QVERIFY(diario->esperar());
        copiar(diario->caminho(), "diario", "tres_amostras");
        // The mark changes the same file in place, so the third seed is the second one plus the
        // discard mark.
        QVERIFY(diario->marcarDescartado(&erro));
        copiar(diario->caminho(), "diario", "descartado");
    }

    void arquivos()
    {
        QTemporaryDir origem, trabalho;
        Conteudo linhas;
        {
            TfrmDM dm(origem.path());
            preencher(dm);
            linhas = lerTabelas(dm.database().conexao());
        }
        const QString nosso = QDir(trabalho.path()).filePath(QStringLiteral("nosso.zip"));
        const Backup::Resultado r =
            Backup::criarBackup(QDir(origem.path()).filePath(BancoDados::NomeArquivo), nosso);
        QVERIFY2(r.ok(), qPrintable(r.erro));
        copiar(nosso, "backup", "backup_7000");
        const QString antigo = QDir(trabalho.path()).filePath(QStringLiteral("antigo.zip"));
        escreverArquivoParadox(linhas, antigo, 6002);
        copiar(antigo, "backup", "paradox_6002");

        // The helper's stream of every table of that archive.
        QTemporaryDir tabelas;
        for (const Esquema::Tabela &t : Esquema::tabelas()) {
            // Each table is written as a .db and .mb pair and then sent by enviar into an
            // in-memory buffer; the buffer's bytes are the seed, the kind of stream fuzz_paradox
            // reads.
            escreverTabelaParadox(tabelas.path(), t, linhas.value(t.nome), {}, {});
            QBuffer saida;
            saida.open(QIODevice::WriteOnly);
            QString erro;
            QVERIFY2(TabelaIsolada::enviar(QDir(tabelas.path()).filePath(t.nome + ".db"),
                                           QDir(tabelas.path()).filePath(t.nome + ".mb"), saida,
                                           &erro),
                     qPrintable(erro));
            QFile f(destino("paradox", t.nome));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The byte count is compared so that a short write fails the slot instead of leaving a
            // cut seed.
            QCOMPARE(f.write(saida.data()), saida.data().size());
        }
    }
};

// The GUI-less main creates only a core application, which is all the writers here need.
QTEST_GUILESS_MAIN(GerarSementes)
#include "sementes.moc"
