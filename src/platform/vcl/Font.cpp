/*
 * TFont holds a font description and only builds the GDI font when Handle is asked for. Setters
 * that change the description call DescriptionChanged, which drops the handle so the next Handle
 * call creates a fresh one. A colour change only notifies listeners. SetHandle goes the other way,
 * reading an existing font's LOGFONT back into the fields and taking that handle as its own. Every
 * handle swap goes through ReplaceHandle, which notifies before it deletes the old font.
 */
#include "platform/vcl/Font.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Charsets.h"
#include "platform/vcl/Colors.h"
#include "platform/win/gdi/Gdi.h"

#include <algorithm>

namespace vcl {

RTL_IMPLEMENT_CLASS(TFont)

RTL_PUBLISHED(TFont) {
    Property(u"Charset", &TFont::Charset, &TFont::SetCharset).Type(CharsetTypeInfo());
    Property(u"Color", &TFont::Color, &TFont::SetColor).Type(ColorTypeInfo());
    Property(u"Height", &TFont::Height, &TFont::SetHeight);
    Property(u"Name", &TFont::Name, &TFont::SetName);
    Property(u"Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0);
    Property(u"Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
    Property(u"Size", &TFont::Size, &TFont::SetSize).Stored(false);
    Property(u"Style", &TFont::Style, &TFont::SetStyle);
}

namespace {

constexpr win::BYTE OUT_DEFAULT_PRECIS = 0;
constexpr win::BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr win::BYTE DEFAULT_PITCH = 0;
constexpr win::BYTE FIXED_PITCH = 1;
constexpr win::BYTE VARIABLE_PITCH = 2;

// fpDefault and any other value give DEFAULT_PITCH.
win::BYTE PitchByte(TFontPitch pitch) {
    switch (pitch) {
    case fpFixed:
        return FIXED_PITCH;
    case fpVariable:
        return VARIABLE_PITCH;
    default:
        return DEFAULT_PITCH;
    }
}

TFontPitch PitchOf(win::BYTE pitchAndFamily) {
    // The pitch is kept in the low two bits and the family in the bits above, so masking with 3
    // keeps only the pitch: 0x22 gives 2, which is fpVariable.
    switch (pitchAndFamily & 3) {
    case FIXED_PITCH:
        return fpFixed;
    case VARIABLE_PITCH:
        return fpVariable;
    default:
        return fpDefault;
    }
}

} // namespace

TFont::TFont() = default;

// The font owns its handle, whether it was created by Handle or taken by SetHandle.
TFont::~TFont() {
    if (FHandle)
        win::DeleteObject(FHandle);
}

void TFont::Assign(rtl::TPersistent* source) {
    auto* font = rtl::ObjectCast<TFont>(source);
    if (!font) {
        inherited::Assign(source);
        return;
    }
    // Assigning a font to itself returns here; any other font is copied under the lock and then
    // notifies once. PixelsPerInch is copied too, so Size reads the same on both.
    if (font == this)
        return;
    TGraphicsObjectLock lock(*this);
    FColor = font->FColor;
    FHeight = font->FHeight;
    FName = font->FName;
    FStyle = font->FStyle;
    FPitch = font->FPitch;
    FCharset = font->FCharset;
    FOrientation = font->FOrientation;
    FPixelsPerInch = font->FPixelsPerInch;
    DescriptionChanged();
}

win::LOGFONTW TFont::LogFont() const {
    win::LOGFONTW lf{};
    lf.lfHeight = FHeight;
    lf.lfEscapement = FOrientation;
    lf.lfOrientation = FOrientation;
    // Any style without fsBold is given normal weight. lfEscapement and lfOrientation both take
    // Orientation.
    lf.lfWeight = FStyle.Contains(fsBold) ? win::FW_BOLD : win::FW_NORMAL;
    lf.lfItalic = FStyle.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = FStyle.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = FCharset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = win::DEFAULT_QUALITY;
    lf.lfPitchAndFamily = PitchByte(FPitch);
    // The name is cut to LF_FACESIZE - 1 characters; because lf starts zeroed, the face name
    // always ends in a null.
    const std::size_t length = std::min<std::size_t>(FName.size(), win::LF_FACESIZE - 1);
    std::copy_n(FName.data(), length, lf.lfFaceName);
    return lf;
}

win::HFONT TFont::Handle() {
    TGraphicsObjectLock lock(*this);
    // A failed CreateFontIndirectW leaves FHandle null, so the next call tries again.
    if (!FHandle) {
        const win::LOGFONTW lf = LogFont();
        FHandle = win::CreateFontIndirectW(&lf);
    }
    return FHandle;
}

void TFont::SetHandle(win::HFONT value) {
    TGraphicsObjectLock lock(*this);
    if (value == FHandle)
        return;
    win::LOGFONTW lf{};
    // The fields are only updated when GetObjectW fills a whole LOGFONT; for a null handle or a
    // short read they stay as they were and only the handle changes. Colour and PixelsPerInch are
    // never read from the handle.
    if (value && win::GetObjectW(value, sizeof lf, &lf) == sizeof lf) {
        FHeight = lf.lfHeight;
        FOrientation = lf.lfEscapement;
        FStyle = {};
        // Only a weight of FW_BOLD (700) or more counts as bold, so 600 does not.
        if (lf.lfWeight >= win::FW_BOLD)
            FStyle.Include(fsBold);
        if (lf.lfItalic)
            FStyle.Include(fsItalic);
        if (lf.lfUnderline)
            FStyle.Include(fsUnderline);
        if (lf.lfStrikeOut)
            FStyle.Include(fsStrikeOut);
        FCharset = lf.lfCharSet;
        FPitch = PitchOf(lf.lfPitchAndFamily);
        win::WCHAR* end = std::find(lf.lfFaceName, lf.lfFaceName + win::LF_FACESIZE, u'\0');
        FName.assign(lf.lfFaceName, end);
    }
    ReplaceHandle(value);
}

void TFont::DescriptionChanged() {
    ReplaceHandle(nullptr);
}

void TFont::ReplaceHandle(win::HFONT handle) {
    // Listeners (a canvas) deselect the old font before it is deleted.
    win::HFONT old = FHandle;
    // Changed runs before DeleteObject, so a canvas can select something else before the old font
    // goes. Re-setting the same handle is not deleted.
    FHandle = handle;
    Changed();
    if (old && old != handle)
        win::DeleteObject(old);
}

void TFont::SetColor(TColor value) {
    if (value == FColor)
        return;
    FColor = value;
    // The colour is not part of the font handle.
    Changed();
}

void TFont::SetHeight(int value) {
    if (value == FHeight)
        return;
    FHeight = value;
    DescriptionChanged();
}

int TFont::Size() const noexcept {
    // Height is turned into points with MulDiv rounding: -16 at 96 per inch gives 12. A positive
    // height gives a negative size.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int value) {
    // Size 9 at 96 per inch sets the height to -12.
    SetHeight(-MulDiv(value, FPixelsPerInch, 72));
}

void TFont::SetName(const String& value) {
    // An empty name is ignored and the current face is kept.
    if (value.empty() || value == FName)
        return;
    FName = value;
    DescriptionChanged();
}

void TFont::SetStyle(TFontStyles value) {
    if (value == FStyle)
        return;
    FStyle = value;
    DescriptionChanged();
}

void TFont::SetPitch(TFontPitch value) {
    if (value == FPitch)
        return;
    FPitch = value;
    DescriptionChanged();
}

void TFont::SetCharset(TFontCharset value) {
    if (value == FCharset)
        return;
    FCharset = value;
    DescriptionChanged();
}

void TFont::SetOrientation(int value) {
    if (value == FOrientation)
        return;
    FOrientation = value;
    DescriptionChanged();
}

} // namespace vcl
