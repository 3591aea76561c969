/*
 * Defines the classes the streaming tests read and write: their published properties, the type
 * information that makes some numbers stream as currency, dates or colour names, and a pen value
 * stored only through DefineProperties. TGadget counts its live instances in Alive and records
 * each Loaded call in Log; both are function-local statics shared by every test. MakeFullBoard
 * builds a board with every property set, and RegisterFixtureClasses registers TBoard and TGadget
 * once so readers can create them by class name.
 */
#include "StreamingFixture.h"

#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"

namespace streamfix {

RTL_IMPLEMENT_CLASS(TPen)
RTL_IMPLEMENT_CLASS(TEntry)
RTL_IMPLEMENT_CLASS(TGadget)
RTL_IMPLEMENT_CLASS(TBoard)
RTL_IMPLEMENT_CLASS(TFieldGadget)

const rtl::TTypeInfo* CurrencyTypeInfo() {
    // ftCurr makes Price stream as a currency value, which the text shows as the value times ten
    // thousand with a c suffix.
    static const rtl::TTypeInfo info{.Kind = rtl::tkFloat, .Name = "Currency", .FloatType = rtl::ftCurr};
    return &info;
}

const rtl::TTypeInfo* DateTimeTypeInfo() {
    // The float type is ftDouble as for a plain double; only the name differs, and the text form
    // of When carries the d suffix.
    static const rtl::TTypeInfo info{.Kind = rtl::tkFloat, .Name = "TDateTime", .FloatType = rtl::ftDouble};
    return &info;
}

namespace {

// Only these two names convert; for any other identifier it returns false and leaves value
// unchanged.
bool ColourToInt(rtl::StringView ident, std::int32_t& value) {
    if (ident == u"clBlack" || ident == u"clWhite") {
        value = ident == u"clBlack" ? 0 : 0xFFFFFF;
        return true;
    }
    return false;
}

bool IntToColour(std::int32_t value, String& ident) {
    // Only 0 and 0xFFFFFF get a name; any other value returns false and keeps no name.
    if (value != 0 && value != 0xFFFFFF)
        return false;
    ident = value == 0 ? u"clBlack" : u"clWhite";
    return true;
}

} // namespace

const rtl::TTypeInfo* ColourTypeInfo() {
    static const rtl::TTypeInfo info = [] {
        // A named copy of the int32 type information, kept in a function-local static, so every
        // call returns the same address.
        rtl::TTypeInfo named = rtl::NamedTypeInfo(rtl::TypeInfoOf<std::int32_t>(), "TColour");
        return named;
    }();
    // The comma expression runs the registration once, on the first call, after info is
    // initialised.
    static const bool registered = (rtl::RegisterIntegerConsts(&info, ColourToInt, IntToColour), true);
    (void)registered;
    return &info;
}

RTL_PUBLISHED(TPen) {
    Property(u"Width", &TPen::Width, &TPen::Width).Default(1);
    Property(u"Style", &TPen::Style, &TPen::Style);
}

void TPen::DefineProperties(rtl::TFiler* filer) {
    auto* ancestor = rtl::ObjectCast<TPen>(filer->Ancestor());
    // The value is written only when it differs from the ancestor's, or from 0 when there is no
    // ancestor. A board with Stored 77 writes it, and the name appears in text as
    // "Pen.Extra.Data".
    filer->DefineProperty(
        u"Extra.Data", [this](rtl::TReader* reader) { Stored = reader->ReadInteger(); },
        [this](rtl::TWriter* writer) { writer->WriteInteger(Stored); },
        Stored != (ancestor ? ancestor->Stored : 0));
}

RTL_PUBLISHED(TEntry) {
    Property(u"Caption", &TEntry::Caption, &TEntry::Caption);
    Property(u"Value", &TEntry::Value, &TEntry::Value).Default(0);
}

// The gadget owns the pen, the collection of TEntry items and the string list; the destructor
// frees all three and lowers Alive.
TGadget::TGadget(rtl::TComponent* owner)
    : TComponent(owner), Pen(new TPen), Entries(new rtl::TOwnedCollection(this, TEntry::StaticClass())),
      Lines(new rtl::TStringList) {
    ++Alive();
}

TGadget::~TGadget() {
    Pen->Free();
    Entries->Free();
    Lines->Free();
    --Alive();
}

// One log shared by every gadget; nothing here clears it.
std::vector<String>& TGadget::Log() {
    static std::vector<String> log;
    return log;
}

int& TGadget::Alive() {
    static int alive = 0;
    return alive;
}

void TGadget::Loaded() {
    TComponent::Loaded();
    // Keeps Buddy as it stood when Loaded ran, so a test can tell whether the reference was
    // already resolved by then.
    BuddyAtLoaded = Buddy;
    Log().push_back(u"Loaded " + Name());
}

RTL_PUBLISHED(TGadget) {
    Property(u"Number", &TGadget::Number, &TGadget::Number).Default(0);
    Property(u"Big", &TGadget::Big, &TGadget::Big);
    Property(u"Flag", &TGadget::Flag, &TGadget::Flag).Default(false);
    Property(u"Shade", &TGadget::Shade, &TGadget::Shade).Default(shNone);
    Property(u"Marks", &TGadget::Marks, &TGadget::Marks).Default({});
    Property(u"Ratio", &TGadget::Ratio, &TGadget::Ratio);
    Property(u"Small", &TGadget::Small, &TGadget::Small);
    Property(u"Price", &TGadget::Price, &TGadget::Price).Type(CurrencyTypeInfo());
    Property(u"When", &TGadget::When, &TGadget::When).Type(DateTimeTypeInfo());
    Property(u"Text", &TGadget::Text, &TGadget::Text);
    Property(u"Letter", &TGadget::Letter, &TGadget::Letter).Default(0);
    // The colour type information lets Colour be written as clBlack or clWhite, and other values
    // as numbers.
    Property(u"Colour", &TGadget::Colour, &TGadget::Colour).Default(0).Type(ColourTypeInfo());
    Property(u"Buddy", &TGadget::Buddy, &TGadget::Buddy);
    Property(u"OnPing", &TGadget::OnPing, &TGadget::OnPing);
    Property(u"Pen", &TGadget::Pen, &TGadget::SetPen);
    Property(u"Entries", &TGadget::Entries, &TGadget::SetEntries);
    Property(u"Lines", &TGadget::Lines, &TGadget::SetLines);
}

void TBoard::Ping(rtl::TObject*) {
    ++Pings;
}

// Every owned component is passed to proc in order, whatever root is given.
void TBoard::GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent* /*root*/) {
    for (int i = 0; i < ComponentCount(); ++i)
        proc(Components(i));
}

RTL_PUBLISHED(TBoard) {
    // Publishing Ping lets an OnPing handler be written and read by its name.
    Method(u"Ping", &TBoard::Ping);
    Field(u"First", &TBoard::First);
}

// The caller owns the result and must Free it. The values include a quote, a CRLF and non-ASCII
// text, an empty middle line, two entries, an event handler and a child owned by the board, with
// Buddy links pointing both ways.
TBoard* MakeFullBoard() {
    auto* board = new TBoard(nullptr);
    board->SetName(u"Board");
    board->Number = -70000;
    board->Big = std::int64_t{1} << 40;
    board->Flag = true;
    board->Shade = shLight;
    board->Marks = {mkGreen};
    board->Ratio = 0.1;
    board->Small = 1.5f;
    board->Price = 12.3456;
    board->When = 45000.25;
    board->Text = u"Caf\u00E9 \u4E2D\u6587 'quoted'\r\n";
    board->Letter = u'\u00E9';
    board->Colour = 0xFFFFFF;
    board->Pen->Width = 3;
    board->Pen->Style = u"dash";
    board->Pen->Stored = 77;
    board->Lines->Add(u"first");
    board->Lines->Add(u"");
    board->Lines->Add(u"third");
    auto* entry = static_cast<TEntry*>(board->Entries->Add());
    entry->Caption = u"e0";
    entry = static_cast<TEntry*>(board->Entries->Add());
    entry->Value = -5;
    board->OnPing = rtl::TNotifyEvent(board, &TBoard::Ping);
    board->SetDesignInfo(0x00200010);
    auto* child = new TGadget(board);
    child->SetName(u"Child");
    child->Buddy = board;
    board->Buddy = child;
    return board;
}

void RegisterFixtureClasses() {
    // The function-local static runs the registration only once, however many times SetUp calls
    // this.
    static const bool done = [] {
        rtl::RegisterClass(TBoard::StaticClass());
        rtl::RegisterClass(TGadget::StaticClass());
        return true;
    }();
    (void)done;
}

} // namespace streamfix
