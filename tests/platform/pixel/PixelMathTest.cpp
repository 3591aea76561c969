// The pixel formulas against the plain arithmetic they stand for, over every
// input they take, and the vector row kernels against the scalar formulas.

#include "platform/pixel/PixelMath.h"

#include "platform/pixel/Bilinear.h"
#include "platform/pixel/Blur.h"
#include "platform/pixel/RowOps.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace pixel;

// Windows' MulDiv: a x b / c rounded to nearest, halves away from zero.
std::uint32_t MulDivPlain(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return static_cast<std::uint32_t>((std::uint64_t{a} * b * 2 + c) / (std::uint64_t{c} * 2));
}

TEST(PixelMathTest, DivisionsBy255AreExactOverTheirWholeRange) {
    for (std::uint32_t x = 0; x <= 65534; ++x)
        ASSERT_EQ(DivFloor255(x), x / 255) << x;
    for (std::uint32_t x = 0; x <= 255 * 255; ++x)
        ASSERT_EQ(DivRound255(x), MulDivPlain(x, 1, 255)) << x;
}

TEST(PixelMathTest, ByteFormulasMatchTheirDefinitionsForEveryPair) {
    for (std::uint32_t a = 0; a < 256; ++a) {
        for (std::uint32_t b = 0; b < 256; ++b) {
            ASSERT_EQ(MulDivFloor255(a, b), a * b / 255) << a << "," << b;
            ASSERT_EQ(MulDivRound255(a, b), MulDivPlain(a, b, 255)) << a << "," << b;
            ASSERT_EQ(AlphaUnion(a, b), 255 - ((255 - a) * (255 - b) + 127) / 255) << a << "," << b;
            const std::uint32_t u = a == 0 ? 0 : std::min<std::uint32_t>(255, MulDivPlain(b, 255, a));
            ASSERT_EQ(UnpremultiplyChannel(a, b), u) << a << "," << b;
        }
    }
}

TEST(PixelMathTest, GreyWeightsKeepWhiteAndBlack) {
    EXPECT_EQ(GreyOfRgb(255, 255, 255), 255u);
    EXPECT_EQ(GreyOfRgb(0, 0, 0), 0u);
    EXPECT_EQ(GreyOfRgb(255, 0, 0), 76u);
    EXPECT_EQ(GreyOfRgb(0, 255, 0), 150u);
    EXPECT_EQ(GreyOfRgb(0, 0, 255), 27u);
    EXPECT_EQ(GreyArgb32(0x80FF0000u), 0x804C4C4Cu);
}

TEST(PixelMathTest, CompositeOverSaturatesColourAboveAlpha) {
    // Colour 200 at alpha 100 (GDI drew it) over white: 200 + 155 wraps
    // without the saturation.
    EXPECT_EQ(CompositePrgb32OverPrgb32(0xFFFFFFFFu, 0x64C8C8C8u), 0xFFFFFFFFu);
    EXPECT_EQ(CompositePrgb32OverPrgb32(0xFF000000u, 0x80404040u), 0xFF404040u);
    EXPECT_EQ(CompositePrgb32OverPrgb32(0x00000000u, 0x80404040u), 0x80404040u);
}

// The drawing rule exactly as written with its byte tables: the reference
// that the arithmetic and the vector kernels must reproduce.
struct TTables {
    std::array<std::array<std::uint8_t, 256>, 256> M{}, S{};
    TTables() {
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                M[a][b] = static_cast<std::uint8_t>(a * b / 255);
                S[a][b] = static_cast<std::uint8_t>(255 - ((255 - a) * (255 - b) + 127) / 255);
            }
    }
};

const TTables& Tables() {
    static const TTables tables;
    return tables;
}

std::uint32_t TableDraw(std::uint32_t d, std::uint32_t s, std::uint32_t opacity, TSourceAlpha mode) {
    const TTables& t = Tables();
    const std::uint32_t ca = s >> 24;
    const std::uint32_t a = t.M[opacity][ca];
    if (a == 0)
        return d;
    if (a == 255 && ca == 255)
        return 0xFF000000u | (s & 0xFFFFFF);
    const std::uint32_t f = mode == TSourceAlpha::saPremultiplied ? opacity : a;
    std::uint32_t out = std::uint32_t{t.S[d >> 24][a]} << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = t.M[f][(s >> shift) & 0xFF] + t.M[255 - a][(d >> shift) & 0xFF];
        out |= std::min<std::uint32_t>(c, 255) << shift; // saturated: see DrawPixelBgra32
    }
    return out;
}

TEST(PixelMathTest, DrawRuleFollowsTheTablesForEveryOpacityAndAlpha) {
    std::mt19937 random(7);
    for (std::uint32_t opacity = 0; opacity < 256; ++opacity)
        for (std::uint32_t ca = 0; ca < 256; ++ca)
            for (int k = 0; k < 4; ++k) {
                const std::uint32_t s = (ca << 24) | (random() & 0xFFFFFF);
                const std::uint32_t d = random();
                for (TSourceAlpha mode : {TSourceAlpha::saStraight, TSourceAlpha::saPremultiplied})
                    ASSERT_EQ(DrawPixelBgra32(d, s, opacity, mode), TableDraw(d, s, opacity, mode))
                        << opacity << " " << std::hex << s << " " << d;
            }
}

TEST(PixelMathTest, DrawRuleWorkedExamples) {
    const TTables& t = Tables();
    // An opaque pixel at opacity 128 onto white: M[128][C] + M[127][255], alpha S[255][128].
    const std::uint32_t out = DrawPixelBgra32(0xFFFFFFFFu, 0xFF102030u, 128, TSourceAlpha::saStraight);
    EXPECT_EQ((out >> 16) & 0xFF, std::uint32_t{t.M[128][0x10]} + t.M[127][255]);
    EXPECT_EQ(out & 0xFF, std::uint32_t{t.M[128][0x30]} + t.M[127][255]);
    EXPECT_EQ(out >> 24, t.S[255][128]);
    // A premultiplied pixel of colour 64 at alpha 128 onto black at full opacity: 64.
    EXPECT_EQ(DrawPixelBgra32(0xFF000000u, 0x80404040u, 255, TSourceAlpha::saPremultiplied), 0xFF404040u);
    // Premultiplied colour above alpha saturates instead of wrapping.
    EXPECT_EQ(DrawPixelBgra32(0xFFFFFFFFu, 0x10F0F0F0u, 255, TSourceAlpha::saPremultiplied) & 0xFFFFFF,
              0xFFFFFFu);
    // a = 0 leaves the destination alone, whatever the colour.
    EXPECT_EQ(DrawPixelBgra32(0x12345678u, 0x01FFFFFFu, 200, TSourceAlpha::saPremultiplied), 0x12345678u);
}

// Rows mixing runs of transparent and opaque pixels (which the kernels skip
// and copy) with random ones, in lengths that leave every tail size.
struct TRowCase {
    std::vector<std::uint32_t> Src, Dst;
};

TRowCase RandomRow(std::mt19937& random, std::size_t n) {
    TRowCase row;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t kind = (i / 8 + random() % 2) % 4;
        std::uint32_t s = random();
        if (kind == 0)
            s = random() % 4 == 0 ? s & 0x00FFFFFFu : 0;
        else if (kind == 1)
            s |= 0xFF000000u;
        row.Src.push_back(s);
        row.Dst.push_back(random());
    }
    return row;
}

class RowKernelTest : public ::testing::TestWithParam<TIsa> {
protected:
    void SetUp() override {
        if (!IsaSupported(GetParam()))
            GTEST_SKIP() << "this processor lacks the instruction set";
    }
    const TRowKernels& Kernels() const { return RowKernelsFor(GetParam()); }
};

TEST_P(RowKernelTest, DrawMatchesTheScalarRuleOnEveryOpacityAndAlpha) {
    // Every (opacity, source alpha) pair in both alpha modes, four colour
    // and destination draws each: 524,288 pixels.
    std::mt19937 random(11);
    std::vector<std::uint32_t> src(256 * 4), dst(256 * 4), expected(256 * 4);
    for (std::uint32_t opacity = 0; opacity < 256; ++opacity)
        for (TSourceAlpha mode : {TSourceAlpha::saStraight, TSourceAlpha::saPremultiplied}) {
            for (std::size_t i = 0; i < src.size(); ++i) {
                src[i] = (std::uint32_t(i % 256) << 24) | (random() & 0xFFFFFF);
                dst[i] = random();
                expected[i] = DrawPixelBgra32(dst[i], src[i], opacity, mode);
            }
            const std::size_t n = src.size() - opacity % 8; // every tail length
            Kernels().DrawBgra32(dst.data(), src.data(), n, opacity, mode);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(dst[i], expected[i]) << "opacity " << opacity << " pixel " << i;
        }
}

TEST_P(RowKernelTest, RowsMatchTheScalarFormulas) {
    // 2,000 rows of 1 to 70 pixels per kernel and constant.
    std::mt19937 random(3);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t n = 1 + random() % 70;
        const std::uint32_t k = random() % 256;
        const TRowCase row = RandomRow(random, n);
        std::vector<std::uint32_t> over = row.Dst, scaled = row.Dst, mix = row.Dst, draw = row.Dst;
        Kernels().CompositePrgb32OverPrgb32(over.data(), row.Src.data(), n);
        Kernels().CompositePrgb32OverPrgb32Scaled(scaled.data(), row.Src.data(), n, k);
        Kernels().MixArgb32(mix.data(), row.Src.data(), n, k);
        Kernels().DrawBgra32(draw.data(), row.Src.data(), n, k, TSourceAlpha::saPremultiplied);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t s = row.Src[i], d = row.Dst[i];
            ASSERT_EQ(over[i], CompositePrgb32OverPrgb32(d, s)) << round << ":" << i;
            ASSERT_EQ(scaled[i], CompositePrgb32OverPrgb32(d, ScaleArgb32(s, k))) << round << ":" << i;
            ASSERT_EQ(mix[i], MixArgb32(d, s, k)) << round << ":" << i;
            ASSERT_EQ(draw[i], DrawPixelBgra32(d, s, k, TSourceAlpha::saPremultiplied)) << round << ":" << i;
        }
    }
}

// Composing onto a cleared buffer and then making it opaque, fused into one
// pass: the same pixels as the drawing rule onto zero followed by alpha 255,
// colour without alpha (as GDI leaves it) included.
TEST(RowOpsTest, DrawingOntoAClearBufferMadeOpaqueIsTheRuleThenAlpha) {
    std::mt19937 random(5);
    for (int round = 0; round < 500; ++round) {
        const std::size_t n = 1 + random() % 37;
        const TRowCase row = RandomRow(random, n);
        std::vector<std::uint32_t> fused = row.Dst;
        DrawPrgb32OntoClearOpaqueRun(fused.data(), row.Src.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t s = row.Src[i];
            ASSERT_EQ(fused[i], DrawPixelBgra32(0, s, 255, TSourceAlpha::saPremultiplied) | 0xFF000000u)
                << round << ":" << i << " " << s;
        }
    }
}

// The 2 x 2 filter on one pixel, as the drawing design writes it.
std::uint32_t BilinearPixel(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11,
                            int wx, int wy) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto c = [shift](std::uint32_t p) { return static_cast<int>((p >> shift) & 0xFF); };
        const int left = c(p00) * (128 - wy) + c(p10) * wy;
        const int right = c(p01) * (128 - wy) + c(p11) * wy;
        out |= static_cast<std::uint32_t>((left * (128 - wx) + right * wx + (1 << 13)) >> 14) << shift;
    }
    return out;
}

TEST(BilinearTest, BothStepsGiveThePerPixelFilter) {
    // 500 random row pairs of 1 to 40 pixels with random taps and weights,
    // every weight 0 to 128 among them: about 20,000 pixels per version.
    std::mt19937 random(5);
    for (int round = 0; round < 500; ++round) {
        const std::size_t n = 1 + random() % 40;
        std::vector<std::uint32_t> top(n), bottom(n);
        for (std::size_t i = 0; i < n; ++i)
            top[i] = random(), bottom[i] = random();
        const auto wy = static_cast<std::uint32_t>(round % 129);
        std::vector<TBilinearTap> taps(n);
        for (TBilinearTap& t : taps) {
            t.First = static_cast<std::int32_t>(random() % n);
            t.Last = static_cast<std::int32_t>(random() % n);
            t.Weight = static_cast<std::int32_t>(random() % 129);
        }
        std::vector<std::uint16_t> sums(n * 4), scalarSums(n * 4);
        std::vector<std::uint32_t> out(n), scalarOut(n);
        LerpRowsBgra32(sums.data(), top.data(), bottom.data(), n, wy);
        LerpColumnsBgra32(out.data(), sums.data(), taps.data(), n);
        detail::scalar::LerpRowsBgra32(scalarSums.data(), top.data(), bottom.data(), n, wy);
        detail::scalar::LerpColumnsBgra32(scalarOut.data(), scalarSums.data(), taps.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            const TBilinearTap& t = taps[i];
            const std::uint32_t expected = BilinearPixel(top[t.First], top[t.Last], bottom[t.First],
                                                         bottom[t.Last], t.Weight, static_cast<int>(wy));
            ASSERT_EQ(out[i], expected) << round << ":" << i;
            ASSERT_EQ(scalarOut[i], expected) << round << ":" << i;
        }
    }
}

TEST(BlurStepsTest, RowStepsMatchTheScalarOnesForEveryLength) {
    // Rows of 1 to 40 pixels (every tail of the vector loops), the first and
    // last row cases included: 1,600 rows.
    std::mt19937 random(9);
    for (std::size_t n = 1; n <= 40; ++n)
        for (int round = 0; round < 40; ++round) {
            std::vector<std::uint32_t> row(n);
            for (std::uint32_t& p : row)
                p = random();
            std::vector<TBlurLanes> e(n), eRef(n), side(n), sideRef(n), sums(n), sumsRef(n), up(n);
            ExpandBlurRow(e.data(), row.data(), n);
            detail::scalar::ExpandBlurRow(eRef.data(), row.data(), n);
            ASSERT_EQ(e, eRef) << n;
            for (std::size_t x = 0; x < n; ++x)
                ASSERT_EQ(CompressBlurLanes(e[x]), row[x]);
            BlurSideSums(side.data(), e.data(), n);
            detail::scalar::BlurSideSums(sideRef.data(), e.data(), n);
            ASSERT_EQ(side, sideRef) << n;
            const TBlurLanes* above = round % 2 ? side.data() : nullptr;
            const TBlurLanes* below = round % 3 ? sideRef.data() : nullptr;
            BlurRowSums(sums.data(), e.data(), above, below, n);
            detail::scalar::BlurRowSums(sumsRef.data(), e.data(), above, below, n);
            ASSERT_EQ(sums, sumsRef) << n;
            // The serial step from a random left neighbour: over the sums, with
            // one halved stand-in for each missing row, and past the sums.
            const TBlurLanes left = ExpandBlurLanes(random());
            const auto recur = [&](auto halves, const TBlurLanes* s) {
                constexpr unsigned h = decltype(halves)::value;
                if (s && h != unsigned(!above) + unsigned(!below))
                    return;
                std::vector<TBlurLanes> done(n), doneRef(n);
                std::vector<std::uint32_t> out(n), outRef(n);
                const TBlurLanes last = BlurRecurrence<h>(s, left, done.data(), out.data(), 0, n);
                const TBlurLanes lastRef =
                    detail::scalar::BlurRecurrence<h>(s, left, doneRef.data(), outRef.data(), 0, n);
                ASSERT_EQ(last, lastRef) << n;
                ASSERT_EQ(done, doneRef) << n;
                ASSERT_EQ(out, outRef) << n;
            };
            for (const TBlurLanes* s :
                 {static_cast<const TBlurLanes*>(sums.data()), static_cast<const TBlurLanes*>(nullptr)}) {
                recur(std::integral_constant<unsigned, 0>{}, s);
                recur(std::integral_constant<unsigned, 1>{}, s);
                recur(std::integral_constant<unsigned, 2>{}, s);
            }
            // The plane steps, on the first channel of the same row: its
            // lanes hold what the first of the quad lanes holds.
            std::vector<std::uint8_t> plane(n);
            for (std::size_t x = 0; x < n; ++x)
                plane[x] = static_cast<std::uint8_t>(row[x]);
            std::vector<std::uint16_t> pe(n), peRef(n), pside(n), psideRef(n), psums(n), psumsRef(n);
            ExpandPlaneRow(pe.data(), plane.data(), n);
            detail::scalar::ExpandPlaneRow(peRef.data(), plane.data(), n);
            ASSERT_EQ(pe, peRef) << n;
            PlaneSideSums(pside.data(), pe.data(), n);
            detail::scalar::PlaneSideSums(psideRef.data(), pe.data(), n);
            ASSERT_EQ(pside, psideRef) << n;
            const std::uint16_t* pabove = above ? pside.data() : nullptr;
            const std::uint16_t* pbelow = below ? psideRef.data() : nullptr;
            PlaneRowSums(psums.data(), pe.data(), pabove, pbelow, n);
            detail::scalar::PlaneRowSums(psumsRef.data(), pe.data(), pabove, pbelow, n);
            ASSERT_EQ(psums, psumsRef) << n;
            for (std::size_t x = 0; x < n; ++x)
                ASSERT_EQ(psums[x], sums[x] & 0xFFFF) << n;
        }
}

std::string IsaName(const ::testing::TestParamInfo<TIsa>& info) {
    static const char* const names[] = {"Scalar", "Sse2", "Avx2"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Isa, RowKernelTest, ::testing::Values(TIsa::isaScalar, TIsa::isaSse2, TIsa::isaAvx2),
                         IsaName);

} // namespace
