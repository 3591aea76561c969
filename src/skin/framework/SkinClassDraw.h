#pragma once

// TRdSkinClassDraw: the drawing options of a skin class that are not fields
// of the skin class itself (grey, background merging, the smoothing filter,
// the blur of the control's own image), published with the skin class's
// opacity, zoom and background blur as the skin class's Draw property.

#include "platform/rtl/MethodEvent.h"
#include "platform/rtl/Persistent.h"
#include "skin/imaging/PngImageTypes.h"

namespace skin {

class TRdSkinClass;

class TRdSkinClassDraw : public rtl::TPersistent {
    RTL_CLASS(TRdSkinClassDraw, rtl::TPersistent)
public:
    explicit TRdSkinClassDraw(TRdSkinClass* owner);

    // None resets every option to its default; another TRdSkinClassDraw is
    // copied. Each value goes through its setter, in the order the stream
    // format lists them.
    void Assign(rtl::TPersistent* source) override;
    [[nodiscard]] bool Equals(const rtl::TObject* cmpTo) const;
    // All seven options at their defaults.
    [[nodiscard]] bool Empty() const;

    [[nodiscard]] TRdSkinClass* Owner() const noexcept { return FOwner; }

    // Index 0 opacity, 1 zoom, 2 background blur (the owner's fields), 3
    // blur; 0 for any other index.
    [[nodiscard]] int GetByIndex(int index) const;
    void SetByIndex(int index, int value);

    [[nodiscard]] int DrawBlur() const noexcept { return FDrawBlur; }
    [[nodiscard]] bool DrawGray() const noexcept { return FDrawGray; }
    void SetDrawGray(bool value);
    [[nodiscard]] bool MergeBkg() const noexcept { return FMergeBkg; }
    void SetMergeBkg(bool value);
    [[nodiscard]] TPngSmoothFilter SmoothFilter() const noexcept { return FSmoothFilter; }
    void SetSmoothFilter(TPngSmoothFilter value);

    rtl::TNotifyEvent OnChanged;

private:
    friend class TRdSkinClass;
    void OptionChanged();

    TRdSkinClass* FOwner;
    bool FDrawGray = false;
    bool FMergeBkg = false;
    TPngSmoothFilter FSmoothFilter = psfFastSmooth;
    int FDrawBlur = 0;
};

} // namespace skin
