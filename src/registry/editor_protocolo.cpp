/*
 * Keeps the protocol being edited in m_p and everything the window shows in m_tela, and passes
 * each operator action through them. Field changes only touch m_tela and mark a stage edit
 * pending; aplicar writes the shown stage back into m_p.Estagios; salvar hands a prepared copy to
 * the writer. Most actions end with the rebuild steps mostrarEstagio, regrasCampos and navegacao,
 * in that order, because navegacao reads the pending flags that the earlier steps set.
 * m_navegacaoAberta and m_nomePedido decide when "next" and saving open up for a new protocol,
 * questions and warnings go out through m_operador, and m_foco holds the field the window should
 * focus afterwards.
 */
#include "registry/editor_protocolo.h"

#include "core/format.h"

#include <algorithm>
#include <utility>

using namespace Protocolos;

namespace
{
const QString ZeroFormatado = QStringLiteral("0,00");
} // namespace

// Reads and resets m_foco in one step, so a focus request is used once; a second call returns
// Nenhum until another action sets it again.
EditorProtocolo::Campo EditorProtocolo::tomarFoco()
{
    return std::exchange(m_foco, Campo::Nenhum);
}

// Every per-session flag is reset before stage 1 is shown. m_navegacaoAberta starts true only when
// altering, because a stored protocol already has its stage plan; a new one must apply stage 1
// first. inserir is forced false after mostrarEstagio, so saving starts disabled.
void EditorProtocolo::abrir(const TProtocolo &protocolo, Modo modo)
{
    m_p = protocolo;
    m_modo = modo;
    m_nomePedido = false;
    m_navegacaoAberta = alterar();
    m_tela = Tela{};
    m_tela.caption =
        alterar() ? QStringLiteral("Alterar Protocolo") : QStringLiteral("Novo Protocolo");
    m_tela.botaoSalvar = alterar() ? QStringLiteral("&Alterar") : QStringLiteral("&Inserir");
    m_tela.protocolo = QString::number(m_p.Protocolo);
    m_tela.nome = m_p.Nome;
    mostrarEstagio(1);
    m_tela.inserir = false;
    m_foco = Campo::Nome;
}

// Rebuilds what depends on the ergometer: the unit list, RPM on the cycle only, the incline
// fields on the treadmill only.
void EditorProtocolo::montarErgometro(int tipo)
{
    // Any type other than Esteira is handled as Ciclo, so an unknown stored value shows as the
    // cycle.
    m_tela.ergometro = tipo == Esteira ? Esteira : Ciclo;
    m_tela.unidades = unidades(m_tela.ergometro);
    m_tela.rpmVisivel = m_tela.ergometro == Ciclo;
    m_tela.inclinacaoVisivel = m_tela.ergometro == Esteira;
}

void EditorProtocolo::mostrarValoresEstagio()
{
    // Stages are indexed by their number from 1, as in duracaoExcedida's loop; m_estagio has
    // already been clamped by mostrarEstagio.
    const TEstagio &e = m_p.Estagios[m_estagio];
    m_tela.estagio = m_estagio;
    // A stored unit that the current ergometer does not offer falls back to the first unit of the
    // list; constFirst needs that list to be non-empty.
    m_tela.unidade =
        m_tela.unidades.contains(m_p.UnidCarga) ? m_p.UnidCarga : m_tela.unidades.constFirst();
    // Stored values outside the spin ranges are clamped for display only, e.g. a stored duration
    // of 0 shows as 1 while m_p keeps 0.
    m_tela.duracao = std::clamp(e.Duracao, 1, DuracaoMaxima);
    m_tela.carga = formatar(cargaNaUnidade(e, m_p.UnidCarga));
    m_tela.cargaIncr = formatar(e.CargaIncr);
    m_tela.rpm = std::clamp(m_p.Rpm, 0, RpmMaximo);
    m_tela.inclinacao = formatar(e.Inclinacao);
    m_tela.inclinacaoIncr = formatar(e.InclinacaoIncr);
}

// ShowStage: the protocol-wide choices and stage n's stored values, no edit pending.
void EditorProtocolo::mostrarEstagio(int n)
{
    // With NumEstagios 0 the upper bound becomes 1, so stage 1 is still shown; asking for stage 5
    // of a 3-stage protocol shows stage 3.
    m_estagio = std::clamp(n, 1, std::max(m_p.NumEstagios, 1));
    montarErgometro(m_p.TipoErgometro);
    m_tela.numEstagios = std::clamp(m_p.NumEstagios, 1, MaxEstagiosEditor);
    m_tela.regulares = m_p.TipoEstagio != Irregular;
    // The regular/irregular choice only means something when there is more than one stage.
    m_tela.tipoEstagioHabilitado = m_p.NumEstagios > 1;
    mostrarValoresEstagio();
    regrasCampos();
    // The pending flags are cleared before navegacao, which reads them through edicaoPendente.
    m_tela.aplicar = false;
    m_tela.cancelar = false;
    navegacao();
}

// Which stage fields may be edited on the shown stage, and their labels.
void EditorProtocolo::regrasCampos()
{
    // Only stage 1, or any stage of an irregular protocol, takes its own values; later stages of a
    // regular protocol are shown read-only.
    const bool primeiro = m_estagio == 1;
    const bool editavel = primeiro || m_p.TipoEstagio == Irregular;
    const bool esteira = m_tela.ergometro == Esteira;
    m_tela.rotuloCarga = primeiro ? QStringLiteral("Carga Inicial:") : QStringLiteral("Carga:");
    m_tela.rotuloInclinacao =
        primeiro ? QStringLiteral("Inclinação Inicial (%):") : QStringLiteral("Inclinação (%):");
    m_tela.duracaoHabilitada = editavel;
    m_tela.cargaHabilitada = editavel;
    m_tela.cargaIncrHabilitada = editavel;
    // Unit and RPM belong to the whole protocol (m_p.UnidCarga, m_p.Rpm), so only stage 1 edits
    // them.
    m_tela.unidadeHabilitada = primeiro;
    m_tela.rpmHabilitado = primeiro && !esteira;
    m_tela.inclinacaoHabilitada = esteira && editavel;
    m_tela.inclinacaoIncrHabilitada = esteira && editavel;
    // Nothing follows the last stage, so it has no increments.
    if (ultimoEstagio()) {
        m_tela.cargaIncrHabilitada = false;
        m_tela.inclinacaoIncrHabilitada = false;
        // Only the shown text is zeroed; the stored increments stay, which is why
        // alterarNumEstagios can show them again.
        m_tela.cargaIncr = ZeroFormatado;
        m_tela.inclinacaoIncr = ZeroFormatado;
    }
}

// Previous/next stage, never while a stage edit is pending; next only once stage 1 has been
// applied (or when changing a stored protocol).
void EditorProtocolo::navegacao()
{
    // Example: on stage 2 of 3 with nothing pending, in a new protocol whose stage 1 has not been
    // applied, "previous" is enabled and "next" is not.
    const bool livre = !edicaoPendente();
    m_tela.anterior = livre && m_p.NumEstagios >= 2 && m_estagio > 1;
    m_tela.proximo = livre && m_estagio < m_p.NumEstagios && m_navegacaoAberta;
}

// Every field change closes navigation until aplicar or cancelarEstagio clear the two pending
// flags.
void EditorProtocolo::marcarEditado()
{
    m_tela.aplicar = true;
    m_tela.cancelar = true;
    m_tela.anterior = false;
    m_tela.proximo = false;
}

void EditorProtocolo::alterarNome(const QString &texto)
{
    // The name goes upper case straight into m_p, with no Aplicar step; it is not part of a stage
    // edit.
    m_tela.nome = texto.toUpper();
    m_p.Nome = m_tela.nome;
    // Saving needs a name, no pending stage edit, and a stage plan: a stored protocol, or
    // stage 1 applied (or the operator was already asked for the name).
    m_tela.inserir = !m_tela.nome.trimmed().isEmpty() && !edicaoPendente() &&
                     (alterar() || m_nomePedido || m_navegacaoAberta);
}

void EditorProtocolo::alterarErgometro(int tipo)
{
    // The type is normalised before it is compared, so choosing the ergometer already shown marks
    // nothing as edited.
    if ((tipo == Esteira ? Esteira : Ciclo) == m_tela.ergometro)
        return;
    m_p.TipoErgometro = tipo == Esteira ? Esteira : Ciclo;
    montarErgometro(m_p.TipoErgometro);
    // Only the shown fields of the ergometer just left are cleared; the stored stages keep their
    // values until aplicar overwrites them.
    if (m_p.TipoErgometro == Ciclo) {
        m_tela.inclinacao = ZeroFormatado;
        m_tela.inclinacaoIncr = ZeroFormatado;
    } else {
        m_tela.rpm = 0;
    }
    // Unlike the other stage fields, the unit is written into m_p at once, since the previous one
    // may not exist on the new ergometer.
    m_tela.unidade = m_tela.unidades.constFirst();
    m_p.UnidCarga = m_tela.unidade;
    regrasCampos();
    // The unit, RPM and incline have changed: the stage has to be applied again.
    marcarEditado();
}

void EditorProtocolo::alterarNumEstagios(int m)
{
    m = std::clamp(m, 1, MaxEstagiosEditor);
    const int n = m_p.NumEstagios;
    if (m == n)
        return;
    // Stage and lastness are saved so that the code below can tell whether the shown stage has
    // stopped being the last.
    const int estagioAntes = m_estagio;
    const bool eraUltimo = ultimoEstagio();
    // A regular protocol grows without a question: the stages from the shown one on are generated
    // again, and when altering, saving is enabled.
    if (m > n && m_p.TipoEstagio != Irregular) {
        m_p.NumEstagios = m;
        gerarEstagios(m_p, m_estagio);
        if (alterar())
            m_tela.inserir = true;
    } else if (m > n) {
        // The new count is kept even when the operator answers No; only the generation of the new
        // stages and the jump to the last one depend on the answer.
        m_p.NumEstagios = m;
        if (m_operador.perguntar(PerguntaAcrescentar)) {
            gerarEstagios(m_p, n);
            mostrarEstagio(m);
        }
    } else {
        // When shrinking, the stages after m are cleared. The view moves only if the shown stage
        // is now beyond the end, e.g. going from 5 to 3 stages while on stage 4 shows stage 3.
        m_p.NumEstagios = m;
        LimparEstagios(m_p, m + 1);
        if (m_estagio > m)
            mostrarEstagio(m);
    }
    m_tela.numEstagios = m;
    m_tela.tipoEstagioHabilitado = m > 1;
    regrasCampos();
    // A stage that was the last one and is no longer shows its stored increments again.
    if (m_estagio == estagioAntes && eraUltimo && !ultimoEstagio()) {
        m_tela.cargaIncr = formatar(m_p.Estagios[m_estagio].CargaIncr);
        m_tela.inclinacaoIncr = formatar(m_p.Estagios[m_estagio].InclinacaoIncr);
    }
    navegacao();
    // Saving opens once a stage after the first is shown, or when altering a regular protocol.
    if (m_estagio > 1 || (alterar() && m_p.TipoEstagio == Regular))
        m_tela.inserir = true;
}

void EditorProtocolo::escolherRegulares()
{
    if (m_p.TipoEstagio == Regular)
        return;
    // Going regular generates every stage again from stage 1 and discards the irregular values, so
    // the operator is asked first.
    if (m_operador.perguntar(PerguntaRegulares)) {
        gerarEstagios(m_p, 1);
        m_p.TipoEstagio = Regular;
        mostrarEstagio(1);
        m_tela.inserir = true;
    } else {
        m_tela.regulares = false; // the stages stay irregular, and the choice shows it
    }
    regrasCampos();
}

void EditorProtocolo::escolherIrregulares()
{
    if (m_p.TipoEstagio == Irregular)
        return;
    // Going irregular keeps the stages as they are and only makes the later stages editable
    // through regrasCampos.
    m_p.TipoEstagio = Irregular;
    m_tela.regulares = false;
    regrasCampos();
}

bool EditorProtocolo::duracaoExcedida(int minutos) const
{
    // In a regular protocol every stage has the same duration, so the total is minutes × count,
    // e.g. 4 × 6 = 24. An irregular protocol sums the stored durations, using `minutos` in place
    // of the shown stage's value.
    if (m_p.TipoEstagio != Irregular)
        return excedeDuracao(minutos * m_p.NumEstagios);
    int soma = 0;
    for (int i = 1; i <= m_p.NumEstagios; ++i)
        soma += i == m_estagio ? minutos : m_p.Estagios[i].Duracao;
    return excedeDuracao(soma);
}

void EditorProtocolo::alterarDuracao(int minutos)
{
    m_tela.duracao = minutos;
    // A refused duration leaves only "Cancelar" enabled, the state duracaoRecusada reports; the
    // typed value stays on screen.
    if (duracaoExcedida(minutos)) {
        m_tela.aplicar = false;
        m_tela.cancelar = true;
        m_tela.anterior = false;
        m_tela.proximo = false;
        m_operador.avisar(MsgDuracao);
        return;
    }
    marcarEditado();
}

void EditorProtocolo::alterarUnidade(const QString &unidade)
{
    if (unidade == m_tela.unidade)
        return;
    m_tela.unidade = unidade;
    marcarEditado();
}

void EditorProtocolo::alterarCarga(const QString &texto)
{
    m_tela.carga = texto;
    marcarEditado();
}

void EditorProtocolo::alterarCargaIncr(const QString &texto)
{
    m_tela.cargaIncr = texto;
    marcarEditado();
}

void EditorProtocolo::alterarRpm(int rpm)
{
    m_tela.rpm = std::clamp(rpm, 0, RpmMaximo);
    marcarEditado();
}

void EditorProtocolo::alterarInclinacao(const QString &texto)
{
    m_tela.inclinacao = texto;
    marcarEditado();
}

void EditorProtocolo::alterarInclinacaoIncr(const QString &texto)
{
    m_tela.inclinacaoIncr = texto;
    marcarEditado();
}

bool EditorProtocolo::sairCampo(CampoNumerico campo)
{
    // Each of the four CampoNumerico cases sets texto and the focus field.
    QString *texto = nullptr;
    Campo foco = Campo::Nenhum;
    switch (campo) {
    case CampoNumerico::Carga:
        texto = &m_tela.carga;
        foco = Campo::Carga;
        break;
    case CampoNumerico::CargaIncr:
        texto = &m_tela.cargaIncr;
        foco = Campo::CargaIncr;
        break;
    case CampoNumerico::Inclinacao:
        texto = &m_tela.inclinacao;
        foco = Campo::Inclinacao;
        break;
    case CampoNumerico::InclinacaoIncr:
        texto = &m_tela.inclinacaoIncr;
        foco = Campo::InclinacaoIncr;
        break;
    }
    // The rule's rewritten text replaces the field even when it is refused, and the focus request
    // goes back to that field.
    const SaidaCampo saida = Protocolos::sairCampo(campo, *texto);
    *texto = saida.texto;
    if (saida.erro) {
        m_foco = foco;
        m_operador.avisar(*saida.erro);
        return false;
    }
    return true;
}

// The leave check of every field the operator can edit on this stage, as if each were left.
bool EditorProtocolo::camposValidos()
{
    // Only fields the operator can edit are checked, in screen order. The incline fields also need
    // to be visible (treadmill only). The loop stops at the first failure, so only one message is
    // shown.
    const std::pair<CampoNumerico, bool> campos[] = {
        {CampoNumerico::Carga, m_tela.cargaHabilitada},
        {CampoNumerico::CargaIncr, m_tela.cargaIncrHabilitada},
        {CampoNumerico::Inclinacao, m_tela.inclinacaoVisivel && m_tela.inclinacaoHabilitada},
        {CampoNumerico::InclinacaoIncr,
         m_tela.inclinacaoVisivel && m_tela.inclinacaoIncrHabilitada},
    };
    for (const auto &[campo, editavel] : campos)
        if (editavel && !sairCampo(campo))
            return false;
    return true;
}

void EditorProtocolo::aplicar()
{
    // All checks — field texts, total duration, at least one positive value — run before anything
    // is written into m_p.
    if (!camposValidos())
        return;
    if (duracaoExcedida(m_tela.duracao)) {
        m_foco = Campo::Duracao;
        m_operador.avisar(MsgDuracao);
        return;
    }
    m_p.UnidCarga = m_tela.unidade;
    // Empty text counts as 0 and unreadable text as -1, so neither counts as positive. Carga "",
    // increment "abc" and incline "0,00" are refused, with the focus on Carga.
    const auto valorOuMenosUm = [](const QString &t) {
        return t.trimmed().isEmpty() ? 0.0 : Formato::lerNumero(t).value_or(-1.0);
    };
    const bool algumPositivo =
        valorOuMenosUm(m_tela.carga) > 0 || valorOuMenosUm(m_tela.cargaIncr) > 0 ||
        valorOuMenosUm(m_tela.inclinacao) > 0 || valorOuMenosUm(m_tela.inclinacaoIncr) > 0;
    if (!algumPositivo) {
        m_foco = Campo::Carga;
        m_operador.avisar(MsgEstagioIncorreto);
        return;
    }
    // Rpm is taken only from stage 1 because it is protocol-wide.
    TEstagio &e = m_p.Estagios[m_estagio];
    e.Duracao = m_tela.duracao;
    definirCargaNaUnidade(e, m_p.UnidCarga, valorCampo(m_tela.carga));
    e.CargaIncr = valorCampo(m_tela.cargaIncr);
    if (m_estagio == 1)
        m_p.Rpm = m_tela.rpm;
    e.Inclinacao = valorCampo(m_tela.inclinacao);
    e.InclinacaoIncr = valorCampo(m_tela.inclinacaoIncr);

    // A regular protocol always generates the stages after this one again; an irregular one does
    // this only when stages follow and the operator agrees.
    if (m_p.TipoEstagio != Irregular)
        gerarEstagios(m_p, m_estagio);
    else if (m_estagio < m_p.NumEstagios && m_operador.perguntar(PerguntaConfigurarProximos))
        gerarEstagios(m_p, m_estagio);

    m_tela.aplicar = false;
    m_tela.cancelar = false;
    // Applying stage 1 opens "next" for a new protocol. navegacao runs after the pending flags are
    // cleared, so navigation is enabled again.
    if (m_estagio == 1)
        m_navegacaoAberta = true;
    navegacao();
    m_tela.inserir = true;
}

void EditorProtocolo::cancelarEstagio()
{
    // On No the edit stays pending; on Yes the stored values of the shown stage replace what was
    // typed.
    if (!m_operador.perguntar(PerguntaCancelarEstagio))
        return;
    mostrarValoresEstagio();
    regrasCampos();
    m_tela.aplicar = false;
    m_tela.cancelar = false;
    navegacao();
}

void EditorProtocolo::anterior()
{
    // Guarded by the button state, so a call while an edit is pending, or at the first stage, does
    // nothing.
    if (m_tela.anterior)
        mostrarEstagio(m_estagio - 1);
}

void EditorProtocolo::proximo()
{
    if (m_tela.proximo)
        mostrarEstagio(m_estagio + 1);
}

bool EditorProtocolo::salvar(const Gravador &gravar)
{
    // What the operator sees is what gets saved: a pending stage edit is applied first.
    if (edicaoPendente()) {
        // A refused duration cannot be applied, so saving stops here with the focus on the
        // duration instead of calling aplicar.
        if (duracaoRecusada()) {
            m_foco = Campo::Duracao;
            m_operador.avisar(MsgDuracao);
            return false;
        }
        aplicar();
        // aplicar leaves the flags set when it refuses, and it has already warned the operator, so
        // saving just stops.
        if (edicaoPendente())
            return false;
    }
    if (m_p.Nome.trimmed().isEmpty()) {
        m_foco = Campo::Nome;
        // m_nomePedido lets alterarNome enable saving afterwards, even before stage 1 has been
        // applied.
        m_nomePedido = true;
        m_operador.avisar(MsgNome);
        return false;
    }
    if (excedeDuracao(somaDuracoes(m_p))) {
        // Stage 1 is shown because it holds the protocol-wide fields that these checks are about.
        mostrarEstagio(1);
        m_operador.avisar(MsgDuracao);
        return false;
    }
    if (rpmInvalido(m_p)) {
        mostrarEstagio(1);
        m_foco = Campo::Rpm;
        m_operador.avisar(MsgRpm);
        return false;
    }
    // A prepared copy is written, and m_p takes it only when the writer accepts, so a refused
    // write leaves the editor unchanged. The second argument is true for a new protocol.
    TProtocolo gravado = m_p;
    prepararGravacao(gravado);
    if (!gravar(gravado, !alterar()))
        return false;
    m_p = gravado;
    return true;
}
