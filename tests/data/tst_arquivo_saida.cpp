// Files the program writes for the operator: never the database, its lock or its journals, and
// never a half-written file under the chosen name.
#include "app/arquivo_saida.h"
#include "data/database.h"
#include "support/limite_gravacao.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{
const QByteArray ConteudoBanco = QByteArrayLiteral("SQLite format 3 -- the evaluations");

QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<não abre>");
}

bool escreverArquivo(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
}
} // namespace

class TstArquivoSaida : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void recusaArquivosDoBanco_data();
    void recusaArquivosDoBanco();
    void substituiPorArquivoTemporario();
    void discoCheioNaoDeixaArquivoParcial_data();
    void discoCheioNaoDeixaArquivoParcial();
    void pastaInexistenteDizOCaminho();

private:
    // Names in the folder other than `esperados` (temporary files left behind).
    QStringList sobras(const QStringList &esperados) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pasta; // the data folder, with its database
    QString m_banco;
};

void TstArquivoSaida::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_pasta = m_dir->filePath(QStringLiteral("dados"));
    QVERIFY(QDir().mkpath(m_pasta + QStringLiteral("/sub")));
    m_banco = QDir(m_pasta).filePath(BancoDados::NomeArquivo);
    QVERIFY(escreverArquivo(m_banco, ConteudoBanco));
}

QStringList TstArquivoSaida::sobras(const QStringList &esperados) const
{
    QStringList nomes = QDir(m_pasta).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : esperados)
        nomes.removeAll(e);
    return nomes;
}

void TstArquivoSaida::recusaArquivosDoBanco_data()
{
    QTest::addColumn<QString>("caminho"); // relative to the temporary folder
    QTest::addColumn<QString>("ligacao"); // made first as a symbolic link to the data folder's
                                          // file named in "alvo"
    QTest::addColumn<QString>("alvo");
    QTest::addColumn<bool>("recusado");
    const QString db = BancoDados::NomeArquivo;
    QTest::newRow("banco") << "dados/" + db << ""
                           << "" << true;
    QTest::newRow("trava") << "dados/" + BancoDados::NomeTrava << ""
                           << "" << true;
    QTest::newRow("diário") << "dados/" + db + "-journal"
                            << ""
                            << "" << true;
    QTest::newRow("wal") << "dados/" + db + "-wal"
                         << ""
                         << "" << true;
    QTest::newRow("shm") << "dados/" + db + "-shm"
                         << ""
                         << "" << true;
    QTest::newRow("com ..") << "dados/sub/../" + db << ""
                            << "" << true;
    QTest::newRow("ligação ao banco") << "grafico.png"
                                      << "grafico.png" << db << true;
    QTest::newRow("ligação a um diário que ainda não existe")
        << "grafico.png"
        << "grafico.png" << db + "-journal" << true;
    QTest::newRow("pasta ligada") << "atalho/" + db << "atalho"
                                  << "." << true;
    QTest::newRow(".. depois de pasta ligada") << "atalho/../" + db << "atalho"
                                               << "sub" << true;
    QTest::newRow("outro nome na pasta") << "dados/" + db + ".png"
                                         << ""
                                         << "" << false;
    QTest::newRow("mesmo nome em outra pasta") << db << ""
                                               << "" << false;
}

void TstArquivoSaida::recusaArquivosDoBanco()
{
    QFETCH(QString, caminho);
    QFETCH(QString, ligacao);
    QFETCH(QString, alvo);
    QFETCH(bool, recusado);
    if (!ligacao.isEmpty())
        QVERIFY(QFile::link(QDir(m_pasta).filePath(alvo), m_dir->filePath(ligacao)));
    const QString destino = m_dir->filePath(caminho);
    QCOMPARE(arquivoDoBanco(destino, m_banco), recusado);

    const QString erro = gravarArquivoSaida(destino, m_banco, QByteArrayLiteral("PNG picture"));
    QCOMPARE(ler(m_banco), ConteudoBanco);
    if (recusado) {
        QCOMPARE(erro, QStringLiteral("Não foi possível gravar o arquivo \"%1\": o arquivo faz "
                                      "parte do banco de dados do programa.")
                           .arg(QDir::toNativeSeparators(destino)));
        QCOMPARE(sobras({BancoDados::NomeArquivo}), QStringList());
    } else {
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(ler(destino), QByteArrayLiteral("PNG picture"));
    }
}

void TstArquivoSaida::substituiPorArquivoTemporario()
{
    const QString destino = QDir(m_pasta).filePath(QStringLiteral("grafico.png"));
    QVERIFY(escreverArquivo(destino, "old"));
    {
        ArquivoSaida arquivo(destino, m_banco);
        QVERIFY(arquivo.abrir());
        QVERIFY(arquivo.escrever("new "));
        QVERIFY(arquivo.escrever("picture"));
        // Until it is concluded the chosen name keeps the old file (the new bytes are in a
        // temporary file, unnamed where the system allows).
        QCOMPARE(ler(destino), QByteArray("old"));
        QVERIFY(arquivo.concluir());
    }
    QCOMPARE(ler(destino), QByteArray("new picture"));
    QCOMPARE(sobras({BancoDados::NomeArquivo, QStringLiteral("grafico.png")}), QStringList());
}

void TstArquivoSaida::discoCheioNaoDeixaArquivoParcial_data()
{
    QTest::addColumn<bool>("existia");
    QTest::newRow("arquivo novo") << false;
    QTest::newRow("sobre um arquivo que existia") << true;
}

void TstArquivoSaida::discoCheioNaoDeixaArquivoParcial()
{
    QFETCH(bool, existia);
    const QString destino = QDir(m_pasta).filePath(QStringLiteral("grafico.png"));
    if (existia)
        QVERIFY(escreverArquivo(destino, "old picture"));
    const QByteArray bloco(3000, 'x');
    bool escreveu = true;
    bool concluiu = true;
    QString erro;
    {
        LimiteGravacao disco(4096); // the disk fills up in the second block
        QVERIFY(disco.ativo());
        ArquivoSaida arquivo(destino, m_banco);
        QVERIFY(arquivo.abrir());
        for (int i = 0; i < 3; ++i)
            escreveu = arquivo.escrever(bloco) && escreveu;
        concluiu = arquivo.concluir();
        erro = arquivo.erro();
    }
    QVERIFY(!escreveu);
    QVERIFY(!concluiu);
    QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\": ")
                                 .arg(QDir::toNativeSeparators(destino))),
             qPrintable(erro));
    QCOMPARE(QFile::exists(destino), existia);
    if (existia)
        QCOMPARE(ler(destino), QByteArray("old picture"));
    QCOMPARE(sobras({BancoDados::NomeArquivo, QStringLiteral("grafico.png")}), QStringList());
}

void TstArquivoSaida::pastaInexistenteDizOCaminho()
{
    const QString destino = m_dir->filePath(QStringLiteral("nao/existe/grafico.png"));
    const QString erro = gravarArquivoSaida(destino, m_banco, "picture");
    QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\": ")
                                 .arg(QDir::toNativeSeparators(destino))),
             qPrintable(erro));
    QVERIFY(!QFile::exists(destino));
}

QTEST_GUILESS_MAIN(TstArquivoSaida)
#include "tst_arquivo_saida.moc"
