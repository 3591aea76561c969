/*
 * Extends the class library's font for skinned controls. It keeps an eight-entry mark per property
 * (FChgProperty) saying whether the value was set explicitly, so that unmarked values follow a
 * parent font and only marked ones are streamed. The setters mark through Track. Changed batches
 * notifications under BeginUpdate and EndUpdate, and makes the handle again with the requested
 * quality. Measured metrics are cached until the next change. The static broadcast functions walk
 * a component tree, step or set fonts, and send CM_RDFONTCHANGE with a TCNFontChangeParams to each
 * component.
 */
#include "skin/framework/RdFont.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Writer.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Charsets.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/CustomControl.h"
#include "platform/vcl/CustomFrame.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/Screen.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/framework/RdClassTests.h"
#include "skin/framework/ShadowGlow.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinClassDraw.h"
#include "skin/framework/SkinFontHooks_p.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"
#include "skin/imaging/PngPixelStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>
#include <utility>
#include <vector>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdFont)

// clang-format off
RTL_PUBLISHED(TRdFont) {
    Property(u"ParentFont", &TRdFont::ParentFont, &TRdFont::SetParentFontFlag).Stored(false);
    Property(u"Charset", &TRdFont::Charset, &TRdFont::SetCharset).Type(vcl::CharsetTypeInfo()).Stored(&TRdFont::IsCharsetStored);
    Property(u"Color", &TRdFont::Color, &TRdFont::SetColor).Type(vcl::ColorTypeInfo()).Stored(&TRdFont::IsColorStored);
    Property(u"Height", &TRdFont::Height, &TRdFont::SetHeight).Stored(&TRdFont::StoredHeight);
    Property(u"Name", &TRdFont::Name, &TRdFont::SetName).Stored(&TRdFont::IsNameStored);
    Property(u"Style", &TRdFont::Style, &TRdFont::SetStyle).Stored(&TRdFont::IsStyleStored);
    Property(u"Size", &TRdFont::Size, &TRdFont::SetSize).Stored(false);
    Property(u"Antialiased", &TRdFont::FAntialiased, &TRdFont::SetAntialiased).Stored(&TRdFont::IsAntialiasedStored);
    Property(u"Alpha", &TRdFont::Alpha, &TRdFont::SetAlpha).Default(255).Stored(false);
    Property(u"ShadowGlow", &TRdFont::FShadowGlow, &TRdFont::SetShadowGlow).Stored(&TRdFont::IsShadowGlowStored);
    Property(u"AllSkin", &TRdFont::FAllSkin, &TRdFont::SetAllSkin).Stored(&TRdFont::IsAllSkinStored);
}
// clang-format on

namespace {

// The text whose height is the font's height: a grave accent and "ghj_"
// reach from the highest accent to the lowest descender.
constexpr char16_t MeasureText[] = u"`ghj_";

// Pairs BeginUpdate with EndUpdate, so the deferred notification still fires when an exception
// leaves the scope.
class TFontUpdate {
public:
    explicit TFontUpdate(TRdFont& font) : FFont(font) { FFont.BeginUpdate(); }
    ~TFontUpdate() { FFont.EndUpdate(); }
    TFontUpdate(const TFontUpdate&) = delete;
    TFontUpdate& operator=(const TFontUpdate&) = delete;

private:
    TRdFont& FFont;
};

} // namespace

// Events from the skin class, its draw settings and the glow all route to handlers that mark the
// property and notify. MarkAll(true) makes every property start as explicitly set, so nothing
// follows a parent until SetParentFont clears the marks.
TRdFont::TRdFont(rtl::TComponent* component, TRdSkinClass* parentSkin) : FComponent(component) {
    FShadowGlow = new TRdShadowGlow(this, component);
    FShadowGlow->OnChanged = rtl::TNotifyEvent(this, &TRdFont::GlowChanged);
    FAllSkin = new TRdSkinClass(this, component, parentSkin);
    FAllSkin->SetOwnerClassName(u"font");
    FAllSkin->OnChange = rtl::TNotifyEvent(this, &TRdFont::SkinChanged);
    FAllSkin->Draw()->OnChanged = rtl::TNotifyEvent(this, &TRdFont::SkinChanged);
    MarkAll(true);
}

TRdFont::~TRdFont() {
    delete FAllSkin;
    delete FShadowGlow;
}

// Only the call that ends the outermost update notifies, and only if a change was counted
// meanwhile. A call with no update open does nothing.
void TRdFont::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedCount > 0)
        Changed();
}

void TRdFont::Changed() {
    // Clearing the cached height makes the next FontHeight measure again.
    FFontHeight = 0;
    // The antialiased handle replacing the old one: listeners let go of the
    // old handle now, and this is the change's one notification.
    if (FFontSetting) {
        inherited::Changed();
        return;
    }
    ++FChangedCount;
    if (FUpdateCount > 0)
        return;
    FChangedCount = 0;
    // The class library makes a new handle on every change, with default
    // quality; the quality asked for is applied again (which notifies).
    if (FAntialiased || FQualityPending) {
        FQualityPending = false;
        if (ApplyQuality())
            return;
    }
    inherited::Changed();
}

// Reads the current handle's LOGFONT. It returns false, and changes nothing, when GetObjectW fails
// or the quality already matches. The flag is reset on a throw so later changes are not taken for
// handle replacements.
bool TRdFont::ApplyQuality() {
    win::LOGFONTW lf{};
    if (win::GetObjectW(Handle(), sizeof lf, &lf) != static_cast<int>(sizeof lf))
        return false;
    const win::BYTE quality = FAntialiased ? win::ANTIALIASED_QUALITY : win::DEFAULT_QUALITY;
    if (lf.lfQuality == quality)
        return false;
    lf.lfQuality = quality;
    FFontSetting = true;
    try {
        SetHandle(win::CreateFontIndirectW(&lf));
    } catch (...) {
        FFontSetting = false;
        throw;
    }
    FFontSetting = false;
    return true;
}

// Marks the property as set when the value differs, when there is no component, or while the
// component reads from a stream, so streamed values count as explicit even when equal. It never
// clears a mark.
void TRdFont::Track(int index, bool differs) {
    if (differs || !FComponent || FComponent->ComponentState().Contains(rtl::csReading))
        SetChgProperty(index, true);
}

void TRdFont::SetCharset(vcl::TFontCharset value) {
    Track(rfpCharset, value != Charset());
    inherited::SetCharset(value);
}

void TRdFont::SetColor(vcl::TColor value) {
    // clDefault under a parent font takes the parent's colour and leaves colour following the
    // parent.
    if (value == vcl::clDefault && FParentFont) {
        inherited::SetColor(FParentFont->Color());
        SetChgProperty(rfpColor, false);
        return;
    }
    Track(rfpColor, value != Color());
    inherited::SetColor(value);
}

void TRdFont::SetHeight(int value) {
    Track(rfpHeight, value != Height());
    inherited::SetHeight(value);
}

void TRdFont::SetName(const rtl::String& value) {
    Track(rfpName, value != Name());
    inherited::SetName(value);
}

void TRdFont::SetStyle(vcl::TFontStyles value) {
    Track(rfpStyle, value != Style());
    inherited::SetStyle(value);
}

void TRdFont::SetAntialiased(bool value) {
    // During a handle replacement the quality is being set to the value asked for, not by the
    // user, so nothing is marked.
    if (!FFontSetting)
        Track(rfpAntialiased, value != FAntialiased);
    if (value == FAntialiased)
        return;
    FAntialiased = value;
    FQualityPending = true;
    Changed();
}

std::uint8_t TRdFont::Alpha() const {
    const vcl::TColor color = Color();
    if (color == vcl::clNone)
        return 0;
    if (color == vcl::clDefault)
        return 255;
    // TColor is signed: the high byte is tested on the unsigned value.
    const auto resolved = static_cast<std::uint32_t>(vcl::ColorToRGB(color));
    return resolved > 0xFFFFFFu ? static_cast<std::uint8_t>(resolved >> 24) : 255;
}

// A value of 255 stores a plain colour with no high byte. For example, 128 over RGB 0x0000FF gives
// 0x800000FF.
void TRdFont::SetAlpha(std::uint8_t value) {
    if (value == Alpha())
        return;
    const auto rgb = static_cast<std::uint32_t>(vcl::ColorToRGB(Color())) & 0xFFFFFFu;
    const std::uint32_t high = value == 255 ? 0 : std::uint32_t{value} << 24;
    SetColor(static_cast<vcl::TColor>(rgb | high));
}

void TRdFont::SetShadowGlow(TRdShadowGlow* value) {
    if (!FShadowGlow->Equals(value))
        FShadowGlow->Assign(value);
}

void TRdFont::SetAllSkin(TRdSkinClass* value) {
    if (!FAllSkin->Equals(value))
        FAllSkin->Assign(value);
}

// Fires for changes of the skin class and of its draw settings; any such change makes the skin
// explicit.
void TRdFont::SkinChanged(rtl::TObject* /*sender*/) {
    SetChgProperty(rfpAllSkin, true);
    Changed();
}

void TRdFont::GlowChanged(rtl::TObject* /*sender*/) {
    SetChgProperty(rfpShadowGlow, true);
    Changed();
}

// The five class-library properties are stored when there is no parent or they are marked. Under a
// TRdFont parent the three skin properties follow their marks too. Otherwise they are stored when
// they differ from the defaults: antialiasing on, glow enabled, or a non-empty skin class. The
// callback may then override the answer.
bool TRdFont::IsStored(int index) const {
    bool stored = true;
    const bool rdParent = rtl::ObjectCast<TRdFont>(FParentFont) != nullptr;
    if (index <= rfpStyle)
        stored = !FParentFont || ChgProperty(index);
    else if (rdParent)
        stored = ChgProperty(index);
    else if (index == rfpAntialiased)
        stored = FAntialiased;
    else if (index == rfpShadowGlow)
        stored = FShadowGlow->Enabled();
    else
        stored = !FAllSkin->Empty();
    if (OnStoredCallback)
        OnStoredCallback(const_cast<TRdFont*>(this), index, stored);
    return stored;
}

// --- parent font

bool TRdFont::ParentFont() const {
    if (!FParentFont)
        return false;
    const int last = rtl::ObjectCast<TRdFont>(FParentFont) ? rfpShadowGlow : rfpStyle;
    for (int index = 0; index <= last; ++index)
        if (ChgProperty(index))
            return false;
    return true;
}

// False marks everything, so the font stops following. True copies the parent, and Assign then
// clears the marks through SetParentFont.
void TRdFont::SetParentFontFlag(bool value) {
    if (!value)
        MarkAll(true);
    else if (FParentFont)
        Assign(FParentFont);
}

// FBakStyle keeps the style the font had before its first parent; Assign later adds it to the
// parent's style. FInCallCopy stops recursion: Assign from a parent calls SetParentFont again.
// Afterwards the marks are cleared for the five shared properties, or for all eight under a
// TRdFont parent.
void TRdFont::SetParentFont(vcl::TFont* parentFont, bool callCopy) {
    if (parentFont && !FBakStyleSet) {
        FBakStyle = Style();
        FBakStyleSet = true;
    }
    FParentFont = parentFont;
    if (!parentFont) {
        MarkAll(true);
        return;
    }
    if (callCopy && !FInCallCopy) {
        FInCallCopy = true;
        try {
            Assign(parentFont);
        } catch (...) {
            FInCallCopy = false;
            throw;
        }
        FInCallCopy = false;
    }
    const bool rdParent = rtl::ObjectCast<TRdFont>(parentFont) != nullptr;
    for (int index = 0; index < 8; ++index)
        if (index <= rfpStyle || rdParent)
            SetChgProperty(index, false);
}

// The skin properties are copied only from a TRdFont source. SetAntialiased may mark through Track
// and the skin Assign marks through SkinChanged, so those marks are cleared or restored after each
// copy. The update scope makes all of it one notification.
void TRdFont::DoParentFontChange(vcl::TFont* chgFont) {
    if (!chgFont)
        chgFont = FParentFont;
    if (!chgFont)
        return;
    TFontUpdate update(*this);
    // Copies leave the marks as they are: the value still follows the parent.
    if (!ChgProperty(rfpCharset))
        inherited::SetCharset(chgFont->Charset());
    if (!ChgProperty(rfpColor))
        inherited::SetColor(chgFont->Color());
    if (!ChgProperty(rfpHeight))
        inherited::SetHeight(chgFont->Height());
    if (!ChgProperty(rfpName))
        inherited::SetName(chgFont->Name());
    if (!ChgProperty(rfpStyle))
        inherited::SetStyle(chgFont->Style());
    auto* rd = rtl::ObjectCast<TRdFont>(chgFont);
    if (!rd)
        return;
    if (!ChgProperty(rfpAntialiased)) {
        SetAntialiased(rd->FAntialiased);
        SetChgProperty(rfpAntialiased, false);
    }
    if (!ChgProperty(rfpShadowGlow)) {
        FShadowGlow->Assign(rd->FShadowGlow);
        SetChgProperty(rfpShadowGlow, false);
    }
    if (!ChgProperty(rfpAllSkin)) {
        const auto marks = FChgProperty;
        FAllSkin->Assign(rd->FAllSkin);
        FChgProperty = marks;
    }
}

// From a TRdFont source the source's marks are taken. The sub-assignments would change them
// through Track and the skin events, so they are saved and restored. The cached metrics are copied
// so no new measuring is needed. A non-zero base height is copied last, outside the update scope.
void TRdFont::Assign(rtl::TPersistent* source) {
    auto* font = rtl::ObjectCast<vcl::TFont>(source);
    if (!font) {
        inherited::Assign(source);
        return;
    }
    {
        TFontUpdate update(*this);
        inherited::Assign(source);
        MarkAll(true);
        if (auto* rd = rtl::ObjectCast<TRdFont>(font); rd && rd != this) {
            FChgProperty = rd->FChgProperty;
            const auto marks = FChgProperty;
            SetAntialiased(rd->FAntialiased);
            FAllSkin->Assign(rd->FAllSkin);
            FShadowGlow->Assign(rd->FShadowGlow);
            FChgProperty = marks;
            FFontHeight = rd->FFontHeight;
            FFontTextMetric = rd->FFontTextMetric;
        }
        // Copying from the parent adds the style the font had before the parent to the parent's
        // style, then clears the marks again. When SetParentFont itself is copying, it clears them
        // after this returns.
        if (font == FParentFont) {
            auto style = Style();
            style += FBakStyle;
            inherited::SetStyle(style);
            if (!FInCallCopy)
                SetParentFont(font, false);
        }
    }
    if (auto* rd = rtl::ObjectCast<TRdFont>(font); rd && rd->FBaseHeight != 0)
        FBaseHeight = rd->FBaseHeight;
}

// The glow is not compared, and against a plain font only the five shared properties count.
bool TRdFont::Equals(vcl::TFont* cmpTo) const {
    if (cmpTo == this)
        return true;
    if (!cmpTo)
        return false;
    if (Charset() != cmpTo->Charset() || Color() != cmpTo->Color() || Height() != cmpTo->Height() ||
        Name() != cmpTo->Name() || Style() != cmpTo->Style())
        return false;
    auto* rd = rtl::ObjectCast<TRdFont>(cmpTo);
    return !rd || (rd->FAntialiased == FAntialiased && FAllSkin->Equals(rd->FAllSkin));
}

// --- metrics

void TRdFont::Measure() {
    win::HDC dc = nullptr;
    vcl::TCanvas* canvas = nullptr;
    if (auto* graphic = rtl::ObjectCast<vcl::TGraphicControl>(FComponent))
        canvas = graphic->Canvas();
    else if (auto* custom = rtl::ObjectCast<vcl::TCustomControl>(FComponent))
        canvas = custom->Canvas();
    if (canvas && canvas->HandleAllocated())
        dc = canvas->HandleValue();
    TPngImage* scratch = nullptr;
    if (!dc) {
        scratch = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, 1, 1, true, true, false);
        dc = scratch->Canvas()->Handle();
    }
    // Without any DC the height is a guess, and it is not cached. The
    // absolute value: font heights are negative when given in points.
    if (!dc) {
        if (scratch)
            scratch->Free();
        return;
    }
    win::HGDIOBJ old = win::SelectObject(dc, Handle());
    win::SIZE size{0, 0};
    const int height = win::GetTextExtentPoint32W(dc, MeasureText, 5, &size) ? size.cy : 0;
    if (!win::GetTextMetricsW(dc, &FFontTextMetric))
        FFontTextMetric = {};
    win::SelectObject(dc, old);
    if (scratch)
        scratch->Free();
    FFontHeight = height != 0 ? height : FFontTextMetric.tmHeight;
    if (FFontHeight == 0)
        FFontHeight = std::abs(Height()) + 3;
}

// Measures only while the cache is empty. When there was no DC nothing was cached, so the fallback
// is returned and measuring is tried again on the next call.
int TRdFont::FontHeight() {
    if (FFontHeight == 0)
        Measure();
    return FFontHeight != 0 ? FFontHeight : std::abs(Height()) + 3;
}

// The call ensures the metrics have been measured since the last change.
const win::TEXTMETRICW& TRdFont::FontTextMetric() {
    static_cast<void>(FontHeight());
    return FFontTextMetric;
}

int TRdFont::FontBaseLine() {
    return FontTextMetric().tmDescent;
}

int TRdFont::FontTopLine() {
    return FontTextMetric().tmInternalLeading;
}

// Always measures on a scratch DC, never the control's canvas. It gives 0 when there is no DC or
// measuring fails.
int TRdFont::TextWidth(const rtl::String& text) {
    TPngImage* scratch = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, 1, 1, true, true, false);
    int width = 0;
    if (win::HDC dc = scratch->Canvas()->Handle()) {
        win::HGDIOBJ old = win::SelectObject(dc, Handle());
        win::SIZE size{0, 0};
        if (win::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size))
            width = size.cx;
        win::SelectObject(dc, old);
    }
    scratch->Free();
    return width;
}

// --- base height and size steps

int TRdFont::BaseHeight() {
    // The first read without a base height latches the current height.
    if (FBaseHeight == 0)
        FBaseHeight = Height();
    return FBaseHeight;
}

namespace {

// Size := the base height's size in points + incNum, or Height := base for
// 0; returns the new size minus the old.
int IncFontOnBase(vcl::TFont& font, int base, int incNum) {
    const int oldSize = font.Size();
    if (incNum != 0) {
        const int basePoints = vcl::MulDiv(base, 72, font.PixelsPerInch());
        font.SetSize(incNum - basePoints);
    } else if (font.Height() != base) {
        font.SetHeight(base);
    }
    return font.Size() - oldSize;
}

} // namespace

int TRdFont::IncSizeOnBase(int incNum) {
    return IncFontOnBase(*this, BaseHeight(), incNum);
}

// Height_Default is written only outside design time and only when the base height is non-zero;
// against an ancestor, the ancestor's base height decides.
void TRdFont::DefineProperties(rtl::TFiler* filer) {
    inherited::DefineProperties(filer);
    auto designing = [](rtl::TComponent* c) { return c && c->ComponentState().Contains(rtl::csDesigning); };
    int stored = FBaseHeight;
    if (auto* ancestor = rtl::ObjectCast<TRdFont>(filer->Ancestor()))
        stored = ancestor->FBaseHeight;
    const bool hasData = !designing(filer->Root()) && !designing(filer->LookupRoot()) && stored != 0;
    filer->DefineProperty(
        u"Height_Default", [this](rtl::TReader* reader) { FBaseHeight = reader->ReadInteger(); },
        [this](rtl::TWriter* writer) { writer->WriteInteger(FBaseHeight); }, hasData);
}

namespace {

// Name, charset, style and colour of a font change, each where stored says.
template <typename TStored>
void ApplyFontValues(vcl::TFont& font, const TCNFontChangeParams& params, TStored stored) {
    if (params.FontSets.Contains(cnfName) && stored(rfpName))
        font.SetName(params.FontName);
    if (params.FontSets.Contains(cnfCharset) && stored(rfpCharset))
        font.SetCharset(params.FontCharset);
    // With OldFontStyle only the old bits are swapped for the new ones, and the other bits stay.
    // Without it the whole style is replaced.
    if (params.FontSets.Contains(cnfStyle) && stored(rfpStyle)) {
        if (params.OldFontStyle) {
            auto style = font.Style();
            style -= *params.OldFontStyle;
            style += params.FontStyle;
            font.SetStyle(style);
        } else {
            font.SetStyle(params.FontStyle);
        }
    }
    // A colour registered with the skin becomes the plain colour it stands for.
    if (params.FontSets.Contains(cnfToVclColor) && stored(rfpColor)) {
        const auto color = static_cast<std::uint32_t>(font.Color());
        if ((color >> 24) == 0xFF && (color & 0xFFFFFF) >= 256)
            font.SetColor(vcl::ColorToRGB(font.Color()));
    }
}

} // namespace

// Only a font with its own stored height steps, and the step it made goes back in params.
void TRdFont::UpdateFromParams(TCNFontChangeParams& params) {
    TFontUpdate update(*this);
    if (params.FontSets.Contains(cnfIncSize) && StoredHeight())
        params.SizeChanged = IncSizeOnBase(params.IncSize);
    ApplyFontValues(*this, params, [this](int index) { return IsStored(index); });
}

// --- the font-change broadcast

int& TRdFont::FormIncSize() noexcept {
    // Process-wide values shared by every font and every broadcast.
    static int value = 0;
    return value;
}

int& TRdFont::IncSizeMultiplier() noexcept {
    static int value = 1;
    return value;
}

namespace {

// The dispatch is synchronous and passes the caller's params by address in LParam. Receivers may
// read or write it only during the call.
void DispatchFontChange(rtl::TComponent* component, TCNFontChangeParams& params) {
    rtl::TMessage message{CM_RDFONTCHANGE, 0, reinterpret_cast<win::LPARAM>(&params), 0};
    component->Dispatch(message);
}

// A list view of the skin with a font of its own steps its font itself: its
// message carries the change that made.
TRdFont* OwnSteppedFont(rtl::TComponent* component) {
    auto* control = rtl::ObjectCast<vcl::TControl>(component);
    if (!control || control->ParentFont() || !IsClassNamed(control, "TRdListView", "TListView"))
        return nullptr;
    return rtl::ObjectCast<TRdFont>(control->Font());
}

void DispatchSizeChange(rtl::TComponent* component, TCNFontChangeParams& params) {
    if (TRdFont* font = OwnSteppedFont(component)) {
        // A copy, so this list view's own step does not leak into the params the other components
        // share.
        TCNFontChangeParams own = params;
        own.SizeChanged = font->IncSizeOnBase(params.IncSize);
        DispatchFontChange(component, own);
        return;
    }
    DispatchFontChange(component, params);
}

// Frames, panels and skinned custom controls hold components of their own.
bool HoldsChildComponents(rtl::TComponent* component) {
    auto* window = rtl::ObjectCast<vcl::TWinControl>(component);
    return window && window->ControlStyle().Contains(vcl::csAcceptsControls) &&
           (rtl::ObjectCast<vcl::TCustomFrame>(window) || rtl::ObjectCast<vcl::TCustomPanel>(window) ||
            IsRdCustomControl(window));
}

using TExcluded = std::unordered_set<const rtl::TComponent*>;

// Walks depth-first over owned components. An excluded component is skipped together with
// everything it holds, since it is neither visited nor descended into.
template <typename TVisit>
void WalkComponents(rtl::TComponent* root, const TExcluded& excluded, TVisit&& visit) {
    for (int i = 0; i < root->ComponentCount(); ++i) {
        rtl::TComponent* component = root->Components(i);
        if (excluded.count(component))
            continue;
        visit(component);
        if (HoldsChildComponents(component))
            WalkComponents(component, excluded, visit);
    }
}

// The application's font and the screen's four follow a form's size steps
// from the heights they had at the first; the application's change is the
// form's.
int StepSharedFonts(int increment) {
    // The heights are latched on the first call, so every later step is taken from them rather
    // than adding up.
    static std::vector<std::pair<vcl::TFont*, int>> bases;
    if (bases.empty())
        for (vcl::TFont* font :
             {vcl::Application->DefaultFont(), vcl::Screen->HintFont(), vcl::Screen->MenuFont(),
              vcl::Screen->MessageFont(), vcl::Screen->IconFont()})
            bases.emplace_back(font, font->Height());
    int change = 0;
    for (std::size_t i = 0; i < bases.size(); ++i) {
        const int step = IncFontOnBase(*bases[i].first, bases[i].second, increment);
        if (i == 0)
            change = step;
    }
    return change;
}

} // namespace

void TRdFont::UpdateFontSize(rtl::TComponent* control, int absFontSize) {
    if (!control)
        return;
    // Only this component gets the message, not its children. SizeChanged is the difference from
    // the current form increment: with the form at 2, a request of 3 gives 1.
    const int increment = IncSizeMultiplier() * absFontSize;
    if (auto* windowed = rtl::ObjectCast<vcl::TWinControl>(control))
        windowed->HandleNeeded();
    TCNFontChangeParams params;
    params.FontSets = TCNFontChangeOptions{cnfIncSize};
    params.IncSize = increment;
    params.SizeChanged = increment - FormIncSize();
    DispatchSizeChange(control, params);
}

void TRdFont::UpdateFormFontSize(rtl::TComponent* control, int incSize,
                                 const std::vector<rtl::TComponent*>& exclude) {
    if (!control)
        return;
    const int increment = IncSizeMultiplier() * incSize;
    const bool form = rtl::ObjectCast<vcl::TCustomForm>(control) != nullptr;
    TCNFontChangeParams params;
    params.FontSets = TCNFontChangeOptions{cnfIncSize};
    params.IncSize = increment;
    // A form reports the application font's actual step; anything else reports the difference from
    // the current form increment. The form's increment is updated only after the walk, so the walk
    // sees the old one.
    params.SizeChanged = form ? StepSharedFonts(increment) : increment - FormIncSize();
    WalkComponents(control, TExcluded(exclude.begin(), exclude.end()),
                   [&params](rtl::TComponent* component) { DispatchSizeChange(component, params); });
    if (form)
        FormIncSize() = increment;
}

void TRdFont::UpdateFormFont(rtl::TComponent* control, const TCNFontChangeParams& values,
                             const std::vector<rtl::TComponent*>& exclude) {
    if (!control)
        return;
    // Size stepping is removed, so this broadcast never changes sizes.
    TCNFontChangeParams params = values;
    params.FontSets.Exclude(cnfIncSize);
    WalkComponents(control, TExcluded(exclude.begin(), exclude.end()), [&params](rtl::TComponent* component) {
        auto* child = rtl::ObjectCast<vcl::TControl>(component);
        if (child && !child->ParentFont()) {
            vcl::TFont* font = child->Font();
            auto* rdFont = rtl::ObjectCast<TRdFont>(font);
            if (rdFont)
                rdFont->BeginUpdate();
            // Unlike UpdateFromParams, this ignores the stored tests and writes every value asked
            // for. The update pair makes it one notification for a TRdFont. Components with parent
            // fonts still get the message.
            ApplyFontValues(*font, params, [](int) { return true; });
            if (rdFont)
                rdFont->EndUpdate();
        }
        DispatchFontChange(component, params);
    });
}

// When the skin sets Height or Size on a font that already has a base height, the new height
// becomes the base and the current form increment is applied on top of it.
void AfterSkinSetsProperty(rtl::TObject* object, const rtl::String& name) {
    auto* font = rtl::ObjectCast<TRdFont>(object);
    if (!font || !font->HasBaseHeight() || !(rtl::SameText(name, u"Height") || rtl::SameText(name, u"Size")))
        return;
    font->SetBaseHeight(font->Height());
    font->IncSizeOnBase(TRdFont::FormIncSize());
}

} // namespace skin
