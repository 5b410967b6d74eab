// Names the operator types for an exported file. The chart viewer's extension rule keeps the
// folder and the name and ends the name with the chosen type's extension. The output writer, given
// the name inside a folder that also holds the database, its lock, a FIFO, a folder and links to
// the database and to the FIFO, either writes a regular file with exactly the bytes under that
// name and nothing else, or refuses with a message and leaves the folder as it was: the database
// and the things that are not regular files are always refused.
//
// The input: the first byte chooses the export type, the rest is the name (UTF-8).
#include "chart/ui/exportacao.h"
#include "core/arquivo_saida.h"
#include "fuzz_apoio.h"

#include <QDirIterator>
#include <QFileInfo>
#include <sys/stat.h>

namespace
{
const QString NomeBanco = QStringLiteral("ventrix.db");
const QByteArray ConteudoBanco("banco que nenhuma saída pode tocar");
const QByteArray ConteudoSaida("saída exportada\n");

QString Separadores()
{
    return QStringLiteral("/\\");
}

qsizetype UltimoSeparador(const QString &nome)
{
    return std::max(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\')));
}

void ConferirTrocaExtensao(const QString &nome, int tipo)
{
    const QString extensao = extensaoExportacao(tipo);
    const QString resultado = trocarExtensao(nome, tipo);
    VX_FUZZ_PROMESSA(resultado.endsWith(extensao));
    // The folder part stays as typed; the name before the extension is a start of the typed one.
    const qsizetype barra = UltimoSeparador(nome);
    VX_FUZZ_PROMESSA(resultado.startsWith(nome.left(barra + 1)));
    VX_FUZZ_PROMESSA(nome.startsWith(resultado.chopped(extensao.size())));
    // Applying the rule again changes nothing.
    VX_FUZZ_PROMESSA(trocarExtensao(resultado, tipo) == resultado);
}

// The sandbox: a folder holding the database and the names an output must never replace.
const QString &Sandbox()
{
    static const QString pasta = [] {
        const QString p = QDir(FuzzApoio::pastaTemporaria()).filePath(QStringLiteral("saidas"));
        QDir().mkpath(p);
        QDir d(p);
        auto gravar = [&](const QString &nome, const QByteArray &bytes) {
            QFile f(d.filePath(nome));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                std::abort();
        };
        gravar(NomeBanco, ConteudoBanco);
        gravar(NomeBanco + QStringLiteral(".lock"), ConteudoBanco);
        d.mkdir(QStringLiteral("pasta"));
        if (mkfifo(QFile::encodeName(d.filePath(QStringLiteral("fifo"))).constData(), 0600) != 0 ||
            !QFile::link(d.filePath(NomeBanco), d.filePath(QStringLiteral("elo-banco"))) ||
            !QFile::link(d.filePath(QStringLiteral("fifo")),
                         d.filePath(QStringLiteral("elo-fifo"))))
            std::abort();
        return p;
    }();
    return pasta;
}

QStringList Conteudo(const QString &pasta)
{
    QDir d(pasta);
    return d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
}

QByteArray Ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names that stay inside the sandbox: one path component, no NUL, not "." or "..", short enough
// for the file system.
bool NomeDeUmaParte(const QString &nome)
{
    for (const QChar c : Separadores())
        if (nome.contains(c))
            return false;
    return !nome.isEmpty() && nome != QLatin1String(".") && nome != QLatin1String("..") &&
           !nome.contains(QChar(0)) && QFile::encodeName(nome).size() < 200;
}

void ConferirGravacao(const QString &nome)
{
    if (!NomeDeUmaParte(nome))
        return;
    const QString pasta = Sandbox();
    const QStringList antes = Conteudo(pasta);
    // Joined as text: QDir would take a name starting with ':' for a resource of its own.
    const QString caminho = pasta + QLatin1Char('/') + nome;
    const QString banco = pasta + QLatin1Char('/') + NomeBanco;
    const bool existia = antes.contains(nome);
    const QString erro = gravarArquivoSaida(caminho, banco, ConteudoSaida);

    static const QStringList protegidos = {NomeBanco,
                                           NomeBanco + QStringLiteral(".lock"),
                                           QStringLiteral("pasta"),
                                           QStringLiteral("fifo"),
                                           QStringLiteral("elo-banco"),
                                           QStringLiteral("elo-fifo")};
    static const QStringList diarios = {NomeBanco + QStringLiteral("-journal"),
                                        NomeBanco + QStringLiteral("-wal"),
                                        NomeBanco + QStringLiteral("-shm")};
    const bool protegido = protegidos.contains(nome) || diarios.contains(nome);
    if (protegido)
        VX_FUZZ_PROMESSA(!erro.isEmpty());
    VX_FUZZ_PROMESSA(Ler(banco) == ConteudoBanco);
    VX_FUZZ_PROMESSA(Ler(banco + QStringLiteral(".lock")) == ConteudoBanco);
    if (!erro.isEmpty()) {
        // Refused: the folder as it was, no temporary file left behind.
        VX_FUZZ_PROMESSA(Conteudo(pasta) == antes);
        return;
    }
    VX_FUZZ_PROMESSA(!existia);
    const QFileInfo escrito(caminho);
    VX_FUZZ_PROMESSA(escrito.isFile() && !escrito.isSymLink());
    VX_FUZZ_PROMESSA(Ler(caminho) == ConteudoSaida);
    QStringList esperado = antes;
    esperado.append(nome);
    esperado.sort();
    QStringList depois = Conteudo(pasta);
    depois.sort();
    VX_FUZZ_PROMESSA(depois == esperado);
    // Only what this run wrote goes.
    VX_FUZZ_PROMESSA(QFile::remove(caminho));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzApoio::iniciarAplicacao(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho == 0 || tamanho > 4096)
        return 0;
    const int tipo = int(dados[0] % 6); // 1..4 and two unknown types
    const QString nome =
        QString::fromUtf8(reinterpret_cast<const char *>(dados + 1), qsizetype(tamanho - 1));
    ConferirTrocaExtensao(nome, tipo);
    ConferirGravacao(nome);
    return 0;
}
