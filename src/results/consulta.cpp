/*
 * Runs the evaluation browser's logic on the data module and the program's evaluation record.
 * Consulta keeps the evaluations model, the samples model of the current row, the current row
 * index, the charted-evaluation marker, the last error and the deletion warning. Most actions
 * clear the error, change the rows or the criteria, then end in selecionarLinha or
 * manterOuPrimeira, which re-reads the current evaluation's samples into the samples model, so the
 * samples grid always follows the current row. Failures go through falhou, which stores the
 * message and returns false. The marker goes back to 0 whenever the record may stop holding the
 * marked evaluation's stored samples.
 */
#include "results/consulta.h"

#include "results/exportacao_campos.h"
#include "testrun/analise.h"

#include <algorithm>

QString MsgConsulta::PerguntaExcluir(int avaliacao)
{
    return QStringLiteral("Deseja realmente Excluir a Avaliação %1?").arg(avaliacao);
}

QString MsgConsulta::ExcluidaSemCompactar(int avaliacao, const QString &motivo)
{
    return QStringLiteral("A Avaliação %1 foi excluída, mas o banco de dados não foi compactado "
                          "(o espaço que ela ocupava continua no arquivo até a próxima "
                          "compactação).\n%2")
        .arg(avaliacao)
        .arg(motivo);
}

// Compaction is tried only after a deletion that succeeded. If it fails, the deletion stands and
// the failure becomes the warning, with dm.ultimoErro() as the reason. Any other result copies the
// data module's last error into erro and compacts nothing.
Exclusao ExcluirAvaliacao(TfrmDM &dm, const AvMestreLinha &lida)
{
    Exclusao e;
    e.resultado = dm.excluirAvaliacao(lida);
    if (!e.excluida())
        e.erro = dm.ultimoErro();
    else if (!dm.CompactarTabela())
        e.aviso = MsgConsulta::ExcluidaSemCompactar(lida.Avaliacao, dm.ultimoErro());
    return e;
}

// The evaluations model is built with the data module's SelectionCriteria, the same list that
// criterios() exposes and responderCriterio edits.
Consulta::Consulta(TfrmDM &dm, TDados &dados)
    : m_dm(dm), m_dados(dados), m_avaliacoes(dm.SelectionCriteria)
{
}

// Stores the message for erro() and returns false, so that callers can end with return
// falhou(...).
bool Consulta::falhou(const QString &erro)
{
    m_erro = erro;
    return false;
}

// The row is set to -1 and the marker to 0 before the read, so a failed read leaves no row
// current. On success row 0 is selected, which also loads its samples.
bool Consulta::abrir()
{
    m_erro.clear();
    m_avaliacaoCarregada = 0;
    m_linhaAtual = -1;
    if (!m_avaliacoes.carregar(m_dm))
        return falhou(m_dm.ultimoErro());
    return selecionarLinha(0);
}

void Consulta::fechar()
{
    m_dm.SelectionCriteria.clear();
}

bool Consulta::selecionarLinha(int linha)
{
    m_erro.clear();
    const int n = m_avaliacoes.rowCount();
    // Clamping example: with 5 rows, 7 becomes 4 and -3 becomes 0. An empty list gives -1.
    m_linhaAtual = n == 0 ? -1 : std::clamp(linha, 0, n - 1);
    const AvMestreLinha *atual = avaliacaoAtual();
    // With no current row the samples model is asked for evaluation number 0, as a treadmill.
    if (!m_amostras.carregar(m_dm, atual ? atual->Avaliacao : 0, ciclo()))
        return falhou(m_dm.ultimoErro());
    return true;
}

const AvMestreLinha *Consulta::avaliacaoAtual() const
{
    return m_avaliacoes.avaliacao(m_linhaAtual);
}

bool Consulta::ciclo() const
{
    const AvMestreLinha *atual = avaliacaoAtual();
    return atual && avaliacaoCiclo(*atual);
}

bool Consulta::manterOuPrimeira(int numero)
{
    // A number that is no longer shown (linhaDaAvaliacao below 0) falls back to the first row. The
    // samples are read again in either case.
    const int linha = m_avaliacoes.linhaDaAvaliacao(numero);
    return selecionarLinha(linha < 0 ? 0 : linha);
}

std::optional<CriterioCampo> Consulta::criterioDaColuna(int coluna) const
{
    return CriterioDoCampo(m_dm.SelectionCriteria, ModeloAvaliacoes::campo(coluna));
}

bool Consulta::responderCriterio(int coluna, RespostaCriterio resposta, int tipo,
                                 const QString &valor)
{
    const QString campo = ModeloAvaliacoes::campo(coluna);
    // A column with no field is ignored and counts as success.
    if (campo.isEmpty())
        return true;
    const AvMestreLinha *atual = avaliacaoAtual();
    // The number is taken before the criteria change, because filtering can drop or move its row;
    // manterOuPrimeira then looks for it again.
    const int numero = atual ? atual->Avaliacao : 0;
    if (const std::optional<QString> problema =
            AplicarRespostaCriterio(m_dm.SelectionCriteria, campo, resposta, tipo, valor))
        return falhou(*problema);
    m_avaliacoes.aplicarCriterios();
    return manterOuPrimeira(numero);
}

bool Consulta::amostrasDaAtualCarregadas() const
{
    const AvMestreLinha *atual = avaliacaoAtual();
    // False when no row is current, even if the marker names some evaluation.
    return atual && m_avaliacaoCarregada == atual->Avaliacao;
}

Consulta::Carga Consulta::CarregarAmostras()
{
    const AvMestreLinha *atual = avaliacaoAtual();
    const int numero = atual ? atual->Avaliacao : 0;
    // Number 0 is loaded when no row is current. The marker is updated before the outcome is
    // copied into the Carga.
    const CargaAvaliacao carga = CarregarAmostrasAvaliacao(m_dm, numero, m_dados);
    registrarCarga(numero, carga);
    Carga r;
    r.ok = carga.ok();
    r.erro = carga.erro;
    r.amostras = carga.amostras;
    return r;
}

void Consulta::registrarCarga(int numero, const CargaAvaliacao &carga)
{
    // Only a load that touched the record moves the marker. For example, a successful load of 12
    // sets it to 12, while a load of 12 that cleared the record and then failed sets it to 0.
    if (carga.registroAlterado)
        m_avaliacaoCarregada = carga.ok() ? numero : 0;
}

std::optional<int> Consulta::variavelDaColuna(int coluna)
{
    const CampoAmostra *c = CampoDoCodigo(ModeloAmostras::codigo(coluna));
    // Nothing is returned when the code has no field or when the field's quantity is not charted.
    if (!c || !c->noGrafico())
        return std::nullopt;
    return c->codigo;
}

bool Consulta::excluirAtual()
{
    m_erro.clear();
    m_avisoExclusao.clear();
    const AvMestreLinha *atual = avaliacaoAtual();
    // With no current row there is nothing to delete, and this counts as success.
    if (!atual)
        return true;
    const int numero = atual->Avaliacao;
    const Exclusao e = ExcluirAvaliacao(m_dm, *atual);
    if (e.resultado == ResultadoExclusao::Alterado) {
        // The list shows what is stored now; a failed re-read is reported with the refusal.
        const bool relida = recarregar();
        // The refusal is kept as the error. If the re-read fails too, its message, which
        // recarregar left in m_erro, is added on a new line.
        return falhou(relida ? e.erro : e.erro + QLatin1Char('\n') + m_erro);
    }
    if (!e.excluida())
        return falhou(e.erro);
    // The record cannot hold stored samples of an evaluation that no longer exists, so the marker
    // is cleared when it named this one.
    if (m_avaliacaoCarregada == numero)
        m_avaliacaoCarregada = 0;
    // The row is dropped from the kept rows instead of reading the table again.
    m_avaliacoes.removerAvaliacao(numero);
    m_avisoExclusao = e.aviso; // the deletion stands; a failed compaction is only a warning
    return selecionarLinha(0);
}

bool Consulta::recarregar()
{
    m_erro.clear();
    const AvMestreLinha *atual = avaliacaoAtual();
    // The current number is captured before the rows are re-read, so that it can be made current
    // again.
    const int numero = atual ? atual->Avaliacao : 0;
    // The record's samples may be of a row that changed.
    m_avaliacaoCarregada = 0;
    if (!m_avaliacoes.carregar(m_dm))
        return falhou(m_dm.ultimoErro());
    return manterOuPrimeira(numero);
}

bool Consulta::atualizarAvaliacao(int numero)
{
    m_erro.clear();
    const std::optional<AvMestreLinha> linha = m_dm.avaliacao(numero);
    if (!linha)
        return falhou(m_dm.ultimoErro().isEmpty() ? MsgCarga::NaoEncontrada(numero)
                                                  : m_dm.ultimoErro());
    const AvMestreLinha *atual = avaliacaoAtual();
    // The row that was current stays current. When none was current, the edited evaluation becomes
    // current if it is shown.
    const int numeroAtual = atual ? atual->Avaliacao : numero;
    // Only this row is replaced among the kept rows; the samples of whichever row ends up current
    // are re-read by manterOuPrimeira.
    m_avaliacoes.substituirAvaliacao(*linha);
    return manterOuPrimeira(numeroAtual);
}
