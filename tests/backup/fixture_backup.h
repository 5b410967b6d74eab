#pragma once
// Test fixture of backup, restore and import: known rows in a data folder, every table read back
// whole, file hashes, archives built member by member (damaged and hostile ones included), and
// archives of the earlier program whose Paradox tables are written with pxlib's own writer from
// the rows of a database.
#include "backup/arquivo_zip.h"
#include "backup/backup.h"
#include "data/data_module.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <functional>
// pxlib's header has no C++ linkage of its own.
extern "C" {
#include <paradox.h>
}
#include <zip.h>

namespace Fixture
{
inline QByteArray hash(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

inline QByteArray ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void gravar(const QString &arquivo, const QByteArray &bytes)
{
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// An evaluation row and its samples with distinct values in every column kind.
inline void avaliacao(TfrmDM &dm, int numero, int avaliado, int grupo, int amostras)
{
    TDados d;
    d.Avaliacao = numero;
    d.Avaliado = avaliado;
    d.Grupo = grupo;
    d.Data = deData(QDate(2024, 3, numero));
    d.Avaliador = QStringLiteral("DRA. CONCEIÇÃO");
    d.Idade = 30 + numero;
    d.Sexo = numero % 2 ? QLatin1Char('M') : QLatin1Char('F');
    d.Peso = 70.5 + numero;
    d.Gordura = 12.25;
    d.Individuo = QStringLiteral("ATLETA");
    d.FCLimiar = 160 + numero;
    d.FCLimiarAmostra = 2;
    d.FCRepouso = 58;
    d.VO2Maximo = 50.125 + numero;
    d.Obs = QStringLiteral("Observação nº %1").arg(numero);
    d.NumAmostras = amostras;
    for (int i = 1; i <= amostras; ++i) {
        TAmostra &a = d.Amostras[i];
        a.SeqAmostra = i;
        a.TempoTotal = 15 * i;
        a.Carga = 50.0 * i;
        a.CargaKgfm = 0.85 * i;
        a.VE = 12.5 + i * 1.75;
        a.DifVE = -1.25 * i;
        a.VE4 = 0.125 * i;
        a.FC = quint16(90 + 7 * i);
        a.DifFC = qint16(i % 2 ? -2 : 3);
        a.PFCLimiar = 100.0 * i / 3.0;
    }
    AvMestreLinha l;
    l.lerDeDados(d);
    l.Protocolo = 1;
    l.TipoTeste = QStringLiteral("SUBMÁXIMO");
    l.TipoErgometro = QStringLiteral("CICLO");
    l.AquisicaoFC = QStringLiteral("AUTOMÁTICA");
    l.UnidCarga = QStringLiteral("watts");
    l.RPM = 60;
    QCOMPARE(dm.gravarAvaliacao(d, l, ModoGravacao::Nova), ResultadoGravacao::Gravada);
}

// Two persons, groups 0 and 1, a cycle protocol of five stages, evaluations 1 (3 samples) and 2
// (2 samples).
inline void preencher(TfrmDM &dm)
{
    AvaliadoLinha a{1,
                    QStringLiteral("JOSÉ DA CONCEIÇÃO"),
                    QStringLiteral("ZÉ"),
                    QDate(1980, 3, 5),
                    QStringLiteral("M"),
                    1.75,
                    QStringLiteral("CICLISMO"),
                    QStringLiteral("ATACANTE"),
                    QStringLiteral("ÇÃO É")};
    QVERIFY2(dm.inserirAvaliado(a), qPrintable(dm.ultimoErro()));
    a = {2,
         QStringLiteral("MARIA SOUZA"),
         QStringLiteral("MARI"),
         QDate(1992, 11, 30),
         QStringLiteral("F"),
         1.62,
         QStringLiteral("CORRIDA"),
         {},
         {}};
    QVERIFY2(dm.inserirAvaliado(a), qPrintable(dm.ultimoErro()));
    QVERIFY2(dm.inserirGrupo({1, QStringLiteral("EQUIPE A"), QStringLiteral("2024"), {}}),
             qPrintable(dm.ultimoErro()));
    TProtocolo p;
    p.Protocolo = 1;
    p.Nome = QStringLiteral("BALKE MODIFICADO");
    p.TipoErgometro = 1;
    p.TipoEstagio = 1;
    p.UnidCarga = QStringLiteral("watts");
    p.Rpm = 60;
    p.NumEstagios = 5;
    for (int i = 1; i <= 5; ++i)
        p.Estagios[i] = {3, 3 * i, 50.0 * i, 0.85 * i, 50, 0, 0};
    p.DuracaoTotal = 15;
    QVERIFY2(dm.gravarProtocolo(p), qPrintable(dm.ultimoErro()));
    avaliacao(dm, 1, 1, 1, 3);
    avaliacao(dm, 2, 2, 0, 2);
}

// Every row of every table in key order.
using Conteudo = QMap<QString, QList<QVariantList>>;

inline Conteudo lerTabelas(const QSqlDatabase &db)
{
    Conteudo r;
    for (const Esquema::Tabela &t : Esquema::tabelas()) {
        QSqlQuery q(db);
        const QStringList colunas = t.colunasArmazenadas();
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(colunas.join(QStringLiteral(", ")), t.nome,
                             t.chave.join(QStringLiteral(", ")))))
            return {};
        QList<QVariantList> linhas;
        while (q.next()) {
            QVariantList linha;
            for (int i = 0; i < colunas.size(); ++i)
                linha << q.value(i);
            linhas << linha;
        }
        r.insert(t.nome, linhas);
    }
    return r;
}

inline int contar(const QSqlDatabase &db, const QString &tabela)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + tabela) && q.next() ? q.value(0).toInt()
                                                                                : -1;
}

// --- Archives member by member ---------------------------------------------------------------

struct MembroZip {
    QByteArray nome;
    QByteArray dados;
    quint32 modoUnix = 0; // unix file type and mode bits; 0 keeps libzip's own
};

inline void escreverZip(const QString &arquivo, const QList<MembroZip> &membros)
{
    int codigo = 0;
    zip_t *z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    QVERIFY(z);
    for (const MembroZip &m : membros) {
        zip_source_t *s = zip_source_buffer(z, m.dados.constData(), m.dados.size(), 0);
        QVERIFY(s);
        const zip_int64_t i = zip_file_add(z, m.nome.constData(), s, ZIP_FL_ENC_UTF_8);
        QVERIFY2(i >= 0, zip_strerror(z));
        if (m.modoUnix)
            QCOMPARE(zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                                      m.modoUnix << 16),
                     0);
    }
    QVERIFY2(zip_close(z) == 0, zip_strerror(z));
}

inline QByteArray marcador(int versao)
{
    return QByteArray::number(versao) + "\r\n";
}

// Changes the declared unpacked size of the archive's first member in its local header and its
// central directory entry (a member that claims to be huge).
inline void declararTamanho(const QString &arquivo, quint32 tamanho)
{
    QByteArray z = ler(arquivo);
    const QByteArray local("PK\x03\x04", 4), central("PK\x01\x02", 4);
    const qsizetype l = z.indexOf(local), c = z.indexOf(central);
    QVERIFY(l >= 0 && c >= 0);
    qToLittleEndian<quint32>(tamanho, z.data() + l + 22);
    qToLittleEndian<quint32>(tamanho, z.data() + c + 24);
    gravar(arquivo, z);
}

// --- Paradox tables of the earlier program -----------------------------------------------------

// How a column is stored in the Paradox fixture: its field type by default from the column type
// (long, short, number, alpha of the column's size, date), or another type to show a conversion;
// SemCampo leaves the field out of the table.
constexpr int SemCampo = -1;
struct Sobrescrita {
    QString tabela;
    QString coluna;
    int tipo = 0;
    int tamanho = 0;
};

inline int tipoPadrao(const Esquema::Coluna &c, int *tamanho)
{
    switch (c.tipo) {
    case Esquema::Tipo::Inteiro:
        *tamanho = 4;
        return pxfLong;
    case Esquema::Tipo::Inteiro16:
        *tamanho = 2;
        return pxfShort;
    case Esquema::Tipo::Real:
        *tamanho = 8;
        return pxfNumber;
    case Esquema::Tipo::Data:
        *tamanho = 4;
        return pxfDate;
    case Esquema::Tipo::Texto:
        break;
    }
    *tamanho = c.tamanho;
    return pxfAlpha;
}

inline char *copiaC(const QByteArray &b)
{
    char *p = static_cast<char *>(std::malloc(size_t(b.size()) + 1));
    std::memcpy(p, b.constData(), size_t(b.size()));
    p[b.size()] = '\0';
    return p;
}

// Paradox day numbers count from 1 January of year 1 (day 1).
inline long diaParadox(const QDate &d)
{
    return long(d.toJulianDay() - 1721425);
}

// Writes table `t` as `<pasta>/<t>.db` (and `.mb` when it has a memo field) with the given rows
// (values in the order of t.colunasArmazenadas()); texts in code page 1252 as the Windows
// program wrote them. `senha` encrypts the table.
inline void escreverTabelaParadox(const QString &pasta, const Esquema::Tabela &t,
                                  const QList<QVariantList> &linhas,
                                  const QList<Sobrescrita> &sobrescritas = {},
                                  const QByteArray &senha = {})
{
    const QStringList colunas = t.colunasArmazenadas();
    // The fields written: position in the row, type and size.
    struct CampoEscrito {
        int coluna;
        int tipo;
        int tamanho;
    };
    QList<CampoEscrito> escritos;
    bool temMemo = false;
    for (int i = 0; i < colunas.size(); ++i) {
        CampoEscrito e{i, 0, 0};
        e.tipo = tipoPadrao(t.coluna(colunas[i]), &e.tamanho);
        for (const Sobrescrita &s : sobrescritas)
            if (s.tabela == t.nome && s.coluna == colunas[i]) {
                e.tipo = s.tipo;
                e.tamanho = s.tamanho;
            }
        if (e.tipo == SemCampo)
            continue;
        temMemo = temMemo || e.tipo == pxfMemoBLOb;
        escritos << e;
    }
    const int n = int(escritos.size());
    // pxlib takes ownership of the field list and frees it with free().
    auto *campos = static_cast<pxfield_t *>(std::calloc(size_t(n), sizeof(pxfield_t)));
    for (int i = 0; i < n; ++i) {
        campos[i].px_fname = copiaC(colunas[escritos[i].coluna].toLatin1());
        campos[i].px_ftype = char(escritos[i].tipo);
        campos[i].px_flen = escritos[i].tamanho;
    }
    pxdoc_t *px = PX_new();
    const QByteArray db = QFile::encodeName(QDir(pasta).filePath(t.nome + QStringLiteral(".db")));
    QVERIFY(PX_create_file(px, campos, n, db.constData(), pxfFileTypIndexDB) == 0);
    PX_set_value(px, "numprimkeys", float(t.chave.size()));
    if (!senha.isEmpty())
        QCOMPARE(PX_set_parameter(px, "password", senha.constData()), 0);
    if (temMemo) {
        const QByteArray mb =
            QFile::encodeName(QDir(pasta).filePath(t.nome + QStringLiteral(".mb")));
        QVERIFY(PX_set_blob_file(px, mb.constData()) == 0);
    }
    QStringEncoder cp1252("windows-1252");
    for (const QVariantList &linha : linhas) {
        QList<pxval_t *> valores;
        QList<QByteArray> textos; // alive until the record is written
        textos.reserve(n);
        for (int i = 0; i < n; ++i) {
            auto *v = static_cast<pxval_t *>(std::calloc(1, sizeof(pxval_t)));
            v->type = campos[i].px_ftype;
            const QVariant &x = linha.at(escritos[i].coluna);
            v->isnull = x.isNull() || (x.typeId() == QMetaType::QString && x.toString().isEmpty());
            if (!v->isnull) {
                switch (v->type) {
                case pxfAlpha:
                case pxfMemoBLOb:
                    textos << cp1252.encode(x.toString());
                    v->value.str.val = textos.last().data();
                    v->value.str.len = int(textos.last().size());
                    break;
                case pxfDate:
                    v->value.lval = diaParadox(QDate::fromString(x.toString(), Qt::ISODate));
                    break;
                case pxfTimestamp:
                    // An afternoon hour, which the import drops: the columns hold days.
                    v->value.dval =
                        double(diaParadox(QDate::fromString(x.toString(), Qt::ISODate))) *
                            86400000.0 +
                        3600000.0 * 13;
                    break;
                case pxfNumber:
                case pxfCurrency:
                    v->value.dval = x.toDouble();
                    break;
                default:
                    v->value.lval = long(x.toLongLong());
                }
            }
            valores << v;
        }
        QVERIFY(PX_insert_record(px, valores.data()) >= 0);
        for (pxval_t *v : valores)
            std::free(v);
    }
    PX_close(px);
    PX_delete(px);
}

// A backup archive of the earlier program: marker `versao` and a Paradox table (written as
// above) of every table of `conteudo`; `omitir` leaves a table out, `trocar` changes the files of
// a table before they are packed.
inline void escreverArquivoParadox(const Conteudo &conteudo, const QString &arquivo,
                                   int versao = 6002, const QList<Sobrescrita> &sobrescritas = {},
                                   const QByteArray &senha = {}, const QString &omitir = {},
                                   const std::function<void(const QString &pasta)> &trocar = {})
{
    QTemporaryDir pasta;
    QList<MembroZip> membros{{"BDVersao.dat", marcador(versao)}};
    for (const Esquema::Tabela &t : Esquema::tabelas())
        if (t.nome != omitir)
            escreverTabelaParadox(pasta.path(), t, conteudo.value(t.nome), sobrescritas, senha);
    if (QTest::currentTestFailed())
        return;
    if (trocar)
        trocar(pasta.path());
    // Upper-case names, as a Windows program may have stored them.
    for (const QString &f : QDir(pasta.path()).entryList(QDir::Files, QDir::Name))
        membros.append({f.toUpper().toLatin1(), ler(QDir(pasta.path()).filePath(f))});
    escreverZip(arquivo, membros);
}
} // namespace Fixture
