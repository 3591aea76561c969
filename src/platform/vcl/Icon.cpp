/*
 * Owns one icon handle together with the bytes of the icon file it came from. LoadFromStream
 * builds the handle at the requested size and keeps the file, SetSize rebuilds the handle from
 * that file, and SaveToStream writes the file back. SetHandle and ReleaseHandle move ownership and
 * drop the file. ReadSize refreshes the cached width and height after each new handle, and
 * AssignTo renders the icon into a 32-bit premultiplied bitmap.
 */
#include "platform/vcl/Icon.h"

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicStream_p.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/IconResource.h"

#include <algorithm>

namespace vcl {

RTL_IMPLEMENT_CLASS(TIcon)

TIcon::~TIcon() {
    if (FHandle)
        win::DestroyIcon(FHandle);
}

void TIcon::ReadSize() {
    FWidth = FHeight = 0;
    win::ICONINFO info{};
    // GetIconInfo hands back bitmaps that the caller must delete, which the code below does.
    // Without a handle the size stays 0 x 0.
    if (!FHandle || !win::GetIconInfo(FHandle, &info))
        return;
    win::BITMAP bm{};
    if (info.hbmColor && win::GetObjectW(info.hbmColor, sizeof bm, &bm)) {
        FWidth = bm.bmWidth;
        FHeight = bm.bmHeight;
    } else if (info.hbmMask && win::GetObjectW(info.hbmMask, sizeof bm, &bm)) {
        // A monochrome icon's mask holds the AND and the XOR halves.
        FWidth = bm.bmWidth;
        // For example, a 32 x 64 mask gives a 32 x 32 icon.
        FHeight = bm.bmHeight / 2;
    }
    if (info.hbmColor)
        win::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        win::DeleteObject(info.hbmMask);
}

void TIcon::SetHandle(win::HICON value) {
    if (value == FHandle)
        return;
    // A handle set from outside has no file behind it, so saving raises. The callers that keep a
    // file (Assign, LoadFromStream, SetSize) put FFile back after this call, which is after
    // Changed has run.
    FFile.clear();
    if (FHandle)
        win::DestroyIcon(FHandle);
    FHandle = value;
    ReadSize();
    Changed(this);
}

// Ownership passes to the caller, so the destructor will no longer destroy the handle. No change
// notification is sent.
win::HICON TIcon::ReleaseHandle() {
    win::HICON handle = FHandle;
    FHandle = nullptr;
    FWidth = FHeight = 0;
    FFile.clear();
    return handle;
}

void TIcon::Assign(rtl::TPersistent* source) {
    if (!source) {
        SetHandle(nullptr);
        return;
    }
    auto* icon = rtl::ObjectCast<TIcon>(source);
    if (!icon) {
        inherited::Assign(source);
        return;
    }
    if (icon == this)
        return;
    // CopyIcon gives this object its own handle, so each icon destroys only its own.
    SetHandle(icon->FHandle ? win::CopyIcon(icon->FHandle) : nullptr);
    FFile = icon->FFile;
}

void TIcon::AssignTo(rtl::TPersistent* dest) {
    auto* bitmap = rtl::ObjectCast<TBitmap>(dest);
    if (!bitmap) {
        inherited::AssignTo(dest);
        return;
    }
    // Sizing to 0 x 0 before choosing the format and the real size makes the bitmap start from
    // fresh pixels.
    bitmap->SetSize(0, 0);
    bitmap->SetAlphaFormat(afIgnored);
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(FWidth, FHeight);
    if (FHandle && FWidth > 0 && FHeight > 0) {
        // A fresh DIB is transparent black; DrawIconEx leaves alpha that
        // premultiplied drawing reads as is.
        win::DrawIconEx(bitmap->Canvas()->Handle(), 0, 0, FHandle, FWidth, FHeight, 0, nullptr,
                        win::DI_NORMAL);
    }
    // The bitmap is marked premultiplied only after drawing, so the flag describes the pixels that
    // DrawIconEx left.
    bitmap->SetAlphaFormat(afPremultiplied);
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect) {
    if (!FHandle || !canvas)
        return;
    win::DrawIconEx(canvas->Handle(), rect.left, rect.top, FHandle, rect.right - rect.left,
                    rect.bottom - rect.top, 0, nullptr, win::DI_NORMAL);
}

void TIcon::LoadFromStream(rtl::TStream* stream) {
    std::vector<std::uint8_t> file = graphic_p::ReadRestOfStream(stream);
    const win::HICON handle = win::gdi_p::CreateIconFromFile(file, FRequestedWidth, FRequestedHeight);
    // The current icon is untouched when this throws, because SetHandle runs only with a valid
    // handle.
    if (!handle)
        throw EInvalidGraphic(u"Icon image is not valid");
    SetHandle(handle);
    FFile = std::move(file);
}

void TIcon::SaveToStream(rtl::TStream* stream) {
    if (FFile.empty())
        throw EInvalidGraphicOperation(u"Cannot save an icon that was not read from an icon file");
    if (stream)
        stream->WriteBuffer(FFile.data(), static_cast<std::int64_t>(FFile.size()));
}

void TIcon::SetSize(int width, int height) {
    FRequestedWidth = std::max(width, 0);
    FRequestedHeight = std::max(height, 0);
    // Without a file only the request is stored, for the next LoadFromStream. If the rebuild
    // fails, the old handle stays.
    if (FFile.empty())
        return;
    const win::HICON handle = win::gdi_p::CreateIconFromFile(FFile, FRequestedWidth, FRequestedHeight);
    if (!handle)
        return;
    // The file is moved out and back because SetHandle clears it.
    std::vector<std::uint8_t> file = std::move(FFile);
    SetHandle(handle);
    FFile = std::move(file);
}

// These setters always raise, so resizing goes through SetSize.
void TIcon::SetWidthValue(int) {
    throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
}

void TIcon::SetHeightValue(int) {
    throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
}

} // namespace vcl
