/*
 * Pure rules behind the protocol editor and registry, working on TProtocolo records whose stages
 * sit at Estagios[1..NumEstagios], capped at MaxEstagios. A stage's load is read and written in
 * whichever field the protocol's unit selects, so gerarEstagios builds on cargaNaUnidade and
 * definirCargaNaUnidade. prepararGravacao runs last before storing and derives the other load
 * field, the stage end times and the total. sairCampo and valorCampo turn the editor's field texts
 * into checked values.
 */
#include "registry/protocolo_regras.h"

#include "core/format.h"

namespace Protocolos
{

QStringList unidades(int tipoErgometro)
{
    if (tipoErgometro == Esteira)
        return {KmH};
    return {Kgfm, Watts};
}

double cargaNaUnidade(const TEstagio &e, const QString &unidCarga)
{
    // Any unit other than "kgfm" (watts or km/h) uses Carga.
    return unidCarga == Kgfm ? e.CargaKgfm : e.Carga;
}

void definirCargaNaUnidade(TEstagio &e, const QString &unidCarga, double valor)
{
    if (unidCarga == Kgfm)
        e.CargaKgfm = valor;
    else
        e.Carga = valor;
}

void gerarEstagios(TProtocolo &p, int de)
{
    const int ultimo = qMin(p.NumEstagios, MaxEstagios);
    // Stage de is the base. For example, de 2 with NumEstagios 4 rewrites stages 3 and 4, and
    // stage 3 takes stage 2's load plus stage 2's CargaIncr. A de below 1 starts from stage 1.
    for (int k = qMax(de, 1) + 1; k <= ultimo; ++k) {
        const TEstagio &anterior = p.Estagios[k - 1];
        // Copying keeps the duration and both increments, so each generated stage raises the next
        // one by the same steps.
        TEstagio novo = anterior;
        definirCargaNaUnidade(novo, p.UnidCarga,
                              cargaNaUnidade(anterior, p.UnidCarga) + anterior.CargaIncr);
        novo.Inclinacao = anterior.Inclinacao + anterior.InclinacaoIncr;
        p.Estagios[k] = novo;
    }
}

int somaDuracoes(const TProtocolo &p)
{
    int soma = 0;
    for (int i = 1; i <= qMin(p.NumEstagios, MaxEstagios); ++i)
        soma += p.Estagios[i].Duracao;
    return soma;
}

bool excedeDuracao(int minutos)
{
    return minutos > DuracaoMaxima;
}

TProtocolo novoProtocolo(int codigo)
{
    TProtocolo p;
    LimparEstagios(p, 1);
    p.Protocolo = codigo;
    p.Nome.clear();
    p.TipoErgometro = Ciclo;
    p.TipoEstagio = Regular;
    p.NumEstagios = 1;
    p.UnidCarga = Kgfm;
    p.DuracaoTotal = 0;
    p.Rpm = 0;
    return p;
}

bool rpmInvalido(const TProtocolo &p)
{
    return p.TipoErgometro == Ciclo && p.Rpm <= 0;
}

void prepararGravacao(TProtocolo &p)
{
    int fim = 0;
    const int ultimo = qMin(p.NumEstagios, MaxEstagios);
    for (int i = 1; i <= ultimo; ++i) {
        TEstagio &e = p.Estagios[i];
        fim += e.Duracao;
        e.DuracaoFim = fim;
        if (p.UnidCarga == Kgfm)
            e.Carga = WattsDeKgfm(e.CargaKgfm, p.Rpm);
        else if (p.TipoErgometro == Ciclo)
            e.CargaKgfm = KgfmDeWatts(e.Carga, p.Rpm);
        else
            e.CargaKgfm = 0;
    }
    // Example: durations 3 and 2 give DuracaoFim 3 and 5 and DuracaoTotal 5; a protocol with no
    // stages gives 0.
    p.DuracaoTotal = ultimo >= 1 ? p.Estagios[ultimo].DuracaoFim : 0;
}

QString formatar(double valor)
{
    return Formato::printfTrim("%6.2f", valor);
}

double valorCampo(const QString &texto)
{
    return Formato::lerNumero(texto).value_or(0.0);
}

SaidaCampo sairCampo(CampoNumerico campo, const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return {formatar(0), std::nullopt};
    // A text that does not convert counts as 1 (a valid value), except in the load increment,
    // where it counts as -1 and is refused.
    const double padrao = campo == CampoNumerico::CargaIncr ? -1.0 : 1.0;
    const double v = Formato::lerNumero(texto).value_or(padrao);
    bool valido = false;
    QString erro;
    switch (campo) {
    case CampoNumerico::Carga:
        valido = v >= 0;
        erro = QStringLiteral("A Carga informada não é válida!");
        break;
    case CampoNumerico::CargaIncr:
        valido = v >= 0;
        erro = QStringLiteral("O Incremento de Carga informado não é válido!");
        break;
    case CampoNumerico::Inclinacao:
        valido = v >= 0 && v <= 100;
        erro = QStringLiteral("A Inclinação informada não é válida!");
        break;
    case CampoNumerico::InclinacaoIncr:
        valido = v >= 0 && v <= 100;
        erro = QStringLiteral("O Incremento da Inclinação informado não é válido!");
        break;
    }
    // Example: Inclinacao "150" reads as 150, fails the 0 to 100 range, and comes back unchanged
    // with its message.
    if (valido)
        return {formatar(v), std::nullopt};
    return {texto, erro};
}

} // namespace Protocolos
