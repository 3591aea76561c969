// TRdImageButton: construction, properties, the state machine, the mouse,
// the check box, the hover animation and hints. Painting and the caption
// layout are in RdImageButtonPaint.cpp.

#include "skin/controls/RdImageButton.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Published.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/HintInfo.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Picture.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "skin/controls/ControlText.h"
#include "skin/controls/FlagScope.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdSizeConstraints.h"
#include "skin/imaging/DesignRect.h"
#include "skin/imaging/PngImage.h"
#include "skin/resources/RdTimer.h"

#include <array>
#include <utility>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdImageButton)

namespace {

// Published layout integers and switches, by index: each change runs the
// auto size step and repaints.
enum : int {
    // Each value is its field's position in LayoutInts below and also the published Index of that
    // field. The enum and the array must keep the same order, or a property reads and writes
    // another field.
    liTextOffset,
    liTextTopOffset,
    liTextLeftMargin,
    liTextRightMargin,
    liTextTopMargin,
    liTextBottomMargin,
    liTextMaxLine,
    liIconOffset,
    liIconOffsetY,
    liCheckBoxOffset,
    liCheckBoxOffsetY
};
// The same rule holds for LayoutBools, LayoutAligns and LayoutAlignYs: each enum value is the
// position in its array.
enum : int {
    lbWordWrap,
    lbEllipsisByHeight,
    lbAutoHideText,
    lbShowAccelChar,
    lbIconVisible,
    lbIconAlignByText,
    lbIconAlignYByText,
    lbCheckBoxAlignXByText,
    lbCheckBoxAlignYByFont
};
enum : int { laButtonCaptionAlignment, laTextWarpAlign, laIconAlign, laCheckBoxAlignX };
enum : int { lyTextAlignY, lyIconAlignY, lyCheckBoxAlignY };

// The fields behind those indexes, one list for reading and writing.
template <typename TButton>
auto LayoutInts(TButton& b) {
    // A template, so a const button gives pointers to const for the getters and a mutable one
    // gives pointers the setters can write through. The array is built anew on each call.
    return std::array{&b.TextOffset,    &b.TextTopOffset,    &b.TextLeftMargin, &b.TextRightMargin,
                      &b.TextTopMargin, &b.TextBottomMargin, &b.TextMaxLine,    &b.IconOffset,
                      &b.IconOffsetY,   &b.CheckBoxOffset,   &b.CheckBoxOffsetY};
}

template <typename TButton>
auto LayoutBools(TButton& b) {
    return std::array{&b.WordWrap,         &b.EllipsisByHeight,     &b.AutoHideText,
                      &b.ShowAccelChar,    &b.IconVisible,          &b.IconAlignByText,
                      &b.IconAlignYByText, &b.CheckBoxAlignXByText, &b.CheckBoxAlignYByFont};
}

template <typename TButton>
auto LayoutAligns(TButton& b) {
    return std::array{&b.ButtonCaptionAlignment, &b.TextWarpAlign, &b.IconAlign, &b.CheckBoxAlignX};
}

template <typename TButton>
auto LayoutAlignYs(TButton& b) {
    return std::array{&b.TextAlignY, &b.IconAlignY, &b.CheckBoxAlignY};
}

// Half-open: the right and bottom edges lie outside. With r = {0, 0, 10, 10}, (9, 9) is inside and
// (10, 5) is not.
bool Contains(const vcl::TRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

// Every picture's OnChange is hooked to the handler for what it affects. The state images go to
// PictureChanged, the expand image and the icons to IconChanged, and the check box images to
// CheckBoxChanged.
TRdImageButton::TRdImageButton(rtl::TComponent* owner) : TRdGraphicControl(owner) {
    const auto makePicture = [this](void (TRdImageButton::*handler)(rtl::TObject*)) {
        auto* picture = new vcl::TPicture;
        picture->OnChange = rtl::TNotifyEvent(this, handler);
        return picture;
    };
    FImageNormal = makePicture(&TRdImageButton::PictureChanged);
    FImageOver = makePicture(&TRdImageButton::PictureChanged);
    FImageDown = makePicture(&TRdImageButton::PictureChanged);
    FImageDisabled = makePicture(&TRdImageButton::PictureChanged);
    FImageSelected = makePicture(&TRdImageButton::PictureChanged);
    FImageRange = makePicture(&TRdImageButton::PictureChanged);
    FExpandImage = makePicture(&TRdImageButton::IconChanged);
    FImageOption = new TDesignRect;
    FImageOption->OnChange = rtl::TNotifyEvent(this, &TRdImageButton::PictureChanged);
    for (vcl::TPicture*& icon : FIcons)
        icon = makePicture(&TRdImageButton::IconChanged);
    for (vcl::TPicture*& picture : FCheckBoxImages)
        picture = makePicture(&TRdImageButton::CheckBoxChanged);
    vcl::TControlStyle& style = vcl::TControlInternals::ControlStyle(this);
    // Without csSetCaption the class library does not copy the name into the caption; SetName
    // decides that itself through CaptionFollowsName.
    style.Exclude(vcl::csSetCaption);
    // With csCaptureMouse the button keeps getting mouse messages until the press ends, even after
    // the cursor leaves it.
    style.Include(vcl::csCaptureMouse);
    // A 1 by 1 scratch image that InRange fills when ImageRange must be converted or masked.
    FMemImageRange = TPngImage::CreateBlank(COLOR_RGB, 8, 1, 1, true, false, false);
    // The previous constraints handler is kept and called from ConstraintsChanged, so both run.
    FOldConstraintsChange = Constraints()->OnChange;
    Constraints()->OnChange = rtl::TNotifyEvent(this, &TRdImageButton::ConstraintsChanged);
    // The timer has no owner; the destructor stops and deletes it. It stays off until
    // StartAnimation.
    FAniTimer = new TRdTimer(nullptr);
    FAniTimer->SetEnabled(false);
    FAniTimer->SetInterval(10);
    FAniTimer->SetOnTimer(rtl::TNotifyEvent(this, &TRdImageButton::AniTimerTick));
    // Fonts of their own: no component, no parent skin class.
    FSubCaptionFont = new TRdFont(nullptr, nullptr);
    FSubCaptionDataFont = new TRdFont(nullptr, nullptr);
}

TRdImageButton::~TRdImageButton() {
    // Stopped before deletion so no tick reaches AniTimerTick while the button is torn down.
    FAniTimer->SetEnabled(false);
    delete FAniTimer;
    // Clearing OnChange first keeps a picture being deleted from calling back into the button.
    const auto drop = [](vcl::TPicture* picture) {
        picture->OnChange.Clear();
        delete picture;
    };
    for (vcl::TPicture* picture :
         {FImageNormal, FImageOver, FImageDown, FImageDisabled, FImageSelected, FImageRange, FExpandImage})
        drop(picture);
    for (vcl::TPicture* icon : FIcons)
        drop(icon);
    for (vcl::TPicture* picture : FCheckBoxImages)
        drop(picture);
    delete FImageOption;
    delete FSubCaptionFont;
    delete FSubCaptionDataFont;
    FMemImageRange->Free();
}

// True once streaming is over, meaning neither loading nor reading.
bool TRdImageButton::Unloaded() const {
    const rtl::TComponentState state = ComponentState();
    return !state.Contains(rtl::csLoading) && !state.Contains(rtl::csReading);
}

void TRdImageButton::Invalidate() {
    FLastCheckBoxRect = {-1, -1, -1, -1};
    inherited::Invalidate();
}

// --- properties

vcl::TPicture* TRdImageButton::GetImage(int index) const {
    // Index follows the published Index values 0 to 6; at() throws std::out_of_range for any other
    // value.
    const std::array<vcl::TPicture*, 7> images{FImageNormal,   FImageOver,  FImageDown,  FImageDisabled,
                                               FImageSelected, FImageRange, FExpandImage};
    return images.at(static_cast<std::size_t>(index));
}

void TRdImageButton::SetImage(int index, vcl::TPicture* value) {
    GetImage(index)->Assign(value);
}

// Index is the published one: 0 to 4 for the Up icons, 5 to 9 for the Dn icons.
void TRdImageButton::SetIcon(int index, vcl::TPicture* value) {
    FIcons[index]->Assign(value);
}

// Index runs from 0 to 8, in the order of the published check box image properties.
void TRdImageButton::SetCheckBoxImage(int index, vcl::TPicture* value) {
    FCheckBoxImages[index]->Assign(value);
}

int TRdImageButton::GetLayoutInt(int index) const {
    // The enum values above pick the field; a bad index throws std::out_of_range from at().
    return *LayoutInts(*this).at(static_cast<std::size_t>(index));
}

void TRdImageButton::SetLayoutInt(int index, int value) {
    // ChangeLayout receives the field itself, so the same setter serves every layout integer.
    ChangeLayout(*LayoutInts(*this).at(static_cast<std::size_t>(index)), value);
}

bool TRdImageButton::GetLayoutBool(int index) const {
    return *LayoutBools(*this).at(static_cast<std::size_t>(index));
}

void TRdImageButton::SetLayoutBool(int index, bool value) {
    ChangeLayout(*LayoutBools(*this).at(static_cast<std::size_t>(index)), value);
}

vcl::TAlignment TRdImageButton::GetLayoutAlign(int index) const {
    return *LayoutAligns(*this).at(static_cast<std::size_t>(index));
}

void TRdImageButton::SetLayoutAlign(int index, vcl::TAlignment value) {
    ChangeLayout(*LayoutAligns(*this).at(static_cast<std::size_t>(index)), value);
}

vcl::TVerticalAlignment TRdImageButton::GetLayoutAlignY(int index) const {
    return *LayoutAlignYs(*this).at(static_cast<std::size_t>(index));
}

void TRdImageButton::SetLayoutAlignY(int index, vcl::TVerticalAlignment value) {
    ChangeLayout(*LayoutAlignYs(*this).at(static_cast<std::size_t>(index)), value);
}

void TRdImageButton::SetCheckBoxAlignYByFontLine(vcl::TTextLayout value) {
    ChangeLayout(CheckBoxAlignYByFontLine, value);
}

void TRdImageButton::SetImageOption(TDesignRect* value) {
    FImageOption->Assign(value);
}

// An unchanged caption does nothing. Otherwise the size is fitted first, so OnCaptionChanged
// already sees the new bounds, and the repaint comes last.
void TRdImageButton::SetCaption(const rtl::String& value) {
    if (value == FCaption)
        return;
    FCaption = value;
    AdjustSize();
    if (OnCaptionChanged)
        OnCaptionChanged(this);
    Invalidate();
}

void TRdImageButton::SetName(const rtl::String& value) {
    // Asked before the rename, while the old name is still in place; once the name changes, the
    // caption can no longer be compared with it.
    const bool follows = CaptionFollowsName(*this, FCaption);
    inherited::SetName(value);
    if (follows)
        SetCaption(value);
}

void TRdImageButton::SetAutoSize(bool value) {
    // std::exchange returns the old value, so the size is fitted only when the flag really
    // changes.
    if (std::exchange(FAutoSize, value) != value)
        AdjustSize();
}

void TRdImageButton::SetAutoSizeByText(bool value) {
    if (std::exchange(FAutoSizeByText, value) != value)
        AdjustSize();
}

void TRdImageButton::SetAutoShowHint(bool value) {
    // ShowHint is switched on whatever value is given, including false.
    FAutoShowHint = value;
    SetShowHint(true);
}

bool TRdImageButton::FontAntialiased() const {
    return Font()->Antialiased();
}

void TRdImageButton::SetFontAntialiased(bool value) {
    Font()->SetAntialiased(value);
}

void TRdImageButton::SetSubCaptionFont(TRdFont* value) {
    FSubCaptionFont->Assign(value);
}

void TRdImageButton::SetSubCaptionDataFont(TRdFont* value) {
    FSubCaptionDataFont->Assign(value);
}

void TRdImageButton::LayoutChanged() {
    AdjustSize();
    Invalidate();
}

void TRdImageButton::SetExpand(bool value) {
    if (std::exchange(FExpand, value) != value)
        Invalidate();
}

void TRdImageButton::SetShowCheckBox(bool value) {
    // The check box reserves room in SizeByText, so showing or hiding it refits the size.
    if (std::exchange(FShowCheckBox, value) != value)
        LayoutChanged();
}

// OnCheckedChanged fires even while the box is hidden; only the repaint depends on ShowCheckBox.
void TRdImageButton::SetCheckState(vcl::TCheckBoxState value) {
    if (FCheckState == value)
        return;
    FCheckState = value;
    if (OnCheckedChanged)
        OnCheckedChanged(this);
    if (FShowCheckBox)
        Invalidate();
}

void TRdImageButton::SetIsMouseOver(bool value) {
    if (std::exchange(FIsMouseOver, value) != value)
        Invalidate();
}

// Keeps the icon in step with selection. Becoming selected, with IconLockBySelected and
// IconFullClick, selects the icon unless it is disabled. Going from selected straight back to
// normal unselects a selected icon. A move from selected to down or disabled leaves the icon as it
// is.
void TRdImageButton::SetButtonState(TImageButtonState value) {
    if (FButtonState == value)
        return;
    const TImageButtonState old = FButtonState;
    FButtonState = value;
    if (value == ibsSelected && IconLockBySelected && IconFullClick && FIconState != isDisabled)
        SetIconState(isSelected);
    else if (old == ibsSelected && value == ibsNormal && FIconState == isSelected)
        SetIconState(isNormal);
    Invalidate();
}

// Repaints only when the icon shown really changes: both graphics must exist, have a width, and be
// different objects.
void TRdImageButton::SetIconState(TIconState value) {
    if (FIconState == value)
        return;
    vcl::TGraphic* before = IconGraphic();
    FIconState = value;
    vcl::TGraphic* after = IconGraphic();
    const auto shown = [](vcl::TGraphic* g) { return g && g->Width() > 0; };
    if (shown(before) && shown(after) && before != after)
        Invalidate();
}

// --- change handlers

void TRdImageButton::PictureChanged(rtl::TObject* sender) {
    // When ChangeEmpty reports true, ImageOption gets a default taken from the normal image: a
    // third of its width and height, such as 30 and 20 for a 90 by 60 image. The other two values
    // are SameAsFirst.
    if (sender == FImageOption && FImageOption->ChangeEmpty())
        FImageOption->SetValue(FImageNormal->Width() / 3, FImageNormal->Height() / 3,
                               TDesignRect::SameAsFirst, TDesignRect::SameAsFirst);
    // Only the normal and over images refit the size, and only when the normal image is not empty;
    // AdjustSize then takes the normal image's size.
    if ((sender == FImageNormal || sender == FImageOver) && FAutoSize && FImageNormal->Width() > 0)
        AdjustSize();
    // No repaint happens while streaming. None happens either for the disabled image while the
    // button is enabled, since the button is not in its disabled state.
    if (Unloaded() && !(sender == FImageDisabled && Enabled()))
        Invalidate();
}

void TRdImageButton::IconChanged(rtl::TObject* /*sender*/) {
    // Skipped while streaming; Loaded fits the size once at the end.
    if (Unloaded())
        LayoutChanged();
}

void TRdImageButton::CheckBoxChanged(rtl::TObject* /*sender*/) {
    if (Unloaded())
        LayoutChanged();
}

// --- auto size

// The old handler runs as a measuring step; the edge the caption is
// aligned to stays where it was.
void TRdImageButton::ConstraintsChanged(rtl::TObject* sender) {
    // The right and bottom edges are read before the old handler can resize. Example: Left 100 and
    // Width 80 give right 180. If the constraints cut the width to 60, a right-aligned caption
    // moves Left to 120. FBoundsAdjusting holds during the old handler, so AdjustSize and Resize
    // do not measure in the middle of it.
    const int right = Left() + Width();
    const int bottom = Top() + Height();
    {
        TFlagScope measuring(FBoundsAdjusting);
        if (FOldConstraintsChange)
            FOldConstraintsChange(sender);
    }
    if (ButtonCaptionAlignment == vcl::taRightJustify)
        SetLeft(right - Width());
    if (TextAlignY == vcl::taAlignBottom)
        SetTop(bottom - Height());
    AdjustSize();
}

void TRdImageButton::MeasuringPaint() {
    // A memory DC compatible with the screen, so the paint runs off screen only to refresh the
    // layout results it records. The flag keeps AdjustSize and Resize from starting another
    // measuring pass meanwhile. The catch frees the DC before passing an exception on.
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    try {
        TFlagScope measuring(FBoundsAdjusting);
        vcl::PaintWithCanvas(*Canvas(), dc, [&] { Paint(); });
    } catch (...) {
        win::DeleteDC(dc);
        throw;
    }
    win::DeleteDC(dc);
}

void TRdImageButton::AdjustSize() {
    // Skipped during a measuring pass, while destroying and while streaming; Loaded fits once
    // afterwards.
    if (FBoundsAdjusting || ComponentState().Contains(rtl::csDestroying) || !Unloaded())
        return;
    const vcl::TAnchors anchors = Anchors();
    // The edge to keep is the right one for a right-aligned caption or an anchor on the right
    // alone. It is the bottom one for a bottom-aligned caption or an anchor on the bottom alone.
    const bool keepRight = ButtonCaptionAlignment == vcl::taRightJustify ||
                           (anchors.Contains(vcl::akRight) && !anchors.Contains(vcl::akLeft));
    const bool keepBottom = TextAlignY == vcl::taAlignBottom ||
                            (anchors.Contains(vcl::akBottom) && !anchors.Contains(vcl::akTop));
    const int right = Left() + Width();
    const int bottom = Top() + Height();
    int width = Width();
    int height = Height();
    bool resize = false;
    if (FAutoSizeByText) {
        // The caption measured without margins decides; check box and icon
        // reserve their room.
        win::HDC dc = win::CreateCompatibleDC(nullptr);
        vcl::TRect text{};
        {
            TFlagScope measuring(FBoundsAdjusting);
            // The margins are zeroed for this pass and restored after it, so FLastTextRect is the
            // caption's own extent.
            const int saved[] = {TextLeftMargin, TextRightMargin, TextTopMargin, TextBottomMargin};
            TextLeftMargin = TextRightMargin = TextTopMargin = TextBottomMargin = 0;
            vcl::PaintWithCanvas(*Canvas(), dc, [&] { Paint(); });
            TextLeftMargin = saved[0];
            TextRightMargin = saved[1];
            TextTopMargin = saved[2];
            TextBottomMargin = saved[3];
            text = FLastTextRect;
        }
        win::DeleteDC(dc);
        const vcl::TPoint size = SizeByText(text);
        width = size.x;
        height = size.y;
        resize = true;
    } else if (FAutoSize && FImageNormal->Width() > 0) {
        width = FImageNormal->Width();
        height = FImageNormal->Height();
        resize = true;
    }
    if (resize) {
        const vcl::TAlign align = Align();
        // The alignment fixes sides: alTop and alBottom keep the width, alLeft and alRight keep
        // the height. Any alignment other than these and alNone keeps both.
        const bool widthFree = align == vcl::alNone || align == vcl::alLeft || align == vcl::alRight;
        const bool heightFree = align == vcl::alNone || align == vcl::alTop || align == vcl::alBottom;
        // Sizing and moving are two steps. The first call may be cut by constraints, and the
        // second places the kept edge from the size actually taken. Example: keepRight with Left
        // 10 and Width 100 gives right 110; a new width of 70 moves Left to 40.
        SetBounds(Left(), Top(), widthFree ? width : Width(), heightFree ? height : Height());
        SetBounds(keepRight ? right - Width() : Left(), keepBottom ? bottom - Height() : Top(), Width(),
                  Height());
    }
    // Runs even when nothing was resized, so the recorded layout fits the current bounds.
    MeasuringPaint();
}

vcl::TPoint TRdImageButton::SizeByText(const vcl::TRect& text) const {
    // text comes from a pass without margins; a right-aligned caption adds TextOffset to the
    // width.
    int width = text.right + (ButtonCaptionAlignment == vcl::taRightJustify ? TextOffset : 0);
    int height = text.bottom;
    if (FShowCheckBox) {
        if (vcl::TGraphic* box = CheckBoxGraphic()) {
            height = std::max(height, box->Height() + CheckBoxOffsetY);
            // Example: a box 16 wide with CheckBoxOffset 10 reserves 26, and the caption's right
            // edge is 60. Aligned by the caption on the opposite side, the width becomes 86;
            // otherwise it is max(60, 26) = 60.
            const int reserved = box->Width() + CheckBoxOffset;
            // A box placed by the caption on the side the caption is not
            // aligned to needs its room beside the caption.
            const bool opposite =
                (CheckBoxAlignX == vcl::taRightJustify && ButtonCaptionAlignment == vcl::taLeftJustify) ||
                (CheckBoxAlignX == vcl::taLeftJustify && ButtonCaptionAlignment == vcl::taRightJustify);
            width = CheckBoxAlignXByText && opposite ? width + reserved : std::max(width, reserved);
        }
    }
    if (vcl::TGraphic* icon = IconGraphic(); icon && IconVisible) {
        // A centred icon keeps IconOffsetY above and below. Example: an icon 20 high with
        // IconOffsetY 3 needs 26 when centred and 23 otherwise. The icon's width is added to the
        // caption's right edge plus IconOffset, not to a width already grown by the box.
        const int offsetY = IconAlignY == vcl::taVerticalCenter ? 2 * IconOffsetY : IconOffsetY;
        height = std::max(height, icon->Height() + offsetY);
        width = std::max(width, text.right + icon->Width() + IconOffset);
    }
    return {width, height};
}

void TRdImageButton::Loaded() {
    // The base finishes streaming first, so Unloaded is true and AdjustSize is no longer skipped.
    inherited::Loaded();
    AdjustSize();
}

void TRdImageButton::Resize() {
    // Resizes made by a measuring pass itself are not measured again.
    if (Unloaded() && !FBoundsAdjusting)
        MeasuringPaint();
    inherited::Resize();
}

// --- hover animation

bool TRdImageButton::CanAnimate() const {
    const auto filled = [](const vcl::TPicture* p) {
        return p->Graphic() && p->Width() > 0 && p->Height() > 0;
    };
    // Only an enabled button animates, and only with a hover effect, no check box, not expanded,
    // not measuring, and both normal and over images filled.
    return Enabled() && HoverEffect != ibeNone && !FShowCheckBox && !FBoundsAdjusting && !FExpand &&
           filled(FImageNormal) && filled(FImageOver);
}

void TRdImageButton::StartAnimation(TAniState state) {
    // Each start begins from alpha 0; a leave started while an enter runs replaces it.
    FAniState = state;
    FAniAlpha = 0;
    FAniTimer->SetEnabled(true);
}

void TRdImageButton::StopAnimation() {
    FAniTimer->SetEnabled(false);
    FAniState = ibaNone;
    FAniAlpha = 0;
}

void TRdImageButton::AniTimerTick(rtl::TObject* /*sender*/) {
    // A press held over the button ends the fade at once. Otherwise alpha starts at 80, so the
    // first tick gives 90, then 100 and so on. At 220 it stops after 14 ticks, about 140 ms at the
    // 10 ms interval if the timer keeps pace. Stopping resets alpha to 0, and every tick repaints.
    if (FButtonState == ibsDown && FIsMouseOver) {
        StopAnimation();
    } else {
        if (FAniAlpha == 0)
            FAniAlpha = 80;
        FAniAlpha = static_cast<std::uint8_t>(std::min(255, FAniAlpha + 10));
        if (FAniAlpha >= 220)
            StopAnimation();
    }
    Invalidate();
}

// --- state

void TRdImageButton::EnabledChanged() {
    if (!Enabled()) {
        // The state before disabling is kept only from an enabled state, so disabling twice does
        // not overwrite it with ibsDisabled.
        if (FButtonState != ibsDisabled)
            FButtonState_BeforeDisable = FButtonState;
        FButtonState = ibsDisabled;
        StopAnimation();
    } else if (FButtonState == ibsDisabled) {
        // Down again only while the left button is still held over it.
        TImageButtonState back = FButtonState_BeforeDisable;
        // The high bit of GetKeyState is set while the key is down. Any other saved state comes
        // back as it was.
        if (back == ibsDown && !(FIsMouseOver && (win::GetKeyState(win::VK_LBUTTON) & 0x8000)))
            back = ibsNormal;
        // Written directly, not through SetButtonState, so the icon is not synced here; one
        // Invalidate covers both branches.
        FButtonState = back;
    }
    Invalidate();
}

void TRdImageButton::MouseEntered() {
    // The enter fade starts only on a real change of hover, and never for a selected button.
    if (!FIsMouseOver && FButtonState != ibsSelected && CanAnimate())
        StartAnimation(ibaMouseEnter);
    // Remembered for MouseMove: an icon that is already hover or selected on entry keeps its state
    // while the cursor moves.
    FMouseEnterIconState = FIconState;
    if (IconFullClick && FIconState == isNormal)
        SetIconState(isHover);
    SetIsMouseOver(true);
}

void TRdImageButton::MouseLeft() {
    if (FIsMouseOver && FButtonState != ibsSelected && CanAnimate())
        StartAnimation(ibaMouseLeave);
    // Leaving ends a press. The state is written directly, and the repaint comes from
    // SetIsMouseOver when the hover flag changes.
    if (FButtonState == ibsDown)
        FButtonState = ibsNormal;
    // A pressed, disabled or selected icon keeps its state.
    if (FIconState != isDown && FIconState != isDisabled && FIconState != isSelected)
        SetIconState(isNormal);
    FIsCheckBoxOver = false;
    FIsIconOver = false;
    // Both part cursors are restored and the part flags cleared, since the cursor is no longer
    // over either part.
    FollowPartCursor(false, IconCursor, FIcon_LastCursor);
    FollowPartCursor(false, CheckBoxCursor, FCheck_LastCursor);
    SetIsMouseOver(false);
}

bool TRdImageButton::OnSeparateIcon(int x, int y) {
    // With IconFullClick the whole button acts as the icon, so there is no separate icon to press.
    return !IconFullClick && Contains(IconRect(), x, y);
}

void TRdImageButton::ToggleCheckBox() {
    // CheckBoxBeforeClick can raise EAbort to cancel before the state changes; an abort from
    // CheckBoxOnClick leaves the new state. Checked becomes unchecked, while unchecked and grayed
    // both become checked. The repaint runs in every case.
    try {
        if (CheckBoxBeforeClick)
            CheckBoxBeforeClick(this);
        SetCheckState(FCheckState == vcl::cbChecked ? vcl::cbUnchecked : vcl::cbChecked);
        if (CheckBoxOnClick)
            CheckBoxOnClick(this);
    } catch (const rtl::EAbort&) {
        // A handler that aborts cancels quietly.
    }
    Invalidate();
}

void TRdImageButton::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    vcl::TControlState& state = vcl::TControlInternals::ControlState(this);
    // Consumed by every press, including right and middle ones, so only the press made from a
    // WM_LBUTTONDBLCLK sees it set.
    const bool double_ = std::exchange(FDblClickPending, false);
    if (button != vcl::mbLeft) {
        inherited::MouseDown(button, shift, x, y);
        return;
    }
    const bool onIcon = OnSeparateIcon(x, y);
    // A selected button with IconLockBySelected ignores presses: nothing toggles, and the press
    // does not count as a click.
    const bool locked = FButtonState == ibsSelected && IconLockBySelected;
    // The double click belongs to the button, not to a separate icon. It fires on the second
    // press, before the rest of that press is handled.
    if (double_ && !onIcon && OnDblClick)
        OnDblClick(this);
    FPressedButton = false;
    if (locked) {
        state.Exclude(vcl::csClicked);
    } else {
        const bool onBox = FShowCheckBox && Contains(CheckBoxRect(), x, y);
        // The box toggles when pressed on its rectangle, or anywhere with CheckBoxFullClick.
        if (FShowCheckBox && (onBox || CheckBoxFullClick))
            ToggleCheckBox();
        if (onIcon || IconFullClick)
            SetIconState(isDown);
        // Dropping csClicked keeps the press from counting as the button's click; under
        // CheckBoxFullClick a press on the box still counts as one.
        if (onBox || onIcon) {
            // A press on the check box or a separate icon is not the button's.
            if (!(onBox && CheckBoxFullClick))
                state.Exclude(vcl::csClicked);
        } else if (FButtonState == ibsNormal) {
            FPressedButton = true;
            if (FAniState != ibaNone)
                StopAnimation();
            FButtonState = ibsDown;
            Invalidate();
        }
    }
    // The class library's handling comes afterwards, so it sees the control state as changed
    // above.
    inherited::MouseDown(button, shift, x, y);
}

void TRdImageButton::Click() {
    // The down state is cleared before the click handlers run, so they see the button as normal.
    if (FButtonState == ibsDown) {
        FButtonState = ibsNormal;
        Invalidate();
    }
    inherited::Click();
}

void TRdImageButton::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    if (button == vcl::mbLeft) {
        if (FButtonState == ibsDown) {
            FButtonState = ibsNormal;
            Invalidate();
        }
        if (FIconState == isDown) {
            // The icon's click fires only when the release is still inside: the icon rectangle, or
            // the whole client area with IconFullClick. Released elsewhere, the icon goes back to
            // normal and no click fires.
            const bool inside = IconFullClick ? Contains(ClientRect(), x, y) : Contains(IconRect(), x, y);
            SetIconState(inside ? isHover : isNormal);
            if (inside && IconOnClick)
                IconOnClick(this);
        }
    }
    inherited::MouseUp(button, shift, x, y);
}

void TRdImageButton::FollowPartCursor(bool over, vcl::TCursor partCursor, int& lastCursor) {
    // lastCursor is -1 while no cursor is saved. Entering a part whose cursor is not 0 saves the
    // control's cursor and shows the part's, and leaving restores the saved one. Example: with
    // Cursor crDefault and IconCursor set, the icon cursor shows over the icon and crDefault
    // returns on leaving.
    if (over && partCursor != 0 && lastCursor == -1) {
        lastCursor = Cursor();
        SetCursor(partCursor);
    } else if (!over && lastCursor != -1) {
        SetCursor(static_cast<vcl::TCursor>(lastCursor));
        lastCursor = -1;
    }
}

void TRdImageButton::MouseMove(vcl::TShiftState shift, int x, int y) {
    const bool overIcon = Contains(IconRect(), x, y);
    // FOverBoxPart follows the box rectangle alone, for hints and cursors. overBox below also
    // counts the whole button under CheckBoxFullClick, for the hover painting.
    const bool overBoxPart = FShowCheckBox && Contains(CheckBoxRect(), x, y);
    // A part with a hint of its own: crossing its edge hides the hint shown.
    const bool crossedBox = std::exchange(FOverBoxPart, overBoxPart) != overBoxPart;
    if ((overIcon != FIsIconOver && !IconHint.empty()) || (crossedBox && !CheckBoxHint.empty()))
        vcl::Application->CancelHint();
    FollowPartCursor(overIcon, IconCursor, FIcon_LastCursor);
    FollowPartCursor(overBoxPart, CheckBoxCursor, FCheck_LastCursor);
    if (overIcon != FIsIconOver) {
        FIsIconOver = overIcon;
        // An icon that was already hover or selected when the cursor entered is left alone while
        // moving. With IconFullClick, leaving the icon rectangle keeps the hover state, since the
        // whole button is the icon.
        const bool keep = FMouseEnterIconState == isHover || FMouseEnterIconState == isSelected;
        if (FIconState != isDown && FIconState != isSelected && FIconState != isDisabled && !keep) {
            if (overIcon)
                SetIconState(isHover);
            else if (!IconFullClick)
                SetIconState(isNormal);
        }
    }
    const bool overBox = FShowCheckBox && (CheckBoxFullClick || Contains(CheckBoxRect(), x, y));
    // A change of box hover repaints, so the box can switch between its hover and plain images.
    if (std::exchange(FIsCheckBoxOver, overBox) != overBox)
        Invalidate();
    inherited::MouseMove(shift, x, y);
}

// --- messages

bool TRdImageButton::InRange(int x, int y) {
    // The ImageRange picture masks the button's hit area. Without a TRdGraphic, or with an empty
    // one, every point hits.
    vcl::TGraphic* range = FImageRange->Graphic();
    auto* own = rtl::ObjectCast<TRdGraphic>(range);
    if (!own || range->Width() <= 0 || range->Height() <= 0)
        return true;
    TPngImage* png = nullptr;
    // With ImageOption set, UpdateRangeMask prepares the mask in the scratch image; otherwise a
    // PNG range is read directly.
    if (!FImageOption->Empty()) {
        UpdateRangeMask();
        png = FMemImageRange;
    } else {
        png = rtl::ObjectCast<TPngImage>(range);
    }
    // Any other graphic is converted into the scratch image, but only when its size differs from
    // the scratch.
    if (!png) {
        png = FMemImageRange;
        if (png->Width() != range->Width() || png->Height() != range->Height())
            static_cast<void>(own->AssignToPng(png));
    }
    if (x < 0 || y < 0 || x >= png->Width() || y >= png->Height())
        return false;
    const auto color = static_cast<std::uint32_t>(png->Pixels(x, y));
    int alpha = 255;
    // Alpha comes from the alpha channel when there is one, else from the pixel's top byte when a
    // transparency mode is set; otherwise the pixel counts as opaque.
    if (const std::uint8_t* row = png->AlphaScanline(y))
        alpha = row[x];
    else if (png->TransparencyMode() != ptmNone)
        alpha = static_cast<int>(color >> 24);
    // A pixel with RGB 0 misses even when opaque, and a coloured pixel with alpha 0 misses too.
    return alpha != 0 && (color & 0xFFFFFF) != 0;
}

void TRdImageButton::CMHitTest(rtl::TMessage& message) {
    // The base answers first. Only a point it counts as inside is narrowed by the mask, so
    // transparent or black areas do not take the mouse.
    inherited::Dispatch(message);
    if (message.Result == 0)
        return;
    const vcl::TCMHitTest hit(message);
    if (!InRange(hit.XPos(), hit.YPos()))
        message.Result = 0;
}

void TRdImageButton::CMHintShow(rtl::TMessage& message) {
    vcl::THintInfo* info = vcl::TCMHintShow<vcl::THintInfo>(message).HintInfo();
    // The auto hint is set first, and a part's own hint then replaces it. The check box wins over
    // the icon where they overlap. CursorRect limits the hint to that part, so leaving the part
    // asks for a new hint.
    if (info) {
        if (FAutoShowHint)
            ApplyAutoShowHint(*info, FFoundTextEllipsis, Hint(), FCaption);
        const vcl::TPoint p = info->CursorPos;
        if (Enabled() && FShowCheckBox && !CheckBoxHint.empty() && Contains(CheckBoxRect(), p.x, p.y)) {
            info->HintStr = CheckBoxHint;
            info->CursorRect = CheckBoxRect();
        } else if (Enabled() && !IconHint.empty() && Contains(IconRect(), p.x, p.y)) {
            info->HintStr = IconHint;
            info->CursorRect = IconRect();
        }
    }
    inherited::Dispatch(message);
    if (info)
        FireShowHint(OnShowHint, message, *info);
}

// The form's font broadcast reaches the sub-caption fonts too; each takes
// the parameters as they came (the size change it reports is its own).
void TRdImageButton::FontChangeBroadcast(rtl::TMessage& message) {
    // A null LParam carries nothing and is ignored.
    const auto* params = reinterpret_cast<const TCNFontChangeParams*>(message.LParam);
    if (!params)
        return;
    for (TRdFont* font : {FSubCaptionFont, FSubCaptionDataFont}) {
        TCNFontChangeParams own = *params;
        font->UpdateFromParams(own);
    }
}

void TRdImageButton::Dispatch(rtl::TMessage& message) {
    switch (message.Msg) {
    case win::WM_LBUTTONDBLCLK:
        // The class library's double click is not used: the press fires
        // OnDblClick itself and counts as a press.
        FDblClickPending = true;
        // Re-sent as a plain press, so MouseDown runs and finds FDblClickPending set.
        message.Msg = win::WM_LBUTTONDOWN;
        inherited::Dispatch(message);
        break;
    case vcl::CM_HITTEST:
        CMHitTest(message);
        break;
    case vcl::CM_HINTSHOW:
        CMHintShow(message);
        break;
    case vcl::CM_MOUSEENTER:
        inherited::Dispatch(message);
        // LParam 0 means the message concerns this control and not a child.
        if (message.LParam == 0)
            MouseEntered();
        break;
    case vcl::CM_MOUSELEAVE:
        inherited::Dispatch(message);
        if (message.LParam == 0)
            MouseLeft();
        break;
    case vcl::CM_ENABLEDCHANGED:
        // The base updates Enabled first, so EnabledChanged reads the new value.
        inherited::Dispatch(message);
        EnabledChanged();
        break;
    case vcl::CM_TEXTCHANGED:
        inherited::Dispatch(message);
        // Keeps FCaption in step with Text when the text is set through the class library.
        SetCaption(Text());
        break;
    case vcl::CM_FONTCHANGED:
        inherited::Dispatch(message);
        // A new font can change the caption's extent, so the size is fitted again.
        AdjustSize();
        break;
    case CM_RDFONTCHANGE:
        inherited::Dispatch(message);
        // The base passes the broadcast on first. The two sub-caption fonts, which belong to no
        // component, then get it here.
        FontChangeBroadcast(message);
        break;
    default:
        inherited::Dispatch(message);
    }
}

// clang-format off
RTL_PUBLISHED(TRdImageButton) {
    // These Index values must match the order of the array in GetImage.
    Property(u"ImageNormal", Index(0), &TRdImageButton::GetImage, &TRdImageButton::SetImage);
    Property(u"ImageOver", Index(1), &TRdImageButton::GetImage, &TRdImageButton::SetImage);
    Property(u"ImageDown", Index(2), &TRdImageButton::GetImage, &TRdImageButton::SetImage);
    Property(u"ImageDisabled", Index(3), &TRdImageButton::GetImage, &TRdImageButton::SetImage);
    Property(u"ImageSelected", Index(4), &TRdImageButton::GetImage, &TRdImageButton::SetImage);
    Property(u"ImageRange", Index(5), &TRdImageButton::GetImage, &TRdImageButton::SetImage);
    Property(u"ExpandImage", Index(6), &TRdImageButton::GetImage, &TRdImageButton::SetImage);
    Property(u"ImageOption", &TRdImageButton::FImageOption, &TRdImageButton::SetImageOption);
    Property(u"UpNormalIcon", Index(0), &TRdImageButton::GetIcon, &TRdImageButton::SetIcon);
    Property(u"UpHoverIcon", Index(1), &TRdImageButton::GetIcon, &TRdImageButton::SetIcon);
    Property(u"UpDownIcon", Index(2), &TRdImageButton::GetIcon, &TRdImageButton::SetIcon);
    Property(u"UpDisableIcon", Index(3), &TRdImageButton::GetIcon, &TRdImageButton::SetIcon);
    Property(u"UpSelectedIcon", Index(4), &TRdImageButton::GetIcon, &TRdImageButton::SetIcon);
    Property(u"DnNormalIcon", Index(5), &TRdImageButton::GetIcon, &TRdImageButton::SetIcon);
    Property(u"DnHoverIcon", Index(6), &TRdImageButton::GetIcon, &TRdImageButton::SetIcon);
    Property(u"DnDownIcon", Index(7), &TRdImageButton::GetIcon, &TRdImageButton::SetIcon);
    Property(u"DnDisableIcon", Index(8), &TRdImageButton::GetIcon, &TRdImageButton::SetIcon);
    Property(u"DnSelectedIcon", Index(9), &TRdImageButton::GetIcon, &TRdImageButton::SetIcon);
    Property(u"CheckBoxNormalImage", Index(0), &TRdImageButton::GetCheckBoxImage, &TRdImageButton::SetCheckBoxImage);
    Property(u"CheckBoxUnCheckedHoverImage", Index(1), &TRdImageButton::GetCheckBoxImage, &TRdImageButton::SetCheckBoxImage);
    Property(u"CheckBoxGrayedImage", Index(2), &TRdImageButton::GetCheckBoxImage, &TRdImageButton::SetCheckBoxImage);
    Property(u"CheckBoxCheckedImage", Index(3), &TRdImageButton::GetCheckBoxImage, &TRdImageButton::SetCheckBoxImage);
    Property(u"CheckBoxCheckedHoverImage", Index(4), &TRdImageButton::GetCheckBoxImage, &TRdImageButton::SetCheckBoxImage);
    Property(u"CheckBoxCheckedGrayedImage", Index(5), &TRdImageButton::GetCheckBoxImage, &TRdImageButton::SetCheckBoxImage);
    Property(u"CheckBoxHalfCheckedImage", Index(6), &TRdImageButton::GetCheckBoxImage, &TRdImageButton::SetCheckBoxImage);
    Property(u"CheckBoxHalfCheckedHoverImage", Index(7), &TRdImageButton::GetCheckBoxImage, &TRdImageButton::SetCheckBoxImage);
    Property(u"CheckBoxHalfCheckedGrayedImage", Index(8), &TRdImageButton::GetCheckBoxImage, &TRdImageButton::SetCheckBoxImage);
    Property(u"Caption", &TRdImageButton::Caption, &TRdImageButton::SetCaption);
    Property(u"AutoSize", &TRdImageButton::FAutoSize, &TRdImageButton::SetAutoSize).Default(false);
    Property(u"AutoSizeByText", &TRdImageButton::FAutoSizeByText, &TRdImageButton::SetAutoSizeByText).Default(false);
    Property(u"AutoShowHint", &TRdImageButton::FAutoShowHint, &TRdImageButton::SetAutoShowHint).Default(false);
    Property(u"FontAntialiased", &TRdImageButton::FontAntialiased, &TRdImageButton::SetFontAntialiased).Stored(false);
    Property(u"SubCaption", &TRdImageButton::SubCaption, &TRdImageButton::SubCaption);
    Property(u"SubCaptionData", &TRdImageButton::SubCaptionData, &TRdImageButton::SubCaptionData);
    Property(u"SubCaptionOffset", &TRdImageButton::SubCaptionOffset, &TRdImageButton::SubCaptionOffset).Default(50);
    Property(u"SubCaptionFont", &TRdImageButton::SubCaptionFont, &TRdImageButton::SetSubCaptionFont).Stored(false);
    Property(u"SubCaptionDataFont", &TRdImageButton::SubCaptionDataFont, &TRdImageButton::SetSubCaptionDataFont).Stored(false);
    // Each layout property passes its enum value as Index to the shared getter and setter.
    Property(u"TextOffset", Index(liTextOffset), &TRdImageButton::GetLayoutInt, &TRdImageButton::SetLayoutInt).Default(20);
    Property(u"TextTopOffset", Index(liTextTopOffset), &TRdImageButton::GetLayoutInt, &TRdImageButton::SetLayoutInt).Default(0);
    Property(u"TextLeftMargin", Index(liTextLeftMargin), &TRdImageButton::GetLayoutInt, &TRdImageButton::SetLayoutInt).Default(0);
    Property(u"TextRightMargin", Index(liTextRightMargin), &TRdImageButton::GetLayoutInt, &TRdImageButton::SetLayoutInt).Default(0);
    Property(u"TextTopMargin", Index(liTextTopMargin), &TRdImageButton::GetLayoutInt, &TRdImageButton::SetLayoutInt).Default(0);
    Property(u"TextBottomMargin", Index(liTextBottomMargin), &TRdImageButton::GetLayoutInt, &TRdImageButton::SetLayoutInt).Default(0);
    Property(u"TextMaxLine", Index(liTextMaxLine), &TRdImageButton::GetLayoutInt, &TRdImageButton::SetLayoutInt).Default(0);
    Property(u"IconOffset", Index(liIconOffset), &TRdImageButton::GetLayoutInt, &TRdImageButton::SetLayoutInt).Default(10);
    Property(u"IconOffsetY", Index(liIconOffsetY), &TRdImageButton::GetLayoutInt, &TRdImageButton::SetLayoutInt).Default(0);
    Property(u"CheckBoxOffset", Index(liCheckBoxOffset), &TRdImageButton::GetLayoutInt, &TRdImageButton::SetLayoutInt).Default(10);
    Property(u"CheckBoxOffsetY", Index(liCheckBoxOffsetY), &TRdImageButton::GetLayoutInt, &TRdImageButton::SetLayoutInt).Default(0);
    Property(u"WordWrap", Index(lbWordWrap), &TRdImageButton::GetLayoutBool, &TRdImageButton::SetLayoutBool).Default(false);
    Property(u"EllipsisByHeight", Index(lbEllipsisByHeight), &TRdImageButton::GetLayoutBool, &TRdImageButton::SetLayoutBool).Default(true);
    Property(u"AutoHideText", Index(lbAutoHideText), &TRdImageButton::GetLayoutBool, &TRdImageButton::SetLayoutBool).Default(false);
    Property(u"ShowAccelChar", Index(lbShowAccelChar), &TRdImageButton::GetLayoutBool, &TRdImageButton::SetLayoutBool).Default(false);
    Property(u"IconVisible", Index(lbIconVisible), &TRdImageButton::GetLayoutBool, &TRdImageButton::SetLayoutBool).Default(true);
    Property(u"ShowCheckBox", &TRdImageButton::FShowCheckBox, &TRdImageButton::SetShowCheckBox).Default(false);
    // Checked is not written; CheckState carries the state.
    Property(u"Checked", &TRdImageButton::Checked, &TRdImageButton::SetChecked).Stored(false);
    Property(u"CheckState", &TRdImageButton::FCheckState, &TRdImageButton::SetCheckState).Default(vcl::cbUnchecked);
    Property(u"Expand", &TRdImageButton::FExpand, &TRdImageButton::SetExpand).Default(false);
    Property(u"ButtonCaptionAlignment", Index(laButtonCaptionAlignment), &TRdImageButton::GetLayoutAlign, &TRdImageButton::SetLayoutAlign).Default(vcl::taCenter);
    Property(u"TextAlignY", Index(lyTextAlignY), &TRdImageButton::GetLayoutAlignY, &TRdImageButton::SetLayoutAlignY).Default(vcl::taVerticalCenter);
    Property(u"TextWarpAlign", Index(laTextWarpAlign), &TRdImageButton::GetLayoutAlign, &TRdImageButton::SetLayoutAlign).Default(vcl::taLeftJustify);
    Property(u"IconAlign", Index(laIconAlign), &TRdImageButton::GetLayoutAlign, &TRdImageButton::SetLayoutAlign).Default(vcl::taRightJustify);
    Property(u"IconAlignY", Index(lyIconAlignY), &TRdImageButton::GetLayoutAlignY, &TRdImageButton::SetLayoutAlignY).Default(vcl::taVerticalCenter);
    Property(u"IconAlignByText", Index(lbIconAlignByText), &TRdImageButton::GetLayoutBool, &TRdImageButton::SetLayoutBool).Default(false);
    Property(u"IconAlignYByText", Index(lbIconAlignYByText), &TRdImageButton::GetLayoutBool, &TRdImageButton::SetLayoutBool).Default(false);
    Property(u"IconLockBySelected", &TRdImageButton::IconLockBySelected, &TRdImageButton::IconLockBySelected).Default(true);
    Property(u"IconFullClick", &TRdImageButton::IconFullClick, &TRdImageButton::IconFullClick).Default(false);
    Property(u"CheckBoxFullClick", &TRdImageButton::CheckBoxFullClick, &TRdImageButton::CheckBoxFullClick).Default(true);
    Property(u"CheckBoxAlignX", Index(laCheckBoxAlignX), &TRdImageButton::GetLayoutAlign, &TRdImageButton::SetLayoutAlign).Default(vcl::taLeftJustify);
    Property(u"CheckBoxAlignXByText", Index(lbCheckBoxAlignXByText), &TRdImageButton::GetLayoutBool, &TRdImageButton::SetLayoutBool).Default(false);
    Property(u"CheckBoxAlignY", Index(lyCheckBoxAlignY), &TRdImageButton::GetLayoutAlignY, &TRdImageButton::SetLayoutAlignY).Default(vcl::taVerticalCenter);
    Property(u"CheckBoxAlignYByFont", Index(lbCheckBoxAlignYByFont), &TRdImageButton::GetLayoutBool, &TRdImageButton::SetLayoutBool).Default(false);
    Property(u"CheckBoxAlignYByFontLine", &TRdImageButton::CheckBoxAlignYByFontLine, &TRdImageButton::SetCheckBoxAlignYByFontLine).Default(vcl::tlBottom);
    Property(u"HoverEffect", &TRdImageButton::HoverEffect, &TRdImageButton::HoverEffect).Default(ibeNone);
    Property(u"FontHoverColor", &TRdImageButton::FontHoverColor, &TRdImageButton::FontHoverColor).Type(vcl::ColorTypeInfo()).Default(vcl::clDefault);
    Property(u"FontDownColor", &TRdImageButton::FontDownColor, &TRdImageButton::FontDownColor).Type(vcl::ColorTypeInfo()).Default(vcl::clDefault);
    Property(u"FontDisabledColor", &TRdImageButton::FontDisabledColor, &TRdImageButton::FontDisabledColor).Type(vcl::ColorTypeInfo()).Default(vcl::cl3DDkShadow);
    Property(u"FontSelectedColor", &TRdImageButton::FontSelectedColor, &TRdImageButton::FontSelectedColor).Type(vcl::ColorTypeInfo()).Default(vcl::clDefault);
    Property(u"FontCheckedColor", &TRdImageButton::FontCheckedColor, &TRdImageButton::FontCheckedColor).Type(vcl::ColorTypeInfo()).Default(vcl::clDefault);
    Property(u"IconCursor", &TRdImageButton::IconCursor, &TRdImageButton::IconCursor).Type(vcl::CursorTypeInfo()).Default(0);
    Property(u"CheckBoxCursor", &TRdImageButton::CheckBoxCursor, &TRdImageButton::CheckBoxCursor).Type(vcl::CursorTypeInfo()).Default(0);
    Property(u"IconHint", &TRdImageButton::IconHint, &TRdImageButton::IconHint);
    Property(u"CheckBoxHint", &TRdImageButton::CheckBoxHint, &TRdImageButton::CheckBoxHint);
    Property(u"IconOnClick", &TRdImageButton::IconOnClick, &TRdImageButton::IconOnClick);
    Property(u"CheckBoxBeforeClick", &TRdImageButton::CheckBoxBeforeClick, &TRdImageButton::CheckBoxBeforeClick);
    Property(u"CheckBoxOnClick", &TRdImageButton::CheckBoxOnClick, &TRdImageButton::CheckBoxOnClick);
    Property(u"OnShowHint", &TRdImageButton::OnShowHint, &TRdImageButton::OnShowHint);
    // Reads into OnMouseLeave under another name and is never written.
    Property(u"OnMouseExit", &TRdImageButton::OnMouseLeave, &TRdImageButton::OnMouseLeave).Stored(false);
    Property(u"OnCheckedChanged", &TRdImageButton::OnCheckedChanged, &TRdImageButton::OnCheckedChanged);
    Property(u"OnCaptionChanged", &TRdImageButton::OnCaptionChanged, &TRdImageButton::OnCaptionChanged);
    Property(u"OnPaintImage", &TRdImageButton::OnPaintImage, &TRdImageButton::OnPaintImage);
    Property(u"OnPaintEnd", &TRdImageButton::OnPaintEnd, &TRdImageButton::OnPaintEnd);
    // Results of the last paint, published without a setter and never written to streams.
    Property(u"FoundTextEllipsis", &TRdImageButton::FFoundTextEllipsis).Stored(false);
    Property(u"FoundTextWordBreak", &TRdImageButton::FFoundTextWordBreak).Stored(false);
    Property(u"FoundTextDrawLine", &TRdImageButton::FFoundTextDrawLine).Stored(false);
}
// clang-format on

} // namespace skin
