#pragma once

// What the skinned controls' tests share: text measured by the text layer
// with a skin font, as the controls measure it.

#include "platform/win/gdi/Gdi.h"
#include "skin/framework/RdFont.h"

#include <string>

namespace controlstest {

inline constexpr const char16_t* ErrorMessage =
    u"Cannot connect to server. Please check your internet connection and try again.";

// Measures with font selected into a memory DC (DrawTextW with format,
// DT_CALCRECT added, in a rectangle of the given width).
inline win::RECT MeasureText(skin::TRdFont* font, const std::u16string& text, win::UINT format,
                             int width = 10000) {
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ old = win::SelectObject(dc, font->Handle());
    win::RECT r{0, 0, width, 0};
    win::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | win::DT_CALCRECT);
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    return r;
}

inline int TextWidth(skin::TRdFont* font, const std::u16string& text) {
    const win::RECT r = MeasureText(font, text, win::DT_SINGLELINE | win::DT_NOPREFIX);
    return r.right - r.left;
}

// The height of a line as the layout rules take it: "`ghj_" on the font.
inline int LineHeightOf(skin::TRdFont* font) {
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ old = win::SelectObject(dc, font->Handle());
    win::SIZE size{};
    win::GetTextExtentPoint32W(dc, u"`ghj_", 5, &size);
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    return size.cy;
}

} // namespace controlstest
