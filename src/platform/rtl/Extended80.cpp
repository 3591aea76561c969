#include "platform/rtl/Extended80_p.h"

#include <bit>

namespace rtl::detail {

namespace {

constexpr int ExtendedBias = 16383;
constexpr int DoubleBias = 1023;
constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t DoubleFraction = (std::uint64_t{1} << 52) - 1;

TExtended80 Pack(bool negative, unsigned exponent, std::uint64_t significand) {
    TExtended80 bytes{};
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    unsigned top = (negative ? 0x8000u : 0u) | (exponent & 0x7FFFu);
    bytes[8] = static_cast<std::uint8_t>(top);
    bytes[9] = static_cast<std::uint8_t>(top >> 8);
    return bytes;
}

double FromBits(bool negative, std::uint64_t bits) {
    return std::bit_cast<double>(bits | (negative ? IntegerBit : 0));
}

// significand × 2^(exponent - 63) rounded to a double; significand has its top bit set.
double RoundToDouble(bool negative, int exponent, std::uint64_t significand) {
    if (exponent > DoubleBias)
        return FromBits(negative, std::uint64_t{0x7FF} << 52);
    // Bits below the double's precision: 11 for normal results, more for subnormal ones.
    int shift = 11 + (exponent < 1 - DoubleBias ? 1 - DoubleBias - exponent : 0);
    if (shift > 64)
        return FromBits(negative, 0);
    std::uint64_t kept = shift == 64 ? 0 : significand >> shift;
    std::uint64_t rest = shift == 64 ? significand : significand & ((std::uint64_t{1} << shift) - 1);
    std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1)))
        ++kept;
    if (shift > 11) // subnormal; a carry into bit 52 is the smallest normal, which the bits express as is
        return FromBits(negative, kept);
    if (kept == std::uint64_t{1} << 53) {
        kept >>= 1;
        if (++exponent > DoubleBias)
            return FromBits(negative, std::uint64_t{0x7FF} << 52);
    }
    auto biased = static_cast<std::uint64_t>(exponent + DoubleBias);
    return FromBits(negative, (biased << 52) | (kept & DoubleFraction));
}

} // namespace

TExtended80 DoubleToExtended80(double value) noexcept {
    auto bits = std::bit_cast<std::uint64_t>(value);
    bool negative = (bits >> 63) != 0;
    unsigned exponent = static_cast<unsigned>(bits >> 52) & 0x7FF;
    std::uint64_t fraction = bits & DoubleFraction;
    if (exponent == 0x7FF)
        return Pack(negative, 0x7FFF, IntegerBit | (fraction << 11));
    if (exponent == 0) {
        if (fraction == 0)
            return Pack(negative, 0, 0);
        // fraction × 2^-1074, normalised so that the integer bit is set.
        int lead = std::countl_zero(fraction);
        return Pack(negative, static_cast<unsigned>(ExtendedBias + 63 - 1074 - lead), fraction << lead);
    }
    return Pack(negative, exponent - DoubleBias + ExtendedBias, IntegerBit | (fraction << 11));
}

double Extended80ToDouble(const TExtended80& bytes) noexcept {
    std::uint64_t significand = 0;
    for (int i = 0; i < 8; ++i)
        significand |= std::uint64_t{bytes[i]} << (8 * i);
    unsigned top = bytes[8] | (unsigned{bytes[9]} << 8);
    bool negative = (top & 0x8000u) != 0;
    int exponent = static_cast<int>(top & 0x7FFFu);
    if (exponent == 0x7FFF) {
        std::uint64_t fraction = (significand << 1) >> 12;
        if ((significand << 1) == 0)
            return FromBits(negative, std::uint64_t{0x7FF} << 52);
        // A NaN keeps its upper payload bits and stays a NaN.
        return FromBits(negative,
                        (std::uint64_t{0x7FF} << 52) | (fraction ? fraction : std::uint64_t{1} << 51));
    }
    if (significand == 0)
        return FromBits(negative, 0);
    // Denormals use the smallest exponent; unnormals are normalised like them.
    int unbiased = (exponent == 0 ? 1 : exponent) - ExtendedBias;
    int lead = std::countl_zero(significand);
    return RoundToDouble(negative, unbiased - lead, significand << lead);
}

} // namespace rtl::detail
