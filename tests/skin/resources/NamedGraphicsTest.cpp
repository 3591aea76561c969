/*
 * Tests the named-graphics cache, whose Resolve hands out one object per name. The object is
 * loaded from the program folder or, for a bracketed name, built from an image definition, and
 * Refresh reloads these objects in place. WritePng puts a blank picture of a chosen size under a
 * ProgramFolder, and Define replaces a definition under the definitions lock. The fixture
 * finalizes and then initializes the cache, so each test starts empty. Further tests cover
 * concurrent Resolve calls, the resource unit installing the cache as the RDG resolver, and
 * TResource picture loading and colour lookup.
 */
#include "skin/resources/NamedGraphics.h"

#include "ProgramFolder.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/Picture.h"
#include "skin/imaging/ColorRegistry.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/RdgImage.h"
#include "skin/imaging/RdgNameResolver.h"
#include "skin/imaging/StringValueList.h"
#include "skin/resources/Resource.h"
#include "skin/resources/ResourceUnit.h"
#include "skin/resources/ValueStrings.h"

#include <cfenv>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using resourcetest::ProgramFolder;
using resourcetest::W;
using rtl::String;
using skin::TNamedGraphics;
using skin::TResource;

namespace {

// A w x h picture, saved where the program folder serves it.
void WritePng(const ProgramFolder& folder, const std::string& leaf, int w, int h) {
    std::filesystem::create_directories(std::filesystem::path(folder / leaf).parent_path());
    std::unique_ptr<skin::TPngImage> image(skin::TPngImage::CreateBlank(6, 8, w, h, false, false, false));
    image->SaveToFile(W(folder / leaf));
}

// Sets the image definition "[name]" to lines; the list owns the value list.
void Define(const String& name, std::initializer_list<const char16_t*> lines) {
    // Every edit of the shared definitions list happens while this lock object is alive.
    auto lock = TNamedGraphics::DefinitionsLock();
    skin::TStringValueList* definitions = TNamedGraphics::Definitions();
    ASSERT_NE(definitions, nullptr);
    // Deleting any earlier entry first keeps one entry per name.
    const int old = definitions->IndexOf(name);
    if (old >= 0)
        definitions->Delete(old);
    auto* values = new skin::TRdValueStrings();
    for (const char16_t* line : lines)
        values->Add(line);
    definitions->AddObject(name, values);
}

// Each test starts with an empty cache and no definitions.
class NamedGraphics : public ::testing::Test {
protected:
    void SetUp() override {
        // Finalize comes first so that objects cached by an earlier test are dropped before the
        // fresh start.
        TNamedGraphics::Finalize();
        TNamedGraphics::Initialize();
    }
};

} // namespace

TEST_F(NamedGraphics, OneObjectPerNameWhoseContentFollowsTheSkin) {
    ProgramFolder folder(false);
    WritePng(folder, "img/a.png", 3, 2);
    skin::TRdGraphic* first = TNamedGraphics::Resolve(u"img/a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 3);
    // A second Resolve of the same name must return the same pointer, not a new load.
    EXPECT_EQ(TNamedGraphics::Resolve(u"img/a.png"), first);
    // Names are case-sensitive, like the files behind them.
    skin::TRdGraphic* other = TNamedGraphics::Resolve(u"img/A.png");
    // A name with no file behind it still gets its own non-null, empty graphic.
    EXPECT_NE(other, first);
    EXPECT_TRUE(other->Empty());

    WritePng(folder, "img/a.png", 5, 4);
    // Refresh loads the changed file into the existing object, so anyone holding the pointer sees
    // 5 x 4.
    TNamedGraphics::Refresh();
    EXPECT_EQ(TNamedGraphics::Resolve(u"img/a.png"), first);
    EXPECT_EQ(first->Width(), 5);
    EXPECT_EQ(first->Height(), 4);

    // A picture that has gone (or is broken) keeps what it showed.
    folder.Write("img/a.png", "not a picture");
    TNamedGraphics::Refresh();
    EXPECT_EQ(first->Width(), 5);
}

TEST_F(NamedGraphics, BracketedNamesAreImageDefinitions) {
    ProgramFolder folder(false);
    WritePng(folder, "atlas.png", 40, 20);
    // Here imgrect behaves as left, top, right, bottom: 10,0,20,20 gives a width of 20 - 10 = 10
    // and a height of 20 - 0 = 20.
    Define(u"[btn]", {u"imgname=atlas.png", u"imgrect=10,0,20,20"});
    auto* btn = rtl::ObjectCast<skin::TRdgImage>(TNamedGraphics::Resolve(u"[btn]"));
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->ImgName(), u"atlas.png");
    EXPECT_EQ(btn->Width(), 10);
    EXPECT_EQ(btn->Height(), 20);
    // The linked picture came through the same cache.
    EXPECT_EQ(TNamedGraphics::Resolve(u"atlas.png")->Width(), 40);

    // Without a definition: an empty RDG image, still one per name.
    auto* none = rtl::ObjectCast<skin::TRdgImage>(TNamedGraphics::Resolve(u"[none]"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->ImgName(), u"");

    // Redefining and refreshing updates the same objects. btn becomes 30 - 0 = 30 wide, and none,
    // now linked with no rect, takes the whole 40-pixel picture.
    Define(u"[btn]", {u"imgname=atlas.png", u"imgrect=0,0,30,20"});
    Define(u"[none]", {u"imgname=atlas.png"});
    TNamedGraphics::Refresh();
    EXPECT_EQ(TNamedGraphics::Resolve(u"[btn]"), btn);
    EXPECT_EQ(btn->Width(), 30);
    EXPECT_EQ(none->ImgName(), u"atlas.png");
    EXPECT_EQ(none->Width(), 40);
}

TEST_F(NamedGraphics, ThreadsAskingAtOnceGetOneObject) {
    ProgramFolder folder(false);
    WritePng(folder, "shared.png", 8, 8);
    // Each thread writes only its own slot, so the vector needs no lock; all eight slots must end
    // with the same pointer.
    std::vector<skin::TRdGraphic*> got(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&got, i] { got[i] = TNamedGraphics::Resolve(u"shared.png"); });
    for (std::thread& thread : threads)
        thread.join();
    for (skin::TRdGraphic* graphic : got)
        EXPECT_EQ(graphic, got.front());
    EXPECT_EQ(got.front()->Width(), 8);
}

TEST_F(NamedGraphics, TheResourceUnitInstallsTheCacheAsTheRdgResolver) {
    ProgramFolder folder(false);
    WritePng(folder, "r.png", 2, 2);
    // The RDG name resolver and TResource's lookup must both return the cached object.
    EXPECT_EQ(skin::ResolveRdgName(u"r.png"), TNamedGraphics::Resolve(u"r.png"));
    EXPECT_EQ(TResource::ResolveNamedGraphic(u"r.png"), TNamedGraphics::Resolve(u"r.png"));

    skin::FinalizeResourceUnit();
    EXPECT_EQ(skin::RdgNameResolver(), nullptr);
    EXPECT_EQ(TNamedGraphics::Resolve(u"r.png"), nullptr);
    // Starting masks the invalid-operation exception whoever unmasked it.
    feenableexcept(FE_INVALID);
    skin::InitializeResourceUnit();
    EXPECT_EQ(fegetexcept() & FE_INVALID, 0);
    EXPECT_NE(skin::RdgNameResolver(), nullptr);
}

TEST(ResourcePictures, LoadPicksTheClassByExtensionAndLeavesThePictureOnFailure) {
    ProgramFolder folder(false);
    WritePng(folder, "p.png", 6, 3);
    vcl::TPicture picture;
    // A .png name must load as a TPngImage.
    TResource::Load(&picture, u"p.png");
    ASSERT_NE(rtl::ObjectCast<skin::TPngImage>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Graphic()->Width(), 6);

    folder.Write("broken.png", "not a picture");
    // A broken file, a missing file and an empty name must each leave the earlier 6-wide picture
    // in place.
    TResource::Load(&picture, u"broken.png");
    TResource::Load(&picture, u"missing.png");
    TResource::Load(&picture, u"");
    EXPECT_EQ(picture.Graphic()->Width(), 6);

    try {
        // An extension with no registered picture class throws EInvalidGraphic, and the message
        // names the extension.
        TResource::Load(&picture, u"p.xyz");
        FAIL() << "no picture class for .xyz";
    } catch (const vcl::EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), u"Unknown picture file extension (.xyz)");
    }
}

TEST(ResourcePictures, GetColorGivesTheCodeOrTheRegisteredValue) {
    skin::TColorRegistry* registry = skin::ColorRegistry();
    ASSERT_NE(registry, nullptr);
    const vcl::TColor code = registry->AddSkinColor(u"ResourceTest.Accent", 0x00336699);
    // With false as the last argument, GetColor returns the code that AddSkinColor gave; with
    // true, it returns the registered value.
    EXPECT_EQ(TResource::GetColor(u"ResourceTest.Accent", 7, false), code);
    EXPECT_EQ(TResource::GetColor(u"ResourceTest.Accent", 7, true), 0x00336699);
    // An unknown name falls back to the default 7 only when a value is asked for; asking for a
    // code still yields ColorCodeOf's code.
    EXPECT_EQ(TResource::GetColor(u"ResourceTest.Unknown", 7, true), 7);
    EXPECT_EQ(TResource::GetColor(u"ResourceTest.Unknown", 7, false),
              skin::ColorCodeOf(u"ResourceTest.Unknown").Code);
}
