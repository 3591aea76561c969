// A tree of panels, shapes and a paint box under a host window, painted on
// the headless desktop and compared pixel for pixel with a committed
// picture (golden/ControlTree.pam: the host's 240 x 160 area, BGRA words).
// The screen is written to the build folder as ControlTree.actual.png;
// LUMORA_UPDATE_GOLDEN=1 writes the reference instead of comparing.

#include "platform/vcl/ControlTreeFixture.h"
#include "platform/vcl/HostWindow.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vcl {
namespace {

using testtree::TreeHeight;
using testtree::TreeWidth;

TEST(ControlTreeGolden, PanelsShapesAndAPaintBoxPaintAsTheReference) {
    win::ResetWindowManager();
    const win::HWND host = testing_host::CreateHostWindow(TreeWidth, TreeHeight);
    std::vector<std::uint32_t> actual;
    {
        testtree::TControlTree tree(host);
        tree.Update();
        const display::TScreenImage screen = win::HeadlessDisplay().ComposeScreen();
        for (int y = 0; y < TreeHeight; ++y)
            for (int x = 0; x < TreeWidth; ++x)
                actual.push_back(screen.PixelAt(x, y));
        ASSERT_TRUE(win::HeadlessDisplay().SaveScreen(LUMORA_BINARY_DIR "/ControlTree.actual.png"));
    }
    win::DestroyWindow(host);

    if (const char* update = std::getenv("LUMORA_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        ASSERT_TRUE(testtree::WriteGolden(actual));
        return;
    }
    const std::vector<std::uint32_t> expected = testtree::ReadGolden();
    ASSERT_EQ(expected.size(), actual.size()) << "missing or unreadable reference " << testtree::GoldenPath();
    int different = 0;
    for (std::size_t i = 0; i < actual.size(); ++i)
        different += actual[i] != expected[i];
    EXPECT_EQ(different, 0) << "pixels differ; the screen is in " LUMORA_BINARY_DIR "/ControlTree.actual.png";
}

} // namespace
} // namespace vcl
