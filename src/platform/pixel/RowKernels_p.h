// The vector row kernels, written once over the operations of Isa_p.h.
// Included by RowOps.h once per instruction set, inside a namespace that
// names the set as I and under that set's target options; so this file has
// no include guard and includes nothing itself.
//
// Every kernel does whole registers of pixels and leaves the last few to the
// formulas of PixelMath.h, which are the reference the tests compare with.

// x / 255 truncated and rounded on 16-bit lanes: x x 0x8081 shr 23 is
// floor(x / 255) for every 16-bit x (checked exhaustively), two operations
// where the shift form of DivFloor255 takes four.
inline I::V DivFloor255(I::V x) {
    return I::Srl7(I::MulHi(x, I::Set16(0x8081)));
}
inline I::V DivRound255(I::V x) {
    return DivFloor255(I::Add(x, I::Set16(127)));
}

// s + d x (255 - sa) / 255 on one register of premultiplied pixels.
inline I::V OverBlock(I::V d, I::V s) {
    const I::V c255 = I::Set16(255);
    const I::V lo = DivRound255(I::Mul(I::Lo(d), I::Sub(c255, I::SplatAlpha(I::Lo(s)))));
    const I::V hi = DivRound255(I::Mul(I::Hi(d), I::Sub(c255, I::SplatAlpha(I::Hi(s)))));
    return I::AddSat8(I::Pack(lo, hi), s);
}

// Every channel times k / 255, rounded.
inline I::V ScaleBlock(I::V s, I::V k) {
    return I::Pack(DivRound255(I::Mul(I::Lo(s), k)), DivRound255(I::Mul(I::Hi(s), k)));
}

// Opaque registers are copied and empty ones skipped: most pixels of
// pictures are one or the other.
inline void OverRun(std::uint32_t* d, const std::uint32_t* s, std::size_t n) {
    const I::V alphaMask = I::Set32(0xFF000000u);
    const I::V zero = I::Set32(0);
    std::size_t i = 0;
    for (; i + I::N <= n; i += I::N) {
        const I::V src = I::Load(s + i);
        if (I::AllEqual32(I::And(src, alphaMask), alphaMask))
            I::Store(d + i, src);
        else if (!I::AllEqual32(src, zero))
            I::Store(d + i, OverBlock(I::Load(d + i), src));
    }
    for (; i < n; ++i)
        d[i] = ::pixel::CompositePrgb32OverPrgb32(d[i], s[i]);
}

inline void OverScaledRun(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t k) {
    const I::V kv = I::Set16(static_cast<std::uint16_t>(k));
    const I::V zero = I::Set32(0);
    std::size_t i = 0;
    for (; i + I::N <= n; i += I::N) {
        const I::V src = I::Load(s + i);
        if (!I::AllEqual32(src, zero))
            I::Store(d + i, OverBlock(I::Load(d + i), ScaleBlock(src, kv)));
    }
    for (; i < n; ++i)
        d[i] = ::pixel::CompositePrgb32OverPrgb32(d[i], ::pixel::ScaleArgb32(s[i], k));
}

inline void MixRun(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t k) {
    const I::V kv = I::Set16(static_cast<std::uint16_t>(k));
    const I::V ik = I::Set16(static_cast<std::uint16_t>(255 - k));
    std::size_t i = 0;
    for (; i + I::N <= n; i += I::N) {
        const I::V src = I::Load(s + i);
        const I::V dst = I::Load(d + i);
        const I::V lo = DivRound255(I::Add(I::Mul(I::Lo(src), kv), I::Mul(I::Lo(dst), ik)));
        const I::V hi = DivRound255(I::Add(I::Mul(I::Hi(src), kv), I::Mul(I::Hi(dst), ik)));
        I::Store(d + i, I::Pack(lo, hi));
    }
    for (; i < n; ++i)
        d[i] = ::pixel::MixArgb32(d[i], s[i], k);
}

// The picture-drawing rule (DrawPixelBgra32) on half a register, 16-bit
// lanes B, G, R, A per pixel. The alpha lane computes t = (255 - a) x
// (255 - da) / 255 rounded beside the colour lanes' (255 - a) x D / 255
// truncated: its factor is 255 - da (D xor 255) and its bias 127, and the
// f x C term is masked off there. The caller turns t into 255 - t.
struct DrawConstants {
    I::V Opacity, C255, ColourLanes, AlphaLane, AlphaBias;
};

// At full opacity a is the source alpha itself, and a premultiplied
// source's f x C / 255 is C: both products are left out.
template <bool Premultiplied, bool Full>
inline I::V DrawHalf(I::V d, I::V s, const DrawConstants& k, I::V& aIsZero) {
    const I::V a = Full ? I::SplatAlpha(s) : DivFloor255(I::Mul(I::SplatAlpha(s), k.Opacity));
    aIsZero = I::CmpEq16(a, I::Set16(0));
    const I::V under = DivFloor255(I::Add(I::Mul(I::Sub(k.C255, a), I::Xor(d, k.AlphaLane)), k.AlphaBias));
    if constexpr (Premultiplied && Full)
        return I::Add(I::And(s, k.ColourLanes), under);
    const I::V f = I::And(Premultiplied ? k.Opacity : a, k.ColourLanes);
    return I::Add(DivFloor255(I::Mul(f, s)), under);
}

// One loop per alpha mode and for full opacity, so that no test of either
// stays inside it.
template <bool Premultiplied, bool Full>
inline void DrawLoop(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t opacity) {
    // Per pixel the lanes are B, G, R, A from the low end of 64 bits.
    const DrawConstants c{I::Set16(static_cast<std::uint16_t>(opacity)), I::Set16(255),
                          I::Set64(0x0000FFFFFFFFFFFFu), I::Set64(0x00FF000000000000u),
                          I::Set64(0x007F000000000000u)};
    const I::V alphaMask = I::Set32(0xFF000000u);
    const I::V zero = I::Set32(0);
    for (std::size_t i = 0; i + I::N <= n; i += I::N) {
        const I::V src = I::Load(s + i);
        const I::V srcAlpha = I::And(src, alphaMask);
        if (I::AllEqual32(srcAlpha, zero))
            continue;
        if (Full && I::AllEqual32(srcAlpha, alphaMask)) {
            I::Store(d + i, src);
            continue;
        }
        const I::V dst = I::Load(d + i);
        I::V zeroLo, zeroHi;
        const I::V lo = DrawHalf<Premultiplied, Full>(I::Lo(dst), I::Lo(src), c, zeroLo);
        const I::V hi = DrawHalf<Premultiplied, Full>(I::Hi(dst), I::Hi(src), c, zeroHi);
        const I::V out = I::Xor(I::Pack(lo, hi), alphaMask);
        I::Store(d + i, I::Select(I::PackMask(zeroLo, zeroHi), dst, out));
    }
}

inline void DrawRun(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t opacity,
                    ::pixel::TSourceAlpha mode) {
    const bool premultiplied = mode == ::pixel::TSourceAlpha::saPremultiplied;
    if (opacity == 255)
        premultiplied ? DrawLoop<true, true>(d, s, n, opacity) : DrawLoop<false, true>(d, s, n, opacity);
    else
        premultiplied ? DrawLoop<true, false>(d, s, n, opacity) : DrawLoop<false, false>(d, s, n, opacity);
    for (std::size_t i = n - n % I::N; i < n; ++i)
        d[i] = ::pixel::DrawPixelBgra32(d[i], s[i], opacity, mode);
}
