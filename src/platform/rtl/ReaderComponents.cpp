// The form reader's component side: properties by path, component records,
// class lookup, reference fixups and the Loaded order.

#include "platform/rtl/AsciiName_p.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Fixups_p.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Reader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <unordered_set>

namespace rtl {

namespace {

// One pending component reference, whose Name is resolved later and assigned to Prop of Instance.
// Reader tags the entry so each reader, including nested readers on the same thread, resolves and
// removes only its own entries.
struct TFixup {
    const TReader* Reader;
    TPersistent* Instance;
    const TPropInfo* Prop;
    String Name;
};

// Reading happens on the thread that owns the objects read, so the list is
// per thread.
std::vector<TFixup>& Fixups() {
    thread_local std::vector<TFixup> fixups;
    return fixups;
}

// Depth counts BeginGlobalLoading calls not yet closed. Loaded collects components across every
// root read in the meantime, and Seen keeps a component read from several resources from being
// listed twice.
struct TGlobalLoading {
    int Depth = 0;
    std::vector<TComponent*> Loaded;
    std::unordered_set<const TComponent*> Seen; // a component read from several resources loads once
};

TGlobalLoading& GlobalLoading() {
    thread_local TGlobalLoading loading;
    return loading;
}

std::mutex& FinderLock() {
    static std::mutex lock;
    return lock;
}

std::vector<TFindGlobalComponent>& Finders() {
    // Unlike the per-thread lists, the finder list is shared by all threads and is guarded by
    // FinderLock.
    static std::vector<TFindGlobalComponent> finders;
    return finders;
}

bool IsOwnerKeyword(StringView name) {
    return detail::SameAsciiName(StringView(u"Owner"), name);
}

// The first name of a reference: a component of the lookup root, the root
// itself (by "Owner" or its name), or another root.
TComponent* FindFirst(TComponent* lookupRoot, StringView name) {
    // The order of the checks sets precedence. The keyword comes first, then the root's own
    // components, then the root's name, and the global finders come last.
    if (IsOwnerKeyword(name))
        return lookupRoot;
    if (TComponent* component = lookupRoot->FindComponent(name))
        return component;
    // An empty root name is skipped so an empty segment cannot match an unnamed root.
    if (!lookupRoot->Name().empty() && detail::SameAsciiName(lookupRoot->Name(), name))
        return lookupRoot;
    return FindGlobalComponent(name);
}

// "Button1", "Owner", "Form2.Button1", "Frame1.Panel1.Button1", "Form2.Owner".
TComponent* ResolveReference(TComponent* lookupRoot, StringView path) {
    if (!lookupRoot)
        return nullptr;
    TComponent* current = nullptr;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = path.find(u'.', start);
        StringView name = path.substr(start, dot == StringView::npos ? StringView::npos : dot - start);
        // Only the first segment may name another root. Later segments name components owned by
        // the previous one, and "Owner" keeps the current component. For "Form2.Button1",
        // FindFirst gives Form2 through the global finders, and then
        // Form2->FindComponent("Button1") runs.
        if (!current)
            current = FindFirst(lookupRoot, name);
        else if (!IsOwnerKeyword(name))
            current = current->FindComponent(name);
        // Stops with nullptr as soon as a segment is not found, or with the component after the
        // last segment.
        if (!current || dot == StringView::npos)
            return current;
        start = dot + 1;
    }
}

String NamePathOf(const TPersistent* instance) {
    return instance->GetNamePath();
}

String PropertyErrorText(const TPersistent* instance, StringView path, StringView message) {
    String name = NamePathOf(instance);
    // The dot is left out when the instance has no name path, so an unnamed instance gives just
    // the path and the message.
    return Format(SPropertyException, {StringView(name), name.empty() ? u"" : u".", path, message});
}

} // namespace

namespace detail {

void RemoveFixupsOf(const TPersistent* instance) noexcept {
    std::erase_if(
        Fixups(), [instance](const TFixup& fixup) { return fixup.Instance == instance; });
}

} // namespace detail

// --- global names and loading

void RegisterFindGlobalComponentProc(TFindGlobalComponent proc) {
    std::lock_guard guard(FinderLock());
    // Duplicates are not checked, so a procedure registered twice is asked twice.
    Finders().push_back(proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc) {
    std::lock_guard guard(FinderLock());
    // Removes every registration of proc.
    std::erase(Finders(), proc);
}

TComponent* FindGlobalComponent(StringView name) {
    std::vector<TFindGlobalComponent> finders;
    {
        std::lock_guard guard(FinderLock());
        // The list is copied under the lock and the finders run without it. A finder that
        // registers or looks up in turn would otherwise block on the non-recursive mutex.
        finders = Finders();
    }
    for (TFindGlobalComponent finder : finders)
        if (TComponent* component = finder(name))
            return component;
    return nullptr;
}

void BeginGlobalLoading() {
    ++GlobalLoading().Depth;
}

void NotifyGlobalLoading() {
    TGlobalLoading& loading = GlobalLoading();
    // Only the outermost bracket notifies; nested brackets leave their components for it.
    if (loading.Depth != 1)
        return;
    // Moved out before any Loaded call, so components read by a Loaded handler start a fresh list.
    // The clear puts the moved-from vector in a known empty state.
    std::vector<TComponent*> loaded = std::move(loading.Loaded);
    loading.Loaded.clear();
    loading.Seen.clear();
    TReader::CallLoaded(loaded);
}

void EndGlobalLoading() {
    TGlobalLoading& loading = GlobalLoading();
    // Closing the outermost bracket forgets whatever was never notified, and Loaded is not called
    // for those components.
    if (--loading.Depth == 0) {
        loading.Loaded.clear();
        loading.Seen.clear();
    }
}

void TReader::CallLoaded(const std::vector<TComponent*>& components) {
    for (TComponent* component : components)
        component->Loaded();
}

// --- defined properties

void TReader::DefineProperty(StringView name, const TReaderProc& readData, const TWriterProc& /*writeData*/,
                             bool /*hasData*/) {
    // Only the property whose name matches the path being read is handled. Clearing FPropName
    // tells ReadPropertyPath the value was consumed, so later matches in the same DefineProperties
    // call do nothing.
    if (readData && !FPropName.empty() && detail::SameAsciiName(name, FPropName)) {
        readData(this);
        FPropName.clear();
    }
}

void TReader::DefineBinaryProperty(StringView name, const TStreamProc& readData,
                                   const TStreamProc& /*writeData*/, bool /*hasData*/) {
    if (readData && !FPropName.empty() && detail::SameAsciiName(name, FPropName)) {
        // A memory-backed form hands out its bytes in place. Any other stream has them copied into
        // a temporary TMemoryStream first.
        if (auto* memory = ObjectCast<TCustomMemoryStream>(FStream)) {
            ReadBinaryInPlace(*memory, readData);
        } else {
            TMemoryStream data;
            ReadBinary(data);
            readData(&data);
        }
        FPropName.clear();
    }
}

// --- properties

void TReader::ReadProperty(TPersistent* instance) {
    String path = ReadStr();
    try {
        TPersistent* target = instance;
        // A separate pointer is walked along the path so the error message can still name the
        // original instance.
        ReadPropertyPath(target, path);
    } catch (Exception& e) {
        // The message gets the instance's name path and the property path in front of it, and the
        // same exception object is rethrown.
        e.SetMessage(PropertyErrorText(instance, path, e.Message()));
        throw;
    }
}

void TReader::ReadPropertyPath(TPersistent*& instance, const String& path) {
    std::size_t start = 0;
    // Each dotted segment except the last must be a published class-type property holding a
    // TPersistent. For "Font.Style", the Font object is reached and Style is read on it.
    for (std::size_t dot; (dot = path.find(u'.', start)) != String::npos; start = dot + 1) {
        FPropName = path.substr(start, dot - start);
        const TPropInfo* prop = GetPropInfo(instance, FPropName);
        if (!prop) {
            // A defined property may have a dotted name of its own: the
            // object gets the rest of the path.
            FPropName = path.substr(start);
            instance->DefineProperties(this);
            // A non-empty FPropName means no defined property consumed the value.
            if (!FPropName.empty())
                PropertyError(FPropName);
            return;
        }
        auto* next =
            prop->Kind() == tkClass ? ObjectCast<TPersistent>(GetObjectProp(instance, prop)) : nullptr;
        if (!next)
            throw EReadError(String(SInvalidPropertyPath));
        instance = next;
    }
    FPropName = path.substr(start);
    if (const TPropInfo* prop = GetPropInfo(instance, FPropName)) {
        ReadPropValue(instance, prop);
        return;
    }
    instance->DefineProperties(this);
    if (!FPropName.empty())
        PropertyError(FPropName);
}

void TReader::ReadPropValue(TPersistent* instance, const TPropInfo* propInfo) {
    switch (propInfo->Kind()) {
    case tkInteger:
        ReadIntegerProp(instance, propInfo);
        break;
    case tkChar:
    case tkWChar:
        SetOrdProp(instance, propInfo, ReadChar());
        break;
    case tkEnumeration: {
        std::int64_t value = GetEnumValue(propInfo->PropType, ReadIdent());
        // A negative value means the identifier is not a name of the enumeration.
        if (value < 0)
            PropValueError();
        SetOrdProp(instance, propInfo, value);
        break;
    }
    case tkFloat:
        ReadFloatProp(instance, propInfo);
        break;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
        SetStrProp(instance, propInfo, ReadString());
        break;
    case tkSet:
        SetOrdProp(instance, propInfo, ReadSet(propInfo->PropType));
        break;
    case tkClass:
        ReadObjectProp(instance, propInfo);
        break;
    case tkMethod:
        ReadMethodProp(instance, propInfo);
        break;
    case tkInt64:
        SetInt64Prop(instance, propInfo, ReadInt64());
        break;
    default:
        PropValueError();
    }
}

void TReader::ReadIntegerProp(TPersistent* instance, const TPropInfo* propInfo) {
    // An identifier goes through the property type's TIdentToInt mapping, which must exist and
    // accept it. Any other value must be an integer.
    if (NextValue() != vaIdent) {
        SetOrdProp(instance, propInfo, ReadInteger());
        return;
    }
    String ident = ReadIdent();
    TIdentToInt identToInt = FindIdentToInt(propInfo->PropType);
    std::int32_t value = 0;
    if (!identToInt || !identToInt(ident, value))
        PropValueError();
    SetOrdProp(instance, propInfo, value);
}

void TReader::ReadFloatProp(TPersistent* instance, const TPropInfo* propInfo) {
    if (propInfo->PropType->FloatType != ftCurr) {
        double value = ReadFloat();
        // A single cannot hold what lies beyond its range.
        if (propInfo->PropType->FloatType == ftSingle && std::isfinite(value) && std::fabs(value) > FLT_MAX)
            PropValueError();
        SetFloatProp(instance, propInfo, value);
        return;
    }
    // A currency property holds a double: beyond 2^52 / 10000 it could not
    // keep every digit of the stored value, so such a value is refused.
    std::int64_t scaled = ReadCurrencyScaled();
    // 2^52 is 4503599627370496 scaled, a currency value of about 450359962737.0496.
    if (scaled > (std::int64_t{1} << 52) || scaled < -(std::int64_t{1} << 52))
        PropValueError();
    SetFloatProp(instance, propInfo, static_cast<double>(scaled) / 10000.0);
}

void TReader::ReadObjectProp(TPersistent* instance, const TPropInfo* propInfo) {
    switch (NextValue()) {
    // Nil clears the reference.
    case vaNil:
        ReadValue();
        SetObjectProp(instance, propInfo, nullptr);
        break;
    case vaCollection: {
        ReadValue();
        // A collection value is read into the collection the property already holds; it is not
        // replaced.
        auto* collection = ObjectCast<TCollection>(GetObjectProp(instance, propInfo));
        if (!collection)
            PropValueError();
        ReadCollection(collection);
        break;
    }
    case vaIdent: {
        String name = ReadIdent();
        // The named component may not have been read yet, so the assignment is deferred to the
        // fixup pass. A read-only property is refused now instead of then.
        if (!propInfo->Writable())
            PropValueError();
        AddFixup(instance, propInfo, std::move(name));
        break;
    }
    default:
        PropValueError();
    }
}

void TReader::ReadMethodProp(TPersistent* instance, const TPropInfo* propInfo) {
    if (NextValue() == vaNil) {
        ReadValue();
        SetMethodProp(instance, propInfo, TMethod{});
        return;
    }
    String name = ReadIdent();
    // Event handlers are looked up by name among FRoot's published methods.
    TMethod method = MethodAddress(FRoot, name);
    if (!method.Assigned())
        throw EMethodNotFound(Format(SMethodNotFound, {StringView(name)}));
    SetMethodProp(instance, propInfo, method);
}

void TReader::ReadCollection(TCollection* collection) {
    // Counts collection depth against the nesting cap.
    TNesting nesting(*this);
    collection->BeginUpdate();
    try {
        // An empty list leaves the existing items alone; otherwise they are replaced by the
        // stream's.
        if (!EndOfList())
            collection->Clear();
        while (!EndOfList()) {
            TValueType next = NextValue();
            // The item's index in the ancestor; items are read in order.
            if (next == vaInt8 || next == vaInt16 || next == vaInt32)
                (void)ReadInteger();
            TCollectionItem* item = collection->Add();
            ReadListBegin();
            while (!EndOfList())
                ReadProperty(item);
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        // Keeps BeginUpdate and EndUpdate paired when an item fails to read.
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

// --- fixups

void TReader::AddFixup(TPersistent* instance, const TPropInfo* propInfo, String name) {
    // The instance is marked so other code can tell a reference is still pending on it.
    instance->FFixupPending = true;
    Fixups().push_back({this, instance, propInfo, std::move(name)});
}

void TReader::DoFixupReferences() {
    // One at a time from the shared list: setting a reference may free an
    // object whose own entries must then vanish with it.
    auto& fixups = Fixups();
    for (;;) {
        // The search restarts on each pass because SetObjectProp may change the shared list.
        auto it =
            std::find_if(fixups.begin(), fixups.end(), [this](const TFixup& f) { return f.Reader == this; });
        if (it == fixups.end())
            return;
        TFixup fixup = std::move(*it);
        fixups.erase(it);
        // A name that is not found leaves the property unset.
        TComponent* target = ResolveReference(FLookupRoot, fixup.Name);
        // The entry is already erased, so an unresolved name is simply dropped.
        if (!target)
            continue;
        try {
            SetObjectProp(fixup.Instance, fixup.Prop, target);
        } catch (Exception& e) {
            // A failing setter is reported as a read error naming the instance and the property.
            throw EReadError(PropertyErrorText(fixup.Instance, fixup.Prop->Name, e.Message()));
        }
    }
}

void TReader::RemoveFixups() noexcept {
    // Used on failure so this reader's unresolved entries do not outlive it in the thread's list.
    std::erase_if(
        Fixups(), [this](const TFixup& fixup) { return fixup.Reader == this; });
}

// --- components

TClass TReader::FindComponentClass(const String& className) {
    // Only successful lookups are cached; an unknown name is searched again and raises each time.
    if (auto it = FClassCache.find(className); it != FClassCache.end())
        return it->second;
    TClass found = nullptr;
    // The classes of the root's published fields come first: a form finds
    // the classes of its own components without a registration.
    for (TClass c = FRoot ? FRoot->ClassType() : nullptr; c && !found; c = c->Parent) {
        if (!c->Published)
            continue;
        for (const TFieldInfo& field : c->Published->Fields)
            if (detail::SameAsciiName(field.FieldClass->Name, className)) {
                found = field.FieldClass;
                break;
            }
    }
    if (!found)
        found = GetClass(className);
    // A class that does not derive from TComponent is treated like an unknown one.
    if (!found || !found->InheritsFrom(TComponent::StaticClass()))
        throw EClassNotFound(Format(SClassNotFound, {StringView(className)}));
    FClassCache.emplace(className, found);
    return found;
}

TComponent* TReader::CreateComponent(const String& className, const String& name, TFilerFlags flags) {
    TClass cls = FindComponentClass(className);
    // Named before the owner inserts it: the owner's Notification and its
    // published field of that name see the component under its name.
    TComponent* component = TComponent::CreateNamed(cls, FOwner, name);
    if (flags.Contains(ffInline))
        component->IncludeState(csInline);
    return component;
}

void TReader::AddLoaded(TComponent* component) {
    TGlobalLoading& loading = GlobalLoading();
    // Outside global loading, each reader keeps its own Loaded list.
    if (loading.Depth == 0) {
        FLoaded.push_back(component);
        return;
    }
    // insert reports false for a component already seen, so it is listed once.
    if (loading.Seen.insert(component).second)
        loading.Loaded.push_back(component);
}

TComponent* TReader::ReadComponent(TComponent* component) {
    TNesting nesting(*this);
    TFilerFlags flags;
    int childPos = 0;
    ReadPrefix(flags, childPos);
    String className = ReadStr();
    String name = ReadStr();
    TComponent* result = component;
    bool created = false;
    // An inherited record names a component the owner already has, so none is created.
    if (!result && flags.Contains(ffInherited)) {
        result = FOwner ? FOwner->FindComponent(name) : nullptr;
        if (!result)
            throw EReadError(Format(SAncestorNotFound, {StringView(name)}));
    } else if (!result) {
        result = CreateComponent(className, name, flags);
        created = true;
    }
    try {
        result->IncludeState(csLoading);
        result->IncludeState(csReading);
        // A component passed in takes the stream's name. A created one already has it, and an
        // inherited one keeps its own.
        if (!flags.Contains(ffInherited) && !created)
            result->SetName(name);
        // The component reads its own record body through this reader.
        result->ReadState(this);
        result->ExcludeState(csReading);
        if (flags.Contains(ffChildPos) && FParent)
            FParent->SetChildOrder(result, childPos);
        AddLoaded(result);
    } catch (...) {
        // Only components created here are freed; components passed in or found in the owner
        // survive the failure.
        if (created)
            result->Free();
        throw;
    }
    return result;
}

void TReader::ReadData(TComponent* instance) {
    // Properties come first as one list, then the children as a second list.
    while (!EndOfList())
        ReadProperty(instance);
    ReadListEnd();
    TComponent* oldParent = FParent;
    TComponent* oldOwner = FOwner;
    FParent = instance->GetChildParent();
    // Children are owned by the instance's child owner, with the root as the fallback.
    FOwner = instance->GetChildOwner();
    if (!FOwner)
        FOwner = FRoot;
    try {
        while (!EndOfList())
            ReadComponent(nullptr);
        ReadListEnd();
    } catch (...) {
        // The outer owner and parent are restored on both paths so an enclosing ReadData continues
        // with its own.
        FParent = oldParent;
        FOwner = oldOwner;
        throw;
    }
    FParent = oldParent;
    FOwner = oldOwner;
}

String TReader::FindUniqueName(const String& name) const {
    // An empty name is returned unchanged.
    if (name.empty())
        return name;
    String candidate = name;
    for (int i = 1;; ++i) {
        TComponent* existing = FindGlobalComponent(candidate);
        // A name held by no other global component, or by this root, is free. Otherwise suffixes
        // are tried, so a taken "Form1" gives "Form1_1", then "Form1_2".
        if (!existing || existing == FRoot)
            return candidate;
        candidate = name + u"_" + AsciiToString(std::to_string(i));
    }
}

TComponent* TReader::ReadRootComponent(TComponent* root) {
    ReadSignature();
    TFilerFlags flags;
    int childPos = 0;
    ReadPrefix(flags, childPos);
    TComponent* result = root;
    bool created = false;
    try {
        String className = ReadStr();
        String name = ReadStr();
        if (!result) {
            // No root exists yet to supply published field classes, so only the class registry is
            // searched.
            TClass cls = GetClass(className);
            if (!cls || !cls->InheritsFrom(TComponent::StaticClass()))
                throw EClassNotFound(Format(SClassNotFound, {StringView(className)}));
            result = TComponent::CreateNamed(cls, nullptr, name);
            created = true;
            result->IncludeState(csLoading);
            result->IncludeState(csReading);
        } else {
            result->IncludeState(csLoading);
            result->IncludeState(csReading);
            // A root in design state keeps its current name.
            if (!result->ComponentState().Contains(csDesigning))
                result->SetName(FindUniqueName(name));
        }
        // SetRoot also makes the root the lookup root for references.
        SetRoot(result);
        FOwner = result;
        FParent = nullptr;
        // Added before ReadState so the root comes first in the Loaded order.
        AddLoaded(result);
        result->ReadState(this);
        result->ExcludeState(csReading);
        // References are resolved before any Loaded call, so Loaded sees them set.
        DoFixupReferences();
        // Moved out before the calls, leaving FLoaded empty for any later reading.
        std::vector<TComponent*> loaded = std::move(FLoaded);
        FLoaded.clear();
        CallLoaded(loaded);
    } catch (...) {
        // Drops this reader's pending references and Loaded list, and frees the root only when it
        // was created here.
        RemoveFixups();
        FLoaded.clear();
        if (created)
            result->Free();
        throw;
    }
    return result;
}

} // namespace rtl
