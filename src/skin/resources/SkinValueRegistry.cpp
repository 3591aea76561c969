/*
 * Keeps a two-level name table in which owner class names map to lists of skin class names, and
 * each skin class name carries a TRdValueStrings. Add builds the entries, LinkParents ties each
 * value list to the sibling its "parent" value names, and CopyValues, Find and EachSkinClass read
 * them. Each public call takes the recursive lock, so CopyValues can call Find while holding it,
 * and a caller holding Lock() can chain calls. SkinClasses takes no lock and is reached only from
 * locked calls.
 */
#include "skin/resources/SkinValueRegistry.h"

#include "skin/imaging/StringValueList.h"
#include "skin/resources/ValueStrings.h"

namespace skin {

namespace {

// Both levels of the registry are built by this helper, so owner and skin class names alike match
// regardless of case.
TStringValueList* MakeNameList() {
    auto* list = new TStringValueList(true);
    list->SetCaseSensitive(false);
    return list;
}

} // namespace

// A function-local static, built once on the first call even when threads reach it together.
TRdSkinValueRegistry& TRdSkinValueRegistry::Instance() {
    static TRdSkinValueRegistry registry;
    return registry;
}

TRdSkinValueRegistry::TRdSkinValueRegistry() : FOwners(MakeNameList()) {}

TRdSkinValueRegistry::~TRdSkinValueRegistry() = default;

void TRdSkinValueRegistry::Clear() {
    std::lock_guard guard(FLock);
    FOwners->Clear();
}

TRdValueStrings* TRdSkinValueRegistry::Add(const rtl::String& ownerClass, const rtl::String& skinClass) {
    std::lock_guard guard(FLock);
    // A second Add for the same pair, say "Button"/"Flat" and then "button"/"FLAT", finds the
    // existing lists and returns the same value list, so values already added are kept.
    int ownerIndex = FOwners->IndexOfName(ownerClass);
    if (ownerIndex < 0)
        ownerIndex = FOwners->AddObject(ownerClass, MakeNameList());
    auto* skins = static_cast<TStringValueList*>(FOwners->Objects(ownerIndex));
    const int skinIndex = skins->IndexOfName(skinClass);
    if (skinIndex >= 0)
        return static_cast<TRdValueStrings*>(skins->Objects(skinIndex));
    auto* values = new TRdValueStrings(false);
    skins->AddObject(skinClass, values);
    return values;
}

void TRdSkinValueRegistry::LinkParents() {
    std::lock_guard guard(FLock);
    for (int i = 0; i < FOwners->Count(); ++i) {
        auto* skins = static_cast<TStringValueList*>(FOwners->Objects(i));
        for (int j = 0; j < skins->Count(); ++j) {
            auto* values = static_cast<TRdValueStrings*>(skins->Objects(j));
            const rtl::String parentName = values->Values(u"parent");
            if (parentName.empty())
                continue;
            // The parent is looked up only among skin classes of the same owner. A name found only
            // under another owner, or one naming the class itself, leaves Parent as it was.
            const int parentIndex = skins->IndexOfName(parentName);
            if (parentIndex >= 0 && parentIndex != j)
                values->Parent = static_cast<TRdValueStrings*>(skins->Objects(parentIndex));
        }
    }
}

bool TRdSkinValueRegistry::CopyValues(const rtl::String& ownerClass, const rtl::String& skinClass,
                                      rtl::TStrings& dest) {
    std::lock_guard guard(FLock);
    TRdValueStrings* values = Find(ownerClass, skinClass);
    if (!values)
        return false;
    values->AssignTo(&dest);
    return true;
}

TStringValueList* TRdSkinValueRegistry::SkinClasses(const rtl::String& ownerClass) const {
    const int ownerIndex = FOwners->IndexOfName(ownerClass);
    return ownerIndex < 0 ? nullptr : static_cast<TStringValueList*>(FOwners->Objects(ownerIndex));
}

TRdValueStrings* TRdSkinValueRegistry::Find(const rtl::String& ownerClass, const rtl::String& skinClass) {
    std::lock_guard guard(FLock);
    TStringValueList* skins = SkinClasses(ownerClass);
    const int skinIndex = skins ? skins->IndexOfName(skinClass) : -1;
    return skinIndex < 0 ? nullptr : static_cast<TRdValueStrings*>(skins->Objects(skinIndex));
}

void TRdSkinValueRegistry::EachSkinClass(
    const rtl::String& ownerClass,
    const std::function<void(const rtl::String& skinClass, TRdValueStrings& values)>& visit) {
    std::lock_guard guard(FLock);
    TStringValueList* skins = SkinClasses(ownerClass);
    if (!skins)
        return;
    for (int i = 0; i < skins->Count(); ++i)
        visit(skins->Strings(i), *static_cast<TRdValueStrings*>(skins->Objects(i)));
}

void TRdSkinValueRegistry::Swap(TRdSkinValueRegistry& other) {
    if (&other == this)
        return;
    // Both registries are locked together so that two opposite Swaps cannot deadlock. The early
    // return above keeps the same mutex from being passed twice.
    std::scoped_lock guard(FLock, other.FLock);
    FOwners.swap(other.FOwners);
}

} // namespace skin
