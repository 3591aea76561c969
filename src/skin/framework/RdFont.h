#pragma once

// TRdFont: the font of every skinned control, canvas and hint. Beyond the
// class library's font it renders antialiased on request (the handle is
// made again with antialiased quality after every change), carries an alpha
// in the colour's high byte and a glow switch, has its own skin class (a
// child of its control's, filed under "font"), follows a parent font
// property by property, caches its text metrics, and remembers a base
// height so whole forms can grow and shrink in size steps.

#include "platform/rtl/Component.h"
#include "platform/rtl/MethodEvent.h"
#include "platform/vcl/Font.h"
#include "platform/win/gdi/text/TextTypes.h"

#include <array>
#include <vector>

namespace skin {

class TRdFont;
class TRdShadowGlow;
class TRdSkinClass;

using TRdFontStoredCallback = rtl::TMethodEvent<void(TRdFont* sender, int propertyIndex, bool& allowStored)>;

// Property indexes of the per-property tracking and of OnStoredCallback.
enum TRdFontProperty : int {
    rfpCharset,
    rfpColor,
    rfpHeight,
    rfpName,
    rfpStyle,
    rfpAntialiased,
    rfpAllSkin,
    rfpShadowGlow
};

// The font-change broadcast, message $BC1D with a TCNFontChangeParams*.
inline constexpr unsigned CM_RDFONTCHANGE = 0xBC1D;
RTL_ENUM(TCNFontChangeOption, cnfIncSize, cnfName, cnfCharset, cnfStyle, cnfToVclColor)
using TCNFontChangeOptions = rtl::TSet<TCNFontChangeOption>;

struct TCNFontChangeParams {
    int SizeChanged = 0;
    int IncSize = 0;
    TCNFontChangeOptions FontSets;
    rtl::String FontName;
    vcl::TFontCharset FontCharset = 0;
    vcl::TFontStyles FontStyle;
    const vcl::TFontStyles* OldFontStyle = nullptr;
};

class TRdFont : public vcl::TFont {
    RTL_CLASS(TRdFont, vcl::TFont)
public:
    TRdFont(rtl::TComponent* component, TRdSkinClass* parentSkin);
    ~TRdFont() override;

    void BeginUpdate() noexcept { ++FUpdateCount; }
    void EndUpdate();

    void Assign(rtl::TPersistent* source) override;
    [[nodiscard]] bool Equals(vcl::TFont* cmpTo) const;
    void DefineProperties(rtl::TFiler* filer) override;

    // --- tracked properties (hiding the class library's setters)
    void SetCharset(vcl::TFontCharset value);
    void SetColor(vcl::TColor value);
    void SetHeight(int value);
    void SetName(const rtl::String& value);
    void SetStyle(vcl::TFontStyles value);
    void SetSize(int value) { SetHeight(-vcl::MulDiv(value, PixelsPerInch(), 72)); }
    [[nodiscard]] bool Antialiased() const noexcept { return FAntialiased; }
    void SetAntialiased(bool value);
    // clNone 0, clDefault 255, else the resolved colour's high byte (255 for 0).
    [[nodiscard]] std::uint8_t Alpha() const;
    void SetAlpha(std::uint8_t value);
    [[nodiscard]] TRdShadowGlow* ShadowGlow() const noexcept { return FShadowGlow; }
    void SetShadowGlow(TRdShadowGlow* value);
    [[nodiscard]] TRdSkinClass* AllSkin() const noexcept { return FAllSkin; }
    void SetAllSkin(TRdSkinClass* value);

    // --- parent font
    [[nodiscard]] vcl::TFont* Parent() const noexcept { return FParentFont; }
    [[nodiscard]] bool ParentFont() const;
    void SetParentFontFlag(bool value);
    void SetParentFont(vcl::TFont* parentFont, bool callCopy);
    // Copies what is not set explicitly from chgFont (nullptr: the parent).
    virtual void DoParentFontChange(vcl::TFont* chgFont);
    [[nodiscard]] bool ChgProperty(int index) const {
        return FChgProperty.at(static_cast<std::size_t>(index));
    }
    void SetChgProperty(int index, bool value) { FChgProperty.at(static_cast<std::size_t>(index)) = value; }

    // --- stored tests
    [[nodiscard]] bool IsCharsetStored() const { return IsStored(rfpCharset); }
    [[nodiscard]] bool IsColorStored() const { return IsStored(rfpColor); }
    [[nodiscard]] bool StoredHeight() const { return IsStored(rfpHeight); }
    [[nodiscard]] bool IsNameStored() const { return IsStored(rfpName); }
    [[nodiscard]] bool IsStyleStored() const { return IsStored(rfpStyle); }
    [[nodiscard]] bool IsAntialiasedStored() const { return IsStored(rfpAntialiased); }
    [[nodiscard]] bool IsAllSkinStored() const { return IsStored(rfpAllSkin); }
    [[nodiscard]] bool IsShadowGlowStored() const { return IsStored(rfpShadowGlow); }

    // --- metrics, cached until the next change
    [[nodiscard]] int FontHeight();
    [[nodiscard]] int FontBaseLine();
    [[nodiscard]] int FontTopLine();
    [[nodiscard]] const win::TEXTMETRICW& FontTextMetric();
    [[nodiscard]] int TextWidth(const rtl::String& text);

    // --- base height and size steps
    // The base height ("Height_Default"); reading an unset one records Height.
    [[nodiscard]] int BaseHeight();
    [[nodiscard]] bool HasBaseHeight() const noexcept { return FBaseHeight != 0; }
    void SetBaseHeight(int value) noexcept { FBaseHeight = value; }
    // Size := base size in points + incNum (or Height := base for 0);
    // returns the new size minus the old.
    int IncSizeOnBase(int incNum);
    void UpdateFromParams(TCNFontChangeParams& params);

    [[nodiscard]] rtl::TComponent* Component() const noexcept { return FComponent; }

    TRdFontStoredCallback OnStoredCallback;

    // --- the font-change broadcast
    // The current form size increment and the multiplier of requested steps.
    static int& FormIncSize() noexcept;
    static int& IncSizeMultiplier() noexcept;
    static void UpdateFontSize(rtl::TComponent* control, int absFontSize);
    // Steps the font sizes of a control's components (a form's also steps
    // the application's and the screen's fonts and becomes the current form
    // increment).
    static void UpdateFormFontSize(rtl::TComponent* control, int incSize,
                                   const std::vector<rtl::TComponent*>& exclude = {});
    // Applies name, charset, style and colour conversion (as values'
    // FontSets say) to every component's own font and tells each component.
    static void UpdateFormFont(rtl::TComponent* control, const TCNFontChangeParams& values,
                               const std::vector<rtl::TComponent*>& exclude = {});

protected:
    void Changed() override;

private:
    void Track(int index, bool differs);
    [[nodiscard]] bool IsStored(int index) const;
    // Makes the handle again when its quality is not the one asked for.
    bool ApplyQuality();
    void Measure();
    void SkinChanged(rtl::TObject* sender);
    void GlowChanged(rtl::TObject* sender);
    void MarkAll(bool value) { FChgProperty.fill(value); }

    bool FAntialiased = false;
    bool FFontSetting = false;
    // Antialiasing was switched: the handle's quality is due.
    bool FQualityPending = false;
    TRdSkinClass* FAllSkin = nullptr;
    int FFontHeight = 0;
    win::TEXTMETRICW FFontTextMetric{};
    TRdShadowGlow* FShadowGlow = nullptr;
    vcl::TFontStyles FBakStyle;
    bool FBakStyleSet = false;
    vcl::TFont* FParentFont = nullptr;
    bool FInCallCopy = false;
    int FUpdateCount = 0;
    int FChangedCount = 0;
    std::array<bool, 8> FChgProperty{};
    rtl::TComponent* FComponent;
    int FBaseHeight = 0;
};

} // namespace skin
