// Files the program writes for the operator: never the database, its lock or its journals, and
// never a half-written file under the chosen name.
#include "core/arquivo_saida.h"
#include "data/database.h"
#include "support/destino_especial.h"
#include "support/limite_gravacao.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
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

using DestinoEspecial::criarFila;
using DestinoEspecial::tipo;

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
    void recusaDestinoQueNaoEArquivoComum_data();
    void recusaDestinoQueNaoEArquivoComum();
    void destinoTrocadoDuranteAGravacaoNaoESubstituido();
    void ligacaoAArquivoComumGravaNoAlvo_data();
    void ligacaoAArquivoComumGravaNoAlvo();
    void nomeComDoisPontosEArquivoDaPastaCorrente();
    void destinoQueNaoSePodeExaminarDizPorque_data();
    void destinoQueNaoSePodeExaminarDizPorque();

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

// A name that exists and is not a regular file, itself or at the end of its links, is never
// written or replaced: a FIFO would block the write or be replaced by a regular file, a device
// node would be replaced (as root) by the output.
void TstArquivoSaida::recusaDestinoQueNaoEArquivoComum_data()
{
    QTest::addColumn<QString>("alvo"); // what the chosen name leads to
    QTest::addColumn<int>("ligacoes"); // symbolic links between the name and the target
    QTest::newRow("fila") << "fila" << 0;
    QTest::newRow("ligação a uma fila") << "fila" << 1;
    QTest::newRow("ligações em cadeia a uma fila") << "fila" << 3;
    QTest::newRow("pasta") << "sub" << 0;
    QTest::newRow("ligação a um dispositivo") << "/dev/null" << 1;
}

void TstArquivoSaida::recusaDestinoQueNaoEArquivoComum()
{
    QFETCH(QString, alvo);
    QFETCH(int, ligacoes);
    const QString destinoFinal = QDir(m_pasta).filePath(alvo);
    if (alvo == QStringLiteral("fila"))
        QVERIFY(criarFila(destinoFinal));
    const mode_t tipoAntes = tipo(destinoFinal);
    QVERIFY(tipoAntes != 0 && tipoAntes != S_IFREG);
    QString nome = destinoFinal;
    for (int i = 0; i < ligacoes; ++i) {
        const QString ligacao = QDir(m_pasta).filePath(QStringLiteral("saida%1.csv").arg(i));
        QVERIFY(QFile::link(nome, ligacao));
        nome = ligacao;
    }
    // Asked first, so a broken rule never goes on to write over a device of the system.
    QVERIFY(destinoNaoComum(nome));

    const QString erro = gravarArquivoSaida(nome, m_banco, QByteArrayLiteral("a;b\r\n"));
    QCOMPARE(erro, QStringLiteral("Não foi possível gravar o arquivo \"%1\": o destino já existe e "
                                  "não é um arquivo comum (é um dispositivo, uma fila, uma pasta "
                                  "ou outro arquivo especial); escolha outro nome.")
                       .arg(QDir::toNativeSeparators(nome)));
    QCOMPARE(tipo(destinoFinal), tipoAntes);
    if (ligacoes > 0)
        QCOMPARE(tipo(nome), mode_t(S_IFLNK));
    QStringList esperados{BancoDados::NomeArquivo, QStringLiteral("fila")};
    for (int i = 0; i < ligacoes; ++i)
        esperados << QStringLiteral("saida%1.csv").arg(i);
    QCOMPARE(sobras(esperados), QStringList());
}

// What takes the name while the file is being written is asked about again before the rename.
void TstArquivoSaida::destinoTrocadoDuranteAGravacaoNaoESubstituido()
{
    const QString destino = QDir(m_pasta).filePath(QStringLiteral("relatorio.pdf"));
    ArquivoSaida arquivo(destino, m_banco);
    QVERIFY(arquivo.abrir());
    QVERIFY(arquivo.escrever("%PDF-1.4"));
    QVERIFY(criarFila(destino));
    QVERIFY(!arquivo.concluir());
    QVERIFY2(arquivo.erro().contains(QStringLiteral("não é um arquivo comum")),
             qPrintable(arquivo.erro()));
    QCOMPARE(tipo(destino), mode_t(S_IFIFO));
    QCOMPARE(sobras({BancoDados::NomeArquivo, QStringLiteral("relatorio.pdf")}), QStringList());
}

// A link to a regular file, or to a name not taken yet, is written through: its target gets the
// output and the link stays a link, as the operator who chose the link's name expects.
void TstArquivoSaida::ligacaoAArquivoComumGravaNoAlvo_data()
{
    QTest::addColumn<bool>("alvoExiste");
    QTest::newRow("alvo existente") << true;
    QTest::newRow("alvo ainda não criado") << false;
}

void TstArquivoSaida::ligacaoAArquivoComumGravaNoAlvo()
{
    QFETCH(bool, alvoExiste);
    const QString alvo = QDir(m_pasta).filePath(QStringLiteral("sub/planilha.csv"));
    if (alvoExiste)
        QVERIFY(escreverArquivo(alvo, "old"));
    const QString ligacao = QDir(m_pasta).filePath(QStringLiteral("atalho.csv"));
    QVERIFY(QFile::link(alvo, ligacao));
    QVERIFY(!destinoNaoComum(ligacao));

    const QString erro = gravarArquivoSaida(ligacao, m_banco, QByteArrayLiteral("new"));
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    QCOMPARE(ler(alvo), QByteArray("new"));
    QCOMPARE(tipo(ligacao), mode_t(S_IFLNK));
    QCOMPARE(QFileInfo(ligacao).symLinkTarget(), alvo);
    QCOMPARE(sobras({BancoDados::NomeArquivo, QStringLiteral("atalho.csv")}), QStringList());
    QCOMPARE(QDir(m_pasta + QStringLiteral("/sub")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("planilha.csv")});
}

// A name typed as ":grafico.png" (a command's --out) is that file of the current folder, for the
// checks as for the write: a link of that name to the database is refused, another is written.
void TstArquivoSaida::nomeComDoisPontosEArquivoDaPastaCorrente()
{
    const QString antes = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_pasta));
    const auto voltar = qScopeGuard([&] { QDir::setCurrent(antes); });
    QVERIFY(QFile::link(m_banco, QStringLiteral(":grafico.png")));
    QVERIFY(arquivoDoBanco(QStringLiteral(":grafico.png"), m_banco));
    QVERIFY(!gravarArquivoSaida(QStringLiteral(":grafico.png"), m_banco, "PNG").isEmpty());
    QCOMPARE(ler(m_banco), ConteudoBanco);
    QCOMPARE(tipo(QStringLiteral(":grafico.png")), mode_t(S_IFLNK));

    const QString erro = gravarArquivoSaida(QStringLiteral(":tabela.csv"), m_banco, "a;b");
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    QCOMPARE(ler(m_pasta + QStringLiteral("/:tabela.csv")), QByteArray("a;b"));
}

// A name the system cannot examine is refused with the system's reason, not as a special file.
void TstArquivoSaida::destinoQueNaoSePodeExaminarDizPorque_data()
{
    QTest::addColumn<QString>("nome"); // in the data folder
    QTest::addColumn<QString>("motivo");
    QTest::newRow("parte do caminho que não é pasta") << "comum.txt/saida.csv"
                                                      << "uma parte do caminho não é uma pasta";
    QTest::newRow("ciclo de ligações") << "ida.csv"
                                       << "o nome leva a um ciclo de ligações simbólicas";
}

void TstArquivoSaida::destinoQueNaoSePodeExaminarDizPorque()
{
    QFETCH(QString, nome);
    QFETCH(QString, motivo);
    const QDir pasta(m_pasta);
    QVERIFY(escreverArquivo(pasta.filePath(QStringLiteral("comum.txt")), "texto"));
    QVERIFY(QFile::link(pasta.filePath(QStringLiteral("volta.csv")),
                        pasta.filePath(QStringLiteral("ida.csv"))));
    QVERIFY(QFile::link(pasta.filePath(QStringLiteral("ida.csv")),
                        pasta.filePath(QStringLiteral("volta.csv"))));
    const QString destino = pasta.filePath(nome);

    QCOMPARE(motivoDestinoRecusado(destino), motivo);
    QCOMPARE(gravarArquivoSaida(destino, m_banco, "a;b"), mensagemFalhaGravacao(destino, motivo));
    QCOMPARE(ler(pasta.filePath(QStringLiteral("comum.txt"))), QByteArray("texto"));
    QCOMPARE(sobras({BancoDados::NomeArquivo, QStringLiteral("comum.txt"),
                     QStringLiteral("ida.csv"), QStringLiteral("volta.csv")}),
             QStringList());
}

QTEST_GUILESS_MAIN(TstArquivoSaida)
#include "tst_arquivo_saida.moc"
