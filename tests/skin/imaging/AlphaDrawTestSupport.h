#pragma once

// Helpers of the GDI alpha tests: a premultiplied draw buffer (alpha-
// managed), a plain 32-bit DIB (not), a backdrop with opaque, translucent
// and transparent bands, and the drawing calls taken either through the
// program's import entries (the replacements, once installed) or from the
// exports.

#include "platform/win/gdi/Gdi.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngPixelStore.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace skin::alphatest {

using TPixels = std::vector<std::uint32_t>;

// Row y of the backdrop: opaque (y % 3 == 0), premultiplied at alpha 0x80
// (1) or transparent (2); colours vary with x and y so that a pixel moved
// or touched by mistake shows.
inline std::uint32_t BackdropPixel(int x, int y) {
    const std::uint32_t r = (37u * x + 11u * y) & 0xFF;
    const std::uint32_t g = (53u * y + 5u * x) & 0xFF;
    const std::uint32_t b = (29u * (x ^ y)) & 0xFF;
    switch (y % 3) {
    case 0:
        return 0xFF000000u | r << 16 | g << 8 | b;
    case 1:
        return 0x80000000u | (r >> 1) << 16 | (g >> 1) << 8 | (b >> 1);
    default:
        return 0;
    }
}

inline TPixels Backdrop(int w, int h) {
    TPixels p(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[std::size_t(y) * w + x] = BackdropPixel(x, y);
    return p;
}

// Pixels of a 32-bit surface, read and written row by row.
class TSurface {
public:
    [[nodiscard]] int Width() const { return FW; }
    [[nodiscard]] int Height() const { return FH; }
    [[nodiscard]] win::HDC DC() const { return FDC; }
    [[nodiscard]] std::uint32_t At(int x, int y) const { return Row(y)[x]; }
    void Set(int x, int y, std::uint32_t v) { Row(y)[x] = v; }
    [[nodiscard]] TPixels Pixels() const {
        TPixels p(std::size_t(FW) * FH);
        for (int y = 0; y < FH; ++y)
            std::memcpy(&p[std::size_t(y) * FW], Row(y), std::size_t(FW) * 4);
        return p;
    }
    void SetPixels(const TPixels& p) {
        for (int y = 0; y < FH; ++y)
            std::memcpy(Row(y), &p[std::size_t(y) * FW], std::size_t(FW) * 4);
    }
    void Fill(std::uint32_t v) { SetPixels(TPixels(std::size_t(FW) * FH, v)); }

protected:
    TSurface(int w, int h) : FW(w), FH(h) {}
    [[nodiscard]] virtual std::uint32_t* Row(int y) const = 0;
    virtual ~TSurface() = default;

    int FW;
    int FH;
    win::HDC FDC = nullptr;
};

// A premultiplied draw buffer, as skinned controls paint into.
class TAlphaBuffer : public TSurface {
public:
    TAlphaBuffer(int w, int h, TPngAlphaMode mode = pamPremultiplied) : TSurface(w, h) {
        FImage = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, w, h, true, false, true);
        FImage->AlphaMode = mode;
        FDC = FImage->Header()->ImageDC;
    }
    ~TAlphaBuffer() override { FImage->Free(); }
    TAlphaBuffer(const TAlphaBuffer&) = delete;
    TAlphaBuffer& operator=(const TAlphaBuffer&) = delete;
    [[nodiscard]] TPngImage* Image() const { return FImage; }

private:
    [[nodiscard]] std::uint32_t* Row(int y) const override {
        return static_cast<std::uint32_t*>(FImage->Scanline(y));
    }
    TPngImage* FImage;
};

// A 32-bit top-down DIB section in a memory DC that nobody registered.
class TPlainDib : public TSurface {
public:
    TPlainDib(int w, int h) : TSurface(w, h) {
        win::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        FDC = win::CreateCompatibleDC(nullptr);
        FBitmap = win::CreateDIBSection(FDC, &info, win::DIB_RGB_COLORS, &FBits, nullptr, 0);
        FOld = win::SelectObject(FDC, FBitmap);
    }
    ~TPlainDib() override {
        win::SelectObject(FDC, FOld);
        win::DeleteObject(FBitmap);
        win::DeleteDC(FDC);
    }
    TPlainDib(const TPlainDib&) = delete;
    TPlainDib& operator=(const TPlainDib&) = delete;

private:
    [[nodiscard]] std::uint32_t* Row(int y) const override {
        return static_cast<std::uint32_t*>(FBits) + std::size_t(y) * FW;
    }
    win::HBITMAP FBitmap = nullptr;
    win::HGDIOBJ FOld = nullptr;
    void* FBits = nullptr;
};

// An object selected into a DC for a scope, then deleted.
class TSelect {
public:
    TSelect(win::HDC dc, win::HGDIOBJ object)
        : FDC(dc), FObject(object), FOld(win::SelectObject(dc, object)) {}
    ~TSelect() {
        win::SelectObject(FDC, FOld);
        win::DeleteObject(FObject);
    }
    TSelect(const TSelect&) = delete;
    TSelect& operator=(const TSelect&) = delete;

private:
    win::HDC FDC;
    win::HGDIOBJ FObject;
    win::HGDIOBJ FOld;
};

// The drawing calls, either as the program makes them (through its import
// entries) or the exports themselves.
struct TCalls {
#define ALPHATEST_CALL(function, dll) decltype(&win::direct::function) function;
    WIN_GDI_IMPORTS(ALPHATEST_CALL)
#undef ALPHATEST_CALL

    static TCalls Imports() {
        return {
#define ALPHATEST_IMPORT(function, dll) win::function.Typed(),
            WIN_GDI_IMPORTS(ALPHATEST_IMPORT)
#undef ALPHATEST_IMPORT
        };
    }
    static TCalls Exports() {
        return {
#define ALPHATEST_EXPORT(function, dll) &win::direct::function,
            WIN_GDI_IMPORTS(ALPHATEST_EXPORT)
#undef ALPHATEST_EXPORT
        };
    }
};

// What an opaque drawing must leave on pixels `before`: the pixels GDI
// draws (found with the exports on a plain DIB whose alpha bytes are all
// 1) in GDI's colour with alpha 255, every other pixel as it was.
template <typename Draw>
TPixels OpaqueOracle(const TPixels& before, int w, int h, Draw draw) {
    TPlainDib probe(w, h);
    TPixels marked = before;
    for (std::uint32_t& p : marked)
        p = (p & 0x00FFFFFFu) | 0x01000000u;
    probe.SetPixels(marked);
    draw(probe.DC(), TCalls::Exports());
    TPixels expected = probe.Pixels();
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = (expected[i] >> 24) == 0 ? expected[i] | 0xFF000000u : before[i];
    return expected;
}

// The first index where two pixel lists differ, for messages.
inline std::string FirstDifference(const TPixels& actual, const TPixels& expected, int w) {
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i)
        if (actual[i] != expected[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "at (%d, %d): %08X, expected %08X", int(i % w), int(i / w),
                          actual[i], expected[i]);
            return text;
        }
    return actual.size() == expected.size() ? "none" : "sizes differ";
}

} // namespace skin::alphatest
