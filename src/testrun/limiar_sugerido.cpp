#include "testrun/limiar_sugerido.h"

#include "core/format.h"

#include <algorithm>
#include <cmath>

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

// A clear threshold bends the curve: the chosen model explains at least half of what one
// straight line leaves. Below that the bend is within the breath-to-breath variation (on
// simulated straight ventilation the best breakpoints explained up to a fifth).
constexpr double ConfiancaMinima = 0.5;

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

// The exhaustive search, by weighted least squares. Time is scaled to u in [0, 1] and the series
// centred, which keeps the sums of squares well conditioned. Every sum over the points after a
// knot comes from suffix sums, so each candidate model costs a fixed number of operations.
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
                                  double duracaoMinima)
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
    double melhorBic = 0;
    bool primeiro = true;
    for (const std::vector<int> &nos : modelos) {
        double rss = 0;
        std::array<double, 3> inclinacoes{};
        if (!busca.ajustar(nos, rss, inclinacoes))
            continue;
        const int quebras = int(nos.size());
        if (quebras == 0)
            r.rssReta = rss;
        const int parametros = ParametrosReta + ParametrosPorQuebra * quebras;
        const double bic = n * std::log(std::max(rss, piso) / n) + parametros * std::log(n);
        if (primeiro || bic < melhorBic) {
            primeiro = false;
            melhorBic = bic;
            r.quebras = quebras;
            r.rss = rss;
            for (int q = 0; q < quebras; ++q) {
                // A halfway knot goes to the point after it (see BuscaQuebras::no).
                r.quebra[q] = (nos[q] + 1) / 2;
                r.tempoQuebra[q] = t[0] + busca.no(nos[q]) * escala;
            }
            for (int s = 0; s <= quebras; ++s)
                r.inclinacao[s] = inclinacoes[s] / escala;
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

SugestaoLimiar SugerirLimiar(const TDados &dados)
{
    const int fim = UltimaAmostraExercicio(dados);
    std::vector<double> tempos, ve;
    std::vector<int> amostras;
    tempos.reserve(fim);
    ve.reserve(fim);
    amostras.reserve(fim);
    for (int i = 1; i <= fim; ++i) {
        const TAmostra &a = dados.Amostras[i];
        if (!usavel(a.VE) || (!tempos.empty() && a.TempoTotal <= tempos.back()))
            continue;
        tempos.push_back(a.TempoTotal);
        ve.push_back(a.VE);
        amostras.push_back(i);
    }
    const std::vector<double> suavizada = MedianaMovel3(ve);
    const AjusteSegmentado ajuste = AjustarSegmentos(tempos, suavizada, DuracaoMinimaSegmento);

    SugestaoLimiar s;
    const double confianca =
        ajuste.rssReta > 0 ? std::clamp(1 - ajuste.rss / ajuste.rssReta, 0.0, 1.0) : 0.0;
    if (confianca < ConfiancaMinima)
        return s;
    for (int q = ajuste.quebras - 1; q >= 0; --q) {
        const double antes = ajuste.inclinacao[q];
        const double depois = ajuste.inclinacao[q + 1];
        if (antes > 0 && depois >= RazaoMinimaInclinacao * antes) {
            s.encontrada = true;
            s.amostra = amostras[ajuste.quebra[q]];
            s.tempoTotal = dados.Amostras[s.amostra].TempoTotal;
            s.fc = dados.Amostras[s.amostra].FC;
            s.confianca = confianca;
            break;
        }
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
