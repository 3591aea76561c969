// The form reader and writer: the binary layout, every value type, the
// reader's order, references, ancestors and the error texts.

#include "StreamingFixture.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Extended80_p.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"
#include "support/TempDir.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

using namespace rtl;
using namespace streamfix;

namespace {

// The writer lives in an inner block so that it is destroyed, and whatever it still holds reaches
// the stream, before BytesOf copies the bytes.
TBytes8 WriteRoot(TComponent* root, TComponent* ancestor = nullptr) {
    TMemoryStream stream;
    {
        TWriter writer(&stream);
        // With an ancestor, only what differs from it is written; a null ancestor writes the root
        // alone.
        writer.WriteDescendent(root, ancestor);
    }
    return BytesOf(stream);
}

// The bytes go into a fresh memory stream that is rewound before reading. With a null root the
// reader creates the root and the caller frees it; otherwise the given root is filled in.
TComponent* ReadRoot(const TBytes8& bytes, TComponent* root = nullptr) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    TReader reader(&stream);
    return reader.ReadRootComponent(root);
}

// Writes with a value writer and returns the bytes.
template <typename F>
TBytes8 Written(F write) {
    TMemoryStream stream;
    {
        TWriter writer(&stream);
        write(writer);
    }
    return BytesOf(stream);
}

// ReadBack returns whatever the callback returns, so a callback can either hand a value out or
// return 0 after running its own checks.
template <typename F>
auto ReadBack(const TBytes8& bytes, F read) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    TReader reader(&stream);
    return read(reader);
}

// Any rtl Exception becomes its message text, so tables can compare error texts. A root that reads
// without error is freed, so the Alive count still holds.
String ReadError(const TBytes8& bytes) {
    try {
        TComponent* root = ReadRoot(bytes);
        root->Free();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(no error)";
}

// A short string as the format stores it.
void Str(TBytes8& out, std::string_view text) {
    // The one-byte length fits texts of up to 255 bytes; an empty text is the single byte 0, which
    // also ends a set's list of names.
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

class FilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFixtureClasses();
        TGadget::Log().clear();
    }
    void TearDown() override { EXPECT_EQ(TGadget::Alive(), 0) << "a component leaked or was freed twice"; }
};

// A small form, written by hand from the format: signature, the root record
// with an integer, a Boolean, an enumeration, a set and a string, then one
// child with a reference to the root and an event bound by name.
const TBytes8 HandWritten = [] {
    TBytes8 b = {'T', 'P', 'F', '0'};
    Str(b, "TBoard");
    Str(b, "Board");
    // The two bytes after vaInt16 are 300 in little-endian order. 300 is too large for vaInt8, so
    // the writer picks this same type, which lets the bytes round-trip exactly.
    Str(b, "Number"), b.insert(b.end(), {vaInt16, 0x2C, 0x01});
    Str(b, "Flag"), b.push_back(vaTrue);
    Str(b, "Shade"), b.push_back(vaIdent), Str(b, "shDark");
    // A set lists its element names and ends with an empty name.
    Str(b, "Marks"), b.push_back(vaSet), Str(b, "mkRed"), Str(b, "mkBlue"), Str(b, "");
    Str(b, "Text"), b.push_back(vaString), Str(b, "Hi");
    b.push_back(vaNull); // end of the root's properties
    Str(b, "TGadget");
    Str(b, "One");
    // Buddy is stored as the name Owner, which the reader resolves to the root.
    Str(b, "Buddy"), b.push_back(vaIdent), Str(b, "Owner");
    // An event is stored as a method name. Reading binds it to the root's Ping, and the test then
    // counts the call through Pings.
    Str(b, "OnPing"), b.push_back(vaIdent), Str(b, "Ping");
    b.push_back(vaNull); // end of One's properties
    b.push_back(vaNull); // One has no children
    b.push_back(vaNull); // end of the root's children
    return b;
}();

TEST_F(FilerTest, HandWrittenFormReadsAndIsWrittenBackByteForByte) {
    auto* board = static_cast<TBoard*>(ReadRoot(HandWritten));
    ASSERT_EQ(board->ClassType(), TBoard::StaticClass());
    EXPECT_EQ(board->Name(), u"Board");
    EXPECT_EQ(board->Number, 300);
    EXPECT_TRUE(board->Flag);
    EXPECT_EQ(board->Shade, shDark);
    EXPECT_EQ(board->Marks, (TMarks{mkRed, mkBlue}));
    EXPECT_EQ(board->Text, u"Hi");
    ASSERT_EQ(board->ComponentCount(), 1);
    auto* one = static_cast<TGadget*>(board->Components(0));
    EXPECT_EQ(one->Name(), u"One");
    EXPECT_EQ(one->Buddy, board);
    ASSERT_TRUE(one->OnPing.Assigned());
    one->OnPing(one);
    EXPECT_EQ(board->Pings, 1);

    // Writing the board back must give identical bytes, which fixes the writer's property order
    // and value types to this hand-written layout.
    EXPECT_EQ(WriteRoot(board), HandWritten);
    board->Free();
}

// Each size is one type byte plus 1, 2, 4 or 8 value bytes. The rows sit on either side of each
// boundary: 127 and -128 fit in int8, while 128 and -129 need int16.
TEST_F(FilerTest, IntegersTakeTheSmallestType) {
    struct {
        std::int64_t Value;
        TValueType Type;
        std::size_t Size;
    } const rows[] = {
        {0, vaInt8, 2},
        {-128, vaInt8, 2},
        {127, vaInt8, 2},
        {128, vaInt16, 3},
        {-129, vaInt16, 3},
        {32767, vaInt16, 3},
        {32768, vaInt32, 5},
        {-32769, vaInt32, 5},
        {INT32_MAX, vaInt32, 5},
        {INT32_MIN, vaInt32, 5},
        {std::int64_t{INT32_MAX} + 1, vaInt64, 9},
        {INT64_MIN, vaInt64, 9},
    };
    for (const auto& row : rows) {
        TBytes8 bytes = Written([&](TWriter& w) { w.WriteInteger(row.Value); });
        ASSERT_EQ(bytes.size(), row.Size) << row.Value;
        EXPECT_EQ(bytes[0], row.Type) << row.Value;
        // ReadInt64 accepts all four integer types.
        EXPECT_EQ(ReadBack(bytes, [](TReader& r) { return r.ReadInt64(); }), row.Value);
    }
}

TEST_F(FilerTest, StringsTakeTheShortestFaithfulType) {
    String cjk(200, u'\u4E2D');      // 3 bytes in UTF-8, 2 in UTF-16
    String accented(200, u'\u00E9'); // 2 and 2: UTF-8 wins the tie
    String lone = u"a\xD800z";       // UTF-8 cannot carry it
    String pair = u"\U0001F600";     // a pair survives UTF-8
    // Runs of 'a' stay vaString up to 255 characters, and 256 of them move to UTF-8. The writer
    // uses UTF-8 unless it takes more bytes than UTF-16 (200 CJK characters need 600 bytes against
    // 400) or cannot carry the text at all, as with a lone surrogate.
    struct {
        String Text;
        TValueType Type;
    } const rows[] = {
        {u"", vaString},
        {String(255, u'a'), vaString},
        {String(256, u'a'), vaUTF8String},
        {accented, vaUTF8String},
        {cjk, vaWString},
        {lone, vaWString},
        {pair, vaUTF8String},
    };
    for (const auto& row : rows) {
        TBytes8 bytes = Written([&](TWriter& w) { w.WriteString(row.Text); });
        EXPECT_EQ(bytes[0], row.Type) << row.Text.size();
        EXPECT_EQ(ReadBack(bytes, [](TReader& r) { return r.ReadString(); }), row.Text);
    }
    // A single-byte long string of an older writer is read too.
    TBytes8 lstring = {vaLString, 3, 0, 0, 0, 'a', 0xE9, 'c'};
    EXPECT_EQ(ReadBack(lstring, [](TReader& r) { return r.ReadString(); }), u"a\u00E9c");
}

// The last two bytes hold the sign and a 15-bit exponent biased by 16383, and the first eight hold
// the significand with an explicit leading 1. So denorm_min, 2^-1074, is normalised to exponent
// 16383 - 1074 = 15309 (0x3BCD), and double max has 53 significand bits set with the low 11 bits
// clear.
TEST_F(FilerTest, ExtendedIsTheTenByteX87Format) {
    struct {
        double Value;
        std::uint16_t SignExponent;
        std::uint64_t Significand;
    } const rows[] = {
        {1.0, 0x3FFF, 0x8000000000000000},
        {-2.5, 0xC000, 0xA000000000000000},
        {0.0, 0x0000, 0},
        {-0.0, 0x8000, 0},
        {std::numeric_limits<double>::denorm_min(), 0x3BCD, 0x8000000000000000},
        {std::numeric_limits<double>::max(), 0x43FE, 0xFFFFFFFFFFFFF800},
        {std::numeric_limits<double>::infinity(), 0x7FFF, 0x8000000000000000},
    };
    for (const auto& row : rows) {
        detail::TExtended80 bytes = detail::DoubleToExtended80(row.Value);
        std::uint64_t significand = 0;
        std::memcpy(&significand, bytes.data(), 8);
        EXPECT_EQ(significand, row.Significand) << row.Value;
        EXPECT_EQ(bytes[8] | (bytes[9] << 8), row.SignExponent) << row.Value;
        // Comparing bit patterns tells -0.0 apart from 0.0, which == would treat as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(detail::Extended80ToDouble(bytes)),
                  std::bit_cast<std::uint64_t>(row.Value));
    }
    // A NaN only has to stay a NaN; its payload is not compared.
    EXPECT_TRUE(std::isnan(detail::Extended80ToDouble(detail::DoubleToExtended80(std::nan("")))));
    // The fixed seed makes the 100000 random bit patterns the same on every run; NaN patterns are
    // skipped for the same reason as above.
    std::mt19937_64 random(15);
    for (int i = 0; i < 100000; ++i) {
        double value = std::bit_cast<double>(random());
        if (std::isnan(value))
            continue;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(detail::Extended80ToDouble(detail::DoubleToExtended80(value))),
                  std::bit_cast<std::uint64_t>(value));
    }
}

TEST_F(FilerTest, ExtendedBeyondDoubleIsRoundedToNearestEven) {
    auto make = [](std::uint16_t signExponent, std::uint64_t significand) {
        detail::TExtended80 bytes{};
        std::memcpy(bytes.data(), &significand, 8);
        bytes[8] = static_cast<std::uint8_t>(signExponent);
        bytes[9] = static_cast<std::uint8_t>(signExponent >> 8);
        return detail::Extended80ToDouble(bytes);
    };
    // 1 + half an ulp ties to 1; 1 + 3 half ulps goes up to 1 + 2 ulps.
    EXPECT_EQ(make(0x3FFF, 0x8000000000000400), 1.0);
    EXPECT_EQ(make(0x3FFF, 0x8000000000000C00), 1.0 + 2 * std::numeric_limits<double>::epsilon());
    // 0x401 is just over half an ulp, so the value rounds up to 1 plus one ulp (epsilon).
    EXPECT_EQ(make(0x3FFF, 0x8000000000000401), 1.0 + std::numeric_limits<double>::epsilon());
    // All ones rounds up into the next power of two.
    EXPECT_EQ(make(0x3FFF, 0xFFFFFFFFFFFFFFFF), 2.0);
    // Exponent 0x7FFE is 2^16383, far above the largest double exponent of 1023, so it overflows
    // to infinity; 0x0001 is 2^-16382, far under the smallest denormal, so it becomes zero.
    EXPECT_EQ(make(0x7FFE, 0x8000000000000000), std::numeric_limits<double>::infinity());
    EXPECT_EQ(make(0x0001, 0x8000000000000000), 0.0);
    // Half the smallest denormal rounds to even (zero); a bit more goes up.
    EXPECT_EQ(make(0x3BCC, 0x8000000000000000), 0.0);
    EXPECT_EQ(make(0x3BCC, 0x8000000000000001), std::numeric_limits<double>::denorm_min());
    // 0x3C00 - 16383 = -1023 with a significand of 1.5, giving 1.5 × 2^-1023 = 3 × 2^-1024. This
    // is a denormal whose bits must be placed exactly.
    EXPECT_EQ(make(0x3C00, 0xC000000000000000), 3 * std::pow(2.0, 0x3C00 - 16383 - 1));
}

// Compares a board with its read copy field by field. The last checks look only at the copy: its
// Buddy links and its event's data must point into the copy, not back into the original.
void ExpectSameBoard(TBoard* a, TBoard* b) {
    EXPECT_EQ(a->Number, b->Number);
    EXPECT_EQ(a->Big, b->Big);
    EXPECT_EQ(a->Flag, b->Flag);
    EXPECT_EQ(a->Shade, b->Shade);
    EXPECT_EQ(a->Marks, b->Marks);
    EXPECT_EQ(a->Ratio, b->Ratio);
    EXPECT_EQ(a->Small, b->Small);
    EXPECT_EQ(a->Price, b->Price);
    EXPECT_EQ(a->When, b->When);
    EXPECT_EQ(a->Text, b->Text);
    EXPECT_EQ(a->Letter, b->Letter);
    EXPECT_EQ(a->Colour, b->Colour);
    EXPECT_EQ(a->Pen->Width, b->Pen->Width);
    EXPECT_EQ(a->Pen->Style, b->Pen->Style);
    EXPECT_EQ(a->Pen->Stored, b->Pen->Stored);
    EXPECT_TRUE(a->Lines->Equals(b->Lines));
    ASSERT_EQ(a->Entries->Count(), b->Entries->Count());
    for (int i = 0; i < a->Entries->Count(); ++i) {
        EXPECT_EQ(static_cast<TEntry*>(a->Entries->Items(i))->Caption,
                  static_cast<TEntry*>(b->Entries->Items(i))->Caption);
        EXPECT_EQ(static_cast<TEntry*>(a->Entries->Items(i))->Value,
                  static_cast<TEntry*>(b->Entries->Items(i))->Value);
    }
    EXPECT_EQ(a->DesignInfo(), b->DesignInfo());
    ASSERT_EQ(b->ComponentCount(), 1);
    EXPECT_EQ(b->Buddy, b->Components(0));
    EXPECT_EQ(static_cast<TGadget*>(b->Components(0))->Buddy, b);
    EXPECT_EQ(b->OnPing.Data(), b);
}

TEST_F(FilerTest, EveryValueTypeRoundTripsThroughTheBinaryForm) {
    TBoard* original = MakeFullBoard();
    TBytes8 bytes = WriteRoot(original);
    auto* copy = static_cast<TBoard*>(ReadRoot(bytes));
    ExpectSameBoard(original, copy);
    // Writing the copy must repeat the original bytes exactly.
    EXPECT_EQ(WriteRoot(copy), bytes);
    original->Free();
    copy->Free();

    // The value types no property writes: double, currency and date read as floats.
    TBytes8 values = Written([](TWriter& w) {
        w.WriteDouble(0.1);
        // The scaled value is the amount times 10000, so -123456789 reads back as -12345.6789.
        w.WriteCurrencyScaled(-123456789);
        w.WriteDate(2.5);
        w.WriteSingle(0.25f);
        w.WriteIdent(u"Null");
        w.WriteIdent(u"nil");
    });
    // The first byte shows that 0.1 keeps the double type it was written with.
    EXPECT_EQ(values[0], vaDouble);
    ReadBack(values, [](TReader& r) {
        EXPECT_EQ(r.ReadFloat(), 0.1);
        EXPECT_EQ(r.ReadCurrency(), -12345.6789);
        EXPECT_EQ(r.ReadDate(), 2.5);
        EXPECT_EQ(r.ReadFloat(), 0.25);
        EXPECT_EQ(r.ReadIdent(), u"Null");
        EXPECT_EQ(r.ReadIdent(), u"nil");
        return 0;
    });
}

// A currency property holds a double: stored values it can keep exactly are
// read and written back unchanged, larger ones are refused.
TEST_F(FilerTest, CurrencyPropertiesKeepEveryDigitTheyCanHold) {
    // The loop accepts scaled values up to 2^52 in magnitude, including -2^52 and 2^52 - 7.
    const std::int64_t limit = std::int64_t{1} << 52;
    for (std::int64_t scaled : {std::int64_t{123456789}, std::int64_t{-1}, limit - 7, -limit}) {
        TBytes8 b = {'T', 'P', 'F', '0'};
        Str(b, "TBoard"), Str(b, "Board"), Str(b, "Price"), b.push_back(vaCurrency);
        b.insert(b.end(), reinterpret_cast<const std::uint8_t*>(&scaled),
                 reinterpret_cast<const std::uint8_t*>(&scaled) + 8);
        b.insert(b.end(), {vaNull, vaNull});
        TComponent* board = ReadRoot(b);
        EXPECT_EQ(WriteRoot(board), b) << scaled;
        board->Free();
        if (scaled == -limit) {
            std::int64_t beyond = -limit - 1;
            // The last 10 bytes are the 8 value bytes followed by the two closing vaNull, so this
            // overwrites only the value, replacing it with -2^52 - 1.
            std::memcpy(&b[b.size() - 10], &beyond, 8);
            EXPECT_EQ(ReadError(b), u"Error reading Board.Price: Invalid property value");
        }
    }
    // The amount is multiplied by 10000 and rounded: 12345.6789 gives 123456789, and -1.23456
    // gives -12345.6, which rounds to -12346. Values out of range saturate to INT64_MAX or
    // INT64_MIN.
    EXPECT_EQ(TWriter::CurrencyScaled(12345.6789), 123456789);
    EXPECT_EQ(TWriter::CurrencyScaled(-1.23456), -12346);
    EXPECT_EQ(TWriter::CurrencyScaled(1e300), INT64_MAX);
    EXPECT_EQ(TWriter::CurrencyScaled(-1e19), INT64_MIN);
}

TEST_F(FilerTest, ReferencesAreFixedUpBeforeLoadedAndLoadedRunsRootFirstInStreamOrder) {
    TBoard* board = MakeFullBoard();
    auto* second = new TGadget(board);
    second->SetName(u"Second");
    // The first child refers forward to a component read after it.
    static_cast<TGadget*>(board->Components(0))->Buddy = second;
    TBytes8 bytes = WriteRoot(board);
    board->Free();

    TGadget::Log().clear();
    auto* copy = static_cast<TBoard*>(ReadRoot(bytes));
    // Loaded runs root first, then the children in the order they appear in the stream.
    EXPECT_EQ(TGadget::Log(), (std::vector<String>{u"Loaded Board", u"Loaded Child", u"Loaded Second"}));
    auto* child = static_cast<TGadget*>(copy->Components(0));
    // BuddyAtLoaded records Buddy as it was when Loaded ran: both the forward reference and the
    // root's Buddy must already be resolved by then.
    EXPECT_EQ(child->BuddyAtLoaded, copy->Components(1));
    EXPECT_EQ(copy->BuddyAtLoaded, child);
    copy->Free();
}

TEST_F(FilerTest, ClassesComeFromTheRootsFieldsBeforeTheRegistry) {
    auto* board = new TBoard(nullptr);
    auto* field = new TFieldGadget(board);
    field->SetName(u"First");
    TBytes8 bytes = WriteRoot(board);
    board->Free();
    // TFieldGadget is absent from the registry, so the reader can only find its class through the
    // root's field First.
    ASSERT_EQ(GetClass(u"TFieldGadget"), nullptr);
    auto* copy = static_cast<TBoard*>(ReadRoot(bytes));
    ASSERT_NE(copy->First, nullptr);
    EXPECT_EQ(copy->First->ClassType(), TFieldGadget::StaticClass());
    copy->Free();
}

TEST_F(FilerTest, WritingADescendantLeavesOutWhatTheAncestorHas) {
    TBoard* ancestor = MakeFullBoard();
    auto* extra = new TGadget(ancestor);
    extra->SetName(u"Extra");
    TBoard* descendant = MakeFullBoard();
    descendant->Number = 8;
    auto* extra2 = new TGadget(descendant);
    extra2->SetName(u"Extra");
    extra2->SetComponentIndex(0); // moved before Child
    auto* added = new TGadget(descendant);
    added->SetName(u"Added");
    TBytes8 bytes = WriteRoot(descendant, ancestor);

    // Only Number differs from the ancestor, so it is the only root property written. A prefix
    // byte ahead of the class name marks an inherited component; for a child whose position
    // changed, an int8 index follows that byte.
    TBytes8 expected = {'T', 'P', 'F', '0', 0xF0 | 1};
    Str(expected, "TBoard");
    Str(expected, "Board");
    Str(expected, "Number"), expected.insert(expected.end(), {vaInt8, 8});
    expected.push_back(vaNull);
    // Extra, inherited, at position 0 where the ancestor has it at 1.
    expected.insert(expected.end(), {0xF0 | 1 | 2, vaInt8, 0});
    Str(expected, "TGadget"), Str(expected, "Extra"), expected.insert(expected.end(), {vaNull, vaNull});
    // Child, inherited, now at position 1.
    expected.insert(expected.end(), {0xF0 | 1 | 2, vaInt8, 1});
    Str(expected, "TGadget"), Str(expected, "Child"), expected.insert(expected.end(), {vaNull, vaNull});
    // Added is new: written whole (it has nothing set).
    Str(expected, "TGadget"), Str(expected, "Added"), expected.insert(expected.end(), {vaNull, vaNull});
    expected.push_back(vaNull);
    // Added has no prefix byte because the ancestor has nothing of that name.
    EXPECT_EQ(bytes, expected);
    ancestor->Free();
    descendant->Free();
}

TEST_F(FilerTest, RootNamesAreMadeUniqueAmongGlobalComponents) {
    // The value is static so that the captureless lambda can read it. The unary + turns the lambda
    // into a plain function pointer, and the same pointer later unregisters it.
    static TComponent* existing = nullptr;
    auto finder = +[](StringView name) -> TComponent* {
        return existing && existing->Name() == name ? existing : nullptr;
    };
    RegisterFindGlobalComponentProc(finder);
    auto* first = new TBoard(nullptr);
    first->SetName(u"Board");
    existing = first;
    auto* second = new TBoard(nullptr);
    // HandWritten names its root "Board", which the finder reports as taken, so the root read into
    // second is renamed Board_1.
    ReadRoot(HandWritten, second);
    EXPECT_EQ(second->Name(), u"Board_1");
    UnregisterFindGlobalComponentProc(finder);
    existing = nullptr;
    first->Free();
    second->Free();
}

// The error texts, with the component and property they arose in.
TEST_F(FilerTest, ErrorsNameTheirPlaceAndKeepTheirTexts) {
    // Builds a form around the given properties and children, adding the signature, the
    // TBoard/Board header and the vaNull that ends each list.
    auto board = [](auto addProperties, auto addChildren) {
        TBytes8 b = {'T', 'P', 'F', '0'};
        Str(b, "TBoard");
        Str(b, "Board");
        addProperties(b);
        b.push_back(vaNull);
        addChildren(b);
        b.push_back(vaNull);
        return b;
    };
    auto none = [](TBytes8&) {};
    // Errors inside the root's properties carry an "Error reading Board.<path>:" prefix, while
    // errors in the child list, the signature or the header carry only their own text. Going
    // through an integer (Number.X) is an invalid path, whereas an unknown first part (Cap.X)
    // reports the whole path as missing.
    struct {
        const char* Case;
        TBytes8 Bytes;
        String Message;
    } const rows[] = {
        {"unknown property",
         board(
             [](TBytes8& b) {
                 Str(b, "Nope"), b.insert(b.end(), {vaInt8, 1});
             },
             none),
         u"Error reading Board.Nope: Property Nope does not exist"},
        {"wrong value type",
         board([](TBytes8& b) { Str(b, "Number"), b.push_back(vaString), Str(b, "x"); }, none),
         u"Error reading Board.Number: Invalid property value"},
        {"unknown enumeration name",
         board([](TBytes8& b) { Str(b, "Shade"), b.push_back(vaIdent), Str(b, "shPurple"); }, none),
         u"Error reading Board.Shade: Invalid property value"},
        {"path through a value",
         board(
             [](TBytes8& b) {
                 Str(b, "Number.X"), b.insert(b.end(), {vaInt8, 1});
             },
             none),
         u"Error reading Board.Number.X: Invalid property path"},
        {"unknown nested property",
         board(
             [](TBytes8& b) {
                 Str(b, "Pen.Colour"), b.insert(b.end(), {vaInt8, 1});
             },
             none),
         u"Error reading Board.Pen.Colour: Property Colour does not exist"},
        {"missing middle name",
         board(
             [](TBytes8& b) {
                 Str(b, "Cap.X"), b.insert(b.end(), {vaInt8, 1});
             },
             none),
         u"Error reading Board.Cap.X: Property Cap.X does not exist"},
        {"unknown method",
         board([](TBytes8& b) { Str(b, "OnPing"), b.push_back(vaIdent), Str(b, "Pong"); }, none),
         u"Error reading Board.OnPing: Method 'Pong' not found"},
        {"single out of its range",
         board(
             [](TBytes8& b) {
                 Str(b, "Small"), b.push_back(vaExtended);
                 detail::TExtended80 huge = detail::DoubleToExtended80(1e300);
                 b.insert(b.end(), huge.begin(), huge.end());
             },
             none),
         u"Error reading Board.Small: Invalid property value"},
        {"unknown identifier of an integer",
         board([](TBytes8& b) { Str(b, "Colour"), b.push_back(vaIdent), Str(b, "clPink"); }, none),
         u"Error reading Board.Colour: Invalid property value"},
        {"unknown class",
         board(none,
               [](TBytes8& b) {
                   Str(b, "TNope"), Str(b, "X"), b.insert(b.end(), {0, 0});
               }),
         u"Class TNope not found"},
        {"duplicate name",
         board(none,
               [](TBytes8& b) {
                   Str(b, "TGadget"), Str(b, "Twin"), b.insert(b.end(), {0, 0});
                   Str(b, "TGadget"), Str(b, "Twin"), b.insert(b.end(), {0, 0});
               }),
         u"A component named Twin already exists"},
        {"missing ancestor",
         board(none,
               [](TBytes8& b) {
                   b.push_back(0xF1), Str(b, "TGadget"), Str(b, "Gone"), b.insert(b.end(), {0, 0});
               }),
         u"Ancestor for 'Gone' not found"},
        {"bad signature", {'T', 'P', 'F', '1', 0}, u"Invalid stream format"},
        {"unknown value type", board([](TBytes8& b) { Str(b, "Number"), b.push_back(22); }, none),
         u"Error reading Board.Number: Invalid stream format"},
        {"truncated", {'T', 'P', 'F', '0', 6, 'T', 'B'}, u"Stream read error"},
        {"string longer than the stream",
         board(
             [](TBytes8& b) {
                 Str(b, "Text"), b.insert(b.end(), {vaWString, 0xFF, 0xFF, 0xFF, 0x7F});
             },
             none),
         u"Error reading Board.Text: Stream read error"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ReadError(row.Bytes), row.Message) << row.Case;
        // Every failed read must also free whatever it had created by then.
        EXPECT_EQ(TGadget::Alive(), 0) << row.Case;
    }
}

TEST_F(FilerTest, AReaderFreesOnlyTheRootItCreatedAndForgetsItsFixups) {
    TBoard* board = MakeFullBoard();
    TBytes8 bytes = WriteRoot(board);
    board->Free();
    // Cut inside the last child, after its reference to the root was read.
    TBytes8 cut(bytes.begin(), bytes.end() - 3);
    // With a null root, the reader frees the root it made before the error escapes.
    EXPECT_THROW(ReadRoot(cut), EReadError);
    EXPECT_EQ(TGadget::Alive(), 0);

    auto* mine = new TBoard(nullptr);
    EXPECT_THROW(ReadRoot(cut, mine), EReadError);
    EXPECT_EQ(mine->Name(), u"Board"); // still alive: the caller owns it
    mine->Free();
}

TEST_F(FilerTest, EveryTruncationAndEveryByteFlipFailsCleanly) {
    TBoard* board = MakeFullBoard();
    TBytes8 bytes = WriteRoot(board);
    board->Free();
    // Every prefix shorter than the full form, from zero bytes up, must throw.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        TBytes8 cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_THROW(ReadRoot(cut), Exception) << size;
    }
    // Flipping starts past the signature. A flipped form may read or fail; either outcome is fine
    // as long as it throws only an Exception and nothing leaks, which the final count checks.
    for (std::size_t i = 4; i < bytes.size(); ++i) {
        TBytes8 flipped = bytes;
        flipped[i] ^= 0xFF;
        try {
            ReadRoot(flipped)->Free();
        } catch (const Exception&) {
        }
    }
    EXPECT_EQ(TGadget::Alive(), 0);
}

TEST_F(FilerTest, NestingIsCapped) {
    TBytes8 b = {'T', 'P', 'F', '0'};
    Str(b, "TBoard"), Str(b, "Board"), b.push_back(vaNull);
    // Each nameless gadget ends its properties and then opens its own child list, so each gadget
    // nests inside the one before it. The 10001 closing vaNull end the lists of all 10000 gadgets
    // and of the root, and the read must refuse this depth with "Invalid stream format".
    for (int i = 0; i < 10000; ++i)
        Str(b, "TGadget"), Str(b, ""), b.push_back(vaNull);
    b.insert(b.end(), 10001, vaNull);
    EXPECT_EQ(ReadError(b), u"Invalid stream format");

    TBytes8 lists;
    // 100000 nested list markers must make SkipValue throw as well.
    lists.insert(lists.end(), 100000, vaList);
    EXPECT_THROW(ReadBack(lists, [](TReader& r) { return (r.SkipValue(), 0); }), EReadError);
}

TEST_F(FilerTest, DefinedPropertiesReadOnlyTheirOwnNameAndClearIt) {
    TMemoryStream stream;
    TReader reader(&stream);
    int reads = 0;
    auto readData = [&](TReader*) { ++reads; };
    // DefineProperty runs its reader only when PropName matches, and the match ignores case (DATA
    // and Data). After reading, it clears PropName, so the second definition with the same name
    // reads nothing.
    reader.SetPropName(u"Other");
    reader.DefineProperty(u"Data", readData, nullptr, true);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(reader.PropName(), u"Other");
    reader.SetPropName(u"DATA");
    reader.DefineProperty(u"Data", readData, nullptr, true);
    reader.DefineProperty(u"Data", readData, nullptr, true);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(reader.PropName(), u"");

    // Binary: the bytes arrive as a stream of their own.
    TBytes8 bytes = Written([](TWriter& w) {
        // The writer emits the name, vaBinary, a 4-byte length and then the bytes the handler
        // wrote.
        w.DefineBinaryProperty(
            u"Blob", nullptr, [](TStream* s) { s->WriteBuffer("\x01\x02\x03", 3); }, true);
    });
    TBytes8 expected;
    Str(expected, "Blob");
    expected.insert(expected.end(), {vaBinary, 3, 0, 0, 0, 1, 2, 3});
    EXPECT_EQ(bytes, expected);
    ReadBack(bytes, [](TReader& r) {
        // ReadStr takes the stored property name, which must be set before DefineBinaryProperty
        // can match it.
        r.SetPropName(r.ReadStr());
        TBytes8 seen;
        r.DefineBinaryProperty(
            u"Blob",
            [&](TStream* s) {
                seen.resize(static_cast<std::size_t>(s->Size()));
                s->ReadBuffer(seen.data(), s->Size());
            },
            nullptr, true);
        EXPECT_EQ(seen, (TBytes8{1, 2, 3}));
        return 0;
    });
}

TEST_F(FilerTest, BinaryValuesArriveWholeAndTheReaderContinuesAfterThem) {
    // A 5,000-byte value (larger than the reader's buffer) then an integer,
    // read from memory (in place) and from a file (copied out), by handlers
    // that read all, read part, throw, or try to write: each sees the same
    // bytes, and the integer after the value is read right every time.
    TBytes8 blob(5000);
    // i * 7 cut to a byte gives a pattern in which a shifted or truncated copy shows up.
    for (std::size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<std::uint8_t>(i * 7);
    const TBytes8 bytes = Written([&](TWriter& w) {
        w.DefineBinaryProperty(
            u"Blob", nullptr, [&](TStream* s) { s->WriteBuffer(blob.data(), std::int64_t(blob.size())); },
            true);
        w.WriteInteger(4242);
    });
    testsupport::TTempDir dir;
    const String file = Utf8ToString(dir.Path()) + u"/form.bin";
    {
        TFileStream out(file, fmCreate);
        out.WriteBuffer(bytes.data(), std::int64_t(bytes.size()));
    }
    enum THandler { hReadAll, hReadPart, hThrow, hWrite };
    for (const bool fromFile : {false, true})
        for (const THandler handler : {hReadAll, hReadPart, hThrow, hWrite}) {
            SCOPED_TRACE(std::to_string(fromFile) + "/" + std::to_string(handler));
            TMemoryStream memory;
            memory.WriteBuffer(bytes.data(), std::int64_t(bytes.size()));
            memory.SetPosition(0);
            TFileStream disk(file, fmOpenRead);
            TReader reader(fromFile ? static_cast<TStream*>(&disk) : &memory);
            reader.SetPropName(reader.ReadStr());
            TBytes8 seen;
            const auto readData = [&](TStream* s) {
                seen.resize(static_cast<std::size_t>(s->Size()));
                // seen is sized before the read, so it keeps the full size even when hReadPart
                // fills only its first 10 bytes.
                s->ReadBuffer(seen.data(), handler == hReadPart ? 10 : s->Size());
                if (handler == hThrow)
                    throw EReadError(u"handler failed");
                if (handler == hWrite)
                    s->WriteBuffer("x", 1);
            };
            try {
                reader.DefineBinaryProperty(u"Blob", readData, nullptr, true);
            } catch (const Exception&) {
                // Only two cases may throw: hThrow, and a write into the in-place memory view.
                // Writing into the copy taken from the file is accepted.
                EXPECT_TRUE(handler == hThrow || (handler == hWrite && !fromFile));
            }
            const std::size_t want = handler == hReadPart ? 10 : blob.size();
            ASSERT_EQ(seen.size(), blob.size());
            EXPECT_TRUE(std::equal(blob.begin(), blob.begin() + std::ptrdiff_t(want), seen.begin()));
            // Whatever the handler did, the reader resumes at the integer that follows the 5000
            // bytes.
            EXPECT_EQ(reader.ReadInteger(), 4242);
            // Reading in place leaves the form's memory as it was.
            EXPECT_TRUE(fromFile || BytesOf(memory) == bytes);
        }
}

TEST_F(FilerTest, AReaderGivesBackWhatItHasNotRead) {
    // A reader reads ahead (a buffer, or the whole rest of a form in
    // memory); when it goes, the stream stands right after what it read.
    const TBytes8 bytes = Written([](TWriter& w) {
        w.WriteInteger(70000);
        w.WriteString(u"next");
    });
    TMemoryStream memory;
    memory.WriteBuffer(bytes.data(), std::int64_t(bytes.size()));
    memory.SetPosition(0);
    {
        TReader reader(&memory);
        EXPECT_EQ(reader.ReadInteger(), 70000);
        // 70000 needs vaInt32, so it takes 1 + 4 = 5 bytes.
        EXPECT_EQ(reader.Position(), 5);
    }
    // The reader read ahead, but once it is destroyed the stream stands at 5, right after what was
    // actually consumed.
    EXPECT_EQ(memory.Position(), 5);
    TReader again(&memory);
    EXPECT_EQ(again.ReadString(), u"next");
}

} // namespace
