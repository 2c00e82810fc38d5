/*
 * Tests of the random number generator, both as separate RandomStream objects and through the
 * shared stream behind Random's static calls. The first group pins exact output: a known state or
 * seed must give the same numbers, and a restored state must replay them. The second group draws
 * thousands of samples and compares bounds, averages and bucket counts with what a uniform
 * distribution predicts. Those samples come from fixed seeds, so a passing tolerance keeps passing
 * until the algorithm, the seed or the order of draws changes.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {
namespace {

// Leaves the shared stream as it found it, so tests that use it do not disturb each other.
class RandomTest : public ::testing::Test {
protected:
    // GoogleTest calls TearDown even after a failed ASSERT has returned from the test body early,
    // so the shared state is restored on that path too.
    void SetUp() override { saved_ = Random::GetState(); }
    void TearDown() override { Random::SetState(saved_); }

private:
    Random::State saved_;
};

// One draw of every kind, so a difference anywhere in the stream shows.
std::vector<float> DrawMixed(RandomStream& r, int rounds) {
    // Adds 15 floats per round: three scalars and twelve components. The integers from -50 to 49
    // convert to float exactly, so comparing two results with == loses nothing.
    std::vector<float> out;
    for (int i = 0; i < rounds; ++i) {
        out.push_back(r.value());
        out.push_back(r.Range(-3.0f, 8.0f));
        out.push_back(static_cast<float>(r.Range(-50, 50)));
        const Vector3 s = r.insideUnitSphere();
        const Vector3 d = r.onUnitSphere();
        const Vector2 c = r.insideUnitCircle();
        const Quaternion q = r.rotation();
        out.insert(out.end(), {s.x, s.y, s.z, d.x, d.y, d.z, c.x, c.y, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST_F(RandomTest, MatchesTheReferenceGenerator) {
    // xoshiro128** from the state {1, 2, 3, 4}, checked against an independent implementation.
    RandomStream r;
    RandomStream::State state;
    state.s[0] = 1;
    state.s[1] = 2;
    state.s[2] = 3;
    state.s[3] = 4;
    r.SetState(state);
    // The first value by hand: the output step takes s[1] = 2, times 5 is 10, rotated left by 7 is
    // 1280, times 9 is 11520. The state update then leaves s[1] at 2 ^ (3 ^ 1) = 0, which is why
    // the second output is 0.
    const std::uint32_t expected[] = {11520u, 0u, 5927040u, 70819200u};
    for (std::uint32_t e : expected)
        EXPECT_EQ(r.NextUInt(), e);
}

TEST_F(RandomTest, SeedingAndFloatsArePinnedForReplays) {
    // Saved replays and level checks depend on these exact numbers on every platform.
    RandomStream r(42);
    // Read before any draw, because drawing advances the state and these words must show what
    // seeding alone produced.
    const RandomStream::State state = r.GetState();
    EXPECT_EQ(state.s[0], 0x2feb6e95u);
    EXPECT_EQ(state.s[1], 0xbdd73226u);
    EXPECT_EQ(state.s[2], 0xb266f103u);
    EXPECT_EQ(state.s[3], 0x28efe333u);
    // Compared exactly rather than with a tolerance: a replay diverges on a difference in the last
    // bit. The three draws depend on their order.
    EXPECT_EQ(r.value(), 0.413701683f);
    EXPECT_EQ(r.value(), 0.9697873f);
    EXPECT_EQ(r.value(), 0.00398397492f);
}

TEST_F(RandomTest, SameSeedGivesTheSameSequence) {
    RandomStream a(1234);
    RandomStream b(1234);
    EXPECT_EQ(DrawMixed(a, 200), DrawMixed(b, 200));

    RandomStream c(1235);
    RandomStream d(1234);
    EXPECT_NE(DrawMixed(c, 10), DrawMixed(d, 10));

    // Default construction must also be repeatable, so two streams made without a seed have to
    // agree.
    RandomStream defaultA;
    RandomStream defaultB;
    EXPECT_EQ(DrawMixed(defaultA, 20), DrawMixed(defaultB, 20));

    Random::InitState(77);
    const float first = Random::value();
    const int second = Random::Range(0, 1000);
    Random::InitState(77);
    EXPECT_EQ(Random::value(), first);
    EXPECT_EQ(Random::Range(0, 1000), second);
}

TEST_F(RandomTest, GetStateAndSetStateReplay) {
    Random::InitState(9);
    // Moves past the seed, so the mark lies mid-stream and restoring it differs from calling
    // InitState(9) again.
    Random::value();
    const Random::State mark = Random::GetState();
    std::vector<float> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(Random::Range(-1.0f, 1.0f));
    Random::SetState(mark);
    std::vector<float> again;
    for (int i = 0; i < 50; ++i)
        again.push_back(Random::Range(-1.0f, 1.0f));
    EXPECT_EQ(first, again);

    RandomStream stream(5);
    const RandomStream::State streamMark = stream.GetState();
    const std::vector<float> streamFirst = DrawMixed(stream, 30);
    stream.SetState(streamMark);
    EXPECT_EQ(DrawMixed(stream, 30), streamFirst);
}

TEST_F(RandomTest, SeparateStreamsDoNotDisturbTheSharedOne) {
    Random::InitState(31);
    // A braced initializer list is evaluated left to right, so the array holds the three draws in
    // stream order.
    const float expected[] = {Random::value(), Random::value(), Random::value()};
    Random::InitState(31);
    // Uses the same seed as the shared stream and draws from it between the shared draws. If the
    // two had common state, the next shared value would no longer match.
    RandomStream other(31);
    for (float e : expected) {
        DrawMixed(other, 5);
        EXPECT_EQ(Random::value(), e);
    }
}

TEST_F(RandomTest, ZeroStateIsRejected) {
    RandomStream r(3);
    const RandomStream::State before = r.GetState();
    // An all-zero state maps to itself in xoshiro, so such a stream would return zero forever. In
    // debug builds the call runs in a child process that must die with this message; with NDEBUG
    // it runs here, and the next check then shows that the old state was kept.
    EXPECT_DEBUG_DEATH(r.SetState(RandomStream::State{}), "all-zero");
    EXPECT_EQ(r.GetState(), before);
}

TEST_F(RandomTest, IntRangeExcludesMaxAndCoversEveryValue) {
    RandomStream r(11);
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 10}, {-5, 5}, {7, 8}, {-100, -97}, {0, 3}};
    for (const Case& c : cases) {
        // One bucket per allowed value: {-5, 5} gives 10 buckets, with -5 in bucket 0 and 4 in
        // bucket 9. Each should get about 2000 of the 20000 draws, give or take 200. The ASSERTs
        // come before the increment because a value out of range would index outside the vector.
        std::vector<int> counts(static_cast<std::size_t>(c.max - c.min), 0);
        for (int i = 0; i < 20000; ++i) {
            const int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++counts[static_cast<std::size_t>(v - c.min)];
        }
        const double expected = 20000.0 / static_cast<double>(counts.size());
        for (int n : counts)
            EXPECT_NEAR(n, expected, expected * 0.1) << c.min << ".." << c.max;
    }
    // An empty or reversed integer range returns min.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, -3), 5);

    // The widest span must neither overflow nor fall outside.
    const int lowest = std::numeric_limits<int>::min();
    const int highest = std::numeric_limits<int>::max();
    bool sawNegative = false;
    bool sawPositive = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = r.Range(lowest, highest);
        ASSERT_LT(v, highest);
        sawNegative = sawNegative || v < 0;
        sawPositive = sawPositive || v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST_F(RandomTest, IntRangeIsUnbiasedForHugeSpans) {
    // A span of 3 * 2^30: reducing 32 random bits without rejection would give every third
    // value twice the weight of the others.
    RandomStream r(21);
    const int min = std::numeric_limits<int>::min();
    const int max = 1 << 30;  // max - min = 2^30 + 2^31
    int residues[3] = {0, 0, 0};
    const int n = 30000;
    for (int i = 0; i < n; ++i) {
        // Widened to 64 bits before subtracting, since offsets reach 3 * 2^30 - 1, which does not
        // fit in an int. With the double weight described above, one residue would collect about
        // 15000 draws and the others 7500, far from 10000 give or take 1000.
        const std::int64_t offset = static_cast<std::int64_t>(r.Range(min, max)) - min;
        ++residues[offset % 3];
    }
    for (int count : residues)
        EXPECT_NEAR(count, n / 3.0, n / 30.0);
}

TEST_F(RandomTest, FloatRangeStaysInsideBothBounds) {
    RandomStream r(12);
    struct Case {
        float min, max;
    };
    // Includes reversed bounds, a range so narrow that rounding could step outside it, and an
    // empty range. Unlike the integer version, the result may equal the upper bound.
    const Case cases[] = {{0, 1}, {-2.5f, 4}, {10, -10}, {1e-3f, 1.001e-3f}, {100, 100}};
    for (const Case& c : cases) {
        const float lo = Mathf::Min(c.min, c.max);
        const float hi = Mathf::Max(c.min, c.max);
        double sum = 0.0;
        for (int i = 0; i < 20000; ++i) {
            const float v = r.Range(c.min, c.max);
            ASSERT_GE(v, lo) << c.min << ".." << c.max;
            ASSERT_LE(v, hi) << c.min << ".." << c.max;
            sum += v;
        }
        // The allowed error is 2% of the width, so 0.02 for {0, 1}. For {100, 100} that term is
        // zero and the 1e-9 remains.
        EXPECT_NEAR(sum / 20000.0, (static_cast<double>(lo) + hi) / 2.0, (hi - lo) * 0.02 + 1e-9);
    }
    // The width of this range overflows float to infinity, so computing max - min directly would
    // spoil the result.
    const float huge = std::numeric_limits<float>::max();
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(std::isfinite(r.Range(-huge, huge)));
}

TEST_F(RandomTest, ValueIsUniformOnTheUnitInterval) {
    RandomStream r(13);
    const int n = 200000;
    double sum = 0.0;
    double sumSquares = 0.0;
    int belowTenth = 0;
    for (int i = 0; i < n; ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        sumSquares += static_cast<double>(v) * v;
        belowTenth += v < 0.1f ? 1 : 0;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.5, 0.004);
    // Mean of squares minus square of the mean is the variance, which is 1/12 for a uniform value
    // on the unit interval.
    EXPECT_NEAR(sumSquares / n - mean * mean, 1.0 / 12.0, 0.002);
    EXPECT_NEAR(belowTenth / static_cast<double>(n), 0.1, 0.004);
}

TEST_F(RandomTest, SpherePointsAreInsideAndSpreadByVolume) {
    RandomStream r(14);
    const int n = 50000;
    Vector3 sum;
    int innerHalf = 0;
    for (int i = 0; i < n; ++i) {
        const Vector3 p = r.insideUnitSphere();
        ASSERT_LE(p.SqrMagnitude(), 1.0f);
        sum += p;
        innerHalf += p.Magnitude() < 0.5f ? 1 : 0;
    }
    // Opposite directions cancel out when none is favoured, so the average point must lie near the
    // centre.
    EXPECT_LT((sum / static_cast<float>(n)).Magnitude(), 0.02f);
    EXPECT_NEAR(innerHalf / static_cast<double>(n), 0.125, 0.01);  // (1/2)^3 of the volume
}

TEST_F(RandomTest, SphereDirectionsAreUnitAndUniform) {
    RandomStream r(15);
    const int n = 50000;
    Vector3 sum;
    int band = 0;
    for (int i = 0; i < n; ++i) {
        const Vector3 d = r.onUnitSphere();
        ASSERT_NEAR(d.Magnitude(), 1.0f, 1e-6f);
        sum += d;
        // Choosing the latitude angle uniformly would crowd the poles and put about a third of the
        // directions in this band instead of half.
        band += std::fabs(d.y) < 0.5f ? 1 : 0;
    }
    EXPECT_LT((sum / static_cast<float>(n)).Magnitude(), 0.02f);
    // On a sphere the height is uniform, so the band |y| < 0.5 holds half the directions.
    EXPECT_NEAR(band / static_cast<double>(n), 0.5, 0.015);
}

TEST_F(RandomTest, CirclePointsAreInsideAndSpreadByArea) {
    RandomStream r(16);
    const int n = 50000;
    Vector2 sum;
    int innerHalf = 0;
    for (int i = 0; i < n; ++i) {
        const Vector2 p = r.insideUnitCircle();
        ASSERT_LE(p.SqrMagnitude(), 1.0f);
        sum += p;
        innerHalf += p.Magnitude() < 0.5f ? 1 : 0;
    }
    EXPECT_LT((sum / static_cast<float>(n)).Magnitude(), 0.02f);
    // The inner disc has (1/2)^2 of the area. A radius drawn uniformly would put half the points
    // there.
    EXPECT_NEAR(innerHalf / static_cast<double>(n), 0.25, 0.01);
}

TEST_F(RandomTest, RotationsAreUnitAndPointEveryWay) {
    const int n = 50000;
    Vector3 sum;
    int band = 0;
    Random::InitState(17);
    for (int i = 0; i < n; ++i) {
        const Quaternion q = Random::rotation();
        // The dot product is the squared length, so it deviates from 1 by about twice the error in
        // the length itself.
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        // A uniform rotation carries a fixed direction to a uniform point on the sphere, so the
        // averages and the band share expected for sphere directions apply here too.
        const Vector3 f = q * Vector3::Forward();
        sum += f;
        band += std::fabs(f.y) < 0.5f ? 1 : 0;
    }
    EXPECT_LT((sum / static_cast<float>(n)).Magnitude(), 0.02f);
    EXPECT_NEAR(band / static_cast<double>(n), 0.5, 0.015);
}

}  // namespace
}  // namespace engine
