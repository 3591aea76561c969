#pragma once

// The option objects of the form skin: corner size of the owner's window
// region, the border line drawn in the shadow window, how far the shadow
// window reaches beyond the owner, and the nine-slice option of the shadow
// picture with its paddings. Each tells its skin of a change through
// OnChange, except while the skin is loading.

#include "platform/rtl/MethodEvent.h"
#include "platform/rtl/Persistent.h"
#include "platform/vcl/GraphicsTypes.h"
#include "skin/imaging/DesignRect.h"

namespace skin {

class TRdFormSkin;

class TRdFormSkinOption : public rtl::TPersistent {
    RTL_CLASS(TRdFormSkinOption, rtl::TPersistent)
public:
    explicit TRdFormSkinOption(TRdFormSkin* skin) : FSkin(skin) {}

    rtl::TNotifyEvent OnChange;

protected:
    virtual void Changed();
    // Stores a changed value and reports it.
    template <typename T>
    void Store(T& field, T value) {
        if (field == value)
            return;
        field = value;
        Changed();
    }

    TRdFormSkin* FSkin;
};

class TEllipseSize : public TRdFormSkinOption {
    RTL_CLASS(TEllipseSize, TRdFormSkinOption)
public:
    using TRdFormSkinOption::TRdFormSkinOption;

    void Assign(rtl::TPersistent* source) override;
    // Both sizes with one change report.
    void SetSize(int width, int height);
    [[nodiscard]] bool Check() const noexcept { return FWidth != 0 || FHeight != 0; }

    [[nodiscard]] bool Ellipse() const noexcept { return FEllipse; }
    void SetEllipse(bool value) { Store(FEllipse, value); }
    [[nodiscard]] int Width() const noexcept { return FWidth; }
    void SetWidth(int value) { Store(FWidth, value); }
    [[nodiscard]] int Height() const noexcept { return FHeight; }
    void SetHeight(int value) { Store(FHeight, value); }

private:
    bool FEllipse = true;
    int FWidth = 0;
    int FHeight = 0;
};

class TBorderLines : public TRdFormSkinOption {
    RTL_CLASS(TBorderLines, TRdFormSkinOption)
public:
    using TRdFormSkinOption::TRdFormSkinOption;

    void Assign(rtl::TPersistent* source) override;
    [[nodiscard]] bool Check() const noexcept {
        return FEnabled && FWidth != 0 && (FLeft || FRight || FTop || FBottom);
    }

    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool value) { Store(FEnabled, value); }
    [[nodiscard]] vcl::TColor Color() const noexcept { return FColor; }
    void SetColor(vcl::TColor value) { Store(FColor, value); }
    [[nodiscard]] int Width() const noexcept { return FWidth; }
    void SetWidth(int value) { Store(FWidth, value); }
    [[nodiscard]] bool Left() const noexcept { return FLeft; }
    void SetLeft(bool value) { Store(FLeft, value); }
    [[nodiscard]] bool Right() const noexcept { return FRight; }
    void SetRight(bool value) { Store(FRight, value); }
    [[nodiscard]] bool Top() const noexcept { return FTop; }
    void SetTop(bool value) { Store(FTop, value); }
    [[nodiscard]] bool Bottom() const noexcept { return FBottom; }
    void SetBottom(bool value) { Store(FBottom, value); }

private:
    bool FEnabled = false;
    vcl::TColor FColor = vcl::clWindowFrame;
    int FWidth = 1;
    bool FLeft = true;
    bool FRight = true;
    bool FTop = true;
    bool FBottom = true;
};

class TShadowFrame : public TRdFormSkinOption {
    RTL_CLASS(TShadowFrame, TRdFormSkinOption)
public:
    // Reads once whether the desktop composes windows.
    explicit TShadowFrame(TRdFormSkin* skin);

    // Also takes a TRdFormSkinBkgOpt (margins plus paddings) and a plain
    // TDesignRect (its margins).
    void Assign(rtl::TPersistent* source) override;
    // Enabled, and the desktop composes windows (asked again when
    // checkComposition; a shadow without a compositor would be opaque).
    [[nodiscard]] bool Check(bool checkComposition);

    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool value);
    [[nodiscard]] int Left() const noexcept { return FLeft; }
    void SetLeft(int value) { Store(FLeft, value); }
    [[nodiscard]] int Right() const noexcept { return FRight; }
    void SetRight(int value) { Store(FRight, value); }
    [[nodiscard]] int Top() const noexcept { return FTop; }
    void SetTop(int value) { Store(FTop, value); }
    [[nodiscard]] int Bottom() const noexcept { return FBottom; }
    void SetBottom(int value) { Store(FBottom, value); }
    [[nodiscard]] int Width() const noexcept { return FLeft + FRight; }
    [[nodiscard]] int Height() const noexcept { return FTop + FBottom; }

private:
    void SetMargins(int left, int top, int right, int bottom);

    bool FEnabled = false;
    bool FComposited = false;
    int FLeft = 0;
    int FRight = 0;
    int FTop = 0;
    int FBottom = 0;
};

// The shadow picture's nine-slice option and the insets of the area it is
// drawn into inside the shadow window.
class TRdFormSkinBkgOpt : public TDesignRect {
    RTL_CLASS(TRdFormSkinBkgOpt, TDesignRect)
public:
    TRdFormSkinBkgOpt() = default;

    void Assign(rtl::TPersistent* source) override;

    [[nodiscard]] int PadLeft() const noexcept { return FPadLeft; }
    void SetPadLeft(int value) { SetPad(FPadLeft, value); }
    [[nodiscard]] int PadTop() const noexcept { return FPadTop; }
    void SetPadTop(int value) { SetPad(FPadTop, value); }
    [[nodiscard]] int PadRight() const noexcept { return FPadRight; }
    void SetPadRight(int value) { SetPad(FPadRight, value); }
    [[nodiscard]] int PadBottom() const noexcept { return FPadBottom; }
    void SetPadBottom(int value) { SetPad(FPadBottom, value); }

private:
    void SetPad(int& field, int value);

    int FPadLeft = 0;
    int FPadTop = 0;
    int FPadRight = 0;
    int FPadBottom = 0;
};

} // namespace skin
