#include "skin/framework/SkinClass.h"
#include "skin/imaging/ImagingUnit.h"

#include <gtest/gtest.h>

namespace {

// The framework's tests run with the imaging unit started and the list of named skin classes made,
// once for the whole program, as the library runs in the application.
class TFrameworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        skin::InitializeImagingUnit();
        skin::TRdSkinClass::CreateNamedList();
    }
    void TearDown() override {
        skin::TRdSkinClass::FreeNamedList();
        skin::FinalizeImagingUnit();
    }
};

[[maybe_unused]] auto* const Environment = ::testing::AddGlobalTestEnvironment(new TFrameworkEnvironment);

} // namespace
