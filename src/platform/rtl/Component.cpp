/*
 * Builds the component tree: each component keeps the components it owns in FComponents and its
 * owner in FOwner, and names are unique among siblings, ignoring ASCII case. Inserting into an
 * owner first checks the container, the name and the owner's published field of that name, then
 * links the component and points the field at it; removing clears that field. CreateNamed passes a
 * name to the next constructed component through the thread-local Pending. Free notifications link
 * components of different owners in both directions. Destruction marks the subtree, notifies
 * subscribers, frees the owned components and finally leaves the owner.
 */
#include "platform/rtl/Component.h"

#include "platform/rtl/AsciiName_p.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"

#include <algorithm>
#include <string>
#include <utility>

namespace rtl {

RTL_IMPLEMENT_CLASS(TComponent)

RTL_PUBLISHED(TComponent) {
    // Stored(false) keeps Name out of the stored properties, and assigning it goes through
    // SetName's checks.
    Property(u"Name", &TComponent::FName, &TComponent::SetName).Stored(false);
    Property(u"Tag", &TComponent::FTag, &TComponent::FTag).Default(0);
}

namespace {

// Only ASCII letters and underscore may start a name; digits are allowed after the first
// character.
bool IsIdentStart(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool IsIdentPart(char16_t c) {
    return IsIdentStart(c) || (c >= u'0' && c <= u'9');
}

} // namespace

namespace {

void CheckComponentName(const String& name) {
    // An empty name is allowed: _x1 passes, while 1Button throws.
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError(u"'" + name + u"' is not a valid component name");
}

} // namespace

bool IsValidIdent(StringView ident) {
    if (ident.empty() || !IsIdentStart(ident.front()))
        return false;
    return std::all_of(ident.begin() + 1, ident.end(), IsIdentPart);
}

namespace {

// What CreateNamed hands to the next component constructed on this thread.
// The outermost object's TComponent part is the first one built, so it
// takes the name before anything the constructors make themselves. While
// its owner inserts it, the object is not yet of its class, so the owner's
// field check takes the class from here and the field is set afterwards.
struct TNamedConstruction {
    // The name to give, cleared by the first TComponent constructor that reads it.
    const String* Name = nullptr;
    // The class being created, which ReferenceClass reports while the object is still being
    // inserted.
    TClass Class = nullptr;
    // The component whose insertion into its owner is in progress, set only while it is being
    // inserted.
    const TComponent* Object = nullptr;
};
thread_local TNamedConstruction Pending;

} // namespace

TComponent::TComponent(TComponent* owner) {
    // std::exchange takes the name and clears it, so only the first TComponent part built after
    // CreateNamed gets it; components its constructors make later get none.
    if (const String* name = std::exchange(Pending.Name, nullptr)) {
        CheckComponentName(*name);
        FName = *name;
        Pending.Object = this;
    }
    if (owner)
        owner->InsertComponent(this);
    // Cleared after insertion so that ReferenceClass goes back to ClassType and later SetReference
    // calls set the field.
    if (Pending.Object == this)
        Pending.Object = nullptr;
}

TComponent::TComponent(TComponent* owner, const String& name) {
    // A name waiting from CreateNamed is dropped, and the explicit name wins.
    Pending.Name = nullptr;
    CheckComponentName(name);
    FName = name;
    if (owner)
        owner->InsertComponent(this);
}

TComponent* TComponent::CreateNamed(TClass cls, TComponent* owner, const String& name) {
    if (!cls->InheritsFrom(StaticClass()))
        throw EInvalidCast(u"Invalid class typecast");
    struct TPendingScope {
        // Every exit, including a throwing Create, resets Pending, so a stale name cannot reach a
        // later component.
        TPendingScope(const String& name, TClass cls) { Pending = {&name, cls, nullptr}; }
        ~TPendingScope() { Pending = {}; }
        TPendingScope(const TPendingScope&) = delete;
        TPendingScope& operator=(const TPendingScope&) = delete;
    } scope(name, cls);
    auto* component = static_cast<TComponent*>(cls->Create(owner));
    // Only now is the object wholly of cls, so the owner's field of its name can be set;
    // InsertComponent skipped this step.
    component->SetReference(true);
    return component;
}

TClass TComponent::ReferenceClass() const noexcept {
    return Pending.Object == this ? Pending.Class : ClassType();
}

TComponent::~TComponent() {
    // The order matters: mark the subtree destroying, unlink notifications, free the children, and
    // only then leave the owner.
    Destroying();
    RemoveFreeNotifications();
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError(u"List index out of bounds (" + AsciiToString(std::to_string(index)) + u")");
    return FComponents[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(StringView name) const {
    // An empty name never matches, so any number of unnamed siblings can exist.
    if (name.empty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (detail::SameAsciiName(component->FName, name))
            return component;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    // Every check runs before the old owner releases the component, so a failing check leaves it
    // with its old owner.
    component->ValidateContainer(this);
    // Checked before the component leaves its old owner; ValidateRename
    // only guards renames among components already owned.
    TComponent* namesake = FindComponent(component->FName);
    if (namesake && namesake != component)
        throw EComponentError(u"A component named " + component->FName + u" already exists");
    component->CheckReference(this, component->FName);
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    ValidateRename(component, String(), component->FName);
    Insert(component);
    // A component CreateNamed is building is not of its class yet: the
    // field of its name is set once it is (a downcast now would be undefined).
    if (Pending.Object != component)
        component->SetReference(true);
    // A child inserted into a designing owner becomes designing too.
    if (FComponentState.Contains(csDesigning))
        component->SetDesigning(true);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    ValidateRename(component, component->FName, String());
    Notification(component, opRemove);
    // The field is cleared before Remove, because SetReference needs FOwner to find it.
    component->SetReference(false);
    Remove(component);
}

void TComponent::Insert(TComponent* component) {
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::Remove(TComponent* component) {
    std::erase(FComponents, component);
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        // Unlinking each child before Free leaves its destructor no owner to leave; freeing from
        // the end keeps each erase short.
        TComponent* instance = FComponents.back();
        // A component that others asked to hear about leaves with a notice to
        // its siblings; the rest leave silently, as all of them are going.
        bool designedInline = FComponentState.Contains(csDesigning) && FComponentState.Contains(csInline);
        if (instance->FComponentState.Contains(csFreeNotification) || designedInline)
            RemoveComponent(instance);
        else
            Remove(instance);
        instance->Free();
    }
}

int TComponent::ComponentIndex() const {
    if (!FOwner)
        return -1;
    auto& siblings = FOwner->FComponents;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

void TComponent::SetComponentIndex(int index) {
    int current = ComponentIndex();
    if (current < 0)
        return;
    auto& siblings = FOwner->FComponents;
    // Out-of-range indexes are pulled to the nearest end, so with three siblings, -5 becomes 0 and
    // 99 becomes 2.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (index == current)
        return;
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, this);
}

void TComponent::SetName(const String& newName) {
    if (FName == newName)
        return;
    CheckComponentName(newName);
    // The owner checks for a clash among siblings; an unowned component passes a null component,
    // which the base check lets through.
    if (FOwner)
        FOwner->ValidateRename(this, FName, newName);
    else
        ValidateRename(nullptr, FName, newName);
    CheckReference(FOwner, newName);
    // The field of the old name is cleared and the field of the new name is set, with ChangeName
    // between them so each lookup uses the right name.
    SetReference(false);
    ChangeName(newName);
    SetReference(true);
}

void TComponent::ValidateRename(TComponent* component, const String& curName, const String& newName) {
    // A change only of case, such as button1 to Button1, is not checked, because FindComponent
    // would find the component itself.
    if (component && !detail::SameAsciiName(curName, newName) && component->FOwner == this &&
        FindComponent(newName))
        throw EComponentError(u"A component named " + newName + u" already exists");
}

void TComponent::ValidateContainer(TComponent* container) {
    container->ValidateInsert(this);
}

void TComponent::ValidateInsert(TComponent* /*component*/) {}

void TComponent::SetReference(bool enable) {
    if (!FOwner || FName.empty())
        return;
    const TFieldInfo* field = FindFieldInfo(FOwner->ClassType(), FName);
    if (!field)
        return;
    if (!enable) {
        // The field is cleared only if it still holds this object, so a field that now points
        // elsewhere is kept.
        if (field->Get(FOwner) == this)
            field->Set(FOwner, nullptr);
        return;
    }
    // If the class does not fit the field's type, the field is left as it was, without an error.
    if (ReferenceClass()->InheritsFrom(field->FieldClass))
        field->Set(FOwner, this);
}

void TComponent::CheckReference(TComponent* owner, const String& name) const {
    if (!owner || name.empty())
        return;
    // A field of another class would hand this object out under a wrong type.
    const TFieldInfo* field = FindFieldInfo(owner->ClassType(), name);
    const TClass cls = ReferenceClass();
    if (field && !cls->InheritsFrom(field->FieldClass))
        throw EComponentError(u"Field " + owner->ClassName() + u"." + name + u" cannot hold a " +
                              cls->ClassName());
}

void TComponent::SetSubComponent(bool isSubComponent) {
    if (isSubComponent)
        FComponentStyle.Include(csSubComponent);
    else
        FComponentStyle.Exclude(csSubComponent);
}

void TComponent::SetDesigning(bool value, bool setChildren) {
    if (value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    if (setChildren)
        for (TComponent* component : FComponents)
            component->SetDesigning(value);
}

void TComponent::SetDesignInstance(bool value) {
    if (value)
        FComponentState.Include(csDesignInstance);
    else
        FComponentState.Exclude(csDesignInstance);
}

void TComponent::SetInline(bool value) {
    if (value)
        FComponentState.Include(csInline);
    else
        FComponentState.Exclude(csInline);
}

void TComponent::SetAncestor(bool value) {
    if (value)
        FComponentState.Include(csAncestor);
    else
        FComponentState.Exclude(csAncestor);
    for (TComponent* component : FComponents)
        component->SetAncestor(value);
}

void TComponent::Updating() {
    FComponentState.Include(csUpdating);
}

void TComponent::Updated() {
    FComponentState.Exclude(csUpdating);
}

void TComponent::Loaded() {
    FComponentState.Exclude(csLoading);
}

void TComponent::Destroying() {
    // The guard makes sure each subtree is marked once, even when Destroying is called again from
    // BeforeDestruction or from a parent.
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (TComponent* component : FComponents)
        component->Destroying();
}

void TComponent::BeforeDestruction() {
    if (!FComponentState.Contains(csDestroying))
        Destroying();
}

void TComponent::GetChildren(const TGetChildProc& /*proc*/, TComponent* /*root*/) {}

void TComponent::ReadState(TReader* reader) {
    reader->ReadData(this);
}

void TComponent::WriteState(TWriter* writer) {
    writer->WriteData(this);
}

// The design info holds Left in its low and Top in its high 16 bits.
void TComponent::DefineProperties(TFiler* filer) {
    auto* ancestor = ObjectCast<TComponent>(filer->Ancestor());
    auto info = static_cast<std::uint32_t>(FDesignInfo);
    // With no ancestor, each half is compared against zero, so only non-zero positions are
    // written.
    auto ancestorInfo = ancestor ? static_cast<std::uint32_t>(ancestor->FDesignInfo) : 0u;
    auto setHalf = [this](int shift, std::int32_t value) {
        // Sets one 16-bit half and keeps the other. FDesignInfo 0x00200010 with setHalf(16, 40)
        // gives 0x00280010, and value is cut to its low 16 bits.
        auto bits = static_cast<std::uint32_t>(FDesignInfo) & ~(0xFFFFu << shift);
        FDesignInfo =
            static_cast<std::int32_t>(bits | ((static_cast<std::uint32_t>(value) & 0xFFFFu) << shift));
    };
    filer->DefineProperty(
        u"Left", [setHalf](TReader* reader) { setHalf(0, reader->ReadInteger()); },
        [info](TWriter* writer) { writer->WriteInteger(info & 0xFFFFu); },
        (info & 0xFFFFu) != (ancestorInfo & 0xFFFFu));
    filer->DefineProperty(
        u"Top", [setHalf](TReader* reader) { setHalf(16, reader->ReadInteger()); },
        [info](TWriter* writer) { writer->WriteInteger(info >> 16); }, (info >> 16) != (ancestorInfo >> 16));
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this)
        return;
    // Siblings hear of each other through their owner's notifications.
    if (!FOwner || component->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
            FFreeNotifies.push_back(component);
            component->FreeNotification(this);
        }
    }
    // The flag is set even for siblings, so DestroyComponents removes this component with a notice
    // to the others.
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component)
        return;
    // Both directions are dropped, so neither side notifies the other afterwards.
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component) {
    std::erase(FFreeNotifies, component);
}

void TComponent::RemoveFreeNotifications() {
    while (!FFreeNotifies.empty()) {
        TComponent* subscriber = FFreeNotifies.back();
        // Unlinked before the notice, so an override of Notification that
        // skips the inherited step cannot keep this loop going.
        RemoveFreeNotification(subscriber);
        subscriber->Notification(this, opRemove);
    }
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // A component being removed loses its free-notification link with this one before the notice
    // goes on to every owned component.
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    // Walks down from the end and re-clamps, because a notified component
    // may free others of the list.
    int i = ComponentCount() - 1;
    while (i >= 0) {
        FComponents[static_cast<std::size_t>(i)]->Notification(component, operation);
        --i;
        if (i >= ComponentCount())
            i = ComponentCount() - 1;
    }
}

} // namespace rtl
