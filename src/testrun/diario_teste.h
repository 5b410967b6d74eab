#pragma once
// The journal of a running test: a file in the station's data folder (folder "Diarios") that
// holds the test's header (person, group, protocol with its stages, body data, the settings in
// force, start time) and every sample as it closes, so a test cut off by a crash or a power
// cut can be brought back. Saving the test removes its journal; a test the operator discards
// keeps it, marked as discarded, until the next test starts.
//
// Format: an 8-byte mark, then records of [length u32][CRC-32 u32][payload], little endian,
// the payload's first byte its kind. A record cut short or failing its CRC ends the reading:
// what comes before it is kept, it is never misread. A file without the mark or the header is
// refused with a message and left as it is.
//
// Writing: the writer holds a lock on its journal while it lives, so a reader tells a running test
// from an interrupted one. The header is written and synced before the test starts; samples are
// handed to a writer thread that writes and syncs (fdatasync) each one, so the caller (the
// window, the sample clock) never waits for the disk.
#include "data/records.h"
#include "testrun/estado_teste.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Folder of the journals inside the data folder.
inline const QString PastaDiarios = QStringLiteral("Diarios");
// The marker the observations of a recovered evaluation carry.
inline const QString MarcaRecuperada = QStringLiteral("RECUPERADA");

// The header of a journal: what the test started from.
struct CabecalhoDiario {
    QDateTime inicio;
    QString nomeAvaliado; // NomeAval of the person
    QString nomeGrupo;
    int tempoAmostragem = TempoAmostragemPadrao;
    int amostrasMinuto = 60 / TempoAmostragemPadrao;
    bool aquisicaoFC = false;
    double ic = 1.0;
};

class TfrmDM;

// The header of the test about to start: now, the names of its person and group (looked up for
// the journal list; empty when not found), the settings in force.
CabecalhoDiario CabecalhoDoTeste(const TfrmDM &dm, const TDados &dados, const EstadoTeste &estado);

// A journal as read back.
struct DiarioLido {
    QString nome; // file name inside the journal folder
    CabecalhoDiario cabecalho;
    bool descartado = false;
    // The record with the header fields and the samples closed so far (NumAmostras of them,
    // FCMaxAtingida/FCMaxAmostra as at the last one); the protocol with its stages.
    std::unique_ptr<TDados> dados;
    std::unique_ptr<TProtocolo> protocolo;
    bool caudaDescartada = false; // a torn or damaged record at the end was dropped
    // The test is still running: its writer (this program or another on the same data folder,
    // ventrix-cli simular) holds the journal's lock. Never offered, stored or discarded.
    bool emUso = false;
    // The file read (device and inode), so a claim taken later can tell it is the same one.
    quint64 dispositivo = 0;
    quint64 inode = 0;
};

// Reads one journal file. Nothing, with the reason in `erro`, when the file is not a journal
// (no mark, no header), is not a regular file (a name linked to a device or a FIFO is never
// opened for reading), cannot be read, or holds what no test could have written (a sample
// beyond the sample limits of testrun/limites_amostra.h, a number or time out of sequence):
// such a journal is refused whole, never stored in part. The file is never changed.
std::optional<DiarioLido> LerDiario(const QString &caminho, QString *erro);

// The journal folder of a data folder.
QString PastaDiariosDe(const QString &pastaDados);
// The journal files of a data folder, by name (oldest first: the names begin with the start);
// only names CaminhoDiario takes, whatever kind of file holds them (LerDiario refuses what is
// not a regular file).
QStringList ArquivosDiario(const QString &pastaDados);
// The path of journal `nome` in a data folder; empty when `nome` is not a bare journal file
// name (a path, "..", another extension), so outside input never points elsewhere.
QString CaminhoDiario(const QString &pastaDados, const QString &nome);
// Marks a journal discarded (a durable record at its end). False with `erro` when it fails.
bool MarcarDiarioDescartado(const QString &caminho, QString *erro);
// Removes the journals marked discarded (at the start of a new test). False with `erro` when a
// journal could not be removed; unreadable files are left alone.
bool RemoverDiariosDescartados(const QString &pastaDados, QString *erro);
// The start's offer of an interrupted test, and the confirmation before it is discarded.
QString PerguntaRecuperar(const DiarioLido &diario);
QString PerguntaDescartarInterrompida(const DiarioLido &diario);
// A journal whose test is still running (DiarioLido::emUso).
QString MsgDiarioEmUso(const QString &caminho);
// A journal another recoverer stored (or removed) after it was read: nothing is stored again.
QString MsgDiarioJaGravado(const QString &caminho);
// A journal that could not be removed after its test was stored.
QString MsgDiarioNaoRemovido(const QString &caminho);
// The observations of a recovered evaluation: the old ones with the marker added.
QString ObsRecuperada(const QString &obs);

// A recoverer's claim on the journal of an interrupted test: the writer's lock, taken without
// waiting on the file as it is now, so two programs (the window at start, ventrix-cli journal
// store) never store one test twice. The claim is taken after the journal was read (a reader
// would see it as a running test) and the journal is read again through it, or checked to be the
// file read. Stored, the journal is unlinked while the claim still holds; given up, it is marked
// discarded through the claim. The claim goes with the object.
class ReservaDiario
{
public:
    ReservaDiario() = default;
    ~ReservaDiario();
    ReservaDiario(const ReservaDiario &) = delete;
    ReservaDiario &operator=(const ReservaDiario &) = delete;

    // Claims journal `caminho` (a regular file only, never waited on). False with `erro` when
    // another program holds it (MsgDiarioEmUso), when it is gone (stored or removed by another
    // program: MsgDiarioJaGravado), or when it cannot be opened. On a file system without record
    // locks the claim is taken unlocked.
    bool reservar(const QString &caminho, QString *erro);
    // The journal as it is under the claim (DiarioLido::emUso false).
    std::optional<DiarioLido> ler(QString *erro) const;
    // Whether the claimed file is the one `lido` was read from.
    bool mesmoArquivo(const DiarioLido &lido) const;
    // The test was stored: the journal is unlinked under the claim, then the claim goes.
    bool remover(QString *erro);
    // The test was given up: the journal is marked discarded under the claim, then it goes.
    bool marcarDescartado(QString *erro);
    void liberar();

private:
    QString m_caminho;
    int m_fd = -1;
    quint64 m_dispositivo = 0;
    quint64 m_inode = 0;
};

class DiarioTeste
{
public:
    // Creates the journal of a test in `pastaDados` and writes its header durably. Nothing, with
    // `erro`, when it cannot.
    static std::unique_ptr<DiarioTeste> criar(const QString &pastaDados,
                                              const CabecalhoDiario &cabecalho, const TDados &dados,
                                              const TProtocolo &protocolo, QString *erro);
    ~DiarioTeste(); // waits for the queued samples, closes the file (it stays)
    DiarioTeste(const DiarioTeste &) = delete;
    DiarioTeste &operator=(const DiarioTeste &) = delete;

    // Queues sample `numero` (dados.Amostras[numero]) with the running heart-rate maximum; never
    // waits for the disk.
    void anexarAmostra(const TDados &dados, int numero);
    // Waits until every queued sample is on disk. False when a write failed (erro()).
    bool esperar();
    // The test was saved: the journal goes.
    bool remover(QString *erro);
    // The operator discarded the test: the journal stays, marked.
    bool marcarDescartado(QString *erro);

    QString caminho() const { return m_caminho; }
    // The first write error, empty while every write succeeded.
    QString erro() const;

private:
    DiarioTeste(QString caminho, int fd);
    void escritor();
    bool escreverDuravel(const QByteArray &registro);
    void pararEscrita(); // the writer thread ends; the descriptor and its lock stay
    void fecharEscritor();

    QString m_caminho;
    int m_fd = -1;
    mutable std::mutex m_mutex;
    std::condition_variable m_mudou;
    std::deque<QByteArray> m_fila;
    bool m_escrevendo = false;
    bool m_parar = false;
    QString m_erro;
    std::thread m_thread;
};
