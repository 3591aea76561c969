#pragma once

// Component classes with a published property of every kind the form
// reader and writer handle, shared by the streaming tests, the fuzz target
// and the benchmark.

#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace streamfix {

using TBytes8 = std::vector<std::uint8_t>;

// What a memory stream holds, as bytes.
inline TBytes8 BytesOf(rtl::TMemoryStream& stream) {
    const auto* data = static_cast<const std::uint8_t*>(stream.Memory());
    return TBytes8(data, data + stream.Size());
}

using rtl::String;

RTL_ENUM(TShade, shNone, shLight, shDark)
RTL_ENUM(TMark, mkRed, mkGreen, mkBlue)
using TMarks = rtl::TSet<TMark>;

const rtl::TTypeInfo* CurrencyTypeInfo();
const rtl::TTypeInfo* DateTimeTypeInfo();
const rtl::TTypeInfo* ColourTypeInfo(); // an Integer with the names clBlack and clWhite

class TPen : public rtl::TPersistent {
    RTL_CLASS(TPen, rtl::TPersistent)
public:
    int Width = 1;
    String Style;
    int Stored = 0; // read and written as a defined property "Extra.Data"

    void DefineProperties(rtl::TFiler* filer) override;
};

class TEntry : public rtl::TCollectionItem {
    RTL_CLASS(TEntry, rtl::TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    String Caption;
    int Value = 0;
};

// Records what happened to it, in order, into the log of its class.
class TGadget : public rtl::TComponent {
    RTL_CLASS(TGadget, rtl::TComponent)
public:
    explicit TGadget(rtl::TComponent* owner);
    ~TGadget() override;

    static std::vector<String>& Log();
    static int& Alive();

    int Number = 0;
    std::int64_t Big = 0;
    bool Flag = false;
    TShade Shade = shNone;
    TMarks Marks;
    double Ratio = 0;
    float Small = 0;
    double Price = 0;
    double When = 0;
    String Text;
    char16_t Letter = 0;
    int Colour = 0;
    TGadget* Buddy = nullptr;
    rtl::TNotifyEvent OnPing;
    TPen* Pen;
    rtl::TOwnedCollection* Entries;
    rtl::TStringList* Lines;
    // Seen when Loaded ran.
    TGadget* BuddyAtLoaded = nullptr;

protected:
    void Loaded() override;

private:
    void SetPen(TPen* value) {
        Pen->Width = value->Width;
        Pen->Style = value->Style;
    }
    void SetEntries(rtl::TOwnedCollection* value) { Entries->Assign(value); }
    void SetLines(rtl::TStringList* value) { Lines->Assign(value); }
};

class TFieldGadget;

// A root that writes its owned components as children, with a handler and
// a published field for one of its components.
class TBoard : public TGadget {
    RTL_CLASS(TBoard, TGadget)
public:
    using TGadget::TGadget;
    void Ping(rtl::TObject* sender);
    void GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent* root) override;

    TFieldGadget* First = nullptr; // published field
    int Pings = 0;
};

// A gadget that only the board's field names: found without registration.
class TFieldGadget : public TGadget {
    RTL_CLASS(TFieldGadget, TGadget)
public:
    using TGadget::TGadget;
};

// A board named "Board" with every property kind set away from its
// default, and a child "Child" that refers back to it.
TBoard* MakeFullBoard();

// Registers TBoard and TGadget with the class registry (once).
void RegisterFixtureClasses();

} // namespace streamfix
