#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/math/Portable.h"

using namespace engine;

namespace {

std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// How many floats lie between a and b.
long long ulps(float a, float b) {
    auto ordered = [](float f) {
        const auto u = static_cast<long long>(bits(f));
        return u & 0x80000000LL ? 0x80000000LL - u : u;
    };
    return std::llabs(ordered(a) - ordered(b));
}

}  // namespace

// Against the exact value (libm in double, rounded once), over the ranges the game
// feeds them: within one float step everywhere.
TEST(PortableMath, AsCloseToTheTrueValueAsAFloatCanBe) {
    long long worst = 0;
    for (int i = -20000; i <= 20000; ++i) {
        const float x = static_cast<float>(i) * 0.00731f;  // about +-146 rad
        worst = std::max(worst, ulps(portable::sin(x), static_cast<float>(std::sin(static_cast<double>(x)))));
        worst = std::max(worst, ulps(portable::cos(x), static_cast<float>(std::cos(static_cast<double>(x)))));
        const float u = static_cast<float>(i) / 20000.0f;  // [-1, 1]
        worst = std::max(worst, ulps(portable::acos(u), static_cast<float>(std::acos(static_cast<double>(u)))));
        worst = std::max(worst, ulps(portable::asin(u), static_cast<float>(std::asin(static_cast<double>(u)))));
        const float e = static_cast<float>(i) * 0.004f;  // [-80, 80]
        worst = std::max(worst, ulps(portable::exp(e), static_cast<float>(std::exp(static_cast<double>(e)))));
        const float y = static_cast<float>(i % 97) - 48.0f, z = static_cast<float>(i % 89) - 44.5f;
        worst = std::max(worst, ulps(portable::atan2(y, z), static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(z)))));
        if (i > 0) {
            const float p = static_cast<float>(i) / 20000.0f;
            worst = std::max(worst, ulps(portable::log(p * 50), static_cast<float>(std::log(static_cast<double>(p * 50)))));
            worst = std::max(worst, ulps(portable::pow(p, 1.7f), static_cast<float>(std::pow(static_cast<double>(p), static_cast<double>(1.7f)))));
        }
        if (std::abs(x) < 1.5f)
            worst = std::max(worst, ulps(portable::tan(x), static_cast<float>(std::tan(static_cast<double>(x)))));
    }
    EXPECT_LE(worst, 1);
}

TEST(PortableMath, EdgesGiveTheCLibrarysAnswers) {
    EXPECT_EQ(portable::sin(0.0f), 0.0f);
    EXPECT_EQ(portable::cos(0.0f), 1.0f);
    EXPECT_EQ(portable::exp(0.0f), 1.0f);
    EXPECT_EQ(portable::log(1.0f), 0.0f);
    EXPECT_EQ(portable::pow(0.0f, 2.0f), 0.0f);
    EXPECT_EQ(portable::pow(5.0f, 0.0f), 1.0f);
    EXPECT_EQ(portable::pow(-2.0f, 3.0f), -8.0f);
    EXPECT_TRUE(std::isnan(portable::pow(-2.0f, 0.5f)));
    EXPECT_TRUE(std::isnan(portable::acos(1.5f)));
    EXPECT_TRUE(std::isnan(portable::sin(INFINITY)));
    EXPECT_EQ(portable::exp(-1000.0f), 0.0f);
    EXPECT_EQ(portable::exp(1000.0f), INFINITY);
    EXPECT_EQ(portable::log(0.0f), -INFINITY);
    EXPECT_FLOAT_EQ(portable::atan2(1.0f, 0.0f), 1.5707964f);
    EXPECT_FLOAT_EQ(portable::atan2(0.0f, -1.0f), 3.1415927f);
    EXPECT_FLOAT_EQ(portable::atan2(-1.0f, -1.0f), -2.3561945f);
}

// The point of these functions: the same bits in the browser as natively. The suite
// runs under node too (make test-web), where musl's libm would round some of these
// differently.
TEST(PortableMath, TheSameBitsOnEveryPlatform) {
    enum class Fn { Sin, Cos, Acos, Exp, Tan, Atan2, Pow };
    struct Case {
        Fn fn;
        float x;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {Fn::Sin, 0.100000001f, 0x3dcc7577u},  {Fn::Cos, 0.100000001f, 0x3f7eb898u},
        {Fn::Sin, 1.0f, 0x3f576aa4u},          {Fn::Cos, 1.0f, 0x3f0a5140u},
        {Fn::Sin, -2.5f, 0xbf193578u},         {Fn::Cos, -2.5f, 0xbf4d17bfu},
        {Fn::Sin, 3.14159274f, 0xb3bbbd2eu},   {Fn::Cos, 3.14159274f, 0xbf800000u},
        {Fn::Sin, 100.0f, 0xbf01a12eu},        {Fn::Cos, 100.0f, 0x3f5cc0eeu},
        {Fn::Sin, -1234.5f, 0xbe14e299u},      {Fn::Cos, -1234.5f, 0xbf7d4796u},
        {Fn::Sin, 0.785398006f, 0x3f3504f1u},  {Fn::Cos, 0.785398006f, 0x3f3504f5u},
        {Fn::Sin, 6.0f, 0xbe8f0f8cu},          {Fn::Cos, 6.0f, 0x3f75cdb8u},
        {Fn::Acos, -1.0f, 0x40490fdbu},        {Fn::Acos, -0.300000012f, 0x3ff01006u},
        {Fn::Acos, 0.0f, 0x3fc90fdbu},         {Fn::Acos, 0.5f, 0x3f860a92u},
        {Fn::Acos, 0.999989986f, 0x3b92a47eu}, {Fn::Exp, -0.0160000008f, 0x3f7befc5u},
        {Fn::Exp, -5.0f, 0x3bdcc9ffu},         {Fn::Exp, 2.0f, 0x40ec7326u},
        {Fn::Exp, 10.5f, 0x470ddb81u},         {Fn::Tan, 0.6f, 0x3f2f2398u},
        {Fn::Atan2, 0.3f, 0x402f261bu},        {Fn::Pow, 0.42f, 0x3e6a53e7u},
    };
    for (const Case& c : cases) {
        float got = 0;
        switch (c.fn) {
            case Fn::Sin: got = portable::sin(c.x); break;
            case Fn::Cos: got = portable::cos(c.x); break;
            case Fn::Acos: got = portable::acos(c.x); break;
            case Fn::Exp: got = portable::exp(c.x); break;
            case Fn::Tan: got = portable::tan(c.x); break;
            case Fn::Atan2: got = portable::atan2(c.x, -0.7f); break;
            case Fn::Pow: got = portable::pow(c.x, 1.7f); break;
        }
        EXPECT_EQ(bits(got), c.expected) << "function " << static_cast<int>(c.fn) << " at " << c.x;
    }
}
