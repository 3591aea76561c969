/*
 * Keeps an ordered list of items for a collection, each item linked back through FCollection and
 * given a sequential FID. Items join only through InsertItem and leave only through RemoveItem,
 * which item construction, destruction and SetCollection call. Every change calls the virtual
 * Update unless an update count is held; TUpdateScope and the destructor raise that count, so bulk
 * clears and assignments report once at the end. Add holds FAdding so that a new item is announced
 * only after its whole construction.
 */
#include "platform/rtl/Collection.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Published.h"

#include <algorithm>
#include <string>

namespace rtl {

RTL_IMPLEMENT_CLASS(TCollectionItem)
RTL_IMPLEMENT_CLASS(TCollection)
RTL_IMPLEMENT_CLASS(TOwnedCollection)

namespace {

[[noreturn]] void IndexError(int index) {
    throw EListError(u"List index out of bounds (" + AsciiToString(std::to_string(index)) + u")");
}

String IntToStr(int value) {
    return AsciiToString(std::to_string(value));
}

// Restores the update count on every path out of a bracketed change.
class TUpdateScope {
public:
    explicit TUpdateScope(TCollection& collection) : FCollection(collection) { FCollection.BeginUpdate(); }
    ~TUpdateScope() { FCollection.EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TCollection& FCollection;
};

} // namespace

// --- TCollectionItem

TCollectionItem::TCollectionItem(TCollection* collection) {
    // InsertItem sets FCollection and the FID; with a null collection, neither is set here.
    if (collection)
        collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
    // RemoveItem sends cnExtracting, drops the pointer from the list and, outside an update, calls
    // Changed.
    if (FCollection)
        FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* value) {
    if (FCollection == value)
        return;
    // The ItemClass check runs before anything moves, so a failing SetCollection leaves the item
    // where it was.
    if (value && !InheritsFrom(value->ItemClass()))
        throw EListError(u"Invalid property value");
    if (FCollection)
        FCollection->RemoveItem(this);
    if (value)
        value->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (!FCollection)
        return -1;
    auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int value) {
    int current = Index();
    // An unowned item, or a move to where it already is, returns before the range check, so those
    // calls never throw.
    if (current < 0 || current == value)
        return;
    auto& items = FCollection->FItems;
    if (value < 0 || value >= static_cast<int>(items.size()))
        IndexError(value);
    // Erasing and then inserting makes value the final position: moving index 0 to 2 in [A,B,C]
    // gives [B,C,A]. Changed(true) then reports the whole collection.
    items.erase(items.begin() + current);
    items.insert(items.begin() + value, this);
    Changed(true);
}

void TCollectionItem::SetDisplayName(const String& /*value*/) {
    Changed(false);
}

TPersistent* TCollectionItem::GetOwner() const {
    return FCollection;
}

String TCollectionItem::GetNamePath() const {
    if (!FCollection)
        return ClassName();
    return FCollection->GetNamePath() + u"[" + IntToStr(Index()) + u"]";
}

void TCollectionItem::Changed(bool allItems) {
    // A null argument to Update stands for all items, and a non-null one for this item only.
    // Nothing is reported while the update count is above zero.
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(allItems ? nullptr : this);
}

// --- TCollection

TCollection::TCollection(TClass itemClass) : FItemClass(itemClass) {
    if (!itemClass || !itemClass->InheritsFrom(TCollectionItem::StaticClass()))
        throw EInvalidCast(u"Invalid class typecast");
}

TCollection::~TCollection() {
    // With the count at 1, Clear's scope returns it to 1 at its end, so Clear's closing Changed
    // does not reach Update either.
    FUpdateCount = 1; // no Update while the items go
    Clear();
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count())
        IndexError(index);
    return FItems[static_cast<std::size_t>(index)];
}

void TCollection::SetItem(int index, TCollectionItem* value) {
    // Copies value into the existing item through Assign; the stored pointer stays the same.
    Items(index)->Assign(value);
}

TCollectionItem* TCollection::FindItemID(int id) const {
    // A linear search. FIDs come from FNextID, which only grows until ClearAndResetID, so the ID
    // of a freed item finds nothing.
    auto it = std::find_if(FItems.begin(), FItems.end(),
                           [id](const TCollectionItem* item) { return item->FID == id; });
    return it == FItems.end() ? nullptr : *it;
}

TCollectionItem* TCollection::Add() {
    TCollectionItem* item = nullptr;
    // While FAdding is raised, InsertItem, reached from the item's constructor, holds back the
    // announcement; the counter is lowered again even if construction throws.
    ++FAdding;
    try {
        item = static_cast<TCollectionItem*>(FItemClass->CreateItem(this));
    } catch (...) {
        --FAdding;
        throw;
    }
    --FAdding;
    AnnounceItem(item);
    return item;
}

TCollectionItem* TCollection::Insert(int index) {
    // Index may equal Count to append. Add places the item last, and SetIndex then moves it to
    // index, which is in range because the list is now one longer.
    if (index < 0 || index > Count())
        IndexError(index);
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index) {
    TCollectionItem* item = Items(index);
    Notify(item, cnDeleting);
    item->Free();
}

void TCollection::Clear() {
    if (FItems.empty())
        return;
    TUpdateScope update(*this);
    // Each pass frees the last item, and its destructor's RemoveItem shortens FItems; the scope
    // holds Update back until every item is gone.
    while (!FItems.empty())
        FItems.back()->Free();
}

void TCollection::ClearAndResetID() {
    Clear();
    FNextID = 0;
}

void TCollection::Assign(TPersistent* source) {
    auto* other = ObjectCast<TCollection>(source);
    if (!other) {
        inherited::Assign(source);
        return;
    }
    // Returning here matters: Clear would otherwise empty the source list before anything was
    // copied.
    if (other == this)
        return;
    TUpdateScope update(*this);
    Clear();
    // Each source item gets a new item of this collection's ItemClass, filled through Assign; one
    // Update follows when the scope ends.
    for (TCollectionItem* item : other->FItems)
        Add()->Assign(item);
}

void TCollection::BeginUpdate() {
    ++FUpdateCount;
}

void TCollection::EndUpdate() {
    // Surplus EndUpdate calls leave the count at zero; each call reaches Update only when the
    // count is zero.
    if (FUpdateCount > 0)
        --FUpdateCount;
    Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::Update(TCollectionItem* /*item*/) {}

void TCollection::Notify(TCollectionItem* /*item*/, TCollectionNotification /*action*/) {}

void TCollection::SetItemName(TCollectionItem* /*item*/) {}

void TCollection::InsertItem(TCollectionItem* item) {
    FItems.push_back(item);
    item->FCollection = this;
    item->FID = FNextID++;
    // Announced now unless Add constructs the item: its descendant part does not exist yet.
    if (FAdding == 0)
        AnnounceItem(item);
}

void TCollection::AnnounceItem(TCollectionItem* item) {
    SetItemName(item);
    Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
    Notify(item, cnExtracting);
    std::erase(FItems, item);
    item->FCollection = nullptr;
    Changed();
}

String TCollection::PropName() const {
    TPersistent* owner = GetOwner();
    if (!owner)
        return {};
    for (const TPropInfo* prop : GetPropList(owner))
        if (prop->Kind() == tkClass && GetObjectProp(owner, prop) == this)
            return String(prop->Name);
    return {};
}

// Gives owner path, a dot and property name, for example Form1.Columns; if any part is missing,
// the class name is returned.
String TCollection::GetNamePath() const {
    TPersistent* owner = GetOwner();
    if (!owner)
        return ClassName();
    String ownerPath = owner->GetNamePath();
    if (ownerPath.empty())
        return ClassName();
    String propName = PropName();
    if (propName.empty())
        return ClassName();
    return ownerPath + u"." + propName;
}

} // namespace rtl
