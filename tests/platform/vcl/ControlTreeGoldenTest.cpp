// A tree of panels, shapes and a paint box under a host window, painted on
// the headless desktop and compared pixel for pixel with a committed
// picture (golden/ControlTree.pam: the host's 240 x 160 area, BGRA words).
// The screen is written to the build folder as ControlTree.actual.png;
// LUMORA_UPDATE_GOLDEN=1 writes the reference instead of comparing.

#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/PaintBox.h"
#include "platform/vcl/Pen.h"
#include "platform/vcl/Shape.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vcl {
namespace {

constexpr int TreeWidth = 240;
constexpr int TreeHeight = 160;

std::string GoldenPath() {
    return std::string(LUMORA_SOURCE_DIR) + "/tests/platform/vcl/golden/ControlTree.pam";
}

bool WritePam(const std::string& path, const std::vector<std::uint32_t>& pixels) {
    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << TreeWidth << "\nHEIGHT " << TreeHeight
        << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (std::uint32_t p : pixels) {
        const char rgba[4] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p),
                              static_cast<char>(p >> 24)};
        out.write(rgba, 4);
    }
    return static_cast<bool>(out);
}

std::vector<std::uint32_t> ReadPam(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line) && line != "ENDHDR") {
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(TreeWidth) * TreeHeight);
    for (std::uint32_t& p : pixels) {
        unsigned char rgba[4];
        if (!in.read(reinterpret_cast<char*>(rgba), 4))
            return {};
        p = (std::uint32_t(rgba[3]) << 24) | (std::uint32_t(rgba[0]) << 16) | (std::uint32_t(rgba[1]) << 8) |
            rgba[2];
    }
    return pixels;
}

class TCross : public rtl::TObject {
public:
    void Paint(rtl::TObject* sender) {
        TCanvas* canvas = static_cast<TPaintBox*>(sender)->Canvas();
        canvas->Pen()->SetColor(clNavy);
        canvas->MoveTo(0, 0);
        canvas->LineTo(30, 30);
        canvas->MoveTo(29, 0);
        canvas->LineTo(-1, 30);
    }
};

TEST(ControlTreeGolden, PanelsShapesAndAPaintBoxPaintAsTheReference) {
    win::ResetWindowManager();
    win::WNDCLASSW wc{};
    wc.lpfnWndProc = &win::DefWindowProcW;
    wc.lpszClassName = u"GoldenHost";
    win::RegisterClassW(&wc);
    const win::HWND host = win::CreateWindowExW(0, u"GoldenHost", u"", win::WS_POPUP | win::WS_VISIBLE, 0, 0,
                                                TreeWidth, TreeHeight, nullptr, nullptr, nullptr, nullptr);
    auto* root = new TPanel(nullptr);
    root->SetBounds(0, 0, TreeWidth, TreeHeight);
    root->SetBevelOuter(bvLowered);
    root->SetParentWindow(host);

    auto* top = new TPanel(root);
    top->SetParent(root);
    top->SetHeight(30);
    top->SetAlign(alTop);
    top->SetParentBackground(false);
    top->SetColor(clTeal);

    auto* side = new TPanel(root);
    side->SetParent(root);
    side->SetWidth(60);
    side->SetAlign(alLeft);
    side->SetBevelInner(bvLowered);
    side->SetBevelWidth(2);

    // A shape whose one-pixel pen lies inside its bounds, and a thick one.
    auto* frame = new TShape(root);
    frame->SetParent(root);
    frame->SetBounds(80, 45, 60, 40);
    frame->Brush()->SetColor(clYellow);
    auto* circle = new TShape(side);
    circle->SetParent(side);
    circle->SetBounds(8, 20, 40, 30);
    circle->SetShape(stCircle);
    circle->Pen()->SetWidth(3);
    circle->Pen()->SetColor(clMaroon);

    TCross cross;
    auto* box = new TPaintBox(root);
    box->SetParent(root);
    box->SetBounds(160, 60, 30, 30);
    box->OnPaint = rtl::TNotifyEvent(&cross, &TCross::Paint);

    win::UpdateWindow(host);
    for (int i = 0; i < root->ControlCount(); ++i)
        if (auto* windowed = rtl::ObjectCast<TWinControl>(root->Controls(i)))
            win::UpdateWindow(windowed->Handle());
    win::UpdateWindow(root->Handle());

    const display::TScreenImage screen = win::HeadlessDisplay().ComposeScreen();
    std::vector<std::uint32_t> actual;
    for (int y = 0; y < TreeHeight; ++y)
        for (int x = 0; x < TreeWidth; ++x)
            actual.push_back(screen.PixelAt(x, y));
    ASSERT_TRUE(win::HeadlessDisplay().SaveScreen(LUMORA_BINARY_DIR "/ControlTree.actual.png"));
    root->Free();
    win::DestroyWindow(host);

    if (const char* update = std::getenv("LUMORA_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        ASSERT_TRUE(WritePam(GoldenPath(), actual));
        return;
    }
    const std::vector<std::uint32_t> expected = ReadPam(GoldenPath());
    ASSERT_EQ(expected.size(), actual.size()) << "missing or unreadable reference " << GoldenPath();
    int different = 0;
    for (std::size_t i = 0; i < actual.size(); ++i)
        different += actual[i] != expected[i];
    EXPECT_EQ(different, 0) << "pixels differ; the screen is in " LUMORA_BINARY_DIR "/ControlTree.actual.png";
}

} // namespace
} // namespace vcl
