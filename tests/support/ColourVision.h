#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math/Color.h"

// How far apart two colours look, in CIELAB units (CIE76), for normal sight and as the
// three kinds of dichromats see them: Machado, Oliveira and Fernandes (2009), severity 1,
// applied in linear sRGB.
namespace colourVision {

enum class Sight { Normal, Protan, Deutan, Tritan };
inline constexpr Sight kAllSights[] = {Sight::Normal, Sight::Protan, Sight::Deutan, Sight::Tritan};

inline const char* nameOf(Sight s) {
    switch (s) {
        case Sight::Normal: return "normal sight";
        case Sight::Protan: return "protanopia";
        case Sight::Deutan: return "deuteranopia";
        case Sight::Tritan: return "tritanopia";
    }
    return "?";
}

struct Lab {
    double L, a, b;
};

inline double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

inline Lab seenAs(engine::Color c, Sight s) {
    static constexpr double m[4][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}},
        {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}},
        {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
    const double in[3] = {linear(c.r), linear(c.g), linear(c.b)};
    double rgb[3];
    const auto& k = m[static_cast<int>(s)];
    for (int i = 0; i < 3; ++i) rgb[i] = std::clamp(k[i][0] * in[0] + k[i][1] * in[1] + k[i][2] * in[2], 0.0, 1.0);
    const double X = 0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2];
    const double Y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double Z = 0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2];
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    const double fx = f(X / 0.95047), fy = f(Y), fz = f(Z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

inline double apart(engine::Color a, engine::Color b, Sight s) {
    const Lab x = seenAs(a, s), y = seenAs(b, s);
    return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

}  // namespace colourVision
