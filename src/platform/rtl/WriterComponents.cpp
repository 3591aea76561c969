// The form writer's component side: component records and children,
// published properties against their defaults or an ancestor, references.

#include "platform/rtl/AsciiName_p.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Writer.h"

#include <algorithm>
#include <cstring>

namespace rtl {

namespace {

// Returns the first component whose name matches under SameAsciiName and stores its position in
// index; index is left unchanged on no match, and an empty name never matches, so unnamed children
// are never paired with an ancestor child.
TComponent* FindByName(const std::vector<TComponent*>& components, StringView name, int& index) {
    if (name.empty())
        return nullptr;
    for (std::size_t i = 0; i < components.size(); ++i)
        if (detail::SameAsciiName(components[i]->Name(), name)) {
            index = static_cast<int>(i);
            return components[i];
        }
    return nullptr;
}

// Restores a writer field when a scope ends, also by an exception.
template <typename T>
class TRestore {
public:
    // Copies the field's value at construction and assigns it back on destruction, so the nested
    // writes that change FAncestor, FChildPos or FPropPath leave the outer values in place, also
    // when an exception unwinds.
    explicit TRestore(T& field) : FField(field), FSaved(field) {}
    ~TRestore() { FField = std::move(FSaved); }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

private:
    T& FField;
    T FSaved;
};

} // namespace

void TWriter::WriteRootComponent(TComponent* root) {
    // With no ancestor, every property is compared against its declared default instead.
    WriteDescendent(root, nullptr);
}

void TWriter::WriteDescendent(TComponent* root, TComponent* ancestor) {
    // FRootAncestor holds for the whole write (ancestor child lookup, SameCollection), while
    // FAncestor changes per component; both must be set before WriteComponent because WriteData
    // reads FAncestor to set ffInherited.
    FRootAncestor = ancestor;
    FAncestor = ancestor;
    SetRoot(root);
    WriteSignature();
    WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component) {
    // The counter is shared with WriteNestedProperties, so components and nested objects count
    // together against MaxFilerNesting; on overflow it is stepped back before raising EWriteError.
    if (++FNesting > MaxFilerNesting) {
        --FNesting;
        throw EWriteError(String(SNestingTooDeep));
    }
    // csWriting is set only while WriteState runs and is cleared on both the normal and the
    // exceptional path.
    component->IncludeState(csWriting);
    try {
        component->WriteState(this);
    } catch (...) {
        component->ExcludeState(csWriting);
        --FNesting;
        throw;
    }
    component->ExcludeState(csWriting);
    --FNesting;
}

void TWriter::WriteData(TComponent* instance) {
    TFilerFlags flags;
    if (FAncestor)
        flags.Include(ffInherited);
    if (instance->ComponentState().Contains(csInline))
        flags.Include(ffInline);
    if (FChildPos >= 0)
        flags.Include(ffChildPos);
    // Record layout: prefix flags, class name, name, properties, end marker, children, end marker;
    // for example, an inherited child moved to position 2 gets ffInherited and ffChildPos with
    // childPos 2.
    WritePrefix(flags, FChildPos);
    WriteStr(instance->ClassName());
    WriteStr(instance->Name());
    WriteProperties(instance);
    WriteListEnd();
    // With FIgnoreChildren the child list is left empty, but the end marker that closes it is
    // still written, so a reader sees an empty list.
    if (!FIgnoreChildren)
        WriteChildren(instance);
    WriteListEnd();
}

void TWriter::WriteChildren(TComponent* instance) {
    TRestore<TPersistent*> ancestorScope(FAncestor);
    TRestore<int> childPosScope(FChildPos);
    std::vector<TComponent*> ancestorChildren;
    if (auto* ancestor = ObjectCast<TComponent>(FAncestor))
        ancestor->GetChildren([&](TComponent* child) { ancestorChildren.push_back(child); }, FRootAncestor);
    int index = 0;
    instance->GetChildren(
        [&](TComponent* child) {
            int ancestorIndex = -1;
            // Each child takes the same-named ancestor child as its ancestor; without one,
            // FAncestor is nullptr, so the child is written in full without ffInherited.
            FAncestor = FindByName(ancestorChildren, child->Name(), ancestorIndex);
            // A child the ancestor has elsewhere is written with its position.
            FChildPos = FAncestor && ancestorIndex != index ? index : -1;
            WriteComponent(child);
            ++index;
        },
        FRoot);
}

void TWriter::WriteProperties(TPersistent* instance) {
    // Published properties come in GetPropList order, filtered by IsStoredProp; defined properties
    // come after, from DefineProperties.
    for (const TPropInfo* prop : GetPropList(instance))
        if (IsStoredProp(instance, prop))
            WriteProperty(instance, prop);
    instance->DefineProperties(this);
}

void TWriter::WriteProperty(TPersistent* instance, const TPropInfo* propInfo) {
    if (!propInfo->Access)
        return;
    // The ancestor's value counts only where the ancestor has the property.
    TPersistent* ancestor = FAncestor && FAncestor->InheritsFrom(propInfo->Owner) ? FAncestor : nullptr;
    // Class properties are handled before the Writable test because WriteObjectProp still writes
    // read-only properties that hold a subcomponent.
    if (propInfo->Kind() == tkClass) {
        WriteObjectProp(instance, propInfo, ancestor);
        return;
    }
    if (!propInfo->Writable())
        return;
    switch (propInfo->Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
        WriteOrdProp(instance, propInfo, ancestor);
        break;
    case tkFloat:
        WriteFloatProp(instance, propInfo, ancestor);
        break;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
        WriteStrProp(instance, propInfo, ancestor);
        break;
    case tkInt64:
        WriteInt64Prop(instance, propInfo, ancestor);
        break;
    case tkMethod:
        WriteMethodProp(instance, propInfo, ancestor);
        break;
    // Properties of any other kind are not written.
    default:
        break;
    }
}

void TWriter::WriteOrdProp(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor) {
    std::int64_t value = GetOrdProp(instance, propInfo);
    // Without an ancestor, a property whose Default is NoDefault is always written, whatever its
    // value.
    if (ancestor ? value == GetOrdProp(ancestor, propInfo)
                 : propInfo->Default != NoDefault && value == propInfo->Default)
        return;
    const TTypeInfo* type = propInfo->PropType;
    switch (propInfo->Kind()) {
    case tkInteger: {
        String ident;
        TIntToIdent intToIdent = FindIntToIdent(type);
        WritePropName(propInfo->Name);
        // The identifier lookup sees the value cast to 32 bits; when no identifier is found, the
        // full value is written as an integer.
        if (intToIdent && intToIdent(static_cast<std::int32_t>(value), ident))
            WriteIdent(ident);
        else
            WriteInteger(value);
        break;
    }
    case tkChar:
    case tkWChar:
        WritePropName(propInfo->Name);
        WriteChar(static_cast<char16_t>(value));
        break;
    case tkEnumeration: {
        String name = GetEnumName(type, value);
        if (name.empty()) // outside the enumeration: nothing a reader could take back
            return;
        WritePropName(propInfo->Name);
        WriteIdent(name);
        break;
    }
    // Only tkSet reaches this branch.
    default:
        WritePropName(propInfo->Name);
        WriteSet(type, value);
        break;
    }
}

void TWriter::WriteFloatProp(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor) {
    double value = GetFloatProp(instance, propInfo);
    // Without an ancestor, only 0.0 counts as the default, so a zero float is never written; the
    // comparison is exact.
    if (value == (ancestor ? GetFloatProp(ancestor, propInfo) : 0.0))
        return;
    WritePropName(propInfo->Name);
    const TTypeInfo* type = propInfo->PropType;
    if (type->FloatType == ftSingle)
        WriteSingle(static_cast<float>(value));
    else if (type->FloatType == ftCurr)
        WriteCurrency(value);
    else if (type->Name == "TDateTime")
        WriteDate(value);
    else
        WriteFloat(value);
}

void TWriter::WriteStrProp(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor) {
    String value = GetStrProp(instance, propInfo);
    // Without an ancestor, only the empty string is the default.
    if (value == (ancestor ? GetStrProp(ancestor, propInfo) : String()))
        return;
    WritePropName(propInfo->Name);
    WriteString(value);
}

void TWriter::WriteInt64Prop(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor) {
    std::int64_t value = GetInt64Prop(instance, propInfo);
    if (ancestor ? value == GetInt64Prop(ancestor, propInfo) : IsDefaultPropertyValue(instance, propInfo))
        return;
    WritePropName(propInfo->Name);
    WriteInteger(value);
}

void TWriter::WriteMethodProp(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor) {
    TMethod value = GetMethodProp(instance, propInfo);
    TMethod ancestorValue = ancestor ? GetMethodProp(ancestor, propInfo) : TMethod{};
    // Only the code pointers are compared; two handlers with the same code on different objects
    // count as equal, and two empty handlers write nothing.
    if (value.Code == ancestorValue.Code)
        return;
    if (!value.Code) {
        WritePropName(propInfo->Name);
        // A cleared handler whose ancestor has one is written as vaNil, so the reader clears the
        // inherited handler.
        WriteValue(vaNil);
        return;
    }
    // Handlers are stored by the name the lookup root publishes them
    // under; one it does not publish could not be bound again, so it is
    // not stored.
    String name = MethodName(TMethod{FLookupRoot, value.Code, value.Signature});
    if (name.empty())
        return;
    WritePropName(propInfo->Name);
    WriteIdent(name);
}

void TWriter::WriteObjectProp(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor) {
    TObject* value = GetObjectProp(instance, propInfo);
    TObject* ancestorValue = ancestor ? GetObjectProp(ancestor, propInfo) : nullptr;
    auto* component = ObjectCast<TComponent>(value);
    bool subComponent = component && component->ComponentStyle().Contains(csSubComponent);
    // A read-only object property is written only when it holds a subcomponent, whose properties
    // then follow in place.
    if (!propInfo->Writable() && !subComponent)
        return;
    if (!value) {
        // nil is written only to override an ancestor's object; without an ancestor, nil is the
        // default.
        if (ancestorValue) {
            WritePropName(propInfo->Name);
            WriteValue(vaNil);
        }
        return;
    }
    if (component && !subComponent) {
        String reference = ComponentReference(component);
        auto* ancestorComponent = ObjectCast<TComponent>(ancestorValue);
        // Nothing is written when no reference can be formed or when the ancestor refers to a
        // component of the same name.
        if (reference.empty() ||
            (ancestorComponent && detail::SameAsciiName(ancestorComponent->Name(), component->Name())))
            return;
        WritePropName(propInfo->Name);
        WriteIdent(reference);
        return;
    }
    if (auto* collection = ObjectCast<TCollection>(value)) {
        auto* ancestorCollection = ObjectCast<TCollection>(ancestorValue);
        // Without an ancestor collection, an empty collection counts as the default; with one,
        // equality is decided by SameCollection.
        if (ancestorCollection ? SameCollection(collection, ancestorCollection) : collection->Count() == 0)
            return;
        WritePropName(propInfo->Name);
        WriteCollection(collection);
        return;
    }
    if (auto* persistent = ObjectCast<TPersistent>(value))
        WriteNestedProperties(persistent, propInfo, ObjectCast<TPersistent>(ancestorValue));
}

void TWriter::WriteNestedProperties(TPersistent* value, const TPropInfo* propInfo,
                                    TPersistent* ancestorValue) {
    // Same nesting guard as WriteComponent; here the counter is restored manually, while the path
    // and ancestor are restored by TRestore.
    if (++FNesting > MaxFilerNesting) {
        --FNesting;
        throw EWriteError(String(SNestingTooDeep));
    }
    TRestore<String> pathScope(FPropPath);
    TRestore<TPersistent*> ancestorScope(FAncestor);
    // Example: writing Size of the Font property at the top level turns "" into "Font.", so the
    // name written is "Font.Size"; deeper objects extend the prefix further.
    FPropPath += String(propInfo->Name) + u".";
    FAncestor = ancestorValue;
    try {
        WriteProperties(value);
    } catch (...) {
        --FNesting;
        throw;
    }
    --FNesting;
}

String TWriter::ComponentReference(TComponent* component) const {
    // Cases are tried in order: owned by the lookup root gives the bare name, the lookup root
    // itself gives "Owner", named component and owner give "Owner.Name", a named component alone
    // gives "Name.Owner", and anything else gives an empty string, which the caller does not
    // write.
    if (component->Owner() == FLookupRoot)
        return component->Name();
    if (component == FLookupRoot)
        return u"Owner";
    TComponent* owner = component->Owner();
    if (owner && !owner->Name().empty() && !component->Name().empty())
        return owner->Name() + u"." + component->Name();
    if (!component->Name().empty())
        return component->Name() + u".Owner";
    return {};
}

bool TWriter::SameCollection(TCollection* collection, TCollection* ancestor) {
    // Class and count are checked first, which avoids serializing the collections when they
    // already differ.
    if (collection->ClassType() != ancestor->ClassType() || collection->Count() != ancestor->Count())
        return false;
    // Each collection is written to a memory stream by a temporary writer; the inner scope ends
    // that writer, writing out its buffer, before the stream's bytes are read.
    auto bytesOf = [](TCollection* value, TComponent* root) {
        TMemoryStream stream;
        {
            TWriter writer(&stream);
            writer.SetRoot(root);
            writer.WriteCollection(value);
        }
        return std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(stream.Memory()),
                                         static_cast<const std::uint8_t*>(stream.Memory()) + stream.Size());
    };
    // The ancestor's collection is written against the root ancestor, so the references it holds
    // are formed the same way as the instance's and the byte comparison can match.
    return bytesOf(collection, FLookupRoot) == bytesOf(ancestor, FRootAncestor ? FRootAncestor : FLookupRoot);
}

} // namespace rtl
