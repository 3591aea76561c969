#pragma once

// The class library's icon: an icon handle with its size, drawn with
// DrawIconEx. A bitmap can take it (32-bit, premultiplied, drawn over
// transparent black). Icon files (.ico, PNG or 32-bit entries) are read at
// the size asked for (SetSize; the system's icon size by default), keeping
// every entry for the desktop; saving writes the file that was read.

#include "platform/vcl/Graphic.h"

#include <cstdint>
#include <vector>

namespace vcl {

class TIcon : public TGraphic {
    RTL_CLASS(TIcon, TGraphic)
public:
    TIcon() = default;
    ~TIcon() override;

    void Assign(rtl::TPersistent* source) override;
    void Draw(TCanvas* canvas, const TRect& rect) override;

    // Reads the rest of the stream; raises EInvalidGraphic "Icon image is
    // not valid" for a damaged file.
    void LoadFromStream(rtl::TStream* stream) override;
    // The icon file that was read; an icon made from a handle has none
    // (EInvalidGraphicOperation).
    void SaveToStream(rtl::TStream* stream) override;
    // The size an icon file is read at (0 x 0: the system's icon size); an
    // icon already read is made again at it.
    void SetSize(int width, int height) override;

    [[nodiscard]] win::HICON Handle() const noexcept { return FHandle; }
    // Adopts the icon: this object destroys it.
    void SetHandle(win::HICON value);
    [[nodiscard]] win::HICON ReleaseHandle();
    [[nodiscard]] bool HandleAllocated() const noexcept { return FHandle != nullptr; }

protected:
    void AssignTo(rtl::TPersistent* dest) override;
    [[nodiscard]] bool GetEmpty() override { return FHandle == nullptr; }
    [[nodiscard]] int GetWidth() override { return FWidth; }
    [[nodiscard]] int GetHeight() override { return FHeight; }
    // An icon's size comes from its handle.
    void SetWidthValue(int) override;
    void SetHeightValue(int) override;
    [[nodiscard]] bool GetTransparent() override { return true; }

private:
    void ReadSize();

    win::HICON FHandle = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    int FRequestedWidth = 0;
    int FRequestedHeight = 0;
    std::vector<std::uint8_t> FFile; // the icon file read last
};

} // namespace vcl
