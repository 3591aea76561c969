// The control tree of the golden picture on the GTK desktop: the same
// panels, shapes and paint box in a window of the X server, read back from
// the screen and compared with the reference the headless test uses. The
// screen is kept as artifacts/desktop/ControlTree.png.

#include "desktop/GtkDesktopTest.h"
#include "platform/vcl/ControlTreeFixture.h"

namespace desktop_test {
namespace {

using namespace std::chrono_literals;
using vcl::testtree::TreeHeight;
using vcl::testtree::TreeWidth;

class ControlTreeDesktopTest : public GtkDesktopTest {};

TEST_F(ControlTreeDesktopTest, TheGoldenTreeLooksTheSameOnTheGtkDesktop) {
    const std::vector<std::uint32_t> expected = vcl::testtree::ReadGolden();
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(TreeWidth) * TreeHeight)
        << "missing reference " << vcl::testtree::GoldenPath();
    constexpr int Left = 100;
    constexpr int Top = 80;
    const win::HWND host = Window({Left, Top, Left + TreeWidth, Top + TreeHeight}, win::RGB(255, 255, 255));
    ASSERT_NE(host, nullptr);
    vcl::testtree::TControlTree tree(host);
    tree.Update();

    // The teal bar and the yellow shape are the last to show.
    const auto at = [&expected](int x, int y) {
        return expected[static_cast<std::size_t>(y) * TreeWidth + x] & 0xFFFFFF;
    };
    ASSERT_TRUE(WaitForPixel(Left + 120, Top + 15, at(120, 15)))
        << ColorText(ScreenPixel(Left + 120, Top + 15));
    ASSERT_TRUE(WaitForPixel(Left + 110, Top + 65, at(110, 65)))
        << ColorText(ScreenPixel(Left + 110, Top + 65));
    PumpFor(100ms);

    const TScreenShot shot = GrabScreen();
    ASSERT_GT(shot.Width, Left + TreeWidth);
    const std::string saved = SaveArtifact(shot, "ControlTree");
    EXPECT_FALSE(saved.empty());
    int different = 0;
    std::string first;
    for (int y = 0; y < TreeHeight; ++y)
        for (int x = 0; x < TreeWidth; ++x)
            if (shot.At(Left + x, Top + y) != at(x, y)) {
                if (!different)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " +
                            ColorText(shot.At(Left + x, Top + y)) + " instead of " + ColorText(at(x, y));
                ++different;
            }
    EXPECT_EQ(different, 0) << "first at " << first << "; the screen is in " << saved;
}

} // namespace
} // namespace desktop_test
