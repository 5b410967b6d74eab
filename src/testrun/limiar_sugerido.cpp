#include "testrun/limiar_sugerido.h"

#include "core/format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A stored VE beyond this is no ventilation (an edited or damaged value): the sample is left
// out, and the squares of the fit stay far from overflow.
constexpr double LimiteVE = 1e6;

// Parameters of a model for the information criterion: intercept and slope, and for each
// breakpoint its change of slope and its position. A position chosen by searching every sample
// fits noise better than one free parameter would, so it counts as two: counted as one, the
// two-breakpoint model took a spurious last breakpoint in the noisy top of a steep rise in a
// few percent of simulated tests.
constexpr int ParametrosReta = 2;
constexpr int ParametrosPorQuebra = 3;

// The smallest level the weights count, as a share of the highest level (see PesosPorNivel).
constexpr double FracaoNivelMinimo = 0.25;

// A threshold is where rising ventilation turns steeply upward: the slope after the breakpoint
// at least this many times the slope before it. A smaller bend is left to noise or to a spike
// the median could only flatten to its neighbour's value.
constexpr double RazaoMinimaInclinacao = 1.25;

// A single break whose slope rises at least this many times is the second (the steep rise of
// respiratory compensation); a smaller rise is the first (buffered CO2).
constexpr double RazaoSegundaQuebra = 2.0;

// Oxygen uptake follows a change of load with this time constant (seconds), typical of
// moderate exercise in healthy adults (Whipp & Wasserman 1972; Poole & Jones 2012).
constexpr double ConstanteCinetica = 40;
// The first seconds of the data, before the kinetics are settled and while ventilation makes
// its fast start-of-exercise rise, are left out of the fit.
constexpr double TransienteInicial = 120;
// The load must rise at least this many times for the ventilation to be fitted against it.
constexpr int MinimoSubidasCarga = 2;

// The noise variance the second differences give is scaled by this before it judges the fit:
// after the running median the noise of neighbouring samples is correlated, and the second
// differences see less of it than the residual of a fit does.
constexpr double FatorVariancia = 4.0;

constexpr int MaxCoeficientes = 4; // intercept, slope, two changes of slope

// Solves a x = b by Gaussian elimination with partial pivoting (n <= MaxCoeficientes); false
// when a is singular.
bool resolver(int n, std::array<std::array<double, MaxCoeficientes>, MaxCoeficientes> a,
              std::array<double, MaxCoeficientes> b, std::array<double, MaxCoeficientes> &x)
{
    double escala = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            escala = std::max(escala, std::abs(a[i][j]));
    if (!(escala > 0))
        return false;
    for (int c = 0; c < n; ++c) {
        int pivo = c;
        for (int i = c + 1; i < n; ++i)
            if (std::abs(a[i][c]) > std::abs(a[pivo][c]))
                pivo = i;
        if (std::abs(a[pivo][c]) <= 1e-13 * escala)
            return false;
        std::swap(a[c], a[pivo]);
        std::swap(b[c], b[pivo]);
        for (int i = c + 1; i < n; ++i) {
            const double f = a[i][c] / a[c][c];
            for (int j = c; j < n; ++j)
                a[i][j] -= f * a[c][j];
            b[i] -= f * b[c];
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int j = i + 1; j < n; ++j)
            s -= a[i][j] * x[j];
        x[i] = s / a[i][i];
    }
    return true;
}

// Sums of a hinge z = (u - a)+ whose knot a is the time of one point.
struct Dobradica {
    double z = 0;  // sum of z
    double uz = 0; // sum of u z
    double zz = 0; // sum of z^2
    double yz = 0; // sum of y z
};

// The exhaustive search, by weighted least squares. Time is scaled to u in [0, 1] and the
// series centred, which keeps the sums of squares well conditioned. Every sum over the points
// after a knot comes from suffix sums, so each candidate model costs a fixed number of
// operations.
class BuscaQuebras
{
public:
    BuscaQuebras(std::span<const double> t, std::span<const double> y,
                 std::span<const double> pesos, int n, double duracaoMinima)
        : m_n(n)
    {
        // Slightly less, so a segment of exactly the minimum is not lost to rounding.
        m_duracao = duracaoMinima / (t[n - 1] - t[0]) - 1e-12;
        m_u.resize(n);
        m_y.resize(n);
        m_w.assign(pesos.begin(), pesos.begin() + n);
        const double escala = t[n - 1] - t[0];
        double soma = 0;
        double somaPesos = 0;
        for (int i = 0; i < n; ++i) {
            soma += m_w[i] * y[i];
            somaPesos += m_w[i];
        }
        const double media = soma / somaPesos;
        for (int i = 0; i < n; ++i) {
            m_u[i] = (t[i] - t[0]) / escala;
            m_y[i] = y[i] - media;
        }
        for (auto *s : {&m_s0, &m_s1, &m_s2, &m_y0, &m_y1})
            s->assign(n + 1, 0.0);
        for (int i = n - 1; i >= 0; --i) {
            const double u = m_u[i];
            const double w = m_w[i];
            m_s0[i] = m_s0[i + 1] + w;
            m_s1[i] = m_s1[i + 1] + w * u;
            m_s2[i] = m_s2[i + 1] + w * u * u;
            m_y0[i] = m_y0[i + 1] + w * m_y[i];
            m_y1[i] = m_y1[i + 1] + w * u * m_y[i];
            m_yy += w * m_y[i] * m_y[i];
        }
    }

    // Sum of squares of the centred series (the residual of a constant).
    double yy() const { return m_yy; }

    // Candidate knots, in half steps: p = 2k is the time of point k, p = 2k + 1 halfway between
    // points k and k + 1. The halfway knots matter because each value is a mean over its
    // sampling period: a break inside the period that ends at point k shows as a knot near
    // point k, a break at the end of that period as a knot halfway to the next point.
    int candidatos() const { return 2 * m_n - 1; }
    double no(int p) const { return p % 2 == 0 ? m_u[p / 2] : (m_u[p / 2] + m_u[p / 2 + 1]) / 2; }
    // Points up to and including the knot: the segment before it.
    static int pontosAte(int p) { return p / 2 + 1; }
    // The first segment may end at the knot / the last segment may start at it.
    bool abreSegmento(int p) const
    {
        return pontosAte(p) >= MinimoAmostrasSegmento && no(p) >= m_duracao;
    }
    bool fechaSegmento(int p) const
    {
        return m_n - pontosAte(p) >= MinimoAmostrasSegmento && 1 - no(p) >= m_duracao;
    }
    // Knots p < q with a whole middle segment between them (q closes its segment).
    bool parValido(int p, int q) const
    {
        return abreSegmento(p) && pontosAte(q) - pontosAte(p) >= MinimoAmostrasSegmento &&
               no(q) - no(p) >= m_duracao;
    }

    Dobradica dobradica(int p) const
    {
        const double a = no(p);
        const int d = pontosAte(p); // the hinge is zero up to its knot
        Dobradica h;
        h.z = m_s1[d] - a * m_s0[d];
        h.uz = m_s2[d] - a * m_s1[d];
        h.zz = m_s2[d] - 2 * a * m_s1[d] + a * a * m_s0[d];
        h.yz = m_y1[d] - a * m_y0[d];
        return h;
    }

    // The best knot of the one-breakpoint model; -1 when the series is too short.
    int melhorUmaQuebra() const
    {
        double melhor = 0;
        int posicao = -1;
        // The line (1, u) is the base; the hinge at p is its rank-one extension.
        const Base base = this->base(-1);
        for (int p = 0; p < candidatos(); ++p) {
            if (!abreSegmento(p) || !fechaSegmento(p))
                continue;
            const double ganho = base.ganho(dobradica(p), 0);
            if (ganho > melhor) {
                melhor = ganho;
                posicao = p;
            }
        }
        return posicao;
    }

    // The best knots (p < q) of the two-breakpoint model; p = -1 when the series is too short.
    // Every pair of knots on samples is tried (O(n^2)); then the halfway knots next to the best
    // pair, which keeps the search four times cheaper than trying every pair of half steps.
    std::pair<int, int> melhorDuasQuebras() const
    {
        std::vector<Dobradica> dobradicas(candidatos());
        for (int p = 0; p < candidatos(); ++p)
            dobradicas[p] = dobradica(p);
        double melhor = 0;
        std::pair<int, int> posicao{-1, -1};
        const auto considerar = [&](const Base &base, int p, int q) {
            if (p < 0 || !parValido(p, q))
                return;
            const double a = no(p);
            const double b = no(q);
            const int d = pontosAte(q); // the product of the hinges is zero up to q
            const double cruzado = m_s2[d] - (a + b) * m_s1[d] + a * b * m_s0[d];
            const double rss = base.rss - base.ganho(dobradicas[p], cruzado);
            if (posicao.first < 0 || rss < melhor) {
                melhor = rss;
                posicao = {p, q};
            }
        };
        for (int q = 0; q < candidatos(); q += 2) {
            if (!fechaSegmento(q))
                continue;
            // The line with the hinge at q is the base; the earlier hinge extends it.
            const Base base = this->base(q);
            if (!base.valida)
                continue;
            for (int p = 0; p < q; p += 2)
                considerar(base, p, q);
        }
        const auto [p0, q0] = posicao;
        if (p0 < 0)
            return posicao;
        for (int q = q0 - 1; q <= q0 + 1; ++q) {
            if (q < 0 || q >= candidatos() || !fechaSegmento(q))
                continue;
            const Base base = this->base(q);
            if (!base.valida)
                continue;
            for (int p = p0 - 1; p <= p0 + 1; ++p)
                considerar(base, p, q);
        }
        return posicao;
    }

    // The residual of the model with the given knots by the rank-one updates (one knot: p < 0
    // and q the knot); +infinity for a pair the segment rules refuse.
    double rssNos(int p, int q) const
    {
        if (q < 0 || q >= candidatos())
            return std::numeric_limits<double>::infinity();
        if (p < 0) {
            if (!abreSegmento(q) || !fechaSegmento(q))
                return std::numeric_limits<double>::infinity();
            const Base b = base(-1);
            return b.valida ? b.rss - b.ganho(dobradica(q), 0)
                            : std::numeric_limits<double>::infinity();
        }
        if (p >= q || !fechaSegmento(q) || !parValido(p, q))
            return std::numeric_limits<double>::infinity();
        const Base b = base(q);
        if (!b.valida)
            return std::numeric_limits<double>::infinity();
        const double a = no(p);
        const double c = no(q);
        const int d = pontosAte(q);
        const double cruzado = m_s2[d] - (a + c) * m_s1[d] + a * c * m_s0[d];
        return b.rss - b.ganho(dobradica(p), cruzado);
    }

    // Sum of squares of the weighted second differences over 1,5 (n - 2): the variance of
    // white noise on a series that bends only at a few points.
    double variancia() const
    {
        if (m_n < 3)
            return 0;
        double soma = 0;
        for (int i = 1; i + 1 < m_n; ++i) {
            const double d = m_y[i] - (m_y[i - 1] + m_y[i + 1]) / 2;
            soma += m_w[i] * d * d;
        }
        return soma / (1.5 * (m_n - 2));
    }

    // Weighted least squares with the given knots (none, one or two, in order), residuals
    // summed directly; slopes per unit of u. False when the system is singular.
    bool ajustar(const std::vector<int> &nos, double &rss, std::array<double, 3> &inclinacoes) const
    {
        const int p = 2 + int(nos.size());
        std::array<std::array<double, MaxCoeficientes>, MaxCoeficientes> g{};
        std::array<double, MaxCoeficientes> b{};
        std::array<double, MaxCoeficientes> x{};
        std::array<double, MaxCoeficientes> linha{};
        for (int i = 0; i < m_n; ++i) {
            regressores(nos, i, linha);
            for (int r = 0; r < p; ++r) {
                for (int c = 0; c < p; ++c)
                    g[r][c] += m_w[i] * linha[r] * linha[c];
                b[r] += m_w[i] * linha[r] * m_y[i];
            }
        }
        if (!resolver(p, g, b, x))
            return false;
        rss = 0;
        for (int i = 0; i < m_n; ++i) {
            regressores(nos, i, linha);
            double ajustado = 0;
            for (int r = 0; r < p; ++r)
                ajustado += linha[r] * x[r];
            rss += m_w[i] * (m_y[i] - ajustado) * (m_y[i] - ajustado);
        }
        double inclinacao = x[1];
        inclinacoes[0] = inclinacao;
        for (int q = 0; q < int(nos.size()); ++q) {
            inclinacao += x[2 + q];
            inclinacoes[q + 1] = inclinacao;
        }
        return true;
    }

private:
    // A base model (the line, or the line with one hinge) solved once, with the inverse of its
    // normal matrix, so adding one more hinge is a rank-one update:
    //   RSS(base + z) = RSS(base) - e^2 / d, e = z'y - v'beta, d = z'z - v' G^-1 v, v = X'z.
    struct Base {
        bool valida = false;
        int p = 0; // 2: line; 3: line and the hinge at k
        std::array<std::array<double, 3>, 3> inversa{};
        std::array<double, 3> beta{};
        double rss = 0;

        // RSS(base) - RSS(base + hinge) for the hinge's sums and its product with the base's
        // hinge; 0 when the hinge adds nothing the base cannot already show.
        double ganho(const Dobradica &h, double cruzado) const
        {
            const std::array<double, 3> v{h.z, h.uz, cruzado};
            double d = h.zz;
            double e = h.yz;
            for (int r = 0; r < p; ++r) {
                double w = 0;
                for (int c = 0; c < p; ++c)
                    w += inversa[r][c] * v[c];
                d -= v[r] * w;
                e -= v[r] * beta[r];
            }
            if (!(d > 1e-12 * h.zz))
                return 0;
            return e * e / d;
        }
    };

    Base base(int q) const
    {
        Base base;
        base.p = q < 0 ? 2 : 3;
        std::array<std::array<double, MaxCoeficientes>, MaxCoeficientes> g{};
        std::array<double, MaxCoeficientes> rhs{};
        g[0][0] = m_s0[0];
        g[0][1] = g[1][0] = m_s1[0];
        g[1][1] = m_s2[0];
        rhs[0] = m_y0[0];
        rhs[1] = m_y1[0];
        if (q >= 0) {
            const Dobradica h = dobradica(q);
            g[0][2] = g[2][0] = h.z;
            g[1][2] = g[2][1] = h.uz;
            g[2][2] = h.zz;
            rhs[2] = h.yz;
        }
        std::array<double, MaxCoeficientes> x{};
        if (!resolver(base.p, g, rhs, x))
            return base;
        base.rss = m_yy;
        for (int r = 0; r < base.p; ++r) {
            base.beta[r] = x[r];
            base.rss -= x[r] * rhs[r];
        }
        for (int c = 0; c < base.p; ++c) {
            std::array<double, MaxCoeficientes> unidade{};
            unidade[c] = 1;
            if (!resolver(base.p, g, unidade, x))
                return base;
            for (int r = 0; r < base.p; ++r)
                base.inversa[r][c] = x[r];
        }
        base.valida = true;
        return base;
    }

    void regressores(const std::vector<int> &nos, int i,
                     std::array<double, MaxCoeficientes> &linha) const
    {
        linha[0] = 1;
        linha[1] = m_u[i];
        for (int q = 0; q < int(nos.size()); ++q)
            linha[2 + q] = std::max(m_u[i] - no(nos[q]), 0.0);
    }

    int m_n;
    double m_duracao = 0; // shortest segment, in units of u
    double m_yy = 0;
    std::vector<double> m_u, m_y, m_w;
    std::vector<double> m_s0, m_s1, m_s2, m_y0, m_y1; // suffix sums from index i
};

// Weights for a spread that grows in proportion to the level of the series (ventilation varies
// from breath to breath in proportion to its size): 1 / level^2, the level being a centred
// moving mean over seven points. Without them the noisy top of a steep rise draws spurious
// breakpoints. The level counts as at least a quarter of the highest level: at rest the spread
// is that of the sensor's pulse counting, which does not shrink with the ventilation, and full
// weight there made the counting steps of the first minute look like a breakpoint.
std::vector<double> PesosPorNivel(std::span<const double> y)
{
    constexpr int Raio = 3;
    const int n = int(y.size());
    std::vector<double> nivel(n);
    double maior = 0;
    for (int i = 0; i < n; ++i) {
        const int de = std::max(i - Raio, 0);
        const int ate = std::min(i + Raio, n - 1);
        double soma = 0;
        for (int j = de; j <= ate; ++j)
            soma += y[j];
        nivel[i] = std::abs(soma / (ate - de + 1));
        maior = std::max(maior, nivel[i]);
    }
    const double piso = maior > 0 ? maior * FracaoNivelMinimo : 1.0;
    std::vector<double> pesos(n);
    for (int i = 0; i < n; ++i) {
        const double v = std::max(nivel[i], piso);
        pesos[i] = 1 / (v * v);
    }
    return pesos;
}

bool usavel(double ve)
{
    return std::isfinite(ve) && std::abs(ve) <= LimiteVE;
}
} // namespace

AjusteSegmentado AjustarSegmentos(std::span<const double> t, std::span<const double> y,
                                  double duracaoMinima, bool ruidoDosDados)
{
    AjusteSegmentado r;
    const int n = int(std::min(t.size(), y.size()));
    if (n < 2 || !(t[n - 1] > t[0]))
        return r;
    const BuscaQuebras busca(t, y, PesosPorNivel(y.first(n)), n, duracaoMinima);

    // The candidates: the line and the best model of each number of breakpoints.
    std::vector<std::vector<int>> modelos = {{}};
    if (const int k = busca.melhorUmaQuebra(); k >= 0)
        modelos.push_back({k});
    if (const auto [j, k] = busca.melhorDuasQuebras(); j >= 0)
        modelos.push_back({j, k});

    const double yy = busca.yy();
    // Residuals below round-off are all alike: a perfect line must not look broken by noise in
    // the last bits.
    const double piso = 1e-10 * yy + 1e-300;
    const double escala = t[n - 1] - t[0];
    // The data's own noise: with it known, the criterion is RSS / variance + k ln n, and a
    // breakpoint must take out more than its parameters' share of noise.
    const double variancia = ruidoDosDados ? busca.variancia() * FatorVariancia : 0.0;
    r.variancia = variancia;
    double melhorBic = 0;
    bool primeiro = true;
    std::vector<int> escolhidos;
    for (const std::vector<int> &nos : modelos) {
        double rss = 0;
        std::array<double, 3> inclinacoes{};
        if (!busca.ajustar(nos, rss, inclinacoes))
            continue;
        const int quebras = int(nos.size());
        if (quebras == 0)
            r.rssReta = rss;
        const int parametros = ParametrosReta + ParametrosPorQuebra * quebras;
        const double bic = variancia > 0
                               ? std::max(rss, piso) / variancia + parametros * std::log(n)
                               : n * std::log(std::max(rss, piso) / n) + parametros * std::log(n);
        if (primeiro || bic < melhorBic) {
            primeiro = false;
            melhorBic = bic;
            r.quebras = quebras;
            r.rss = rss;
            escolhidos = nos;
            for (int q = 0; q < quebras; ++q) {
                // A halfway knot goes to the point after it (see BuscaQuebras::no).
                r.quebra[q] = (nos[q] + 1) / 2;
                r.tempoQuebra[q] = t[0] + busca.no(nos[q]) * escala;
                r.tempoDe[q] = r.tempoAte[q] = r.tempoQuebra[q];
            }
            for (int s = 0; s <= quebras; ++s)
                r.inclinacao[s] = inclinacoes[s] / escala;
        }
    }
    // The profile of each breakpoint (the other held): every position whose residual stays
    // within one noise variance of the best, about a standard error either side.
    if (variancia > 0 && r.quebras > 0) {
        const double minimo = r.quebras == 1 ? busca.rssNos(-1, escolhidos[0])
                                             : busca.rssNos(escolhidos[0], escolhidos[1]);
        for (int q = 0; q < r.quebras; ++q)
            for (int c = 0; c < busca.candidatos(); ++c) {
                const double rss = r.quebras == 1 ? busca.rssNos(-1, c)
                                                  : (q == 0 ? busca.rssNos(c, escolhidos[1])
                                                            : busca.rssNos(escolhidos[0], c));
                if (rss <= minimo + variancia) {
                    const double tc = t[0] + busca.no(c) * escala;
                    r.tempoDe[q] = std::min(r.tempoDe[q], tc);
                    r.tempoAte[q] = std::max(r.tempoAte[q], tc);
                }
            }
    }
    return r;
}

std::vector<double> MedianaMovel3(std::span<const double> y)
{
    const size_t n = y.size();
    std::vector<double> m(y.begin(), y.end());
    if (n < 3)
        return m;
    const auto mediana = [](double a, double b, double c) {
        return std::max(std::min(a, b), std::min(std::max(a, b), c));
    };
    for (size_t i = 1; i + 1 < n; ++i)
        m[i] = mediana(y[i - 1], y[i], y[i + 1]);
    // Tukey's end-point rule: each end value against its neighbour's smoothed value and the
    // straight extrapolation of the next two, so a spike at an end goes as well.
    m[0] = mediana(y[0], m[1], 3 * m[1] - 2 * m[2]);
    m[n - 1] = mediana(y[n - 1], m[n - 2], 3 * m[n - 2] - 2 * m[n - 3]);
    return m;
}

int UltimaAmostraExercicio(const TDados &dados)
{
    const int n = std::clamp(dados.NumAmostras, 0, MaxAmostras);
    for (int i = n; i >= 1; --i)
        if (dados.Amostras[i].Carga > 0 || dados.Amostras[i].CargaKgfm > 0)
            return i;
    return n;
}

namespace
{
// The load a sample's demand is measured in: watts (or km/h), else kgf.m.
double cargaDe(const TAmostra &a)
{
    const double c = a.Carga > 0 ? a.Carga : a.CargaKgfm;
    return std::isfinite(c) && c > 0 && c < LimiteVE ? c : 0.0;
}

// The sample a breakpoint at abscissa `x` falls on: the first (in time) whose abscissa reaches
// it; the last sample when none does.
int amostraDaQuebra(const std::vector<double> &abscissa, double x)
{
    for (int i = 0; i < int(abscissa.size()); ++i)
        if (abscissa[i] >= x - 1e-9 * std::abs(x))
            return i;
    return int(abscissa.size()) - 1;
}
} // namespace

SugestaoLimiar SugerirLimiar(const TDados &dados)
{
    const int fim = UltimaAmostraExercicio(dados);
    // The usable samples of the exercise phase, in time order, with their load.
    std::vector<double> tempos, ve, cargas;
    std::vector<int> amostras;
    tempos.reserve(fim);
    ve.reserve(fim);
    cargas.reserve(fim);
    amostras.reserve(fim);
    for (int i = 1; i <= fim; ++i) {
        const TAmostra &a = dados.Amostras[i];
        if (!usavel(a.VE) || (!tempos.empty() && a.TempoTotal <= tempos.back()))
            continue;
        tempos.push_back(a.TempoTotal);
        ve.push_back(a.VE);
        cargas.push_back(cargaDe(a));
        amostras.push_back(i);
    }
    SugestaoLimiar s;
    if (tempos.size() < 2)
        return s;

    // The abscissa: the load through first-order kinetics (the oxygen uptake it demands) when
    // the load rises over the test, so a stage change is a step of the work and not a break;
    // the clock otherwise. The kinetics start from the first sample's load held since the test
    // began, so a test that starts later finds nearly the same uptake once its first
    // TransienteInicial seconds have passed.
    int subidas = 0;
    double anterior = 0; // the last load above zero (a pause does not count as a rise)
    for (double carga : cargas)
        if (carga > 0) {
            if (anterior > 0 && carga > anterior)
                ++subidas;
            anterior = carga;
        }
    const bool porCarga = subidas >= MinimoSubidasCarga;
    std::vector<double> carga(tempos.size());
    if (porCarga) {
        double x = cargas[0] * (1 - std::exp(-std::max(tempos[0], 0.0) / ConstanteCinetica));
        carga[0] = x;
        for (size_t i = 1; i < tempos.size(); ++i) {
            // A load that differs from the previous sample's changed inside the period, taken as
            // halfway; a sample's VE is the mean over its period, so its abscissa is the mean
            // uptake over the period (Simpson's rule over its two halves).
            const double meio = (tempos[i] - tempos[i - 1]) / 2;
            const double f = 1 - std::exp(-meio / ConstanteCinetica);
            const double xMeio = x + (cargas[i - 1] - x) * f;
            const double xFim = xMeio + (cargas[i] - xMeio) * f;
            carga[i] = (x + 4 * xMeio + xFim) / 6;
            x = xFim;
        }
    }

    // The points the fit takes: with a rising load, not the start transient and not the pauses
    // at zero load (nor the ventilation's return in the first period after one).
    std::vector<int> pontos; // indices into tempos
    for (size_t i = 0; i < tempos.size(); ++i) {
        if (porCarga) {
            if (tempos[i] - tempos[0] < TransienteInicial || cargas[i] <= 0)
                continue;
            if (i > 0 && cargas[i - 1] <= 0)
                continue;
        }
        pontos.push_back(int(i));
    }
    if (pontos.size() < 2)
        return s;
    std::vector<double> yPontos(pontos.size());
    for (size_t k = 0; k < pontos.size(); ++k)
        yPontos[k] = ve[pontos[k]];
    yPontos = MedianaMovel3(yPontos);

    struct Ajuste {
        AjusteSegmentado segmentos;
        std::vector<double> abscissaPontos; // of the fitted points, in time order
    };
    const auto ajustar = [&](const std::vector<double> &abscissa) {
        Ajuste r;
        // Sorted by the abscissa (strictly rising: equal values a hair apart).
        std::vector<int> ordem(pontos.size());
        for (size_t k = 0; k < ordem.size(); ++k)
            ordem[k] = int(k);
        std::stable_sort(ordem.begin(), ordem.end(),
                         [&](int a, int b) { return abscissa[pontos[a]] < abscissa[pontos[b]]; });
        std::vector<double> xs(ordem.size()), ys(ordem.size());
        const double faixa = abscissa[pontos[ordem.back()]] - abscissa[pontos[ordem.front()]];
        for (size_t k = 0; k < ordem.size(); ++k) {
            xs[k] = abscissa[pontos[ordem[k]]];
            if (k > 0 && !(xs[k] > xs[k - 1]))
                xs[k] = xs[k - 1] + 1e-9 * std::max(faixa, 1.0);
            ys[k] = yPontos[ordem[k]];
        }
        // A segment spans at least a minute of the test, in the abscissa's units.
        const double duracaoTempo = tempos[pontos.back()] - tempos[pontos.front()];
        const double duracaoMinima =
            duracaoTempo > 0 ? DuracaoMinimaSegmento * (xs.back() - xs.front()) / duracaoTempo : 0;
        r.segmentos = AjustarSegmentos(xs, ys, duracaoMinima, true);
        r.abscissaPontos.resize(pontos.size());
        for (size_t k = 0; k < pontos.size(); ++k)
            r.abscissaPontos[k] = abscissa[pontos[k]];
        return r;
    };
    const auto explicado = [](const AjusteSegmentado &a) {
        return a.rssReta > 0 ? std::clamp(1 - a.rss / a.rssReta, 0.0, 1.0) : 0.0;
    };
    // Ventilation against the clock, and with a rising load against the uptake it demands; the
    // one whose breaks explain more of a straight line's residual describes the test (a stage
    // protocol's steps are explained by the uptake, a smooth ramp's response by either).
    Ajuste escolhido = ajustar(tempos);
    if (porCarga) {
        Ajuste porUptake = ajustar(carga);
        if (explicado(porUptake.segmentos) >= explicado(escolhido.segmentos))
            escolhido = std::move(porUptake);
    }
    const AjusteSegmentado &ajuste = escolhido.segmentos;
    const std::vector<double> &abscissaPontos = escolhido.abscissaPontos;
    s.confianca = explicado(ajuste);
    const auto quebraEm = [&](int q) {
        QuebraSugerida r;
        const auto amostra = [&](double x) {
            return amostras[pontos[amostraDaQuebra(abscissaPontos, x)]];
        };
        r.encontrada = true;
        r.amostra = amostra(ajuste.tempoQuebra[q]);
        r.tempoTotal = dados.Amostras[r.amostra].TempoTotal;
        r.fc = dados.Amostras[r.amostra].FC;
        const TAmostra &de = dados.Amostras[amostra(ajuste.tempoDe[q])];
        const TAmostra &ate = dados.Amostras[amostra(ajuste.tempoAte[q])];
        r.tempoDe = std::min(de.TempoTotal, r.tempoTotal);
        r.tempoAte = std::max(ate.TempoTotal, r.tempoTotal);
        r.fcDe = std::min(de.FC, r.fc);
        r.fcAte = std::max(ate.FC, r.fc);
        r.incerteza = int(std::lround((r.tempoAte - r.tempoDe) / 2.0));
        r.incertezaFc = int(std::lround((r.fcAte - r.fcDe) / 2.0));
        return r;
    };

    // Which break is which: of two upward turns, the first is LV1 and the second LV2; a single
    // upward turn is LV2 when the slope after it is at least RazaoSegundaQuebra times the slope
    // before it (the steep rise of respiratory compensation), LV1 otherwise.
    QuebraSugerida lv1, lv2;
    std::array<bool, 2> sobe{};
    for (int q = 0; q < ajuste.quebras; ++q) {
        const double antes = ajuste.inclinacao[q];
        const double depois = ajuste.inclinacao[q + 1];
        sobe[q] = antes > 0 && depois >= RazaoMinimaInclinacao * antes;
    }
    const auto razao = [&](int q) { return ajuste.inclinacao[q + 1] / ajuste.inclinacao[q]; };
    if (ajuste.quebras == 2 && sobe[0] && sobe[1] &&
        (razao(1) >= RazaoSegundaQuebra || razao(1) >= razao(0))) {
        lv1 = quebraEm(0);
        lv2 = quebraEm(1);
    } else if (ajuste.quebras == 2 && sobe[0] && sobe[1]) {
        // The second turn is the smaller: the steep rise is the first, and the second a bend
        // of the noise at its top.
        (razao(0) >= RazaoSegundaQuebra ? lv2 : lv1) = quebraEm(0);
    } else {
        for (int q = ajuste.quebras - 1; q >= 0; --q) {
            if (!sobe[q])
                continue;
            const double razao = ajuste.inclinacao[q + 1] / ajuste.inclinacao[q];
            (razao >= RazaoSegundaQuebra ? lv2 : lv1) = quebraEm(q);
            break;
        }
    }
    s.lv1 = lv1;
    if (lv2.encontrada) {
        s.encontrada = true;
        s.amostra = lv2.amostra;
        s.tempoTotal = lv2.tempoTotal;
        s.fc = lv2.fc;
        s.incerteza = lv2.incerteza;
        s.incertezaFc = lv2.incertezaFc;
        s.tempoDe = lv2.tempoDe;
        s.tempoAte = lv2.tempoAte;
        s.fcDe = lv2.fcDe;
        s.fcAte = lv2.fcAte;
    }
    return s;
}

QString TextoSugestaoLimiar(const SugestaoLimiar &sugestao)
{
    if (!sugestao.encontrada)
        return QStringLiteral("Sugestão: ") + SemLimiar;
    return QStringLiteral("Sugestão: FC %1 bpm (%2)")
        .arg(sugestao.fc)
        .arg(Formato::minutosSegundos(sugestao.tempoTotal));
}

QString TextoQuebraSugerida(const QString &nome, const QuebraSugerida &quebra)
{
    const QString rotulo = nome + QStringLiteral(" sugerido: ");
    if (!quebra.encontrada)
        return rotulo + SemLimiar;
    return rotulo + QStringLiteral("FC %1 bpm (%2 ± %3 s, ± %4 bpm)")
                        .arg(quebra.fc)
                        .arg(Formato::minutosSegundos(quebra.tempoTotal))
                        .arg(quebra.incerteza)
                        .arg(quebra.incertezaFc);
}
