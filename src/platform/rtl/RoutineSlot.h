#pragma once

// Patch points: a routine that can be replaced process-wide at run time is
// called through a named slot that holds its original and the function in
// force. Replacing it exchanges one atomic pointer, so a call on another
// thread sees either the old or the new routine, never a torn one. Methods
// become functions that take `self` first; the method body calls the slot,
// and so does every internal call of the routine.
//
// Slots register themselves by name in one process-wide registry when they
// are constructed (normally as static objects of the library that owns the
// routine) and leave it when destroyed. Names are unique; while two slots
// share one, lookups find the one registered first.

#include <atomic>
#include <string_view>
#include <utility>
#include <vector>

namespace rtl {

template <typename F>
class TRoutineSlot;

// What the registry knows of every slot, whatever its signature.
class TRoutineSlotBase {
public:
    TRoutineSlotBase(const TRoutineSlotBase&) = delete;
    TRoutineSlotBase& operator=(const TRoutineSlotBase&) = delete;

    // The routine's name: "ColorToRGB", or "TControl.ScreenToClient" for a method.
    [[nodiscard]] std::string_view Name() const noexcept { return FName; }
    [[nodiscard]] virtual bool IsRedirected() const noexcept = 0;
    // Puts the original back.
    virtual void Restore() noexcept = 0;

protected:
    // Identifies the signature without RTTI: one tag object per function type.
    using TSignatureTag = const void*;

    TRoutineSlotBase(std::string_view name, TSignatureTag signature);
    virtual ~TRoutineSlotBase();

    [[nodiscard]] TSignatureTag Signature() const noexcept { return FSignature; }

    template <typename F>
    static TSignatureTag SignatureOf() noexcept {
        static constexpr char tag = 0;
        return &tag;
    }

private:
    template <typename F>
    friend class TRoutineSlot;
    template <typename F>
    friend TRoutineSlot<F>* FindRoutineSlot(std::string_view name) noexcept;

    std::string_view FName;
    TSignatureTag FSignature;
};

template <typename R, typename... Args>
class TRoutineSlot<R(Args...)> final : public TRoutineSlotBase {
public:
    using TProc = R (*)(Args...);

    // `name` must outlive the slot (a literal).
    TRoutineSlot(std::string_view name, TProc original)
        : TRoutineSlotBase(name, SignatureOf<R(Args...)>()), FOriginal(original), FCurrent(original) {}

    [[nodiscard]] TProc Original() const noexcept { return FOriginal; }
    [[nodiscard]] TProc Current() const noexcept { return FCurrent.load(std::memory_order_acquire); }

    // Puts `proc` in force and returns the routine it replaces, which a
    // replacement keeps to chain to and to put back. A null `proc` means the
    // original, so a slot never holds a routine that cannot be called.
    TProc Exchange(TProc proc) noexcept {
        return FCurrent.exchange(proc ? proc : FOriginal, std::memory_order_acq_rel);
    }

    void Restore() noexcept override { Exchange(FOriginal); }
    [[nodiscard]] bool IsRedirected() const noexcept override { return Current() != FOriginal; }

    R operator()(Args... args) const { return Current()(std::forward<Args>(args)...); }

private:
    const TProc FOriginal;
    std::atomic<TProc> FCurrent;
};

// The slot registered under `name` (exact spelling), or nullptr.
[[nodiscard]] TRoutineSlotBase* FindRoutineSlot(std::string_view name) noexcept;

// The slot registered under `name` when it has the signature F, else nullptr.
template <typename F>
[[nodiscard]] TRoutineSlot<F>* FindRoutineSlot(std::string_view name) noexcept {
    TRoutineSlotBase* slot = FindRoutineSlot(name);
    if (!slot || slot->Signature() != TRoutineSlotBase::SignatureOf<F>())
        return nullptr;
    return static_cast<TRoutineSlot<F>*>(slot);
}

// Every registered slot, ordered by name.
[[nodiscard]] std::vector<TRoutineSlotBase*> RoutineSlots();

} // namespace rtl
