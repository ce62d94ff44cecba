#pragma once

// Elementary functions that give the same bits on every platform. The C libraries
// round sin, cos and the like differently (glibc natively, musl in the browser), and
// over minutes of play one ulp grows into another game; these use only +, -, *, / and
// sqrt, which IEEE arithmetic rounds the same everywhere. Each is evaluated in double
// and rounded once to float, so they are as close to the exact value as libm's.
//
// Simulation code uses these; drawing-only code (projection, UI shapes) may use <cmath>.
namespace engine::portable {

double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double acos(double x);
double asin(double x);
double exp(double x);
double log(double x);
double pow(double base, double exponent);

inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
inline float tan(float x) { return static_cast<float>(tan(static_cast<double>(x))); }
inline float atan(float x) { return static_cast<float>(atan(static_cast<double>(x))); }
inline float atan2(float y, float x) {
    return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float acos(float x) { return static_cast<float>(acos(static_cast<double>(x))); }
inline float asin(float x) { return static_cast<float>(asin(static_cast<double>(x))); }
inline float exp(float x) { return static_cast<float>(exp(static_cast<double>(x))); }
inline float log(float x) { return static_cast<float>(log(static_cast<double>(x))); }
inline float pow(float base, float exponent) {
    return static_cast<float>(pow(static_cast<double>(base), static_cast<double>(exponent)));
}

}  // namespace engine::portable
