#pragma once

// TRdSkinClass: the skin class every skinned component publishes as
// AllSkin. It names a look (SkinClass) whose name=value pairs come from the
// skin value registry and are applied to the owner's published properties;
// it carries the drawing options with which the owner is composed onto its
// parent (DrawAlpha, DrawScale, DrawBkgBlur and Draw); and it owns the
// owner's paint caches with their tick stamps (0 = stale). A font's skin
// class is a child of its control's, so reloading a control's skin reloads
// its font's as well.

#include "platform/rtl/Component.h"
#include "platform/rtl/MethodEvent.h"
#include "platform/vcl/GraphicsTypes.h"

#include <cstdint>
#include <vector>

namespace rtl {
class TStringList;
} // namespace rtl

namespace skin {

class TPngImage;
class TRdSkinClassDraw;
class TStringListEx;
class TStringValueList;

// Which pictures the picture-clearing walk sets to none.
enum TRdClearPictures { rcpAllPictures, rcpSkinPicturesOnly };

class TRdSkinClass : public rtl::TPersistent {
    RTL_CLASS(TRdSkinClass, rtl::TPersistent)
public:
    // component: the component whose state governs loading; nullptr takes
    // the owner when it is a component. A parent adopts the new skin class.
    TRdSkinClass(rtl::TPersistent* owner, rtl::TComponent* component, TRdSkinClass* parent);
    ~TRdSkinClass() override;
    void BeforeDestruction() override;

    void Assign(rtl::TPersistent* source) override;
    // The same object, or equal names (ignoring case) and ignore lists; the
    // drawing options are not compared.
    [[nodiscard]] bool Equals(const TRdSkinClass* cmpTo) const;
    [[nodiscard]] bool Empty() const;

    // Applies the registry's values for SkinClass to the owner; with
    // updateChild the child skin classes reload afterwards, on every way out.
    void LoadSkinValue(bool updateChild);
    void CreateDrawBuffer();
    void FreeDrawBuffer();
    // A text dump of the owner's current values.
    rtl::TStringList* GetCurrentValues();
    // 0 opacity (0..255), 1 zoom (1..2000), 2 background blur (0..100),
    // 3 blur (0..100); any index notifies.
    void SetByIndex(int index, int value);

    [[nodiscard]] const rtl::String& SkinClass() const noexcept { return FSkinClass; }
    void SetSkinClass(const rtl::String& value);
    [[nodiscard]] rtl::TStringList* IgnoreValues() const noexcept;
    void SetIgnoreValues(rtl::TStringList* value);
    [[nodiscard]] rtl::TStringList* SkinValues() const noexcept;
    [[nodiscard]] bool ClearOwnerPic() const noexcept { return FClearOwnerPic; }
    void SetClearOwnerPic(bool value);
    [[nodiscard]] bool ForceUseSkinPic() const noexcept { return FForceUseSkinPic; }
    void SetForceUseSkinPic(bool value);
    [[nodiscard]] TRdSkinClassDraw* Draw() const noexcept { return FDraw; }
    void SetDraw(TRdSkinClassDraw* value);
    [[nodiscard]] bool IsSkinClassStored() const;

    [[nodiscard]] rtl::TPersistent* Owner() const noexcept { return FOwner; }
    [[nodiscard]] rtl::TComponent* Component() const noexcept { return FComponent; }
    [[nodiscard]] TRdSkinClass* Parent() const noexcept { return FParent; }
    [[nodiscard]] int ChildCount() const noexcept { return static_cast<int>(FChild.size()); }
    [[nodiscard]] TRdSkinClass* Child(int index) const { return FChild.at(static_cast<std::size_t>(index)); }
    [[nodiscard]] rtl::String OwnerClassName() const;
    void SetOwnerClassName(const rtl::String& value) { FOwnerClassName = value; }
    [[nodiscard]] std::uint32_t CreateOrder() const noexcept { return FCreateOrder; }
    [[nodiscard]] int RdSkinClassListIndex() const noexcept { return FRdSkinClassListIndex; }

    [[nodiscard]] int DrawAlpha() const noexcept { return FDrawAlpha; }
    void SetDrawAlpha(int value) { SetByIndex(0, value); }
    [[nodiscard]] int DrawScale() const noexcept { return FDrawScale; }
    void SetDrawScale(int value) { SetByIndex(1, value); }
    [[nodiscard]] int DrawBkgBlur() const noexcept { return FDrawBkgBlur; }
    void SetDrawBkgBlur(int value) { SetByIndex(2, value); }
    [[nodiscard]] int DrawScaleOrgWidth() const noexcept { return FDrawScale_OrgWidth; }
    [[nodiscard]] int DrawScaleOrgHeight() const noexcept { return FDrawScale_OrgHeight; }

    // --- paint caches, filled by the painting pipelines
    [[nodiscard]] std::uint32_t DrawBufferTk() const noexcept { return FDrawBufferTk; }
    void SetDrawBufferTk(std::uint32_t value) noexcept { FDrawBufferTk = value; }
    [[nodiscard]] std::uint32_t DrawBufferBkgTk() const noexcept { return FDrawBufferBkgTk; }
    void SetDrawBufferBkgTk(std::uint32_t value) noexcept { FDrawBufferBkgTk = value; }
    [[nodiscard]] TPngImage* DrawBuffer() const noexcept { return FDrawBuffer; }
    void SetDrawBuffer(TPngImage* value) noexcept { FDrawBuffer = value; }
    [[nodiscard]] TPngImage* DrawBufferBkg() const noexcept { return FDrawBufferBkg; }
    [[nodiscard]] TPngImage* DrawBufferBkgBlur() const noexcept { return FDrawBufferBkgBlur; }
    void SetDrawBufferBkgBlur(TPngImage* value) noexcept { FDrawBufferBkgBlur = value; }
    [[nodiscard]] vcl::TRect& DrawBufferRect() noexcept { return FDrawBufferRect; }
    [[nodiscard]] bool DrawParentBg() const noexcept { return FDrawParentBg; }
    void SetDrawParentBg(bool value) noexcept { FDrawParentBg = value; }

    bool DrawParentBg_Custom = false;
    int DrawParentBg_Deep = 1;

    rtl::TNotifyEvent OnChange;

    // The process-wide list of named skin classes, ordered by creation
    // number; made by the framework's start-up, freed by its shut-down.
    static void CreateNamedList();
    static void FreeNamedList();
    [[nodiscard]] static std::vector<TRdSkinClass*> NamedSkinClasses();

private:
    void IgnoreValuesChanged(rtl::TObject* sender);
    void SetScale(int value);
    void ZoomWindowedOwner(int oldScale, int newScale);
    void ApplyValues();
    [[nodiscard]] rtl::String SectionName() const;
    [[nodiscard]] rtl::String CurrentValuesText();
    void JoinNamedList();
    void LeaveNamedList();
    void ReloadChildren();
    [[nodiscard]] bool ComponentBusy() const;
    void FireChange();

    rtl::String FSkinClass;
    TStringListEx* FCurrentValues;
    TStringValueList* FIgnoreValues;
    TStringListEx* FSkinValues;
    std::uint32_t FCreateOrder;
    rtl::String FOwnerClassName;
    bool FClearOwnerPic = false;
    bool FForceUseSkinPic = false;
    int FDrawAlpha = 255;
    int FDrawScale = 100;
    int FDrawBkgBlur = 0;
    TRdSkinClassDraw* FDraw;
    int FDrawScale_OrgWidth = 0;
    int FDrawScale_OrgHeight = 0;
    bool FDrawParentBg = false;
    std::uint32_t FDrawBufferBkgTk = 0;
    TPngImage* FDrawBufferBkg = nullptr;
    TPngImage* FDrawBufferBkgBlur = nullptr;
    TPngImage* FDrawBuffer = nullptr;
    std::uint32_t FDrawBufferTk = 0;
    vcl::TRect FDrawBufferRect{};
    int FRdSkinClassListIndex = -1;
    rtl::TPersistent* FOwner;
    rtl::TComponent* FComponent;
    TRdSkinClass* FParent;
    std::vector<TRdSkinClass*> FChild;
    bool FInnerGetCurValues = false;
};

// Sets to none every picture the object publishes (and those of the
// persistent objects it owns), or only the pictures a skin put there.
void ClearPictures(rtl::TObject* object, TRdClearPictures mode);

} // namespace skin
