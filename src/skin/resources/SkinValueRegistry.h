#pragma once

// The process-wide skin value registry: owner class name -> skin class name
// -> value list (TRdValueStrings, whose Parent links the skin class it
// inherits from). Both levels find names by their name part, ignoring case.
// Every access holds the registry's lock; the skin resource reload rebuilds
// it as a whole under that lock, tests seed it through the same calls.

#include "platform/rtl/String.h"

#include <functional>
#include <memory>
#include <mutex>

namespace rtl {
class TStrings;
} // namespace rtl

namespace skin {

class TRdValueStrings;
class TStringValueList;

class TRdSkinValueRegistry {
public:
    static TRdSkinValueRegistry& Instance();

    TRdSkinValueRegistry();
    ~TRdSkinValueRegistry();
    TRdSkinValueRegistry(const TRdSkinValueRegistry&) = delete;
    TRdSkinValueRegistry& operator=(const TRdSkinValueRegistry&) = delete;

    // Held for a rebuild made of several of the calls below.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(FLock); }

    // Empties the registry.
    void Clear();
    // The value list of skinClass under ownerClass, made (empty) when missing.
    TRdValueStrings* Add(const rtl::String& ownerClass, const rtl::String& skinClass);
    // Links every value list whose "parent" value names another skin class
    // of the same owner class to it (never to itself).
    void LinkParents();
    // Copies the values of skinClass under ownerClass into dest, its own
    // pairs first, then what its parents add. False (dest untouched) when
    // either name is missing.
    bool CopyValues(const rtl::String& ownerClass, const rtl::String& skinClass, rtl::TStrings& dest);
    // The value list of skinClass under ownerClass, nullptr when missing.
    [[nodiscard]] TRdValueStrings* Find(const rtl::String& ownerClass, const rtl::String& skinClass);
    // Calls visit for every skin class of ownerClass, in name order.
    void
    EachSkinClass(const rtl::String& ownerClass,
                  const std::function<void(const rtl::String& skinClass, TRdValueStrings& values)>& visit);
    // Exchanges the contents of two registries under both locks: a reload
    // fills a registry of its own and publishes it whole.
    void Swap(TRdSkinValueRegistry& other);

private:
    // The skin classes of ownerClass, nullptr when missing; under the lock.
    [[nodiscard]] TStringValueList* SkinClasses(const rtl::String& ownerClass) const;

    std::recursive_mutex FLock;
    std::unique_ptr<TStringValueList> FOwners;
};

} // namespace skin
