/*
 * Looks up sample quantities in CamposAmostra by code or column name, and reads or writes the
 * matching TAmostra member as a double. Every by-code function goes through CampoDoCodigo, which
 * indexes a table built once from the list. An out-of-range or unused code therefore gives null,
 * 0, an empty name or no change.
 */
#include "data/amostra_campos.h"

#include <type_traits>

// Rows store the sequence number first, so code 0 must be the list's first entry.
static_assert(PosicaoCampoAmostra(Amostra::SeqAmostra) == 0,
              "the sequence number is the first stored column of a sample");

namespace
{
// Entry of each code, by code (null for a code that names none).
const std::array<const CampoAmostra *, CodigoUltimoCampo + 1> &porCodigo()
{
    static const auto tabela = [] {
        std::array<const CampoAmostra *, CodigoUltimoCampo + 1> r{};
        for (const CampoAmostra &c : CamposAmostra)
            r[size_t(c.codigo)] = &c;
        return r;
    }();
    return tabela;
}
} // namespace

const CampoAmostra *CampoDoCodigo(int codigo)
{
    if (codigo < 0 || codigo > CodigoUltimoCampo)
        return nullptr;
    return porCodigo()[size_t(codigo)];
}

QString NomeCampoAmostra(int codigo)
{
    const CampoAmostra *c = CampoDoCodigo(codigo);
    return c ? c->nome() : QString();
}

int CodigoCampoAmostra(const QString &nome)
{
    for (const CampoAmostra &c : CamposAmostra)
        if (nome == QLatin1String(c.coluna))
            return c.codigo;
    return -1;
}

double ValorCampo(const TAmostra &amostra, int codigo)
{
    const CampoAmostra *c = CampoDoCodigo(codigo);
    if (!c)
        return 0;
    return std::visit([&](auto ptr) { return double(amostra.*ptr); }, c->membro);
}

void GravarCampo(TAmostra &amostra, int codigo, double valor)
{
    const CampoAmostra *c = CampoDoCodigo(codigo);
    if (!c)
        return;
    std::visit(
        [&](auto ptr) {
            using T = std::remove_reference_t<decltype(amostra.*ptr)>;
            if constexpr (std::is_same_v<T, double>)
                amostra.*ptr = valor;
            else
                amostra.*ptr = Saturar<T>(valor);
        },
        c->membro);
}

bool CampoInteiro(int codigo)
{
    const CampoAmostra *c = CampoDoCodigo(codigo);
    return c && c->inteiro();
}
