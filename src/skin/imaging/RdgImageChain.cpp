// The RDG image's links: resolving names, taking over a linked RDG image's
// values, following the chain to its PNG image, and what the chain gives
// (size, transparency, pixels, a copy as a PNG image or a bitmap).

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/RdgImage.h"
#include "skin/imaging/RdgNameResolver.h"

#include <algorithm>
#include <cstring>

namespace skin {

namespace {

// A rectangle with all four edges zero counts as no clip, so the chain walks keep looking further
// along for one.
bool ClipSet(const vcl::TRect& clip) noexcept {
    return clip.left != 0 || clip.top != 0 || clip.right != 0 || clip.bottom != 0;
}

} // namespace

// Field must be FImgLnk or FPlayImgLnk, because the other link is picked by comparing addresses.
// The cache is cleared because the root of the chain may change.
void TRdgImage::SetLink(TRdGraphic*& Field, TRdGraphic* Value) {
    if (Field == Value)
        return;
    TRdGraphic* old = Field;
    Field = Value;
    TRdGraphic* other = &Field == &FImgLnk ? FPlayImgLnk : FImgLnk;
    // The image stays in a picture's list while either link holds it.
    if (old && old != other)
        old->UnlinkImage(this);
    if (Value)
        Value->LinkImage(this);
    ClearCache();
}

void TRdgImage::DropLinkTo(TRdGraphic* Graphic) {
    // Graphic is going and empties its list itself.
    bool dropped = false;
    // Both links are checked because the play link and the image link can hold the same graphic.
    for (TRdGraphic** link : {&FPlayImgLnk, &FImgLnk})
        if (*link == Graphic) {
            *link = nullptr;
            dropped = true;
        }
    if (dropped)
        NotifyChanged(nmKeepToo, nullptr);
}

// Resolved lazily, and only while no link is held. A name that resolves to this image itself is
// left unlinked, so the chain cannot point straight back at its start.
void TRdgImage::ResolveImgLnk() {
    if (FImgLnk || FImgName.empty())
        return;
    TRdGraphic* graphic = ResolveRdgName(FImgName);
    SetLink(FImgLnk, graphic == this ? nullptr : graphic);
    // An RDG target hands over its settings at once, which may replace the play pattern and steps
    // that ResolvePlayLnk reads.
    if (auto* linked = rtl::ObjectCast<TRdgImage>(FImgLnk))
        TakeOverValues(linked);
}

void TRdgImage::ResolvePlayLnk() {
    if (FPlayImgLnk)
        return;
    // Without compiled steps, the play index is itself the frame number. With steps it names a
    // step, and RdgFrameAt maps it to the value of the nearest frame step.
    std::int32_t frame = FPlayIndex;
    if (!FPlaySteps.empty() && !RdgFrameAt(FPlaySteps, FPlayIndex, frame))
        return;
    rtl::String name;
    // An invalid pattern or a failed format leaves the play link empty, and NextLink then falls
    // back to the image link.
    if (!FormatRdgFrameName(FPlayImgName_Base, frame, name))
        return;
    TRdGraphic* graphic = ResolveRdgName(name);
    SetLink(FPlayImgLnk, graphic == this ? nullptr : graphic);
}

TRdGraphic* TRdgImage::NextLink() {
    // The image link goes first because taking over its values can change the play pattern and
    // steps read below.
    ResolveImgLnk();
    if (FTakeOverPending) {
        FTakeOverPending = false;
        if (auto* linked = rtl::ObjectCast<TRdgImage>(FImgLnk))
            TakeOverValues(linked);
    }
    // While animating (a pattern is set and the index is not negative), the current frame's
    // picture wins over the image link.
    if (!FPlayImgName_Base.empty() && FPlayIndex >= 0) {
        ResolvePlayLnk();
        if (FPlayImgLnk)
            return FPlayImgLnk;
    }
    return FImgLnk;
}

void TRdgImage::TakeOverValues(TRdgImage* Linked) {
    // Every named value of the linked image is copied except imgname. A trailing "!" is stripped
    // from the name, so "alpha!" is stored as "alpha".
    for (int i = 0; i < Linked->FValues.Count(); ++i) {
        rtl::String name = Linked->FValues.Names(i);
        if (name.ends_with(u'!'))
            name.pop_back();
        if (!name.empty() && !rtl::SameText(name, u"imgname"))
            FValues.SetValueForce(name, Linked->FValues.ValueFromIndex(i));
    }
    if (FSmoothFilter == psfDefault)
        FSmoothFilter = Linked->FSmoothFilter;
    if (!FImgOptCustom)
        Linked->FImgOpt.AssignTo(&FImgOpt);
    // Alpha is taken even when custom if this image's own value is still -1, which RootPngLnk
    // treats as unset.
    if (!FImgAlphaCustom || FAlphaBlendValue == -1)
        FAlphaBlendValue = Linked->FAlphaBlendValue;
    if (!FSrcClipCustom)
        FSrcClip = Linked->FSrcClip;
    if (!FDurationCustom)
        FDuration = Linked->FDuration;
    // Animation is copied only from a linked image that has a play pattern and differs from this
    // one. The index is clamped to 0..max(0, FPlayLast), so with FPlayLast 5 an index of -1
    // becomes 0 and 9 becomes 5. The play link is then cleared so that it resolves again.
    if (!Linked->FPlayImgName_Base.empty() &&
        (Linked->FPlayImgName_Base != FPlayImgName_Base || Linked->FPlaySteps != FPlaySteps)) {
        FPlaySteps = Linked->FPlaySteps;
        FPlayFirst = Linked->FPlayFirst;
        FPlayLast = Linked->FPlayLast;
        FPlayImgName_Base = Linked->FPlayImgName_Base;
        FPlayScript = Linked->FPlayScript;
        FPlayIndex = std::clamp(FPlayIndex, 0, std::max(0, FPlayLast));
        FValues.SetValueForce(u"PlayImgName", FPlayImgName_Base);
        FValues.SetValueForce(u"PlayScript", FPlayScript);
        SetLink(FPlayImgLnk, nullptr);
    }
    ClearCache();
}

TPngImage* TRdgImage::RootPngLnk(vcl::TRect& AbsClip, int& Alpha) {
    // The result stays cached until ClearCache runs, which SetLink and TakeOverValues both call.
    if (!FCacheValid) {
        vcl::TRect clip{};
        int alpha = -1;
        TRdGraphic* graphic = this;
        int depth = 0;
        // The nearest image with a clip sets the clip, and the nearest one with an alpha other
        // than -1 sets the alpha. The walk ends at the first graphic that is not an RDG image.
        for (auto* image = this; image; image = rtl::ObjectCast<TRdgImage>(graphic)) {
            // Past MaxChainDepth images, a cycle or an overlong chain yields no root at all.
            if (++depth > MaxChainDepth) {
                graphic = nullptr;
                break;
            }
            // Following the link first takes over a changed linked image's values.
            graphic = image->NextLink();
            if (!ClipSet(clip))
                clip = image->FSrcClip;
            if (alpha == -1)
                alpha = image->FAlphaBlendValue;
        }
        lastRootPngLnk = rtl::ObjectCast<TPngImage>(graphic);
        if (lastRootPngLnk) {
            // Without any clip the whole PNG is used, so a 64×32 PNG gives the clip (0,0,64,32).
            // Without any alpha, the PNG's own blend value applies.
            lastRootAbsClip =
                ClipSet(clip) ? clip : vcl::Rect(0, 0, lastRootPngLnk->Width(), lastRootPngLnk->Height());
            lastRootAbsAlpha = alpha == -1 ? lastRootPngLnk->AlphaBlendValue() : alpha;
        }
        FCacheValid = true;
    }
    AbsClip = lastRootAbsClip;
    Alpha = lastRootAbsAlpha;
    return lastRootPngLnk;
}

int TRdgImage::ChainAlpha() {
    // DrawOption sets FAlphaOverride while the nine-slice pieces are drawn, so the pieces see that
    // draw's alpha instead of the chain's.
    if (FAlphaOverride >= 0)
        return FAlphaOverride;
    vcl::TRect clip{};
    int alpha = 255;
    return RootPngLnk(clip, alpha) ? alpha : 255;
}

bool TRdgImage::ChainGray() {
    vcl::TRect clip{};
    int alpha = 0;
    TPngImage* png = RootPngLnk(clip, alpha);
    return png && png->GrayMode();
}

// --- what the chain gives

vcl::TPoint TRdgImage::ChainSize() {
    TRdGraphic* graphic = this;
    // The size comes from the first clip found along the chain; for example, a clip of
    // (10,20,42,52) gives 32×32. Without a clip it comes from the graphic the chain ends at. An
    // inverted clip gives 0 rather than a negative size, and reaching MaxChainDepth gives 0×0.
    for (int depth = 0; auto* image = rtl::ObjectCast<TRdgImage>(graphic); ++depth) {
        if (depth >= MaxChainDepth)
            return {0, 0};
        graphic = image->NextLink();
        if (ClipSet(image->FSrcClip))
            return {std::max(0, image->FSrcClip.right - image->FSrcClip.left),
                    std::max(0, image->FSrcClip.bottom - image->FSrcClip.top)};
    }
    return graphic ? vcl::TPoint{graphic->Width(), graphic->Height()} : vcl::TPoint{0, 0};
}

// Returns the graphic the chain ends at after all RDG links are followed. It is nullptr when a
// link is unresolved or the depth limit is reached.
TRdGraphic* TRdgImage::FirstNonRdg() {
    TRdGraphic* graphic = this;
    for (int depth = 0; auto* image = rtl::ObjectCast<TRdgImage>(graphic); ++depth) {
        if (depth >= MaxChainDepth)
            return nullptr;
        graphic = image->NextLink();
    }
    return graphic;
}

bool TRdgImage::GetEmpty() {
    // Emptiness is judged without resolving anything, from the name and the image link alone.
    return FImgName.empty() && !FImgLnk;
}

int TRdgImage::GetWidth() {
    return ChainSize().x;
}

int TRdgImage::GetHeight() {
    return ChainSize().y;
}

bool TRdgImage::GetTransparent() {
    TRdGraphic* graphic = FirstNonRdg();
    // With nothing at the end of the chain, the image counts as transparent.
    return graphic ? graphic->Transparent() : true;
}

bool TRdgImage::GetSupportsPartialTransparency() {
    TRdGraphic* graphic = FirstNonRdg();
    return graphic && graphic->SupportsPartialTransparency();
}

// --- pixels of the clipped area

namespace {

// A row of the clip: into the image's row when the clip lies inside it
// horizontally, else the part inside copied into buffer, zero-padded.
std::uint8_t* ClippedRow(std::uint8_t* row, const vcl::TRect& clip, int imageWidth, int bytes,
                         std::vector<std::uint8_t>& buffer, std::size_t bufferSize) {
    // When the clip fits horizontally, the result points into the image row. Otherwise it is the
    // buffer, which stays valid until the next call reassigns it. For example, clip.left -2,
    // clip.right 6, a 4-pixel row and 4 bytes per pixel copy 16 bytes to offset 8 of a zeroed
    // buffer.
    if (clip.left >= 0 && clip.right <= imageWidth)
        return row + std::ptrdiff_t(clip.left) * bytes;
    buffer.assign(bufferSize, 0);
    const int first = std::max(0, clip.left);
    const int end = std::min(imageWidth, clip.right);
    if (first < end)
        std::memcpy(buffer.data() + std::ptrdiff_t(first - clip.left) * bytes,
                    row + std::ptrdiff_t(first) * bytes, std::size_t(end - first) * std::size_t(bytes));
    return buffer.data();
}

} // namespace

TPngImage* TRdgImage::ClipRowImage(int LineIndex, vcl::TRect& Clip, int& Y) {
    int alpha = 0;
    TPngImage* png = RootPngLnk(Clip, alpha);
    // LineIndex counts from the clip's top. An empty clip, a missing header or a line outside the
    // clip height gives no row.
    if (!png || !png->HeaderOrNull() || Clip.right <= Clip.left || LineIndex < 0 ||
        LineIndex >= Clip.bottom - Clip.top)
        return nullptr;
    Y = Clip.top + LineIndex;
    // Rows of the clip that lie above or below the PNG are not padded the way columns are; they
    // give nullptr.
    return Y >= 0 && Y < png->Height() ? png : nullptr;
}

void* TRdgImage::GetScanline(int LineIndex) {
    vcl::TRect clip{};
    int y = 0;
    TPngImage* png = ClipRowImage(LineIndex, clip, y);
    // Below 8 bits per pixel, BitCount / 8 would be zero bytes per pixel, so no row is given.
    if (!png || png->Header()->BitCount() < 8)
        return nullptr;
    const int width = clip.right - clip.left;
    // The buffer size is width times 4, which is enough for the widest pixel whatever the bytes
    // per pixel.
    return ClippedRow(static_cast<std::uint8_t*>(png->Scanline(y)), clip, png->Width(),
                      png->Header()->BitCount() / 8, FTmpScanLine, std::size_t(width) * 4);
}

std::uint8_t* TRdgImage::GetAlphaScanline(int LineIndex) {
    vcl::TRect clip{};
    int y = 0;
    TPngImage* png = ClipRowImage(LineIndex, clip, y);
    std::uint8_t* row = png ? png->AlphaScanline(y) : nullptr;
    if (!row)
        return nullptr;
    return ClippedRow(row, clip, png->Width(), 1, FTmpAlphaLine, std::size_t(clip.right - clip.left));
}

vcl::TColor TRdgImage::GetPixels(int X, int Y) {
    vcl::TRect clip{};
    int alpha = 0;
    TPngImage* png = RootPngLnk(clip, alpha);
    // X and Y are relative to the clip, and reads outside it give 0.
    if (!png || X < 0 || Y < 0 || X >= clip.right - clip.left || Y >= clip.bottom - clip.top)
        return 0;
    return png->GetPixels(clip.left + X, clip.top + Y);
}

void TRdgImage::SetPixels(int X, int Y, vcl::TColor Value) {
    vcl::TRect clip{};
    int alpha = 0;
    TPngImage* png = RootPngLnk(clip, alpha);
    // Writes land in the root PNG itself, at the clip's offset; writes outside the clip do
    // nothing.
    if (png && X >= 0 && Y >= 0 && X < clip.right - clip.left && Y < clip.bottom - clip.top)
        png->SetPixels(clip.left + X, clip.top + Y, Value);
}

// --- copies

bool TRdgImage::AssignToPng(TPngImage* Dest) {
    vcl::TRect clip{};
    int alpha = 255;
    TPngImage* png = RootPngLnk(clip, alpha);
    const int width = Width();
    const int height = Height();
    // With no usable root, Dest is emptied and true is still returned; every path here returns
    // true.
    if (!png || !png->HeaderOrNull() || width <= 0 || height <= 0) {
        Dest->Assign(nullptr);
        return true;
    }
    const int bits = png->Header()->BitCount();
    // 8-, 24- and 32-bit PNGs are copied whole, then resized to width×height with the clip's
    // corner passed as the offset whenever size or position differ.
    if (bits == 8 || bits == 24 || bits == 32) {
        Dest->Assign(png);
        if (Dest->Width() != width || Dest->Height() != height || clip.left != 0 || clip.top != 0)
            Dest->Resize(width, height, 0, true, clip.left, clip.top);
    } else {
        // Other storages are drawn into a premultiplied 32-bit image.
        Dest->MakeBlank(COLOR_RGBALPHA, 8, width, height, false, true);
        Dest->AlphaMode = pamPremultiplied;
        png->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, width, height, clip.left, clip.top, width, height,
                      255, false, psfDefault, Dest);
    }
    // The blend value is the chain's, clamped to 0..255, while the smoothing filter is this
    // image's own.
    Dest->SetAlphaBlendValue(static_cast<std::uint8_t>(std::clamp(alpha, 0, 255)));
    Dest->SetSmoothFilter(FSmoothFilter);
    Dest->EnsureRdPngChunk();
    return true;
}

void TRdgImage::AssignTo(rtl::TPersistent* Dest) {
    if (auto* png = rtl::ObjectCast<TPngImage>(Dest)) {
        png->Assign(this);
        return;
    }
    auto* bitmap = rtl::ObjectCast<vcl::TBitmap>(Dest);
    if (!bitmap) {
        inherited::AssignTo(Dest);
        return;
    }
    TRdGraphic* root = FirstNonRdg();
    if (!root || root->Empty()) {
        bitmap->SetSize(0, 0);
        return;
    }
    // A root with partial transparency gives a 32-bit bitmap with defined alpha that is filled
    // with black before drawing. Other roots give a 24-bit bitmap.
    const bool partial = root->SupportsPartialTransparency();
    bitmap->SetPixelFormat(partial ? vcl::pf32bit : vcl::pf24bit);
    if (partial)
        bitmap->SetAlphaFormat(vcl::afDefined);
    bitmap->SetSize(Width(), Height());
    bitmap->SetPalette(root->Palette());
    const vcl::TRect rect = vcl::Rect(0, 0, Width(), Height());
    if (partial) {
        bitmap->Canvas()->Brush()->SetColor(vcl::clBlack);
        bitmap->Canvas()->FillRect(rect);
    }
    Draw(bitmap->Canvas(), rect);
}

} // namespace skin
