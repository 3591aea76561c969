/*
 * For hands out one handle-table entry per bitmap and reuses it while the table still maps it to
 * that same bitmap; Release runs on move-assignment and destruction and removes the entry.
 */
#include "platform/win/gdi/GdiImageList.h"

#include "platform/win/gdi/GdiHandleTable.h"

namespace win {

TListedHandle& TListedHandle::operator=(TListedHandle&& other) noexcept {
    if (this != &other) {
        Release();
        FHandle = std::exchange(other.FHandle, nullptr);
    }
    return *this;
}

HBITMAP TListedHandle::For(const std::shared_ptr<TGdiBitmap>& bitmap) {
    if (!bitmap)
        return nullptr;
    auto& table = TGdiHandleTable::Instance();
    // Lookup compares object pointers, so a handle the caller deleted, or whose slot now holds
    // another object, fails the test and a new handle is inserted.
    if (!FHandle || table.Lookup(FHandle) != bitmap)
        FHandle = table.Insert(bitmap);
    return static_cast<HBITMAP>(FHandle);
}

void TListedHandle::Release() {
    if (FHandle) {
        // A handle the caller deleted is refused here, which is fine.
        static_cast<void>(TGdiHandleTable::Instance().Remove(std::exchange(FHandle, nullptr)));
    }
}

} // namespace win
