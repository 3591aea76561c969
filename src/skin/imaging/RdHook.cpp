#include "skin/imaging/RdHook.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/win/kernel/Debug.h"

#include <algorithm>
#include <cstring>

namespace skin {

namespace {

// The first word of an installed record: "RD". Any non-zero value would do;
// a fixed one keeps "installed" from depending on an address.
constexpr std::uint8_t InstalledMarker[2] = {'R', 'D'};
// The entry jump of a redirected slot: FF 25 and a zero displacement, then
// the routine in force.
constexpr std::uint8_t JumpOpcode[2] = {0xFF, 0x25};
constexpr std::size_t AddressField = 6;

std::uint16_t FirstWord(const TRdHookRec& rec) {
    std::uint16_t word = 0;
    std::memcpy(&word, rec.Code, sizeof(word));
    return word;
}

void ClearFirstWord(TRdHookRec& rec) {
    rec.Code[0] = 0;
    rec.Code[1] = 0;
}

// A slot is "readable" when it is registered: a null, unknown or destroyed
// slot is compared by address only, never touched.
bool IsKnownSlot(const rtl::TRoutineSlotBase* routine) {
    if (!routine)
        return false;
    const std::vector<rtl::TRoutineSlotBase*> slots = rtl::RoutineSlots();
    return std::find(slots.begin(), slots.end(), routine) != slots.end();
}

void ReportBadReadPtr() {
    if (win::IsDebuggerPresent())
        win::OutputDebugStringW(u"Rd_Hook: BadReadPtr. please email");
    win::OutputDebugStringW(u"Rd_Hook: BadReadPtr");
}

void ReadEntry(bool redirected, void (*current)(), TRdHookRec& rec) {
    std::memset(rec.Code, 0, sizeof(rec.Code));
    std::memcpy(rec.Code, redirected ? JumpOpcode : InstalledMarker, 2);
    const auto address = reinterpret_cast<std::uint64_t>(current);
    std::memcpy(rec.Code + (redirected ? AddressField : 2), &address, sizeof(address));
}

[[noreturn]] void RaiseAlreadyHooked(TRdHookRec& rec) {
    win::OutputDebugStringW(u"Rd_Hook: already hook?");
    const std::uint16_t jump = FirstWord(rec);
    ClearFirstWord(rec);
    const std::uint8_t* field = rec.Code + AddressField;
    std::uint64_t address = 0;
    std::memcpy(&address, field, sizeof(address));
    // The first 32 bits of the routine the jump leads to.
    std::uint32_t code = 0;
    if (address)
        std::memcpy(&code, reinterpret_cast<const void*>(address), sizeof(code));
    throw rtl::EAssertionFailed(
        rtl::Format(u"Rd_Hook: already hook? jump=%x, null=%x, addr=%x, code=%x", static_cast<unsigned>(jump),
                    0, static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(field)),
                    static_cast<unsigned>(code)));
}

} // namespace

bool Rd_HookInstalled(const TRdHookRec& Rec) noexcept {
    return FirstWord(Rec) != 0 && Rec.Target != 0;
}

namespace detail {

bool Rd_HookBegin(rtl::TRoutineSlotBase* Routine, void (*Current)(), TRdHookRec& Rec) {
    Rec.Target = 0;
    ClearFirstWord(Rec);
    if (!IsKnownSlot(Routine)) {
        ReportBadReadPtr();
        return false;
    }
    ReadEntry(Routine->IsRedirected(), Current, Rec);
    if (std::memcmp(Rec.Code, JumpOpcode, 2) == 0)
        RaiseAlreadyHooked(Rec);
    Rec.Target = reinterpret_cast<std::uint64_t>(Routine);
    return true;
}

} // namespace detail

void Rd_Unhook(rtl::TRoutineSlotBase* Routine, TRdHookRec& Rec) {
    if (FirstWord(Rec) == 0 || !Routine)
        return;
    if (!IsKnownSlot(Routine)) {
        ReportBadReadPtr();
        return;
    }
    // The saved entry is the routine that was in force, which Rd_Hook only
    // accepts while it is the original.
    Routine->Restore();
    ClearFirstWord(Rec);
}

void Rd_UnhookIfInstalled(TRdHookRec& Rec) {
    if (Rd_HookInstalled(Rec))
        Rd_Unhook(reinterpret_cast<rtl::TRoutineSlotBase*>(static_cast<std::uintptr_t>(Rec.Target)), Rec);
}

} // namespace skin
