#include "testrun/limites_amostra.h"

#include "core/format.h"
#include "testrun/formulas.h"

namespace
{
// "o VE de 1,5E300 está fora do limite de 0 a 99999,99 l/min"
QString foraDoLimite(const QString &campo, double valor, double maximo, const QString &unidade)
{
    return QStringLiteral("%1 de %2 está fora do limite de 0 a %3 %4")
        .arg(campo, Formato::geral(valor), Formato::geral(maximo), unidade)
        .trimmed();
}
} // namespace

QString ForaDosLimitesAmostra(const TAmostra &a, const TProtocolo &protocolo)
{
    using namespace LimitesAmostra;
    const auto dentro = [](double v, double maximo) { return v >= 0 && v <= maximo; };
    const QString unidade = protocolo.UnidCarga;
    const double carga = CargaNaUnidade(a, protocolo);
    if (!dentro(carga, CargaMaxima))
        return foraDoLimite(QStringLiteral("a Carga"), carga, CargaMaxima, unidade);
    // The other unit's load follows from the one in the protocol's unit (kgfm <-> watts at the
    // protocol's RPM on a cycle). A treadmill's kgfm load is unused; it is held to the same limit.
    double outraMaxima = CargaMaxima;
    double outra = 0;
    QString outraUnidade;
    if (ProtocoloEsteira(protocolo)) {
        outra = a.CargaKgfm;
        outraUnidade = QStringLiteral("kgfm");
    } else if (UnidadeKgfm(protocolo)) {
        outra = a.Carga;
        outraMaxima = WattsDeKgfm(CargaMaxima, protocolo.Rpm);
        outraUnidade = QStringLiteral("watts");
    } else {
        outra = a.CargaKgfm;
        outraMaxima = KgfmDeWatts(CargaMaxima, protocolo.Rpm);
        outraUnidade = QStringLiteral("kgfm");
    }
    if (!dentro(outra, outraMaxima))
        return foraDoLimite(QStringLiteral("a Carga"), outra, outraMaxima, outraUnidade);
    if (!dentro(a.Inclinacao, InclinacaoMaxima))
        return foraDoLimite(QStringLiteral("a Inclinação"), a.Inclinacao, InclinacaoMaxima,
                            QStringLiteral("%"));
    if (!dentro(a.VE, VEMaxima))
        return foraDoLimite(QStringLiteral("o VE"), a.VE, VEMaxima, QStringLiteral("l/min"));
    if (!dentro(a.VEMed, VEMaxima))
        return foraDoLimite(QStringLiteral("o VE Médio"), a.VEMed, VEMaxima,
                            QStringLiteral("l/min"));
    const double ve4Maximo = CalcularVE4(VEMaxima);
    if (!dentro(a.VE4, ve4Maximo))
        return foraDoLimite(QStringLiteral("o VE4"), a.VE4, ve4Maximo, QString());
    if (!dentro(a.FC, FCMaxima))
        return foraDoLimite(QStringLiteral("a FC"), a.FC, FCMaxima, QStringLiteral("bpm"));
    return {};
}
