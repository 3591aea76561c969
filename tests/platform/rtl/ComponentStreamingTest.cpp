// Components through resource-file streams and forms built from the
// resources of each class of an inherited form.

#include "platform/rtl/ComponentStreaming.h"

#include "StreamingFixture.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ObjectText.h"

#include <cstring>
#include <list>

#include <gtest/gtest.h>

using namespace rtl;
using namespace streamfix;

namespace {

// Adds no members: the inherited-form test uses it as a class one step below TBoard, and each of
// the two classes gets its own registered resource.
class TDerivedBoard : public TBoard {
    RTL_CLASS(TDerivedBoard, TBoard)
public:
    using TBoard::TBoard;
};
RTL_IMPLEMENT_CLASS(TDerivedBoard)

// A binary form compiled from text, kept for the life of the process (the
// resource registry keeps the pointer); a list keeps each form in place.
const std::vector<std::uint8_t>& Compiled(std::string_view text) {
    // A function-local static outlives every test, and std::list never moves an element when
    // another is added, so each vector the registry points into stays where it is.
    static std::list<std::vector<std::uint8_t>> kept;
    auto* bytes = &kept.emplace_back();
    TMemoryStream input, output;
    input.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    // Rewound so the text converter reads the form from its first character.
    input.SetPosition(0);
    ObjectTextToBinary(&input, &output);
    *bytes = BytesOf(output);
    return *bytes;
}

class ComponentStreamingTest : public ::testing::Test {
protected:
    // Fixture classes are registered before each test, and the shared gadget log is emptied so
    // that a test's log checks see only its own entries.
    void SetUp() override {
        RegisterFixtureClasses();
        TGadget::Log().clear();
    }
    // Each test must end with no gadget alive: a leaked component leaves this count above zero.
    void TearDown() override { EXPECT_EQ(TGadget::Alive(), 0); }
};

TEST_F(ComponentStreamingTest, ResourceFileStreamsCarryTheirHeader) {
    TBoard* board = MakeFullBoard();
    TMemoryStream stream;
    WriteComponentRes(&stream, u"tBoard", board);
    board->Free();
    const auto* bytes = static_cast<const std::uint8_t*>(stream.Memory());
    // The header is these 12 bytes, with the name given as "tBoard" stored upper-cased. A 4-byte
    // size follows, so the binary form itself starts at offset 12 + 4 = 16.
    const std::uint8_t header[] = {0xFF, 10, 0, 'T', 'B', 'O', 'A', 'R', 'D', 0, 0x30, 0x10};
    // More than 20 bytes means the 16-byte header plus at least the 4-byte signature of the form.
    ASSERT_GT(stream.Size(), 20);
    EXPECT_EQ(std::memcmp(bytes, header, sizeof header), 0);
    std::uint32_t size = 0;
    std::memcpy(&size, bytes + sizeof header, 4);
    // The size field counts only the form, so it is the whole stream minus the 16 header bytes.
    EXPECT_EQ(size, stream.Size() - 16);
    EXPECT_EQ(std::memcmp(bytes + 16, "TPF0", 4), 0);

    stream.SetPosition(0);
    // With no instance passed in, the component that comes back is new, and the test owns and
    // frees it.
    auto* copy = static_cast<TBoard*>(ReadComponentRes(&stream, nullptr));
    EXPECT_EQ(copy->Number, -70000);
    // The read must consume the resource to its end, leaving no bytes behind it.
    EXPECT_EQ(stream.Position(), stream.Size());
    copy->Free();

    stream.SetPosition(16); // a bare binary form has no header
    EXPECT_THROW(ReadComponentRes(&stream, nullptr), EReadError);
}

TEST_F(ComponentStreamingTest, InheritedFormsReadEveryAncestorsResourceAndLoadOnce) {
    // The static lambda registers both resources once per process, however often this test runs.
    // The names are given as "TBOARD" and "tderivedboard", so finding them from the class names
    // TBoard and TDerivedBoard needs a case-insensitive lookup.
    static const bool registered = [] {
        const auto& base = Compiled("object Board: TBoard\n  Number = 1\n  Text = 'base'\n"
                                    "  object One: TGadget\n  end\nend\n");
        const auto& derived = Compiled("inherited Board: TDerivedBoard\n  Text = 'derived'\n"
                                       "  inherited One: TGadget\n    Flag = True\n  end\n"
                                       "  object Two: TGadget\n    Buddy = One\n  end\nend\n");
        RegisterResource(HInstance, u"TBOARD", RT_RCDATA, base.data(), base.size());
        RegisterResource(HInstance, u"tderivedboard", RT_RCDATA, derived.data(), derived.size());
        return true;
    }();
    ASSERT_TRUE(registered);

    auto* form = new TDerivedBoard(nullptr);
    // TGadget as the stop class makes both TBoard's and TDerivedBoard's resources be read. Number
    // comes from the base form, Text is overridden by the derived one, and the derived form sets
    // Flag on the inherited One and adds Two.
    EXPECT_TRUE(InitInheritedComponent(form, TGadget::StaticClass()));
    EXPECT_EQ(form->Name(), u"Board");
    EXPECT_EQ(form->Number, 1);
    EXPECT_EQ(form->Text, u"derived");
    ASSERT_EQ(form->ComponentCount(), 2);
    auto* one = static_cast<TGadget*>(form->Components(0));
    EXPECT_TRUE(one->Flag);
    EXPECT_EQ(static_cast<TGadget*>(form->Components(1))->BuddyAtLoaded, one);
    // Loaded runs once per component, root first, and only after both resources are read, which is
    // why Two's Buddy is already set when its Loaded runs.
    EXPECT_EQ(TGadget::Log(), (std::vector<String>{u"Loaded Board", u"Loaded One", u"Loaded Two"}));
    form->Free();

    // From below TBoard only the derived form is read, and it names One,
    // which only the base form makes; nothing is loaded.
    TGadget::Log().clear();
    auto* partial = new TDerivedBoard(nullptr);
    try {
        InitInheritedComponent(partial, TBoard::StaticClass());
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Ancestor for 'One' not found");
    }
    // Number stays at its constructed 0 because the base form, which sets it to 1, was never
    // applied.
    EXPECT_EQ(partial->Number, 0);
    EXPECT_TRUE(TGadget::Log().empty());
    partial->Free();
}

TEST_F(ComponentStreamingTest, AMissingResourceIsNotFound) {
    auto* gadget = new TGadget(nullptr);
    // A class with no resource of its own makes InitInheritedComponent return false instead of
    // throwing.
    EXPECT_FALSE(InitInheritedComponent(gadget, TComponent::StaticClass()));
    try {
        ReadComponentRes(u"TNoSuchForm", gadget);
        ADD_FAILURE();
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), u"Resource TNoSuchForm not found");
    }
    // A form cannot do without its resource: the class name is reported.
    try {
        // Unlike InitInheritedComponent, ReadInheritedComponent throws EResNotFound when the class
        // has no resource.
        ReadInheritedComponent(gadget, TComponent::StaticClass());
        ADD_FAILURE();
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), u"Resource TGadget not found");
    }
    gadget->Free();
}

} // namespace
