#pragma once

// The code patch: redirects a routine of the class library to a replacement
// for the whole process and restores it later. The routines are the class
// library's patch points (TRoutineSlot); no machine code is written. The
// hook record keeps the layout of the original design, which patched the
// first 14 bytes of a routine with an indirect jump: here a slot's "entry
// bytes" are that jump (FF 25, a zero displacement, the routine in force)
// while the slot is redirected, and a marker word with the routine in force
// otherwise.

#include "platform/rtl/RoutineSlot.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace skin {

#pragma pack(push, 1)
struct TRdHookRec {
    // The entry bytes before patching; the first 16-bit word is 0 while the
    // record is not installed. Installed records begin with a marker word,
    // never with the low bits of an address, which may be 0.
    std::uint8_t Code[14];
    // The slot that was patched (0: none).
    std::uint64_t Target;
};
#pragma pack(pop)
static_assert(sizeof(TRdHookRec) == 22, "the hook record is 22 bytes");

[[nodiscard]] bool Rd_HookInstalled(const TRdHookRec& Rec) noexcept;

namespace detail {

// Checks Routine and fills Rec with its entry bytes and target before the
// slot is redirected: false (with the debugger messages) when Routine is
// not a registered slot; raises EAssertionFailed when it is redirected
// already.
[[nodiscard]] bool Rd_HookBegin(rtl::TRoutineSlotBase* Routine, void (*Current)(), TRdHookRec& Rec);

} // namespace detail

// Redirects Routine to Replacement. A null or unknown routine is reported
// to the debugger ("Rd_Hook: BadReadPtr") and left alone; a routine that
// is redirected already raises EAssertionFailed ("Rd_Hook: already hook?
// ...") and stays as it is. The replacement must have the routine's type.
template <typename F>
void Rd_Hook(rtl::TRoutineSlot<F>* Routine,
             std::type_identity_t<typename rtl::TRoutineSlot<F>::TProc> Replacement, TRdHookRec& Rec) {
    const auto current = Routine ? reinterpret_cast<void (*)()>(Routine->Current()) : nullptr;
    if (!detail::Rd_HookBegin(Routine, current, Rec) || !Routine)
        return;
    Routine->Exchange(Replacement);
}

// The same for the slot registered under Name with the type F.
template <typename F>
void Rd_Hook(std::string_view Name, std::type_identity_t<typename rtl::TRoutineSlot<F>::TProc> Replacement,
             TRdHookRec& Rec) {
    Rd_Hook<F>(rtl::FindRoutineSlot<F>(Name), Replacement, Rec);
}

// Restores Routine from Rec; nothing when Rec is not installed or Routine
// is null. An unknown routine is reported like Rd_Hook's, and Rec stays
// installed.
void Rd_Unhook(rtl::TRoutineSlotBase* Routine, TRdHookRec& Rec);

// Rd_Unhook of Rec's own target, when Rec is installed and has one.
void Rd_UnhookIfInstalled(TRdHookRec& Rec);

} // namespace skin
