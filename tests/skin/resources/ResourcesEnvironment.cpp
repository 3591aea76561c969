#include "skin/imaging/ImagingUnit.h"
#include "skin/resources/ResourceUnit.h"

#include <gtest/gtest.h>

namespace {

// The resource tests run with the imaging unit and the resource unit
// started, once for the whole program, in the order the program starts them.
class TResourcesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        skin::InitializeImagingUnit();
        skin::InitializeResourceUnit();
    }
    void TearDown() override {
        skin::FinalizeResourceUnit();
        skin::FinalizeImagingUnit();
    }
};

[[maybe_unused]] auto* const Environment = ::testing::AddGlobalTestEnvironment(new TResourcesEnvironment);

} // namespace
