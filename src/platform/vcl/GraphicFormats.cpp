/*
 * Keeps the process-wide table of picture formats behind one mutex. The constructor seeds bmp, ico
 * and gif, Add appends, and Remove and RemoveIf erase matching entries. The two lookups scan
 * backwards, so the newest registration of an extension or class name wins. Items returns an entry
 * by value, so a later Add or Remove cannot invalidate what a caller holds.
 */
#include "platform/vcl/GraphicFormats.h"

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/GifImage.h"
#include "platform/vcl/Icon.h"

#include <algorithm>

namespace vcl {

TFileFormatsList::TFileFormatsList() {
    FItems.push_back({u"bmp", u"Bitmaps", TBitmap::StaticClass()});
    FItems.push_back({u"ico", u"Icons", TIcon::StaticClass()});
    FItems.push_back({u"gif", u"GIF Image", TGIFImage::StaticClass()});
}

TFileFormatsList& TFileFormatsList::Instance() {
    // A function-local static is built once, thread-safely, on the first call, so the constructor
    // runs without taking FLock.
    static TFileFormatsList list;
    return list;
}

void TFileFormatsList::Add(const String& extension, const String& description, TGraphicClass graphicClass) {
    std::lock_guard lock(FLock);
    // The extension is stored lowered. A second registration of the same extension is appended
    // rather than replacing the first, and it shadows the older one until it is removed.
    FItems.push_back({rtl::LowerCase(extension), description, graphicClass});
}

void TFileFormatsList::Remove(TGraphicClass graphicClass) {
    // Erases every entry of the class, the seeded ones included.
    RemoveIf([graphicClass](const TFileFormat& item) { return item.GraphicClass == graphicClass; });
}

void TFileFormatsList::RemoveIf(const std::function<bool(const TFileFormat&)>& test) {
    std::lock_guard lock(FLock);
    std::erase_if(FItems, test);
}

TGraphicClass TFileFormatsList::FindExt(StringView extension) const {
    std::lock_guard lock(FLock);
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if (rtl::SameText(it->Extension, extension))
            return it->GraphicClass;
    return nullptr;
}

TGraphicClass TFileFormatsList::FindClassName(StringView className) const {
    std::lock_guard lock(FLock);
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if (it->GraphicClass && it->GraphicClass->ClassName() == className)
            return it->GraphicClass;
    return nullptr;
}

int TFileFormatsList::Count() const {
    std::lock_guard lock(FLock);
    return static_cast<int>(FItems.size());
}

TFileFormat TFileFormatsList::Items(int index) const {
    std::lock_guard lock(FLock);
    // For example, index 3 in a list of 3 entries throws EListError.
    if (index < 0 || index >= static_cast<int>(FItems.size()))
        throw rtl::EListError(u"List index out of bounds (" + rtl::IntToStr(index) + u")");
    return FItems[static_cast<std::size_t>(index)];
}

} // namespace vcl
