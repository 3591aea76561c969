#include "skin/framework/SkinFramework.h"
#include "skin/imaging/ImagingUnit.h"

#include <gtest/gtest.h>

namespace {

// The framework's tests run with the imaging unit and the framework started,
// once for the whole program, as the library runs in the application.
class TFrameworkEnvironment : public ::testing::Environment {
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

[[maybe_unused]] auto* const Environment = ::testing::AddGlobalTestEnvironment(new TFrameworkEnvironment);

} // namespace
