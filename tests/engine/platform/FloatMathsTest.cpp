#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// The program's float trigonometry and powf are its own (engine/platform/FloatMaths.cpp): the
// double function rounded once, the same bits on every C library.

namespace {

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Inputs where glibc's own float functions round the other way (and musl's differ again on
// others): the program's answer is the double function's, rounded once.
TEST(FloatMathsTest, EachFunctionIsTheDoubleOneRoundedOnce) {
    struct Case {
        const char* name;
        float (*own)(float, float);
        double (*wide)(double, double);
        float x, y;
    };
    const Case cases[] = {
        {"sin", [](float x, float) { return std::sin(x); },
         [](double x, double) { return std::sin(x); }, 0x1.933e36p-7f, 0},
        {"sin", [](float x, float) { return std::sin(x); },
         [](double x, double) { return std::sin(x); }, 0x1.528f16p-6f, 0},
        {"cos", [](float x, float) { return std::cos(x); },
         [](double x, double) { return std::cos(x); }, 0x1.56d4c2p-5f, 0},
        {"tan", [](float x, float) { return std::tan(x); },
         [](double x, double) { return std::tan(x); }, 0x1.79c842p-7f, 0},
        {"asin", [](float x, float) { return std::asin(x); },
         [](double x, double) { return std::asin(x); }, 0x1.322f28p-8f, 0},
        {"acos", [](float x, float) { return std::acos(x); },
         [](double x, double) { return std::acos(x); }, 0x1.0bd87cp-9f, 0},
        {"atan", [](float x, float) { return std::atan(x); },
         [](double x, double) { return std::atan(x); }, 0x1.794b7ap-5f, 0},
        {"atan2", [](float y, float x) { return std::atan2(y, x); },
         [](double y, double x) { return std::atan2(y, x); }, 0x1.83127p-3f, 0x1.272c94p-12f},
        {"pow", [](float x, float y) { return std::pow(x, y); },
         [](double x, double y) { return std::pow(x, y); }, 0x1.a49c2cp-10f, -0x1.bef9dap-1f},
    };
    for (const Case& c : cases) {
        // Through volatile, so the compiler works out none of them itself.
        volatile float x = c.x, y = c.y;
        const float want = static_cast<float>(c.wide(x, y));
        EXPECT_TRUE(SameBits(c.own(x, y), want))
            << c.name << "(" << c.x << ", " << c.y << "): " << c.own(x, y) << " not " << want;
    }
    volatile float angle = 0x1.933e36p-7f;
    float sine = 0, cosine = 0;
    sincosf(angle, &sine, &cosine);
    EXPECT_TRUE(SameBits(sine, static_cast<float>(std::sin(double{angle}))));
    EXPECT_TRUE(SameBits(cosine, static_cast<float>(std::cos(double{angle}))));
}

// Signed zeros, the quadrants of atan2, poles and domain errors keep the C library's answers.
TEST(FloatMathsTest, SpecialValuesKeepTheirMeaning) {
    const float inf = std::numeric_limits<float>::infinity();
    const double kPi = 3.14159265358979323846;
    const float pi = static_cast<float>(kPi);
    volatile float zero = 0.0f, one = 1.0f, two = 2.0f;
    EXPECT_TRUE(SameBits(std::sin(-zero), -0.0f));
    EXPECT_TRUE(SameBits(std::atan2(zero, -zero), pi));
    EXPECT_TRUE(SameBits(std::atan2(-zero, -one), -pi));
    EXPECT_TRUE(SameBits(std::atan2(-one, zero), static_cast<float>(-kPi / 2)));
    EXPECT_TRUE(SameBits(std::atan2(inf * one, -inf * one), static_cast<float>(3 * kPi / 4)));
    EXPECT_TRUE(SameBits(std::pow(-two, 3.0f), -8.0f));
    EXPECT_TRUE(SameBits(std::pow(zero, -one), inf));
    EXPECT_TRUE(SameBits(std::pow(two, 200.0f), inf));
    EXPECT_TRUE(std::isnan(std::pow(-two, 0.5f)));
    EXPECT_TRUE(std::isnan(std::acos(two)));
    EXPECT_TRUE(std::isnan(std::sin(inf * one)));
    EXPECT_TRUE(SameBits(std::cos(zero), 1.0f));
}

// The shared physics library calls them through the program's dynamic symbol table: the first
// definition there must be the program's own, not libm's.
TEST(FloatMathsTest, SharedLibrariesReachTheProgramsOwnDefinitions) {
    const struct {
        const char* name;
        void* own;
    } functions[] = {
        {"sinf", reinterpret_cast<void*>(&::sinf)},
        {"cosf", reinterpret_cast<void*>(&::cosf)},
        {"sincosf", reinterpret_cast<void*>(&::sincosf)},
        {"tanf", reinterpret_cast<void*>(&::tanf)},
        {"asinf", reinterpret_cast<void*>(&::asinf)},
        {"acosf", reinterpret_cast<void*>(&::acosf)},
        {"atanf", reinterpret_cast<void*>(&::atanf)},
        {"atan2f", reinterpret_cast<void*>(&::atan2f)},
        {"powf", reinterpret_cast<void*>(&::powf)},
    };
    for (const auto& f : functions) {
        EXPECT_EQ(dlsym(RTLD_DEFAULT, f.name), f.own) << f.name;
        EXPECT_NE(dlsym(RTLD_NEXT, f.name), f.own) << f.name << " (libm's comes after)";
    }
}

}  // namespace
