#include "engine/math/Portable.h"

#include <cmath>
#include <limits>

// Only basic arithmetic, sqrt, floor, frexp and ldexp below: all exact or correctly
// rounded by IEEE 754, so no result depends on the C library. Series are cut where the
// next term is below 1e-17 of the result on the reduced range.
namespace engine::portable {

namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// pi/2 in three parts; the first two carry 33 bits each, so k * part is exact for the
// multiples of pi/2 a game's angles reach.
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Mid = 6.07710050630396597660e-11;
constexpr double kPio2Lo = 2.02226624879595063154e-21;
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kSqrtHalf = 7.07106781186547572737e-01;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// sin and cos of r, |r| <= pi/4.
double sinSeries(double r) {
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = p * -r2 + 1.0 / 1307674368000.0;
    p = p * -r2 + 1.0 / 6227020800.0;
    p = p * -r2 + 1.0 / 39916800.0;
    p = p * -r2 + 1.0 / 362880.0;
    p = p * -r2 + 1.0 / 5040.0;
    p = p * -r2 + 1.0 / 120.0;
    p = p * -r2 + 1.0 / 6.0;
    return r - r * r2 * p;
}

double cosSeries(double r) {
    const double r2 = r * r;
    double p = 1.0 / 20922789888000.0;  // 1/16!
    p = p * -r2 + 1.0 / 87178291200.0;
    p = p * -r2 + 1.0 / 479001600.0;
    p = p * -r2 + 1.0 / 3628800.0;
    p = p * -r2 + 1.0 / 40320.0;
    p = p * -r2 + 1.0 / 720.0;
    p = p * -r2 + 1.0 / 24.0;
    p = p * -r2 + 0.5;
    return 1.0 - r2 * p;
}

// x = k * pi/2 + r; returns r and the quadrant k mod 4.
double reduce(double x, int& quadrant) {
    const double k = std::floor(x * kTwoOverPi + 0.5);
    const double r = ((x - k * kPio2Hi) - k * kPio2Mid) - k * kPio2Lo;
    const double q = k - 4.0 * std::floor(k * 0.25);
    quadrant = static_cast<int>(q);
    return r;
}

// atan of t in [0, 1].
double atanUnit(double t) {
    // Two halvings of the angle, atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))), bring t
    // below tan(pi/16) ~ 0.199.
    t = t / (1.0 + std::sqrt(1.0 + t * t));
    t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double t2 = t * t;
    double p = 0;
    for (int n = 12; n >= 1; --n) p = p * -t2 + 1.0 / (2 * n + 1);
    return 4.0 * (t - t * t2 * p);
}

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return kNaN;
    int q = 0;
    const double r = reduce(x, q);
    switch (q) {
        case 0: return sinSeries(r);
        case 1: return cosSeries(r);
        case 2: return -sinSeries(r);
        default: return -cosSeries(r);
    }
}

double cos(double x) {
    if (!std::isfinite(x)) return kNaN;
    int q = 0;
    const double r = reduce(x, q);
    switch (q) {
        case 0: return cosSeries(r);
        case 1: return -sinSeries(r);
        case 2: return -cosSeries(r);
        default: return sinSeries(r);
    }
}

double tan(double x) {
    if (!std::isfinite(x)) return kNaN;
    int q = 0;
    const double r = reduce(x, q);
    const double s = sinSeries(r), c = cosSeries(r);
    return (q & 1) ? -c / s : s / c;
}

double atan(double x) {
    if (std::isnan(x)) return x;
    const double a = std::fabs(x);
    const double r = a <= 1.0 ? atanUnit(a) : kHalfPi - atanUnit(1.0 / a);
    return x < 0 ? -r : r;
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return kNaN;
    if (x == 0 && y == 0) return std::signbit(x) ? (std::signbit(y) ? -kPi : kPi) : y;
    if (std::isinf(x) || std::isinf(y)) {
        // Directions only: the limits the C function gives.
        const double ax = std::isinf(x) ? (x > 0 ? 1.0 : -1.0) : 0.0;
        const double ay = std::isinf(y) ? (y > 0 ? 1.0 : -1.0) : 0.0;
        if (ax != 0 && ay != 0) return atan2(ay, ax);
        if (ax != 0) return ax > 0 ? (std::signbit(y) ? -0.0 : 0.0) : (std::signbit(y) ? -kPi : kPi);
        return ay > 0 ? kHalfPi : -kHalfPi;
    }
    const double ax = std::fabs(x), ay = std::fabs(y);
    double r = ay <= ax ? atanUnit(ay / ax) : kHalfPi - atanUnit(ax / ay);
    if (x < 0) r = kPi - r;
    return std::signbit(y) ? -r : r;
}

double acos(double x) {
    if (!(x >= -1.0 && x <= 1.0)) return kNaN;
    return atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double asin(double x) {
    if (!(x >= -1.0 && x <= 1.0)) return kNaN;
    return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.78) return kInf;
    if (x < -745.2) return 0.0;
    const double k = std::floor(x * kInvLn2 + 0.5);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    double p = 1.0;
    for (int n = 14; n >= 1; --n) p = 1.0 + p * r / n;
    return std::ldexp(p, static_cast<int>(k));
}

double log(double x) {
    if (std::isnan(x) || x < 0) return kNaN;
    if (x == 0) return -kInf;
    if (std::isinf(x)) return x;
    int e = 0;
    double m = std::frexp(x, &e);  // m in [0.5, 1)
    if (m < kSqrtHalf) {
        m *= 2;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
    double p = 0;
    for (int n = 11; n >= 1; --n) p = p * s2 + 1.0 / (2 * n + 1);
    const double logM = 2.0 * (s + s * s2 * p);
    return e * kLn2Hi + (logM + e * kLn2Lo);
}

double pow(double base, double exponent) {
    if (exponent == 0) return 1.0;
    if (std::isnan(base) || std::isnan(exponent)) return kNaN;
    if (base == 0) return exponent > 0 ? 0.0 : kInf;
    if (base < 0) {
        if (std::floor(exponent) != exponent) return kNaN;
        const double odd = std::fabs(std::fmod(exponent, 2.0)) == 1.0 ? -1.0 : 1.0;
        return odd * exp(exponent * log(-base));
    }
    return exp(exponent * log(base));
}

}  // namespace engine::portable
