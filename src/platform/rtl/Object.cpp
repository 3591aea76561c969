/*
 * Implements the class metadata queries, the virtual constructor, the per-object monitor lock and
 * the by-name class registry. Create and CreateItem both hand the new object to
 * detail::Constructed, so AfterConstruction runs on every object made through a class reference,
 * and the object is freed if it raises. The registry is one process-wide list behind a
 * shared_mutex: registering and unregistering take it exclusively, lookups take it shared.
 */
#include "platform/rtl/Object.h"

#include "platform/rtl/AsciiName_p.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <shared_mutex>
#include <vector>

namespace rtl {

bool TClassInfo::InheritsFrom(TClass ancestor) const noexcept {
    // The walk starts at the class itself, so a class inherits from itself; it stops after
    // TObject, whose Parent is nullptr.
    for (TClass c = this; c; c = c->Parent)
        if (c == ancestor)
            return true;
    return false;
}

String TClassInfo::ClassName() const {
    return AsciiToString(Name);
}

TObject* detail::Constructed(TObject* object) {
    try {
        object->AfterConstruction();
    } catch (...) {
        // Free runs BeforeDestruction and then deletes, so the half-built object is torn down the
        // normal way before the exception goes on.
        object->Free();
        throw;
    }
    return object;
}

TObject* TClassInfo::Create(TComponent* owner) const {
    // A null Factory marks an abstract class or one with no constructor the factory could call.
    if (!Factory)
        throw EAbstractError(u"Abstract class " + ClassName() + u" cannot be created");
    return detail::Constructed(Factory(owner));
}

TObject* TClassInfo::CreateItem(TCollection* collection) const {
    // Both factories are required: an item class must also count as creatable in the plain sense.
    if (!Factory || !ItemFactory)
        throw EAbstractError(u"Abstract class " + ClassName() + u" cannot be created");
    return detail::Constructed(ItemFactory(collection));
}

TClass TObject::StaticClass() noexcept {
    // The root's metadata has no parent, which ends every InheritsFrom walk.
    static const TClassInfo info{"TObject", nullptr, &DefaultFactory<TObject>, nullptr};
    return &info;
}

TObject::~TObject() {
    // The lock exists only if Monitor was ever called; otherwise this deletes nullptr.
    delete FMonitor.load(std::memory_order_acquire);
}

std::recursive_mutex& TObject::Monitor() const {
    auto* monitor = FMonitor.load(std::memory_order_acquire);
    if (monitor)
        return *monitor;
    auto* fresh = new std::recursive_mutex;
    // On failure compare_exchange_strong stores the winning pointer into monitor, so the fallback
    // below returns the lock that was actually installed.
    if (FMonitor.compare_exchange_strong(monitor, fresh, std::memory_order_acq_rel))
        return *fresh;
    delete fresh; // another thread won; `monitor` now holds its lock
    return *monitor;
}

void TObject::Lock() const {
    Monitor().lock();
}
void TObject::UnLock() const {
    Monitor().unlock();
}

namespace {

using detail::SameAsciiName;

struct ClassRegistry {
    std::shared_mutex Lock;
    std::vector<TClass> Classes;
};

ClassRegistry& Registry() {
    // Built on first call, so registering from static initializers in other files sees a
    // constructed registry.
    static ClassRegistry registry;
    return registry;
}

} // namespace

void RegisterClass(TClass cls) {
    auto& reg = Registry();
    std::unique_lock guard(reg.Lock);
    // Registering the same class twice keeps a single entry.
    if (std::find(reg.Classes.begin(), reg.Classes.end(), cls) == reg.Classes.end())
        reg.Classes.push_back(cls);
}

void UnRegisterClass(TClass cls) {
    auto& reg = Registry();
    std::unique_lock guard(reg.Lock);
    // Removes every entry equal to cls; an unregistered class is a no-op.
    std::erase(reg.Classes, cls);
}

TClass GetClass(StringView name) {
    auto& reg = Registry();
    std::shared_lock guard(reg.Lock);
    // A linear search in registration order; the first name matching case-insensitively wins.
    for (TClass cls : reg.Classes)
        if (SameAsciiName(cls->Name, name))
            return cls;
    return nullptr;
}

TClass FindClass(StringView name) {
    if (TClass cls = GetClass(name))
        return cls;
    throw EClassNotFound(u"Class " + String(name) + u" not found");
}

} // namespace rtl
