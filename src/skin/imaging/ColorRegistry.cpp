/*
 * Maps colour names to colour codes and back for the VCL colour functions, with names from the
 * skin added on top of the standard colours. A name that is not a number becomes a code from a CRC
 * of its lowercased text, and every item is kept in one hash table under that code, guarded by
 * FLock. ColorToRGB, IdentToColor and the other lookups read the table; AddSkinColor and
 * ReplaceSkinColors fill it; MergeVclColor rebuilds it and turns the skin's names into
 * placeholders. The process-wide registry is one atomic pointer, and the Rcc functions fall back
 * to the original VCL functions while it is null.
 */
#include "skin/imaging/ColorRegistry.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Debug.h"
#include "skin/imaging/PngCrc.h"

#include <vector>

namespace skin {

RTL_IMPLEMENT_CLASS(TColorRegistry)

namespace {

// The table is keyed by pointer, so the 32-bit code is widened to a pointer-sized key.
const void* KeyOf(vcl::TColor code) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(static_cast<std::uint32_t>(code)));
}

void Warn(const rtl::String& text) {
    // Warnings are written only while RccColorWarnings is set.
    if (RccColorWarnings.load(std::memory_order_relaxed))
        win::OutputDebugStringW(text.c_str());
}

TRccColorItem* NewItem(rtl::StringView ident, std::int32_t nameIndex, std::uint32_t bgr, vcl::TColor color) {
    auto* item = new TRccColorItem;
    item->Ident.assign(ident);
    item->NameIndex = nameIndex;
    item->BGR = bgr;
    item->Color = color;
    return item;
}

} // namespace

// A number is taken as the code itself; any other text is hashed, so the same name always gives
// the same code.
TColorCode ColorCodeOf(rtl::StringView text) {
    TColorCode result;
    int number = 0;
    if (rtl::TryStrToInt(text, number)) {
        result.Code = number;
        result.IsNumber = true;
        return result;
    }
    const rtl::String lower = rtl::AnsiLowerCase(text);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(lower.size() * 2);
    // Each UTF-16 unit goes in as two bytes, low byte first, so the CRC covers the whole
    // character.
    for (char16_t c : lower) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    std::uint32_t low = PngCrc32(0, bytes.data(), bytes.size()) & 0xFFFFFFu;
    // The low 24 bits are kept at 256 or more. For example, a CRC whose low 24 bits are 0x0000AB
    // becomes 0x8000AB, giving the code 0xFF8000AB and never one from 0xFF000000 to 0xFF0000FF.
    if (low < 256)
        low |= 0x800000u;
    result.Code = vcl::TColorOf(0xFF000000u | low);
    return result;
}

TColorRegistry::TColorRegistry() {
    FItems.DisposeEvent = THashDisposeEvent(this, &TColorRegistry::DisposeItem);
}

TColorRegistry::~TColorRegistry() {
    std::lock_guard lock(FLock);
    FItems.Clear();
}

// Called by the table for each item that leaves it. While MergeVclColorLocked collects, skin items
// and placeholders are chained onto FCollected to be entered again, and only standard-colour items
// are deleted.
void TColorRegistry::DisposeItem(rtl::TObject*, THashItem* hashItem) {
    auto* item = static_cast<TRccColorItem*>(hashItem->Value);
    if (FCollecting && (item->NameIndex >= 0 || item->NameIndex == RccPlaceholder)) {
        item->Next = FCollected;
        FCollected = item;
        return;
    }
    delete item;
}

TRccColorItem* TColorRegistry::Find(vcl::TColor code) const {
    return static_cast<TRccColorItem*>(FItems.GetValue(KeyOf(code)));
}

// Every item already under the code is removed (and disposed) first, so a code holds one item. The
// table owns the item once Add succeeds; if Add throws, the item is deleted here.
void TColorRegistry::Enter(vcl::TColor code, TRccColorItem* item) {
    while (FItems.Remove(KeyOf(code))) {
    }
    try {
        FItems.Add(KeyOf(code), item);
    } catch (...) {
        delete item;
        throw;
    }
}

vcl::TColor TColorRegistry::ColorToRGB(vcl::TColor color) const {
    // Codes below 0xFF000000 are plain RGB values and pass through unchanged.
    if (static_cast<std::uint32_t>(color) < 0xFF000000u)
        return color;
    if (IsSystemColorCode(color))
        return static_cast<vcl::TColor>(win::GetSysColor(color & 0xFF));
    {
        std::lock_guard lock(FLock);
        const TRccColorItem* item = Find(color);
        // A placeholder has no value, so it falls through to the warning and the placeholder BGR.
        if (item && item->NameIndex != RccPlaceholder)
            return static_cast<vcl::TColor>(item->BGR);
    }
    Warn(rtl::Format(u"warning non-color: [%x]", static_cast<std::uint32_t>(color)));
    return static_cast<vcl::TColor>(RccPlaceholderBGR);
}

bool TColorRegistry::IdentToColor(rtl::StringView ident, std::int32_t& color) {
    const TColorCode code = ColorCodeOf(ident);
    {
        std::lock_guard lock(FLock);
        if (const TRccColorItem* item = Find(code.Code)) {
            color = item->Color;
            return true;
        }
        // An unknown name is entered as a placeholder. A repeated lookup then finds it and returns
        // its code without warning again.
        if (!code.IsNumber)
            Enter(code.Code, NewItem(ident, RccPlaceholder, RccPlaceholderBGR, code.Code));
    }
    if (!code.IsNumber)
        Warn(rtl::Format(u"warning non-color: %s [%x]", ident, static_cast<std::uint32_t>(code.Code)));
    // Always succeeds: a number or unknown name still yields its code.
    color = code.Code;
    return true;
}

bool TColorRegistry::ColorToIdent(std::int32_t color, rtl::String& ident) const {
    std::lock_guard lock(FLock);
    const TRccColorItem* item = Find(color);
    if (!item)
        return false;
    ident = item->Ident;
    return true;
}

void TColorRegistry::GetColorValues(const vcl::TGetStrProc& proc) const {
    // The names are copied first: the receiver usually converts each name
    // back through IdentToColor, which takes the lock again.
    std::vector<rtl::String> names;
    {
        std::lock_guard lock(FLock);
        names.reserve(static_cast<size_t>(FNames.Count()));
        for (int i = 0; i < FNames.Count(); ++i)
            names.push_back(FNames.Strings(i));
    }
    for (const rtl::String& name : names)
        proc(name);
    // The original values are reported after the skin's names.
    vcl::OriginalGetColorValues(proc);
}

vcl::TColor TColorRegistry::ColorOfName(rtl::StringView name, vcl::TColor defaultColor) const {
    const TColorCode code = ColorCodeOf(name);
    std::lock_guard lock(FLock);
    const TRccColorItem* item = Find(code.Code);
    // The item's colour, not the name's code: for a standard colour that is
    // its value, which resolves; the code of its name would not.
    return item && item->NameIndex != RccPlaceholder ? item->Color : defaultColor;
}

bool TColorRegistry::RegisteredValue(vcl::TColor code, std::uint32_t& value) const {
    std::lock_guard lock(FLock);
    const TRccColorItem* item = Find(code);
    if (!item || item->NameIndex == RccPlaceholder)
        return false;
    value = item->BGR;
    return true;
}

void TColorRegistry::MergeVclColor() {
    // Callers that already hold FLock use MergeVclColorLocked instead; this one takes the lock
    // itself.
    std::lock_guard lock(FLock);
    MergeVclColorLocked();
}

void TColorRegistry::MergeVclColorLocked() {
    FCollecting = true;
    FCollected = nullptr;
    try {
        // Clearing the table sends every item through DisposeItem, which keeps skin items and
        // placeholders on FCollected.
        FItems.Clear();
    } catch (...) {
        // FCollecting is reset on failure so that later disposals delete their items.
        FCollecting = false;
        throw;
    }
    FCollecting = false;
    TRccColorItem* kept = FCollected;
    FCollected = nullptr;
    int running = 0;
    while (kept) {
        TRccColorItem* item = kept;
        kept = item->Next;
        item->Next = nullptr;
        if (item->NameIndex == RccPlaceholder)
            Warn(u"MergeVclColor, non-color[" + rtl::IntToStr(++running) + u"]: " + item->Ident);
        item->NameIndex = RccPlaceholder;
        item->BGR = RccPlaceholderBGR;
        // Each kept item comes back as a placeholder under its own code, so the name keeps its
        // code but no longer has a value until the skin enters it again.
        Enter(item->Color, item);
    }
    // Standard colours are entered last, replacing any placeholder that has the same code.
    EnterStandardColors();
}

void TColorRegistry::EnterStandardColors() {
    for (const vcl::TColorIdent& entry : vcl::StandardColors()) {
        // Each standard colour is entered twice, under its name's code and under its value, so a
        // lookup by name or by value finds it; the two items are separate because the table owns
        // each one.
        Enter(ColorCodeOf(entry.Name).Code, NewItem(entry.Name, RccStandardColor, 0, entry.Value));
        Enter(entry.Value, NewItem(entry.Name, RccStandardColor, 0, entry.Value));
    }
}

vcl::TColor TColorRegistry::AddSkinColor(rtl::StringView name, std::uint32_t bgr) {
    const TColorCode code = ColorCodeOf(name);
    std::lock_guard lock(FLock);
    const int index = FNames.Add(rtl::String(name));
    Enter(code.Code, NewItem(name, index, bgr, code.Code));
    return code.Code;
}

// The caller holds FLock.
void TColorRegistry::EnterSkinColor(const rtl::String& name, std::uint32_t bgr) {
    const vcl::TColor code = ColorCodeOf(name).Code;
    const int index = FNames.Add(name);
    Enter(code, NewItem(name, index, bgr, code));
}

// The caller holds FLock. A skin colour gives its BGR. A standard colour gives its value or the
// system's colour, and resolves only when that value is a plain RGB value or a system colour code.
bool TColorRegistry::ResolvedValue(vcl::TColor code, std::uint32_t& value) const {
    const TRccColorItem* item = Find(code);
    if (!item || item->NameIndex == RccPlaceholder)
        return false;
    if (item->NameIndex != RccStandardColor) {
        value = item->BGR;
        return true;
    }
    // A standard colour carries its value in Color; a system colour's value
    // is the system's.
    const vcl::TColor color = item->Color;
    value = IsSystemColorCode(color) ? win::GetSysColor(color & 0xFF) : static_cast<std::uint32_t>(color);
    return static_cast<std::uint32_t>(color) < 0xFF000000u || IsSystemColorCode(color);
}

void TColorRegistry::ReplaceSkinColors(const std::vector<TSkinColor>& colors) {
    std::lock_guard lock(FLock);
    // The old skin colours become placeholders and their names are dropped before the new ones go
    // in.
    MergeVclColorLocked();
    FNames.Clear();
    std::vector<const TSkinColor*> pending;
    for (const TSkinColor& color : colors)
        if (color.IsReference)
            pending.push_back(&color);
        else
            EnterSkinColor(color.Name, color.BGR);
    // Each pass resolves what the previous ones made resolvable; a cycle
    // resolves nothing and ends the loop.
    for (bool resolved = true; resolved;) {
        resolved = false;
        // Walking backwards lets erase remove entries without skipping any. For example, with C =
        // 0x123 entered directly and pending [A refers to B, B refers to C], B resolves first,
        // then A in the same pass; the next pass finds nothing and the loop ends. References still
        // unresolved at the end are never entered.
        for (std::size_t i = pending.size(); i-- > 0;) {
            std::uint32_t value = 0;
            if (!ResolvedValue(pending[i]->Reference, value))
                continue;
            EnterSkinColor(pending[i]->Name, value);
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
            resolved = true;
        }
    }
}

std::int32_t TColorRegistry::Count() const {
    std::lock_guard lock(FLock);
    // Counts table entries, so each standard colour counts twice.
    return FItems.Counter();
}

// --- the process's registry

namespace {

std::atomic<TColorRegistry*> ProcessRegistry{nullptr};

} // namespace

TColorRegistry* ColorRegistry() noexcept {
    return ProcessRegistry.load(std::memory_order_acquire);
}

void CreateColorRegistry() {
    // A registry is created only if none is set yet.
    if (!ColorRegistry())
        ProcessRegistry.store(new TColorRegistry, std::memory_order_release);
}

void FreeColorRegistry() {
    // The pointer is cleared before the registry is deleted, so later callers fall back to the
    // original functions.
    delete ProcessRegistry.exchange(nullptr, std::memory_order_acq_rel);
}

vcl::TColor RccColorToRGB(vcl::TColor color) {
    const TColorRegistry* registry = ColorRegistry();
    return registry ? registry->ColorToRGB(color) : vcl::OriginalColorToRGB(color);
}

bool RccIdentToColor(rtl::StringView ident, std::int32_t& color) {
    TColorRegistry* registry = ColorRegistry();
    return registry ? registry->IdentToColor(ident, color) : vcl::OriginalIdentToColor(ident, color);
}

bool RccColorToIdent(std::int32_t color, rtl::String& ident) {
    const TColorRegistry* registry = ColorRegistry();
    return registry ? registry->ColorToIdent(color, ident) : vcl::OriginalColorToIdent(color, ident);
}

void RccGetColorValues(const vcl::TGetStrProc& proc) {
    if (const TColorRegistry* registry = ColorRegistry())
        registry->GetColorValues(proc);
    else
        vcl::OriginalGetColorValues(proc);
}

vcl::TColor ColorOfName(rtl::StringView name, vcl::TColor defaultColor) {
    const TColorRegistry* registry = ColorRegistry();
    // With no registry, no name is known and the default is returned.
    return registry ? registry->ColorOfName(name, defaultColor) : defaultColor;
}

void MergeVclColor() {
    if (TColorRegistry* registry = ColorRegistry())
        registry->MergeVclColor();
}

} // namespace skin
