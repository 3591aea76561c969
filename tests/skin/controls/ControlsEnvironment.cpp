#include "skin/framework/SkinFramework.h"
#include "skin/imaging/ImagingUnit.h"

#include <gtest/gtest.h>

namespace {

// The controls' tests run with the imaging unit (the GDI alpha hooks among
// it) and the framework started, once for the program, as in the application.
class TControlsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        skin::InitializeImagingUnit();
        skin::InitializeSkinFramework();
    }
    void TearDown() override {
        skin::FinalizeSkinFramework();
        skin::FinalizeImagingUnit();
    }
};

[[maybe_unused]] auto* const Environment = ::testing::AddGlobalTestEnvironment(new TControlsEnvironment);

} // namespace
