#pragma once

// TRdPaintBox: the class library's paint box with a skin class, a skin
// font, an auto-align helper and a hit-test switch; its owner paints it in
// OnPaint.

#include "platform/vcl/PaintBox.h"

namespace skin {

class TRdAutoAlign;
class TRdFont;
class TRdSkinClass;

class TRdPaintBox : public vcl::TPaintBox {
    RTL_CLASS(TRdPaintBox, vcl::TPaintBox)
public:
    explicit TRdPaintBox(rtl::TComponent* owner);
    ~TRdPaintBox() override;

    [[nodiscard]] TRdSkinClass* AllSkin() const noexcept { return FAllSkin; }
    void SetAllSkin(TRdSkinClass* value);
    [[nodiscard]] TRdAutoAlign* AutoAlign() const noexcept { return FAutoAlign; }
    [[nodiscard]] TRdFont* Font() const noexcept { return FFont; }
    [[nodiscard]] bool HitTest() const noexcept { return FHitTest; }
    void SetHitTest(bool value) noexcept { FHitTest = value; }

    // The far edges, and the distances from the parent's far edges (0
    // without a parent).
    [[nodiscard]] int Left_Right() const { return Left() + Width(); }
    void SetLeft_Right(int value) { SetLeft(value - Width()); }
    [[nodiscard]] int Top_Bottom() const { return Top() + Height(); }
    void SetTop_Bottom(int value) { SetTop(value - Height()); }
    [[nodiscard]] int Left_Invert() const;
    void SetLeft_Invert(int value);
    [[nodiscard]] int Top_Invert() const;
    void SetTop_Invert(int value);

    void Dispatch(rtl::TMessage& message) override;

protected:
    void Loaded() override;

private:
    bool FHitTest = true;
    TRdSkinClass* FAllSkin;
    TRdFont* FFont;
    TRdAutoAlign* FAutoAlign;
};

} // namespace skin
