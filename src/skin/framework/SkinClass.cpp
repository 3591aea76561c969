/*
 * Resolves a named look against the skin value registry and streams each name=value pair into the
 * owner's published properties. It also implements the drawing-option setters (zoom resizes a
 * windowed owner), the paint cache lifetime, a text dump of the owner's current values, and a
 * process-wide list of named skin classes ordered by creation. Parent and child skin classes are
 * linked both ways at construction and unlinked in BeforeDestruction, and LoadSkinValue propagates
 * down that tree. A reflective walk at the end clears picture properties.
 */
#include "skin/framework/SkinClass.h"

#include "platform/rtl/Collection.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/user/UserConstants.h"
#include "platform/win/user/WindowPos.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/SkinClassDraw.h"
#include "skin/framework/SkinReader.h"
#include "skin/framework/SkinText.h"
#include "skin/framework/SkinWriter.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngPixelStore.h"
#include "skin/imaging/RdgImage.h"
#include "skin/imaging/StringListEx.h"
#include "skin/imaging/StringValueList.h"
#include "skin/resources/SkinValueRegistry.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdSkinClass)

// clang-format off
RTL_PUBLISHED(TRdSkinClass) {
    // IsSkinClassStored decides whether SkinClass is streamed, deferring to the parent font for a
    // font nested in a font.
    Property(u"SkinClass", &TRdSkinClass::FSkinClass, &TRdSkinClass::SetSkinClass).Stored(&TRdSkinClass::IsSkinClassStored);
    Property(u"IgnoreValues", &TRdSkinClass::IgnoreValues, &TRdSkinClass::SetIgnoreValues);
    // These are not stored because they are derived from the look or act only at the moment they
    // are assigned.
    Property(u"SkinValues", &TRdSkinClass::SkinValues).Stored(false);
    Property(u"CurrentValues", &TRdSkinClass::GetCurrentValues).Stored(false);
    Property(u"ClearOwnerPic", &TRdSkinClass::FClearOwnerPic, &TRdSkinClass::SetClearOwnerPic).Stored(false);
    Property(u"ForceUseSkinPic", &TRdSkinClass::FForceUseSkinPic, &TRdSkinClass::SetForceUseSkinPic).Stored(false);
    Property(u"Draw", &TRdSkinClass::FDraw, &TRdSkinClass::SetDraw);
}
// clang-format on

namespace {

// fetch_add returns the previous value, so the first skin class gets order 1; the atomic gives
// concurrent constructions distinct numbers.
std::atomic<std::uint32_t> CreateCounter{0};

// The named skin classes, ordered by creation number; GUI thread only.
std::unique_ptr<std::vector<TRdSkinClass*>> NamedList;

// The binary search relies on the list staying sorted by CreateOrder. It returns the first entry
// whose order is not below order, which is where JoinNamedList inserts.
auto NamedPosition(std::vector<TRdSkinClass*>& list, std::uint32_t order) {
    return std::lower_bound(
        list.begin(), list.end(), order,
        [](const TRdSkinClass* skin, std::uint32_t value) { return skin->CreateOrder() < value; });
}

// The names LoadSkinValue never applies: they organise the registry.
bool IsReservedName(const rtl::String& name) {
    // The comparison ignores case, so e.g. "Parent" is skipped as well.
    return rtl::SameText(name, u"class") || rtl::SameText(name, u"parent") || rtl::SameText(name, u"SkinRcc");
}

constexpr int ClampInt(int value, int low, int high) noexcept {
    return std::clamp(value, low, high);
}

} // namespace

TRdSkinClass::TRdSkinClass(rtl::TPersistent* owner, rtl::TComponent* component, TRdSkinClass* parent)
    : FCurrentValues(new TStringListEx), FIgnoreValues(new TStringValueList), FSkinValues(new TStringListEx),
      FCreateOrder(CreateCounter.fetch_add(1, std::memory_order_relaxed) + 1),
      FDraw(new TRdSkinClassDraw(this)), FOwner(owner),
      FComponent(component ? component : rtl::ObjectCast<rtl::TComponent>(owner)), FParent(parent) {
    // Edits to the ignore list raise OnChange, just like a change of look.
    FIgnoreValues->SetOnChange(rtl::TNotifyEvent(this, &TRdSkinClass::IgnoreValuesChanged));
    // The child registers itself with the parent; the parent only unlinks it later and never frees
    // it.
    if (FParent)
        FParent->FChild.push_back(this);
}

TRdSkinClass::~TRdSkinClass() {
    // BeforeDestruction leaves no children, no parent and list index -1, so calling it again here
    // does nothing more if it already ran.
    TRdSkinClass::BeforeDestruction();
    FOwner = nullptr;
    FComponent = nullptr;
    delete FCurrentValues;
    delete FIgnoreValues;
    delete FSkinValues;
    // Releases all three cached images and zeroes their stamps before the draw options go.
    FreeDrawBuffer();
    delete FDraw;
}

void TRdSkinClass::BeforeDestruction() {
    LeaveNamedList();
    // Children are orphaned, not destroyed.
    for (TRdSkinClass* child : FChild)
        child->FParent = nullptr;
    FChild.clear();
    if (FParent) {
        auto& siblings = FParent->FChild;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        FParent = nullptr;
    }
}

void TRdSkinClass::Assign(rtl::TPersistent* source) {
    // A null source resets to empty: no look, no ignore list and default drawing options.
    if (!source) {
        FIgnoreValues->Clear();
        SetSkinClass({});
        FDraw->Assign(nullptr);
        return;
    }
    if (auto* skin = rtl::ObjectCast<TRdSkinClass>(source)) {
        // Comparing first skips reassigning an identical ignore list, whose assignment would
        // otherwise raise OnChange through its change handler.
        if (!FIgnoreValues->Equals(skin->FIgnoreValues))
            FIgnoreValues->Assign(skin->FIgnoreValues);
        if (!FDraw->Equals(skin->FDraw))
            FDraw->Assign(skin->FDraw);
        // The name is set last, so any reload it triggers already sees the copied ignore list.
        SetSkinClass(skin->FSkinClass);
        return;
    }
    inherited::Assign(source);
}

bool TRdSkinClass::Equals(const TRdSkinClass* cmpTo) const {
    if (cmpTo == this)
        return true;
    if (!cmpTo)
        return false;
    return rtl::SameText(FSkinClass, cmpTo->FSkinClass) && FIgnoreValues->Equals(cmpTo->FIgnoreValues);
}

bool TRdSkinClass::Empty() const {
    return FSkinClass.empty() && FIgnoreValues->Count() == 0 && FDraw->Empty();
}

rtl::TStringList* TRdSkinClass::IgnoreValues() const noexcept {
    return FIgnoreValues;
}

void TRdSkinClass::SetIgnoreValues(rtl::TStringList* value) {
    if (value)
        FIgnoreValues->Assign(value);
    else
        FIgnoreValues->Clear();
}

rtl::TStringList* TRdSkinClass::SkinValues() const noexcept {
    return FSkinValues;
}

void TRdSkinClass::SetDraw(TRdSkinClassDraw* value) {
    FDraw->Assign(value);
}

rtl::String TRdSkinClass::OwnerClassName() const {
    // An explicit class name wins; without an owner, the empty override is what is returned.
    if (!FOwnerClassName.empty() || !FOwner)
        return FOwnerClassName;
    return FOwner->ClassName();
}

bool TRdSkinClass::IsSkinClassStored() const {
    // Only a font whose parent is also a font defers to that font's decision; every other owner
    // stores the name.
    if (auto* font = rtl::ObjectCast<TRdFont>(FOwner); font && rtl::ObjectCast<TRdFont>(font->Parent()))
        return font->IsAllSkinStored();
    return true;
}

bool TRdSkinClass::ComponentBusy() const {
    if (!FComponent)
        return false;
    const rtl::TComponentState state = FComponent->ComponentState();
    // Values are not applied while the component is loading, reading or updating.
    return state.Contains(rtl::csLoading) || state.Contains(rtl::csReading) ||
           state.Contains(rtl::csUpdating);
}

void TRdSkinClass::FireChange() {
    if (OnChange)
        OnChange(this);
}

void TRdSkinClass::IgnoreValuesChanged(rtl::TObject* /*sender*/) {
    FireChange();
}

void TRdSkinClass::SetSkinClass(const rtl::String& value) {
    // Setting the same name, ignoring case, changes nothing but still fires OnChange when there is
    // no component or it is being read.
    if (rtl::SameText(value, FSkinClass)) {
        if (!FComponent || FComponent->ComponentState().Contains(rtl::csReading))
            FireChange();
        return;
    }
    FSkinClass = value;
    // Only named skin classes sit in the process-wide list.
    if (!FSkinClass.empty())
        JoinNamedList();
    else
        LeaveNamedList();
    // While the component is busy, no values are applied; OnChange fires either way.
    if (!ComponentBusy())
        LoadSkinValue(true);
    FireChange();
}

void TRdSkinClass::SetForceUseSkinPic(bool value) {
    if (value == FForceUseSkinPic)
        return;
    FForceUseSkinPic = value;
    // Switching this on reloads the look at once; switching it off only records the flag.
    if (value && !ComponentBusy())
        LoadSkinValue(true);
}

void TRdSkinClass::SetClearOwnerPic(bool value) {
    if (value == FClearOwnerPic)
        return;
    FClearOwnerPic = value;
    // Switching this on clears every picture the owner publishes, whether a skin supplied it or
    // not; switching it off does nothing more.
    if (value && FOwner)
        ClearPictures(FOwner, rcpAllPictures);
}

void TRdSkinClass::SetByIndex(int index, int value) {
    switch (index) {
    case 0:
        if (value == FDrawAlpha)
            return;
        // The value is clamped; e.g. 300 becomes 255 and -5 becomes 0.
        FDrawAlpha = ClampInt(value, 0, 255);
        break;
    case 1:
        if (value == FDrawScale)
            return;
        // SetScale clamps the zoom and also resizes a windowed owner.
        SetScale(value);
        break;
    case 2:
        if (value == FDrawBkgBlur)
            return;
        FDrawBkgBlur = ClampInt(value, 0, 100);
        // A new background blur marks the backdrop cache stale (stamp 0) and empties the cached
        // rectangle.
        FDrawBufferBkgTk = 0;
        FDrawBufferRect = {};
        break;
    case 3:
        if (value == FDraw->FDrawBlur)
            return;
        FDraw->FDrawBlur = ClampInt(value, 0, 100);
        break;
    // An unknown index changes nothing, yet still notifies and invalidates below.
    default:
        break;
    }
    // Draw-option listeners hear of every accepted change, with this skin class as the sender.
    if (FDraw->OnChanged)
        FDraw->OnChanged(this);
    // Only a control owner is repainted; any other component is merely notified.
    if (auto* control = rtl::ObjectCast<vcl::TControl>(FComponent))
        control->Invalidate();
}

void TRdSkinClass::SetScale(int value) {
    const int oldScale = FDrawScale;
    // E.g. 0 becomes 1 and 5000 becomes 2000; the old scale is passed on so the owner can be sized
    // relative to it.
    FDrawScale = ClampInt(value, 1, 2000);
    ZoomWindowedOwner(oldScale, FDrawScale);
}

// A windowed control changes its size with the zoom from 100 % upward; below
// 100 % the window keeps its size and only the drawing shrinks.
void TRdSkinClass::ZoomWindowedOwner(int oldScale, int newScale) {
    auto* control = rtl::ObjectCast<vcl::TWinControl>(FComponent);
    if (!control)
        return;
    // A control created or streamed at another zoom has no recorded 100 %
    // size; its current size stands in, rather than zooming it to 0 x 0.
    if (oldScale == 100 || (FDrawScale_OrgWidth == 0 && FDrawScale_OrgHeight == 0)) {
        FDrawScale_OrgWidth = control->Width();
        FDrawScale_OrgHeight = control->Height();
    }
    // Traces: 150 to 200 sizes to 200 %; 150 to 50 brings the window back to its 100 % size with
    // factor 100; 100 to 50 and 80 to 50 leave the window untouched.
    const int factor = oldScale > 100 && newScale < 100 ? 100 : newScale;
    if (factor < 100)
        return;
    // Alignment is suspended and csAligning is set so children are not realigned while the size
    // changes; a single Realign follows.
    control->DisableAlign();
    vcl::TControlState& state = vcl::TControlInternals::ControlState(control);
    state.Include(vcl::csAligning);
    // E.g. 200x100 at factor 150 gives 300x150 through MulDiv; at 100 the recorded size is used
    // exactly.
    const int width = factor == 100 ? FDrawScale_OrgWidth : vcl::MulDiv(FDrawScale_OrgWidth, factor, 100);
    const int height = factor == 100 ? FDrawScale_OrgHeight : vcl::MulDiv(FDrawScale_OrgHeight, factor, 100);
    // The size fields are written directly, and SWP_NOSENDCHANGING keeps WM_WINDOWPOSCHANGING from
    // reaching the control.
    vcl::TControlInternals::SetBoundsFields(control, control->Left(), control->Top(), width, height);
    if (control->HandleAllocated())
        win::SetWindowPos(control->WindowHandle(), nullptr, 0, 0, width, height,
                          win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                              win::SWP_NOSENDCHANGING);
    state.Exclude(vcl::csAligning);
    // Alignment requests raised during the resize are dropped, because Realign runs right after.
    state.Exclude(vcl::csAlignmentNeeded);
    control->EnableAlign();
    control->Realign();
}

void TRdSkinClass::LoadSkinValue(bool updateChild) {
    try {
        // The values are copied fresh on each load; when the registry has no match, SkinValues
        // stays empty and the owner is untouched.
        FSkinValues->Clear();
        if (FOwner && !FSkinClass.empty() &&
            TRdSkinValueRegistry::Instance().CopyValues(OwnerClassName(), FSkinClass, *FSkinValues))
            ApplyValues();
    } catch (...) {
        // Children still reload when applying fails; the exception is then rethrown.
        if (updateChild)
            ReloadChildren();
        throw;
    }
    if (updateChild)
        ReloadChildren();
}

void TRdSkinClass::ReloadChildren() {
    // A child's reload may free skin classes; walk a copy.
    const std::vector<TRdSkinClass*> children = FChild;
    for (TRdSkinClass* child : children)
        child->LoadSkinValue(true);
}

void TRdSkinClass::ApplyValues() {
    // The component state is edited directly and restored by TRestore on every way out, including
    // a throw from ReadProperty.
    rtl::TComponentState* state = FComponent ? &vcl::TControlInternals::ComponentState(FComponent) : nullptr;
    const rtl::TComponentState saved = state ? *state : rtl::TComponentState{};
    auto* font = rtl::ObjectCast<TRdFont>(FOwner);
    // This BeginUpdate is balanced by EndUpdate in TRestore.
    if (font)
        font->BeginUpdate();
    struct TRestore {
        rtl::TComponentState* State;
        rtl::TComponentState Saved;
        TRdFont* Font;
        ~TRestore() {
            if (State)
                *State = Saved;
            if (Font)
                Font->EndUpdate();
        }
    } restore{state, saved, font};
    // In design state, pictures an earlier look supplied are removed before the new values land;
    // pictures set by hand stay.
    if (state && state->Contains(rtl::csDesigning))
        ClearPictures(FOwner, rcpSkinPicturesOnly);
    rtl::TMemoryStream stream;
    // One stream and one reader serve every value; the stream is cleared and rewound for each
    // entry.
    TSkinReader reader(&stream, 512);
    reader.SetSkin(this);
    // csUpdating is added after the saved copy was taken, so TRestore removes it again.
    if (state)
        state->Include(rtl::csUpdating);
    for (int i = 0; i < FSkinValues->Count(); ++i) {
        const rtl::String name = FSkinValues->Names(i);
        reader.SetPropPath(name);
        // Registry bookkeeping names and names found in the ignore list are never applied to the
        // owner.
        if (IsReservedName(name) || FIgnoreValues->IndexOf(name) >= 0)
            continue;
        const rtl::String value = FSkinValues->ValueFromIndex(i);
        reader.SetPropValue(value);
        // Text-form values are converted to binary into the stream; other values are marked
        // native, and the stream stays empty for them.
        reader.SetNativeValue(!IsTextFormValue(value));
        stream.Clear();
        if (IsTextFormValue(value))
            SkinValueToBinary(value, &stream);
        reader.SetPosition(0);
        reader.ReadProperty(FOwner);
    }
}

void TRdSkinClass::CreateDrawBuffer() {
    if (FDrawBuffer)
        return;
    auto makeBuffer = [] {
        auto* image = new TPngImage;
        // Each buffer starts blank and empty, with an alpha channel and premultiplied alpha.
        image->MakeBlank(COLOR_RGBALPHA, 8, 0, 0, false, true);
        image->AlphaMode = pamPremultiplied;
        return image;
    };
    FDrawBuffer = makeBuffer();
    // The backdrop buffer is made only when missing; the blur buffer is left to
    // SetDrawBufferBkgBlur.
    if (!FDrawBufferBkg)
        FDrawBufferBkg = makeBuffer();
}

void TRdSkinClass::FreeDrawBuffer() {
    // Zeroed stamps mark the caches stale as well as freed.
    FDrawBufferTk = 0;
    FDrawBufferBkgTk = 0;
    FDrawBufferRect = {};
    // Each pointer is nulled after Free, so a second call does nothing.
    for (TPngImage** image : {&FDrawBuffer, &FDrawBufferBkg, &FDrawBufferBkgBlur}) {
        if (*image)
            (*image)->Free();
        *image = nullptr;
    }
}

rtl::TStringList* TRdSkinClass::GetCurrentValues() {
    FCurrentValues->Clear();
    // A call made while a dump is already running returns the empty list instead of recursing.
    if (FInnerGetCurValues || !FOwner)
        return FCurrentValues;
    FInnerGetCurValues = true;
    // The reentry flag is cleared on both the normal and the exception path.
    try {
        FCurrentValues->SetText(CurrentValuesText());
    } catch (...) {
        FInnerGetCurValues = false;
        throw;
    }
    FInnerGetCurValues = false;
    return FCurrentValues;
}

// The name a dump's section takes: the look's, else the component's, else
// the owner's class name without its T.
rtl::String TRdSkinClass::SectionName() const {
    if (!FSkinClass.empty())
        return FSkinClass;
    if (FComponent)
        return FComponent->Name();
    // E.g. "TMyPanel" gives "MyPanel"; an empty class name stays empty.
    const rtl::String className = FOwner->ClassName();
    return className.empty() ? className : className.substr(1);
}

rtl::String TRdSkinClass::CurrentValuesText() {
    rtl::TMemoryStream binary;
    {
        // The writer's scope closes before the stream is rewound, so whatever it buffered is in
        // the stream first.
        TSkinWriter writer(&binary, 4096);
        writer.SetRoot(FComponent);
        // The layout of a binary form: signature, class name, object name, properties, then list
        // ends for the properties and for the (absent) children.
        writer.WriteSignature();
        writer.WriteStr(OwnerClassName());
        writer.WriteStr(SectionName());
        writer.WriteProperties(FOwner);
        writer.WriteListEnd();
        writer.WriteListEnd();
    }
    binary.SetPosition(0);
    rtl::TMemoryStream text;
    SkinBinaryToText(&binary, &text);
    // The text stream holds UTF-8 bytes, which are decoded here.
    return rtl::Utf8ToString(
        std::string_view(static_cast<const char*>(text.Memory()), static_cast<std::size_t>(text.Size())));
}

void TRdSkinClass::JoinNamedList() {
    // A second join is ignored through the index; with no list, the index stays -1.
    if (!NamedList || FRdSkinClassListIndex >= 0)
        return;
    auto& list = *NamedList;
    const auto at = list.insert(NamedPosition(list, FCreateOrder), this);
    // Every entry from the insertion point on moves up one, so its stored index is rewritten; e.g.
    // inserting at 2 in a list of 5 renumbers positions 2 to 5.
    for (auto it = at; it != list.end(); ++it)
        (*it)->FRdSkinClassListIndex = static_cast<int>(it - list.begin());
}

void TRdSkinClass::LeaveNamedList() {
    if (FRdSkinClassListIndex < 0)
        return;
    // The index is cleared even when the list is gone or the entry is not found.
    FRdSkinClassListIndex = -1;
    if (!NamedList)
        return;
    auto& list = *NamedList;
    auto at = NamedPosition(list, FCreateOrder);
    // The entry counts as found only if the search lands on this very object.
    if (at == list.end() || *at != this)
        return;
    at = list.erase(at);
    for (auto it = at; it != list.end(); ++it)
        (*it)->FRdSkinClassListIndex = static_cast<int>(it - list.begin());
}

void TRdSkinClass::CreateNamedList() {
    if (!NamedList)
        NamedList = std::make_unique<std::vector<TRdSkinClass*>>();
}

void TRdSkinClass::FreeNamedList() {
    if (!NamedList)
        return;
    // Entries are reset but not destroyed, because the list does not own skin classes.
    for (TRdSkinClass* skin : *NamedList)
        skin->FRdSkinClassListIndex = -1;
    NamedList.reset();
}

std::vector<TRdSkinClass*> TRdSkinClass::NamedSkinClasses() {
    // Returns a copy, so callers may iterate while skin classes join or leave.
    return NamedList ? *NamedList : std::vector<TRdSkinClass*>{};
}

namespace {

// A picture a skin put in place is an RDG image marked "SkinRcc".
bool IsSkinPicture(const vcl::TPicture* picture) {
    auto* rdg = rtl::ObjectCast<TRdgImage>(picture->Graphic());
    // IndexOfName matches the name before the = in the image's values.
    return rdg && rdg->Values()->IndexOfName(u"SkinRcc") >= 0;
}

void ClearPicture(rtl::TObject* object, const rtl::TPropInfo* prop, const vcl::TPicture* picture,
                  TRdClearPictures mode) {
    // In rcpAllPictures mode every picture is cleared.
    if (mode == rcpSkinPicturesOnly && !IsSkinPicture(picture))
        return;
    // Clears through the owning object's published property, not through the picture object
    // itself.
    rtl::SetObjectProp(object, prop, nullptr);
}

void WalkPictures(rtl::TObject* object, TRdClearPictures mode);

void WalkProperty(rtl::TObject* object, const rtl::TPropInfo* prop, TRdClearPictures mode) {
    rtl::TObject* value = rtl::GetObjectProp(object, prop);
    if (auto* picture = rtl::ObjectCast<vcl::TPicture>(value)) {
        ClearPicture(object, prop, picture, mode);
        return;
    }
    // Objects that are not persistent are not descended into.
    if (!rtl::ObjectCast<rtl::TPersistent>(value))
        return;
    auto* component = rtl::ObjectCast<rtl::TComponent>(value);
    // A component owned by another object is only referenced, so its pictures are left alone.
    if (component && component->Owner() != object)
        return;
    WalkPictures(value, mode);
    // Collection items are walked one by one, in addition to the collection's own properties.
    if (auto* collection = rtl::ObjectCast<rtl::TCollection>(value))
        for (int i = 0; i < collection->Count(); ++i)
            WalkPictures(collection->Items(i), mode);
}

void WalkPictures(rtl::TObject* object, TRdClearPictures mode) {
    // Only class-typed properties that are stored are visited; e.g. a skin class's SkinValues,
    // stored false, is skipped.
    for (const rtl::TPropInfo* prop : rtl::GetPropList(object))
        if (prop->Kind() == rtl::tkClass && rtl::IsStoredProp(object, prop))
            WalkProperty(object, prop, mode);
}

} // namespace

void ClearPictures(rtl::TObject* object, TRdClearPictures mode) {
    // A null object is ignored.
    if (object)
        WalkPictures(object, mode);
}

} // namespace skin
