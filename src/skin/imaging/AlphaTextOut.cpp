// Alpha-aware text output (AlphaTextOut.h) and the four text replacements.

#include "skin/imaging/AlphaTextOut.h"

#include "platform/pixel/PixelMath.h"
#include "skin/imaging/GaussBlurPlane.h"
#include "skin/imaging/GdiAlphaDraw_p.h"
#include "skin/imaging/PngImage.h"

#include <algorithm>
#include <array>
#include <vector>

namespace skin {

namespace {

thread_local bool InsideText = false;

constexpr win::UINT DrawTextPlaced =
    win::DT_NOCLIP | win::DT_CENTER | win::DT_RIGHT | win::DT_VCENTER | win::DT_BOTTOM | win::DT_SINGLELINE;
constexpr int CutOffset = 10000;
constexpr int GlowPadding = 10;

// The text replacements pass through while the system draws for us.
class TInsideText {
public:
    TInsideText() { InsideText = true; }
    ~TInsideText() { InsideText = false; }
    TInsideText(const TInsideText&) = delete;
    TInsideText& operator=(const TInsideText&) = delete;
};

bool TextQualifies(win::LPCWSTR text, int count) {
    return text && (count > 1 || ((count == -1 || count == 1) && text[0] != 0));
}

bool RectQualifies(win::HDC dc, const win::RECT* rect, bool clipped) {
    if (!rect)
        return true;
    return (!clipped || !IsEmptyRect(*rect)) && win::RectVisible(dc, rect);
}

std::size_t LengthOf(win::LPCWSTR text, int count) {
    if (count >= 0)
        return static_cast<std::size_t>(count);
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// The text call, its boxes and the DC's colours while it runs.
struct TTextJob {
    win::HDC DC;
    TAlphaTextCall Call;
    win::RECT TextRect{};
    win::RECT Box{};
    bool Clipped = false;
    std::vector<char16_t> CutText;
    win::DRAWTEXTPARAMS CutParams{};
    win::POINT StartPos{};
    bool UpdatesPosition = false;

    // The system draws the call, clipped to the box, with the per-thread
    // flag set; a call that moves the current position starts from the
    // same place every time.
    int DrawClipped(const win::RECT& clip) const {
        if (UpdatesPosition)
            win::MoveToEx(DC, StartPos.x, StartPos.y, nullptr);
        win::HRGN saved = win::CreateRectRgn(0, 0, 0, 0);
        const bool hadClip = win::GetClipRgn(DC, saved) == 1;
        win::IntersectClipRect(DC, clip.left, clip.top, clip.right, clip.bottom);
        int result = 0;
        {
            TInsideText inside;
            result = Call.System(DC);
        }
        win::SelectClipRgn(DC, hadClip ? saved : nullptr);
        win::DeleteObject(saved);
        return result;
    }
    int Draw() const { return DrawClipped(Box); }
};

// TextOutW and ExtTextOutW: the extent placed by the text alignment.
bool PlaceTextOut(TTextJob& job) {
    win::SIZE size{};
    if (!win::GetTextExtentPoint32W(job.DC, job.Call.Text, job.Call.Count, &size))
        return false;
    win::TEXTMETRICW tm{};
    win::GetTextMetricsW(job.DC, &tm);
    win::UINT align = win::GetTextAlign(job.DC);
    if (align == win::GDI_ERROR)
        align = 0;
    win::POINT at{job.Call.X, job.Call.Y};
    if ((align & win::TA_UPDATECP) && win::GetCurrentPositionEx(job.DC, &job.StartPos)) {
        at = job.StartPos;
        job.UpdatesPosition = true;
    }
    int left = at.x;
    if ((align & win::TA_CENTER) == win::TA_CENTER)
        left -= size.cx / 2;
    else if (align & win::TA_RIGHT)
        left -= size.cx;
    int top = at.y;
    if ((align & win::TA_BASELINE) == win::TA_BASELINE)
        top -= tm.tmHeight - tm.tmDescent;
    else if (align & win::TA_BOTTOM)
        top -= size.cy;
    job.TextRect = {left, top, left + size.cx, top + size.cy};
    return true;
}

// DrawText with an ellipsis and word breaks: the cut text, made by a
// drawing far below the rectangle, is what is drawn from then on.
void CutDrawText(TTextJob& job) {
    TAlphaTextCall& call = job.Call;
    if (!(call.Flags & win::DT_MODIFYSTRING)) {
        const std::size_t length = LengthOf(call.Text, call.Count);
        job.CutText.assign(call.Text, call.Text + length);
        job.CutText.resize(length + 8, 0);
        call.Text = job.CutText.data();
    }
    if (call.Count > 0) {
        job.CutParams =
            call.Params ? *call.Params : win::DRAWTEXTPARAMS{sizeof(win::DRAWTEXTPARAMS), 0, 0, 0, 0};
        job.CutParams.cbSize = sizeof(win::DRAWTEXTPARAMS);
    }
    win::RECT below = *call.Rect;
    below.top += CutOffset;
    below.bottom += CutOffset;
    sys::DrawTextExW(job.DC, const_cast<win::LPWSTR>(call.Text), call.Count, &below,
                     (call.Flags | win::DT_MODIFYSTRING) & ~(win::DT_VCENTER | win::DT_BOTTOM | DT_ALPHAGLOW),
                     call.Count > 0 ? &job.CutParams : nullptr);
    // The text is cut now; the drawings that follow draw it as it is.
    call.Flags &= ~win::DT_MODIFYSTRING;
    if (call.Count > 0) {
        call.Count = static_cast<int>(job.CutParams.uiLengthDrawn);
        if (call.Params)
            call.Params->uiLengthDrawn = job.CutParams.uiLengthDrawn;
    }
}

// DrawTextW and DrawTextExW: the measured text placed in the rectangle.
void PlaceDrawText(TTextJob& job) {
    TAlphaTextCall& call = job.Call;
    const win::RECT rect = *call.Rect;
    job.TextRect = rect;
    if (!(call.Flags & DrawTextPlaced))
        return;
    const win::UINT ellipsis = win::DT_END_ELLIPSIS | win::DT_PATH_ELLIPSIS;
    if ((call.Flags & ellipsis) && (call.Flags & win::DT_WORDBREAK))
        CutDrawText(job);
    win::UINT measure = (call.Flags & ~(win::DT_VCENTER | win::DT_BOTTOM)) | win::DT_CALCRECT;
    if (measure & win::DT_SINGLELINE)
        measure &= ~win::DT_MODIFYSTRING;
    TAlphaTextCall measuring = call;
    win::RECT measured = rect;
    measuring.Rect = &measured;
    measuring.Flags = measure;
    measuring.System(job.DC);
    const int mh = measured.bottom - measured.top;
    const int mw = measured.right - measured.left;
    win::RECT& r = job.TextRect;
    const bool single = call.Flags & win::DT_SINGLELINE;
    if (single && (call.Flags & win::DT_VCENTER)) {
        r.top = rect.top + (rect.bottom - rect.top) / 2 - mh / 2;
        r.bottom = r.top + mh;
    } else if (single && (call.Flags & win::DT_BOTTOM)) {
        r.bottom = rect.bottom;
        r.top = r.bottom - mh;
    } else {
        r.bottom = measured.bottom;
    }
    if (call.Flags & win::DT_CENTER) {
        r.left = rect.left + (rect.right - rect.left) / 2 - mw / 2;
        r.right = r.left + mw;
    } else if (call.Flags & win::DT_RIGHT) {
        r.right = rect.right;
        r.left = r.right - mw;
    } else {
        r.right = measured.right;
    }
}

bool ClipsToRect(const TAlphaTextCall& call) {
    if (!call.Rect)
        return false;
    if (call.IsDrawText())
        return !(call.Flags & win::DT_NOCLIP);
    return call.Kind == TAlphaTextCall::tkExtTextOut && (call.Flags & win::ETO_CLIPPED);
}

bool AntialiasedFont(win::HDC dc) {
    win::LOGFONTW lf{};
    win::HGDIOBJ font = win::GetCurrentObject(dc, win::OBJ_FONT);
    return font && win::GetObjectW(font, sizeof lf, &lf) == sizeof lf &&
           lf.lfQuality == win::ANTIALIASED_QUALITY;
}

// ExtTextOutW's ETO_OPAQUE fills its rectangle whatever the mode.
bool FillsRect(const TAlphaTextCall& call) {
    return call.Kind == TAlphaTextCall::tkExtTextOut && call.Rect && (call.Flags & win::ETO_OPAQUE);
}

// What an opaque background covers: ETO_OPAQUE's rectangle, else the text
// cell (within the rectangle when clipping applies).
win::RECT BackgroundArea(const TTextJob& job) {
    if (FillsRect(job.Call))
        return *job.Call.Rect;
    return ClipsToRect(job.Call) ? IntersectRects(*job.Call.Rect, job.TextRect) : job.TextRect;
}

// Opaque text on an opaque background: the system fills the background
// and draws; only that area is made opaque, so nothing else changes.
int DrawOpaqueBackground(TTextJob& job, win::COLORREF bk, win::COLORREF text, int mode) {
    win::HDC dc = job.DC;
    win::SetBkColor(dc, bk & 0x00FFFFFFu);
    win::SetTextColor(dc, text & 0x00FFFFFFu);
    const win::RECT filled = BackgroundArea(job);
    if (ClipsToRect(job.Call) && !FillsRect(job.Call)) {
        if (!IsEmptyRect(filled))
            GdiDirect().BitBlt(dc, filled.left, filled.top, filled.right - filled.left,
                               filled.bottom - filled.top, nullptr, 0, 0, win::PATCOPY);
        win::SetBkMode(dc, win::TRANSPARENT);
    }
    const int result = job.DrawClipped(filled);
    if (!IsEmptyRect(filled))
        MakeAlphaOpaque(dc, filled.left, filled.top, filled.right - filled.left, filled.bottom - filled.top,
                        mofForce);
    win::SetTextColor(dc, text);
    win::SetBkColor(dc, bk);
    win::SetBkMode(dc, mode);
    return result;
}

// The glow: every pixel the text touches black and opaque, the rest
// transparent, blurred. The system touches the same pixels whatever the
// text colour, so the black drawing over white that gives the coverage
// gives the glow too: no pixel of it is $FFFFFFFF. Its colour channels
// stay zero, so only its alpha is blurred, as a plane of w x h; the
// scratch's padding, where the blurred glow would spread, is transparent.
class TGlowMask {
public:
    TGlowMask(int w, int h) : FW(w), FH(h), FAlpha(std::size_t(w) * std::size_t(h)) {}
    [[nodiscard]] std::uint8_t* Row(int y) { return FAlpha.data() + std::size_t(y) * std::size_t(FW); }
    void Mark(std::uint8_t* row, int x, std::uint32_t overWhite) const {
        row[x] = overWhite == 0xFFFFFFFFu ? 0 : 255;
    }
    // Blurs the mask into the glow scratch.
    void BlurInto(const TScratch& glow) {
        GaussBlurPlane(FAlpha.data(), FW, FW, FH, 2);
        for (int y = 0; y < glow.Height(); ++y) {
            std::uint32_t* out = glow.Row(y);
            int x = 0;
            if (y < FH) {
                const std::uint8_t* alpha = Row(y);
                for (; x < FW; ++x)
                    out[x] = std::uint32_t(alpha[x]) << 24;
            }
            std::fill(out + x, out + glow.Width(), 0u);
        }
    }

private:
    int FW, FH;
    std::vector<std::uint8_t> FAlpha;
};

// The glow of the direct case, which draws no coverage: the text drawn
// over white, read back, the box left as drawn (the caller restores it).
bool MakeGlow(const TTextJob& job, const TScratch& scratch, const TScratch& glow) {
    win::HDC dc = job.DC;
    const win::RECT& b = job.Box;
    const int w = b.right - b.left;
    const int h = b.bottom - b.top;
    GdiDirect().BitBlt(dc, b.left, b.top, w, h, nullptr, 0, 0, win::WHITENESS);
    if (!job.Draw() || !scratch.CopyFrom(dc, b.left, b.top))
        return false;
    TGlowMask mask(w, h);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* text = scratch.Row(y);
        std::uint8_t* row = mask.Row(y);
        for (int x = 0; x < w; ++x)
            mask.Mark(row, x, text[x]);
    }
    mask.BlurInto(glow);
    return true;
}

void DrawGlow(const TTextJob& job, const TScratch* glow, std::uint8_t ta) {
    if (glow)
        glow->DrawOnto(job.DC, job.Box.left, job.Box.top + 1, ta);
}

bool AllOpaque(const TScratch& s) {
    for (int y = 0; y < s.Height(); ++y) {
        const std::uint32_t* row = s.Row(y);
        for (int x = 0; x < s.Width(); ++x)
            if ((row[x] >> 24) != 255)
                return false;
    }
    return true;
}

// Black text drawn over white, read back as coverage: each pixel becomes
// the text colour premultiplied at alpha = TA x coverage, one table entry
// per darkness. With a glow, the glow's pixels are marked in the same pass.
void BuildTextPixels(const TScratch& a, win::COLORREF text, std::uint8_t ta, bool antialiased,
                     TGlowMask* glow) {
    std::array<std::uint32_t, 256> byDarkness{};
    for (std::uint32_t d = 0; d < 256; ++d)
        byDarkness[d] =
            PremultipliedPixel(text, static_cast<std::uint8_t>(pixel::MulDivRound255(ta, 255 - d)));
    std::array<std::uint8_t, 256> squared{};
    for (std::uint32_t r = 0; r < 256; ++r)
        squared[r] = static_cast<std::uint8_t>(pixel::MulDivRound255(r, r));
    for (int y = 0; y < a.Height(); ++y) {
        std::uint32_t* row = a.Row(y);
        std::uint8_t* glowRow = glow ? glow->Row(y) : nullptr;
        for (int x = 0; x < a.Width(); ++x) {
            const std::uint32_t p = row[x];
            if (glowRow)
                glow->Mark(glowRow, x, p);
            if (p == 0xFFFFFFFFu) {
                row[x] = 0;
                continue;
            }
            const std::uint32_t r = pixel::Channel(p, 16);
            row[x] =
                byDarkness[antialiased ? squared[r]
                                       : pixel::GreyOfRgb(r, pixel::Channel(p, 8), pixel::Channel(p, 0))];
        }
    }
}

int DrawTextLayers(TTextJob& job) {
    win::HDC dc = job.DC;
    const win::RECT& b = job.Box;
    const int w = b.right - b.left;
    const int h = b.bottom - b.top;
    const win::COLORREF text = win::GetTextColor(dc);
    const std::uint8_t ta = AlphaOfColor(text);
    const bool antialiased = AntialiasedFont(dc);
    const bool wantsGlow = (job.Call.Flags & DT_ALPHAGLOW) != 0;
    TScratch a(w, h);
    TScratch under(w, h);
    TScratch glow(wantsGlow ? w + GlowPadding : 0, wantsGlow ? h + GlowPadding : 0);
    if (!a || !under || (wantsGlow && !glow) || !under.CopyFrom(dc, b.left, b.top))
        return 0;
    const TScratch* glowLayer = wantsGlow ? &glow : nullptr;
    if (!antialiased && ta == 255 && AllOpaque(under)) {
        if (wantsGlow) {
            const bool made = MakeGlow(job, a, glow);
            under.CopyTo(dc, b.left, b.top);
            if (!made)
                return 0;
        }
        DrawGlow(job, glowLayer, ta);
        const int result = job.Draw();
        MakeAlphaOpaque(dc, b.left, b.top, w, h, mofForce);
        return result;
    }
    GdiDirect().BitBlt(dc, b.left, b.top, w, h, nullptr, 0, 0, win::WHITENESS);
    win::SetTextColor(dc, 0);
    const int result = job.Draw();
    win::SetTextColor(dc, text);
    if (result)
        a.CopyFrom(dc, b.left, b.top);
    under.CopyTo(dc, b.left, b.top);
    if (!result)
        return 0;
    if (wantsGlow) {
        TGlowMask mask(w, h);
        BuildTextPixels(a, text, ta, antialiased, &mask);
        mask.BlurInto(glow);
    } else {
        BuildTextPixels(a, text, ta, antialiased, nullptr);
    }
    DrawGlow(job, glowLayer, ta);
    a.DrawOnto(dc, b.left, b.top, 255);
    return result;
}

} // namespace

int TAlphaTextCall::System(win::HDC dc) const {
    switch (Kind) {
    case tkTextOut:
        return sys::TextOutW(dc, X, Y, Text, Count);
    case tkExtTextOut:
        return sys::ExtTextOutW(dc, X, Y, Flags, Rect, Text, static_cast<win::UINT>(Count), Dx);
    case tkDrawText:
        return sys::DrawTextW(dc, Text, Count, Rect, Flags);
    case tkDrawTextEx:
        return sys::DrawTextExW(dc, const_cast<win::LPWSTR>(Text), Count, Rect, Flags, Params);
    }
    return 0;
}

bool InsideAlphaTextOut() noexcept {
    return InsideText;
}

int AlphaTextOut(win::HDC dc, const TAlphaTextCall& call) {
    win::TEXTMETRICW tm{};
    win::RECT clip{};
    if (!win::GetTextMetricsW(dc, &tm) || !ReadClipBox(dc, clip))
        return 0;
    const int leading = tm.tmExternalLeading == 0 ? 1 : tm.tmExternalLeading;
    const int marginX = tm.tmAveCharWidth / 2 + 5;
    const int marginY = leading + 5;
    TTextJob job{dc, call};
    if (call.IsDrawText())
        PlaceDrawText(job);
    else if (!PlaceTextOut(job))
        return 0;
    job.Box = {job.TextRect.left - marginX, job.TextRect.top - marginY, job.TextRect.right + marginX,
               job.TextRect.bottom + marginY};
    job.Box.right = std::max(job.Box.right, job.Box.left);
    job.Box.bottom = std::max(job.Box.bottom, job.Box.top);

    const win::COLORREF bk = win::GetBkColor(dc);
    const win::COLORREF text = win::GetTextColor(dc);
    const int mode = win::GetBkMode(dc);
    const bool opaqueMode = mode == win::OPAQUE;
    if (opaqueMode || FillsRect(job.Call)) {
        if (bk != ColorNone && IsOpaqueColor(bk) && IsOpaqueColor(text))
            return DrawOpaqueBackground(job, bk, text, mode);
        const win::RECT area = BackgroundArea(job);
        if (bk != ColorNone && !IsEmptyRect(area))
            BlendColorOver(dc, area, bk, AlphaOfColor(bk));
        // The background is drawn: the system draws the text alone.
        job.Call.Flags &= FillsRect(job.Call) ? ~win::ETO_OPAQUE : ~0u;
        win::SetBkMode(dc, win::TRANSPARENT);
    }
    job.Box = IntersectRects(job.Box, clip);
    int result = 0;
    if (!IsEmptyRect(job.Box))
        result = DrawTextLayers(job);
    win::SetBkMode(dc, mode);
    return result;
}

// --- the replacements

namespace alphahook {

win::BOOL TextOutW(win::HDC dc, int x, int y, win::LPCWSTR text, int count) {
    if (InsideText || !TextQualifies(text, count) || !IsAlphaDC(dc))
        return sys::TextOutW(dc, x, y, text, count);
    TAlphaTextCall call;
    call.Kind = TAlphaTextCall::tkTextOut;
    call.X = x;
    call.Y = y;
    call.Text = text;
    call.Count = count;
    return AlphaTextOut(dc, call);
}

win::BOOL ExtTextOutW(win::HDC dc, int x, int y, win::UINT options, const win::RECT* rect, win::LPCWSTR text,
                      win::UINT count, const win::INT* dx) {
    const int n = static_cast<int>(count);
    if (InsideText || !TextQualifies(text, n) || !RectQualifies(dc, rect, options & win::ETO_CLIPPED) ||
        !IsAlphaDC(dc))
        return sys::ExtTextOutW(dc, x, y, options, rect, text, count, dx);
    TAlphaTextCall call;
    call.Kind = TAlphaTextCall::tkExtTextOut;
    call.X = x;
    call.Y = y;
    call.Text = text;
    call.Count = n;
    call.Rect = const_cast<win::RECT*>(rect);
    call.Flags = options;
    call.Dx = dx;
    return AlphaTextOut(dc, call);
}

namespace {

// A DrawText call: X and Y are the rectangle's top-left corner.
TAlphaTextCall DrawTextCallOf(TAlphaTextCall::TKind kind, win::LPCWSTR text, int count, win::LPRECT rect,
                              win::UINT format) {
    TAlphaTextCall call;
    call.Kind = kind;
    call.X = rect->left;
    call.Y = rect->top;
    call.Text = text;
    call.Count = count;
    call.Rect = rect;
    call.Flags = format;
    return call;
}

int DrawTextCall(win::HDC dc, TAlphaTextCall& call) {
    if (InsideText || !TextQualifies(call.Text, call.Count) ||
        !RectQualifies(dc, call.Rect, !(call.Flags & win::DT_NOCLIP)) || (call.Flags & win::DT_CALCRECT) ||
        !IsAlphaDC(dc))
        return call.System(dc);
    return AlphaTextOut(dc, call);
}

} // namespace

int DrawTextW(win::HDC dc, win::LPCWSTR text, int count, win::LPRECT rect, win::UINT format) {
    if (!rect)
        return sys::DrawTextW(dc, text, count, rect, format);
    TAlphaTextCall call = DrawTextCallOf(TAlphaTextCall::tkDrawText, text, count, rect, format);
    return DrawTextCall(dc, call);
}

int DrawTextExW(win::HDC dc, win::LPWSTR text, int count, win::LPRECT rect, win::UINT format,
                win::DRAWTEXTPARAMS* params) {
    if (!rect)
        return sys::DrawTextExW(dc, text, count, rect, format, params);
    TAlphaTextCall call = DrawTextCallOf(TAlphaTextCall::tkDrawTextEx, text, count, rect, format);
    call.Params = params;
    return DrawTextCall(dc, call);
}

} // namespace alphahook

} // namespace skin
