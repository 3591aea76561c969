#include "platform/win/gdi/text/FontLibrary.h"
#include "skin/framework/SkinFramework.h"
#include "skin/imaging/ImagingUnit.h"

#include <gtest/gtest.h>

namespace {

// The controls' tests (and the shell's, whose forms are made of them) run
// with the imaging unit (the GDI alpha hooks among it) and the framework
// started, once for the program, as in the application, and with the font
// files pinned, so text measures the same on every machine.
class TControlsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        win::text::TFontLibrary::Instance().Pin(
            {"/usr/share/fonts/truetype/lato/Lato-Regular.ttf",
             "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf"});
        skin::InitializeImagingUnit();
        skin::InitializeSkinFramework();
    }
    void TearDown() override {
        skin::FinalizeSkinFramework();
        skin::FinalizeImagingUnit();
        win::text::TFontLibrary::Instance().Pin({});
    }
};

[[maybe_unused]] auto* const Environment = ::testing::AddGlobalTestEnvironment(new TControlsEnvironment);

} // namespace
