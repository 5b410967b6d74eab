#include "backup/backup.h"

#include "backup/arquivo_zip.h"
#include "backup/arquivos.h"
#include "backup/importacao_paradox.h"
#include "core/arquivo_saida.h"
#include "data/data_module.h"
#include "data/database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace
{
using Backup::Falha;
using Backup::Resultado;

Resultado falha(Falha f, const QString &erro)
{
    return {f, erro};
}

// The marker of this program's archives.
QByteArray marcadorAtual()
{
    return QByteArray::number(BancoDados::VersaoEsquema) + "\r\n";
}

// A connection of its own to a database file, removed when it goes out of scope; used on the
// thread that made it.
class ConexaoAvulsa
{
public:
    explicit ConexaoAvulsa(const QString &arquivo, bool somenteLeitura)
    {
        static QAtomicInt contador;
        m_nome = QStringLiteral("ventrix.backup.%1").arg(contador.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setDatabaseName(arquivo);
        // A writer of another program may hold the file for a moment: wait for it.
        db.setConnectOptions(
            somenteLeitura ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000")
                           : QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        if (!db.open())
            m_erro = db.lastError().text();
    }
    ~ConexaoAvulsa()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }
    ConexaoAvulsa(const ConexaoAvulsa &) = delete;
    ConexaoAvulsa &operator=(const ConexaoAvulsa &) = delete;

    bool aberta() const { return m_erro.isEmpty(); }
    QString erro() const { return m_erro; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }

private:
    QString m_nome;
    QString m_erro;
};

// A work folder inside the data folder's "Temp" (same disk as the database, so the new file can
// be renamed into place), removed with everything in it when it goes out of scope.
std::unique_ptr<QTemporaryDir> criarPastaTemporaria(const QString &pastaDados, const char *prefixo,
                                                    QString *erro)
{
    const QString base = QDir(pastaDados).filePath(Backup::PastaTemporaria);
    if (!QDir().mkpath(base)) {
        *erro = QStringLiteral("Não foi possível criar a pasta %1.").arg(Arquivos::exibir(base));
        return nullptr;
    }
    auto pasta = std::make_unique<QTemporaryDir>(
        QDir(base).filePath(QLatin1String(prefixo) + QStringLiteral("-XXXXXX")));
    if (!pasta->isValid()) {
        *erro = QStringLiteral("Não foi possível criar uma pasta de trabalho em %1: %2.")
                    .arg(Arquivos::exibir(base), pasta->errorString());
        return nullptr;
    }
    return pasta;
}

// Copies a finished file to the operator's chosen path through ArquivoSaida.
bool copiarParaSaida(const QString &origem, const QString &destino, const QString &arquivoBanco,
                     const std::function<void(double)> &progresso, QString *erro)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly)) {
        *erro = QStringLiteral("Não foi possível ler o arquivo %1: %2.")
                    .arg(Arquivos::exibir(origem), entrada.errorString());
        return false;
    }
    ArquivoSaida saida(destino, arquivoBanco);
    bool ok = saida.abrir();
    const qint64 total = std::max<qint64>(entrada.size(), 1);
    qint64 feito = 0;
    while (ok && !entrada.atEnd()) {
        const QByteArray bloco = entrada.read(1024 * 1024);
        if (bloco.isEmpty() && entrada.error() != QFileDevice::NoError) {
            *erro = QStringLiteral("Não foi possível ler o arquivo %1: %2.")
                        .arg(Arquivos::exibir(origem), entrada.errorString());
            return false; // `saida` discards its temporary file
        }
        if (bloco.isEmpty())
            break;
        ok = saida.escrever(bloco);
        feito += bloco.size();
        progresso(double(feito) / double(total));
    }
    if (ok && saida.concluir())
        return true;
    *erro = saida.erro();
    return false;
}

QString semPontoFinal(QString texto)
{
    while (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return texto;
}

bool espacoLivre(const QString &pasta, qint64 necessario, QString *erro)
{
    QStorageInfo disco(pasta);
    // A small reserve, so the disk is not left completely full.
    constexpr qint64 Reserva = 16 * 1024 * 1024;
    if (disco.isValid() && disco.bytesAvailable() >= 0 &&
        disco.bytesAvailable() < necessario + Reserva) {
        *erro = QStringLiteral("Não há espaço livre suficiente em %1: são necessários %2 MB.")
                    .arg(Arquivos::exibir(pasta))
                    .arg((necessario + Reserva) / (1024 * 1024) + 1);
        return false;
    }
    return true;
}

// The schema check of verificarBanco: the six tables exactly as we create them, nothing that runs
// code on our writes (triggers) or hides a query (views).
bool conferirObjetos(const QSqlDatabase &db, QString *erro)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master"))) {
        *erro = q.lastError().text();
        return false;
    }
    int vistos = 0;
    while (q.next()) {
        if (++vistos > 1000) {
            *erro = QStringLiteral("o banco de dados tem objetos demais");
            return false;
        }
        const QString tipo = q.value(0).toString();
        const QString nome = q.value(1).toString();
        if (tipo == QStringLiteral("index"))
            continue;
        if (tipo == QStringLiteral("table") && nome.startsWith(QStringLiteral("sqlite_")))
            continue; // SQLite's own tables (statistics, sequences)
        bool nosso = false;
        for (const Esquema::Tabela &t : Esquema::tabelas())
            if (tipo == QStringLiteral("table") && nome == t.nome) {
                if (q.value(2).toString() != Esquema::sqlCriacao(t)) {
                    *erro = QStringLiteral("a tabela %1 não tem a estrutura deste programa")
                                .arg(t.nome);
                    return false;
                }
                nosso = true;
            }
        if (!nosso) {
            *erro = QStringLiteral("o banco de dados tem um objeto estranho (%1 %2)")
                        .arg(tipo, nome.left(60));
            return false;
        }
    }
    return true;
}
} // namespace

namespace Backup
{
bool nomeBackupValido(const QString &caminho)
{
    const QString nome = QFileInfo(caminho).fileName();
    const int ponto = nome.lastIndexOf(QLatin1Char('.'));
    return !nome.isEmpty() && ponto >= 0 && nome.mid(ponto) == QStringLiteral(".zip");
}

QString problemaDestino(const QString &destino)
{
    if (destino.isEmpty() || !QFileInfo(destino).absoluteDir().exists())
        return Mensagem::CaminhoInvalido;
    if (!nomeBackupValido(destino))
        return Mensagem::NomeInvalido;
    return {};
}

QString nomeBackupProposto(const QDate &dia)
{
    return QStringLiteral("Ventrix-") + dia.toString(QStringLiteral("ddMMyy")) +
           QStringLiteral(".zip");
}

int versaoDoMarcador(const QByteArray &conteudo)
{
    QByteArray linha = conteudo;
    const qsizetype fim = linha.indexOf('\n');
    if (fim >= 0)
        linha.truncate(fim);
    bool ok = false;
    const int v = linha.trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool verificarBanco(const QString &pasta, QString *erro)
{
    const QString arquivo = QDir(pasta).filePath(BancoDados::NomeArquivo);
    if (!QFileInfo(arquivo).isFile()) { // BancoDados::abrir would create a new one
        *erro = QStringLiteral("o banco de dados não existe");
        return false;
    }
    BancoDados db;
    if (!db.abrir(pasta, true)) {
        // The work folder means nothing to the operator: the file goes by its own name.
        *erro =
            semPontoFinal(db.erro().replace(Arquivos::exibir(arquivo), BancoDados::NomeArquivo));
        return false;
    }
    const QStringList problemas = db.verificarIntegridade();
    if (problemas != QStringList{QStringLiteral("ok")}) {
        const QString primeiros = problemas.join(QLatin1Char('\n'))
                                      .split(QLatin1Char('\n'))
                                      .mid(0, 3)
                                      .join(QStringLiteral("; "));
        *erro = QStringLiteral("o banco de dados está danificado (%1)").arg(primeiros.left(300));
        return false;
    }
    return conferirObjetos(db.conexao(), erro);
}

Resultado criarBackup(const QString &arquivoBanco, const QString &destino,
                      const Progresso &progresso)
{
    auto avancar = [&](int p) {
        if (progresso)
            progresso(p);
    };
    const QString problema = problemaDestino(destino);
    if (!problema.isEmpty())
        return falha(Falha::Erro, problema);
    QString erro;
    if (!BancoDados::arquivoEhNosso(arquivoBanco, &erro))
        return falha(Falha::Erro, erro);
    avancar(0);

    const auto pasta =
        criarPastaTemporaria(QFileInfo(arquivoBanco).absolutePath(), "backup", &erro);
    if (!pasta)
        return falha(Falha::Erro, erro);
    const QString copia = pasta->filePath(BancoDados::NomeArquivo);
    {
        ConexaoAvulsa origem(arquivoBanco, true);
        if (!origem.aberta())
            return falha(Falha::Erro, QStringLiteral("Não foi possível abrir o banco de dados "
                                                     "%1: %2")
                                          .arg(Arquivos::exibir(arquivoBanco), origem.erro()));
        if (!BancoDados::copiarConsistente(origem.db(), copia, &erro))
            return falha(Falha::Erro, erro);
    }
    avancar(30);
    if (!verificarBanco(pasta->path(), &erro))
        return falha(
            Falha::Erro,
            QStringLiteral("A cópia do banco de dados não passou na verificação: %1.").arg(erro));
    avancar(45);

    const QList<ArquivoZip::Entrada> membros = {
        {NomeMarcador, marcadorAtual(), {}},
        {BancoDados::NomeArquivo, {}, copia},
    };
    // The archive is made in the work folder, then written to its place as every file for the
    // operator is: never over the database's own files (also through a link), whole or not at all.
    const QString pronto = pasta->filePath(QStringLiteral("backup.zip"));
    if (!ArquivoZip::escrever(
            pronto, membros, [&](double parte) { avancar(45 + int(parte * 40)); }, &erro))
        return falha(Falha::Erro, erro);
    if (!copiarParaSaida(
            pronto, destino, arquivoBanco, [&](double parte) { avancar(85 + int(parte * 15)); },
            &erro))
        return falha(Falha::Erro, erro);
    avancar(100);
    return {};
}

Restauracao::Restauracao(const QString &pastaDados) : m_pastaDados(pastaDados) {}

Restauracao::~Restauracao() = default;

namespace
{
// Unpacks the archive's database member and checks it.
Resultado extrairBanco(ArquivoZip::Leitor &zip, const QString &pasta, const Progresso &avancar)
{
    QList<ArquivoZip::Membro> bancos;
    for (const ArquivoZip::Membro &m : zip.membros())
        if (m.nome.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
            bancos << m;
    if (bancos.size() != 1 ||
        bancos.first().nome.compare(BancoDados::NomeArquivo, Qt::CaseInsensitive) != 0)
        return falha(Falha::ArquivoRecusado,
                     QStringLiteral("O arquivo deve ter um único banco de dados, %1.")
                         .arg(BancoDados::NomeArquivo));
    const ArquivoZip::Membro banco = bancos.first();
    QString erro;
    if (!espacoLivre(pasta, banco.tamanho, &erro))
        return falha(Falha::Erro, erro);
    const QString destino = QDir(pasta).filePath(BancoDados::NomeArquivo);
    const bool extraido = zip.extrairMembro(banco, destino, [&](qint64 lidos) {
        avancar(5 + int(60 * lidos / std::max<qint64>(banco.tamanho, 1)));
    });
    if (!extraido)
        return falha(Falha::ArquivoRecusado, zip.erro());
    return {};
}

// Unpacks the Paradox tables of an earlier program's archive and imports them into a new
// database file.
Resultado importarTabelas(ArquivoZip::Leitor &zip, const QString &pasta, const Progresso &avancar)
{
    const QString tabelas = QDir(pasta).filePath(QStringLiteral("paradox"));
    if (!QDir().mkpath(tabelas))
        return falha(Falha::Erro,
                     QStringLiteral("Não foi possível criar a pasta %1.").arg(tabelas));
    QList<QPair<ArquivoZip::Membro, QString>> extrair;
    qint64 total = 0;
    for (const QString &arquivo : ImportacaoParadox::arquivosDasTabelas()) {
        const auto m = zip.membro(arquivo);
        if (!m)
            continue; // the importer names a missing table
        extrair.append({*m, QDir(tabelas).filePath(arquivo)});
        total += m->tamanho;
    }
    QString erro;
    // The tables unpacked and the database built from them.
    if (!espacoLivre(pasta, 2 * total, &erro))
        return falha(Falha::Erro, erro);
    qint64 feitos = 0;
    for (const auto &[membro, destino] : extrair) {
        const bool extraido = zip.extrairMembro(membro, destino, [&](qint64 lidos) {
            avancar(5 + int(30 * (feitos + lidos) / std::max<qint64>(total, 1)));
        });
        if (!extraido)
            return falha(Falha::ArquivoRecusado, zip.erro());
        feitos += membro.tamanho;
    }
    if (!ImportacaoParadox::importar(
            tabelas, pasta, [&](int p) { avancar(35 + p * 30 / 100); }, &erro))
        return falha(Falha::ArquivoRecusado, erro);
    return {};
}
} // namespace

Resultado Restauracao::preparar(const QString &arquivoZip, const Progresso &progresso)
{
    auto avancar = [&](int p) {
        if (progresso)
            progresso(p);
    };
    m_temporaria.reset();
    m_novo.clear();
    m_versao = 0;
    avancar(0);
    if (!QFileInfo(arquivoZip).isFile())
        return falha(Falha::Erro, Mensagem::ArquivoNaoEncontrado);

    ArquivoZip::Leitor zip;
    if (!zip.abrir(arquivoZip))
        return falha(Falha::ArquivoRecusado, zip.erro());
    const auto marcador = zip.membro(NomeMarcador);
    if (marcador) {
        QByteArray conteudo;
        constexpr qint64 TamanhoMaximoMarcador = 1024;
        if (!zip.lerMembro(*marcador, TamanhoMaximoMarcador, &conteudo))
            return falha(Falha::ArquivoRecusado, zip.erro());
        m_versao = versaoDoMarcador(conteudo);
    }
    const bool nosso = m_versao == BancoDados::VersaoEsquema;
    const bool paradox = m_versao >= VersaoMinima && m_versao <= VersaoParadoxMaxima;
    if (!nosso && !paradox)
        return falha(Falha::VersaoIncompativel, Mensagem::VersaoIncompativel);
    avancar(5);

    QString erro;
    auto pasta = criarPastaTemporaria(m_pastaDados, "restauracao", &erro);
    if (!pasta)
        return falha(Falha::Erro, erro);
    const Resultado r = nosso ? extrairBanco(zip, pasta->path(), avancar)
                              : importarTabelas(zip, pasta->path(), avancar);
    if (!r.ok())
        return r;
    zip.fechar();
    avancar(65);
    if (!verificarBanco(pasta->path(), &erro))
        return falha(Falha::ArquivoRecusado,
                     QStringLiteral("O banco de dados do arquivo foi recusado: %1.").arg(erro));
    avancar(100);
    m_novo = QDir(pasta->path()).filePath(BancoDados::NomeArquivo);
    m_temporaria = std::move(pasta);
    return {};
}

Resultado Restauracao::substituir(TfrmDM &dm)
{
    if (!m_temporaria || m_novo.isEmpty())
        return falha(Falha::Erro,
                     QStringLiteral("Não há banco de dados preparado para restaurar."));
    const QString vivo = dm.arquivoBanco();
    const QString pasta = QFileInfo(vivo).absolutePath();
    const QString anterior = m_temporaria->filePath(QStringLiteral("anterior.db"));
    QString erro;
    dm.FecharTabelas();
    auto desistir = [&](const QString &texto) {
        dm.AbrirTabelas();
        return falha(Falha::Erro, texto);
    };
    // A journal left by a crash would be played back into the new file on the next open.
    for (const QString &diario : {vivo + QStringLiteral("-journal"), vivo + QStringLiteral("-wal")})
        if (QFileInfo::exists(diario))
            return desistir(QStringLiteral("O banco de dados tem uma transação pendente (%1); "
                                           "nada foi substituído.")
                                .arg(Arquivos::exibir(diario)));
    const bool haviaBanco = QFileInfo::exists(vivo);
    if (haviaBanco && !Arquivos::guardarVersao(vivo, anterior, &erro))
        return desistir(erro);
    if (!Arquivos::sincronizar(m_novo, &erro) || !Arquivos::substituir(m_novo, vivo, &erro))
        return desistir(erro);
    QString erroReabrir;
    if (Arquivos::sincronizarPasta(pasta, &erro) && dm.AbrirTabelas()) {
        m_temporaria.reset(); // the previous file goes with the work folder
        m_novo.clear();
        return {};
    }
    // Put the previous file back.
    erroReabrir = erro.isEmpty() ? dm.ultimoErro() : erro;
    dm.FecharTabelas();
    QString erroVolta;
    const bool voltou = haviaBanco ? Arquivos::substituir(anterior, vivo, &erroVolta) &&
                                         Arquivos::sincronizarPasta(pasta, &erroVolta)
                                   : QFile::remove(vivo);
    dm.AbrirTabelas();
    if (!voltou) {
        m_temporaria->setAutoRemove(false); // it holds the only copy of the previous database
        return falha(Falha::Erro,
                     QStringLiteral("O banco de dados restaurado não pôde ser aberto (%1) e o "
                                    "anterior não pôde ser recolocado (%2); ele está em %3.")
                         .arg(erroReabrir, erroVolta, Arquivos::exibir(anterior)));
    }
    return falha(Falha::Erro, QStringLiteral("O banco de dados restaurado não pôde ser aberto "
                                             "(%1); o anterior foi recolocado.")
                                  .arg(erroReabrir));
}

Resultado restaurar(TfrmDM &dm, const QString &arquivoZip, const Progresso &progresso)
{
    Restauracao r(dm.pastaDados());
    const Resultado preparado = r.preparar(arquivoZip, progresso);
    if (!preparado.ok())
        return preparado;
    return r.substituir(dm);
}
} // namespace Backup
