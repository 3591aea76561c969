#pragma once

// A headless window tree for the windowed painting and invalidation tests:
// a blue 300 x 200 window with a red 100 x 200 plain panel on its left, the
// backdrop skinned panels are painted over; the screen is read back after
// the pending paints ran.

#include "FrameworkTestSupport.h"
#include "platform/pixel/PixelMath.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/HostWindow.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "skin/framework/RdPanel.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace frameworktest {

constexpr std::uint32_t Blue = 0xFF0000FFu;
constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;
constexpr vcl::TColor HalfWhite = static_cast<vcl::TColor>(0x80FFFFFF);
constexpr std::uint32_t HalfWhitePremultiplied = 0x80808080u;

inline std::string Hex(std::uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// A premultiplied source over a pixel.
inline std::uint32_t Over(std::uint32_t under, std::uint32_t premulSource) {
    return pixel::DrawPixelBgra32(under, premulSource, 255, pixel::TSourceAlpha::saPremultiplied);
}

// A panel that counts its paints.
class TCountingPanel : public skin::TRdPanel {
public:
    using skin::TRdPanel::TRdPanel;
    int Paints = 0;

protected:
    void Paint() override {
        ++Paints;
        skin::TRdPanel::Paint();
    }
};

// A blue 300 x 200 window with a red 100 x 200 plain panel on its left: the
// backdrop the skinned panels are painted over.
class TWindowedFixture : public testing::Test {
protected:
    void SetUp() override {
        win::ResetWindowManager();
        win::SetCompositionEnabled(true);
        FHost = vcl::testing_host::CreateHostWindow(400, 300);
        FRoot = Plain(nullptr, vcl::clBlue, vcl::Rect(0, 0, 300, 200));
        FRoot->SetParentWindow(FHost);
        FLeft = Plain(FRoot, vcl::clRed, vcl::Rect(0, 0, 100, 200));
    }
    void TearDown() override {
        FRoot->Free();
        win::DestroyWindow(FHost);
        win::SetCompositionEnabled(true);
    }

    static vcl::TPanel* Plain(vcl::TWinControl* parent, vcl::TColor color, const vcl::TRect& bounds) {
        auto* panel = new vcl::TPanel(parent);
        panel->SetParentBackground(false);
        panel->SetBevelOuter(vcl::bvNone);
        panel->SetColor(color);
        panel->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
        if (parent)
            panel->SetParent(parent);
        return panel;
    }

    template <typename T = skin::TRdPanel>
    T* Skinned(vcl::TWinControl* parent, vcl::TColor color, const vcl::TRect& bounds) {
        auto* panel = new T(parent);
        panel->SetColor(color);
        panel->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
        panel->SetParent(parent);
        return panel;
    }

    // The screen pixel once every pending paint ran.
    static std::uint32_t At(int x, int y) {
        PumpMessages();
        return win::HeadlessDisplay().ComposeScreen().PixelAt(x, y);
    }

    win::HWND FHost = nullptr;
    vcl::TPanel* FRoot = nullptr;
    vcl::TPanel* FLeft = nullptr;
};

} // namespace frameworktest
