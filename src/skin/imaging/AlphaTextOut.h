#pragma once

// Text on alpha-managed DCs. GDI draws glyphs with alpha 0 and cannot draw
// a translucent colour, so the four text replacements hand the call to
// AlphaTextOut: it lets the system draw the text on the DC itself over
// white (saving and restoring the pixels underneath), reads the glyphs'
// coverage back, and composes premultiplied text pixels in the text colour
// at the colour's alpha; text on an opaque background in an opaque colour
// is drawn by the system and made opaque. A soft dark glow under the text
// is drawn when the format carries DT_ALPHAGLOW.

#include "platform/win/gdi/Gdi.h"

namespace skin {

// The private DrawText format flag asking for the glow; the skinned label
// and image button set it when their font's shadow glow is on.
inline constexpr win::UINT DT_ALPHAGLOW = 0x01000000;

// A text call as the program made it, so that AlphaTextOut can let the
// function it replaced draw it (with other colours, or the cut text).
struct TAlphaTextCall {
    enum TKind { tkTextOut, tkExtTextOut, tkDrawText, tkDrawTextEx };

    TKind Kind = tkTextOut;
    int X = 0;
    int Y = 0;
    win::LPCWSTR Text = nullptr;
    int Count = 0;
    win::RECT* Rect = nullptr;
    // ExtTextOutW's options or DrawText's format.
    win::UINT Flags = 0;
    const win::INT* Dx = nullptr;
    win::DRAWTEXTPARAMS* Params = nullptr;

    [[nodiscard]] bool IsDrawText() const noexcept { return Kind == tkDrawText || Kind == tkDrawTextEx; }
    // The replaced function, with these arguments, on dc.
    int System(win::HDC dc) const;
};

// The text output on an alpha-managed DC; the replaced function's result.
int AlphaTextOut(win::HDC dc, const TAlphaTextCall& call);

// Set on this thread while AlphaTextOut lets the system draw: the text
// replacements then pass every call straight through.
[[nodiscard]] bool InsideAlphaTextOut() noexcept;

} // namespace skin
