/*
 * Keeps a control, the owner, placed relative to another control, the source, and carries source
 * moves over to it. SetSource registers free notifications both ways and adds this object to the
 * source's own auto-align list; DetachSource undoes each of these steps. UpdateAlign compares the
 * source's bounds with FSource_LastRct to get edge deltas, computes owner bounds for the alignment
 * and anchors, and applies them while FUpdateAligning blocks re-entry. MovedNotification reaches
 * the dependents through the source's free-notification list. The destructor hands children that
 * follow the owner over to the owner's own source.
 */
#include "skin/framework/RdAutoAlign.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Margins.h"
#include "skin/framework/RdSizeConstraints.h"
#include "skin/framework/SkinFramework.h"

#include <algorithm>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdAutoAlign)

// clang-format off
RTL_PUBLISHED(TRdAutoAlign) {
    // Anchors are streamed only when they differ from DefaultAnchors of the current Align.
    Property(u"Align", &TRdAutoAlign::FAlign, &TRdAutoAlign::SetAlign).Default(vcl::alBottom);
    Property(u"Anchors", &TRdAutoAlign::FAnchors, &TRdAutoAlign::SetAnchors).Stored(&TRdAutoAlign::IsAnchorsStored);
    Property(u"Source", &TRdAutoAlign::FSource, &TRdAutoAlign::SetSource);
}
// clang-format on

namespace {

using vcl::akBottom;
using vcl::akLeft;
using vcl::akRight;
using vcl::akTop;

// Case-sensitive prefix test; names shorter than three characters fail.
bool StartsWithRd(const rtl::String& name) {
    return name.size() >= 3 && name.compare(0, 3, u"TRd") == 0;
}

int RectWidth(const vcl::TRect& r) noexcept {
    return r.right - r.left;
}

int RectHeight(const vcl::TRect& r) noexcept {
    return r.bottom - r.top;
}

} // namespace

// The name given here is the one Find looks up. Without an owner no constraints object is made and
// FConstraints stays nullptr.
TRdAutoAlign::TRdAutoAlign(vcl::TControl* owner)
    : TComponent(owner, u"AutoAlign"), FAnchors(DefaultAnchors(vcl::alBottom)), FOwner(owner) {
    SetSubComponent(true);
    if (!owner)
        return;
    // Replaces the owner's size constraints with a TRdSizeConstraints that starts with the same
    // values.
    FConstraints = new TRdSizeConstraints(owner);
    FConstraints->CopyFrom(owner->Constraints());
    vcl::TControlInternals::ReplaceConstraints(owner, FConstraints);
}

TRdAutoAlign::~TRdAutoAlign() {
    // Dependents of the owner follow the owner's own source from now on.
    const std::vector<TRdAutoAlign*> childs = FChilds;
    for (TRdAutoAlign* child : childs)
        if (child->FSource == FOwner)
            child->SetSource(FSource);
    SetSource(nullptr);
}

// UpdateAlign reads only the anchors across the aligned side. For alTop the default keeps akLeft
// without akRight, so the owner follows the source's left edge at its own width.
vcl::TAnchors TRdAutoAlign::DefaultAnchors(vcl::TAlign align) noexcept {
    switch (align) {
    case vcl::alTop:
        return {akLeft, akBottom};
    case vcl::alLeft:
        return {akTop, akRight};
    case vcl::alClient:
        return {akLeft, akTop, akRight, akBottom};
    default:
        return {akLeft, akTop};
    }
}

TRdAutoAlign* TRdAutoAlign::Find(const rtl::TComponent* control) {
    // Null controls and classes without the TRd prefix give nullptr, as does a component named
    // AutoAlign that is not a TRdAutoAlign.
    if (!control || !StartsWithRd(control->ClassName()))
        return nullptr;
    return rtl::ObjectCast<TRdAutoAlign>(control->FindComponent(u"AutoAlign"));
}

// True only at design time outside loading and reading, so values streamed in do not trigger a
// fresh placement.
bool TRdAutoAlign::OwnerDesigning() const {
    if (!FOwner)
        return false;
    const rtl::TComponentState state = FOwner->ComponentState();
    return state.Contains(rtl::csDesigning) && !state.Contains(rtl::csLoading) &&
           !state.Contains(rtl::csReading);
}

void TRdAutoAlign::PrepareOwner() {
    if (!FOwner)
        return;
    // The owner's own Align is cleared so the parent's alignment does not fight this placement.
    // Anchors are then fixed along the aligned axis; alNone leaves them unchanged.
    FOwner->SetAlign(vcl::alNone);
    vcl::TAnchors anchors = FOwner->Anchors();
    switch (FAlign) {
    case vcl::alTop:
    case vcl::alBottom:
        anchors.Exclude(akBottom);
        anchors.Include(akTop);
        break;
    case vcl::alLeft:
    case vcl::alRight:
        anchors.Exclude(akRight);
        anchors.Include(akLeft);
        break;
    case vcl::alClient:
    case vcl::alCustom:
        anchors = vcl::AnchorsTopLeft;
        break;
    default:
        break;
    }
    FOwner->SetAnchors(anchors);
}

void TRdAutoAlign::SetAlign(vcl::TAlign value) {
    // FAlign is switched only for PrepareOwner and then restored, so the change test below still
    // compares against the old value.
    if (value != vcl::alNone && FSource) {
        const vcl::TAlign old = FAlign;
        FAlign = value;
        PrepareOwner();
        FAlign = old;
    }
    // A new alignment resets the anchors to their default. At design time the owner is placed
    // afresh; otherwise it follows source deltas.
    if (value != FAlign) {
        FAlign = value;
        FAnchors = DefaultAnchors(value);
        UpdateAlign(OwnerDesigning());
    } else if (OwnerDesigning()) {
        UpdateAlign(true);
    }
}

void TRdAutoAlign::SetAnchors(vcl::TAnchors value) {
    if (value == FAnchors)
        return;
    FAnchors = value;
    // Anchor changes follow deltas and never place afresh.
    UpdateAlign(false);
}

void TRdAutoAlign::SetSource(vcl::TControl* value) {
    // Refuses a source whose chain leads back to the owner. Example: A's source is B and B's
    // source is C; giving C the source A walks A, then B, then C, which is the owner, so the
    // change is refused.
    if (value == FSource || value == FOwner)
        return;
    // A source whose chain of sources leads back to the owner would make
    // every update chase itself.
    for (vcl::TControl* link = value; link; link = Find(link) ? Find(link)->FSource : nullptr)
        if (link == FOwner)
            return;
    DetachSource();
    // Clearing the source leaves the owner's Align and anchors as they are.
    if (FAlign != vcl::alNone && value)
        PrepareOwner();
    FSource = value;
    if (!FSource)
        return;
    EnsureResizeNotification();
    if (FOwner) {
        // Cleared for the moment, the owner's owner does not turn a sibling's
        // notification into one through the owner: each hears of the other.
        rtl::TComponent*& ownerField = vcl::TControlInternals::OwnerField(FOwner);
        rtl::TComponent* const saved = ownerField;
        ownerField = nullptr;
        FSource->FreeNotification(FOwner);
        ownerField = saved;
    }
    // Lets Notification clear FSource when the source is freed.
    FSource->FreeNotification(this);
    // Only a skinned source keeps this object in its children list.
    if (TRdAutoAlign* sourceAlign = Find(FSource))
        sourceAlign->FChilds.push_back(this);
    FSource_LastRct = FSource->BoundsRect();
    // The baseline was just taken, so every delta is 0. Side alignments place only the aligned
    // side, alClient snaps to the source less margins, and alCustom leaves the owner where it is.
    UpdateAlign(false);
}

void TRdAutoAlign::DetachSource() {
    if (!FSource)
        return;
    if (FOwner)
        FSource->RemoveFreeNotification(FOwner);
    FSource->RemoveFreeNotification(this);
    if (TRdAutoAlign* sourceAlign = Find(FSource))
        std::erase(sourceAlign->FChilds, this);
    FSource = nullptr;
}

void TRdAutoAlign::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    // A freed source is detached through SetSource(nullptr).
    if (operation == rtl::opRemove && component && component == FSource)
        SetSource(nullptr);
}

void TRdAutoAlign::Assign(rtl::TPersistent* source) {
    // A null source only clears the link and keeps align and anchors.
    if (!source) {
        SetSource(nullptr);
        return;
    }
    if (auto* other = rtl::ObjectCast<TRdAutoAlign>(source)) {
        // The source is cleared first so SetAlign neither prepares nor places against the old
        // source. Setting it last gives one placement with the final align and anchors.
        SetSource(nullptr);
        SetAlign(other->FAlign);
        SetAnchors(other->FAnchors);
        SetSource(other->FSource);
        return;
    }
    inherited::Assign(source);
}

// Owner and children list are not compared.
bool TRdAutoAlign::Equals(const TRdAutoAlign* cmpTo) const {
    return cmpTo == this ||
           (cmpTo && cmpTo->FSource == FSource && cmpTo->FAlign == FAlign && cmpTo->FAnchors == FAnchors);
}

void TRdAutoAlign::UpdateAlign(bool ignoreLastRct) {
    // Skips placement while this object's own SetBounds is running, which stops a move from
    // triggering itself again. Also skips when there is no source or owner, or when the owner is
    // being destroyed.
    if (!FSource || !FOwner || FUpdateAligning || FOwner->ComponentState().Contains(rtl::csDestroying))
        return;
    const bool following = !ignoreLastRct;
    int l = FOwner->Left();
    int t = FOwner->Top();
    int w = FOwner->Width();
    int h = FOwner->Height();
    const vcl::TRect s = FSource->BoundsRect();
    const vcl::TRect r = FSource_LastRct;
    // Edge deltas against the last bounds seen. A source moving from (10, 10, 110, 60) to (30, 10,
    // 130, 60) gives dL = dR = 20 and dW = 0.
    const int dL = s.left - r.left;
    const int dT = s.top - r.top;
    const int dR = s.right - r.right;
    const int dB = s.bottom - r.bottom;
    const int dW = RectWidth(s) - RectWidth(r);
    const int dH = RectHeight(s) - RectHeight(r);
    // Updated before the switch, so even alNone moves the baseline forward.
    FSource_LastRct = s;
    // Margins count only when the owner aligns with margins.
    const bool withMargins = FOwner->AlignWithMargins();
    const vcl::TMargins* m = FOwner->Margins();
    const int mL = withMargins ? m->Left() : 0;
    const int mT = withMargins ? m->Top() : 0;
    const int mR = withMargins ? m->Right() : 0;
    const int mB = withMargins ? m->Bottom() : 0;
    const bool aL = FAnchors.Contains(akLeft);
    const bool aT = FAnchors.Contains(akTop);
    const bool aR = FAnchors.Contains(akRight);
    const bool aB = FAnchors.Contains(akBottom);

    // One axis of alTop/alBottom (horizontal) or alLeft/alRight (vertical).
    auto followAxis = [following](bool nearAnchor, bool farAnchor, int& pos, int& size, int dNear, int dFar,
                                  int dSize, int sNear, int sFar) {
        // A near anchor shifts by the near delta, or snaps to the source's near edge when placing
        // afresh. Both anchors stretch the size by the size delta. A far anchor alone shifts by
        // the far delta, or lines up the far edges. Neither anchor leaves the axis as it is.
        if (nearAnchor)
            pos = following ? pos + dNear : sNear;
        if (farAnchor) {
            if (nearAnchor)
                size += dSize;
            else if (following)
                pos += dFar;
            else
                pos = sFar - size;
        }
    };
    // One axis of alClient while following.
    auto clientAxis = [](bool nearAnchor, bool farAnchor, int& pos, int& size, int dNear, int dFar, int dSize,
                         int sNear, int sFar, int mNear, int mFar) {
        // A zero delta on an edge snaps that edge to the source edge inset by its margin. A
        // nonzero delta shifts or stretches instead.
        if (nearAnchor)
            pos = dNear != 0 ? pos + dNear : sNear + mNear;
        if (farAnchor) {
            if (dFar != 0)
                if (nearAnchor)
                    size += dSize;
                else
                    pos += dFar;
            else if (nearAnchor)
                size = sFar - mFar - pos;
            else
                pos = sFar - mFar - size;
        }
    };

    switch (FAlign) {
    case vcl::alTop:
    case vcl::alBottom:
        // For alTop the owner's bottom sits mB above the source: source top 100, h 20 and mB 5
        // give t = 75. For alBottom the owner starts mT below the source's bottom.
        t = FAlign == vcl::alTop ? s.top - h - mB : s.bottom + mT;
        followAxis(aL, aR, l, w, dL, dR, dW, s.left, s.right);
        break;
    case vcl::alLeft:
    case vcl::alRight:
        l = FAlign == vcl::alLeft ? s.left - w - mR : s.right + mL;
        followAxis(aT, aB, t, h, dT, dB, dH, s.top, s.bottom);
        break;
    case vcl::alClient:
        if (following) {
            clientAxis(aL, aR, l, w, dL, dR, dW, s.left, s.right, mL, mR);
            clientAxis(aT, aB, t, h, dT, dB, dH, s.top, s.bottom, mT, mB);
        } else {
            // Placing afresh: width and height become the source's size less margins only when the
            // far anchor is set.
            if (aL)
                l = s.left + mL;
            if (aT)
                t = s.top + mT;
            if (aR)
                w = RectWidth(s) - mL - mR;
            if (aB)
                h = RectHeight(s) - mT - mB;
        }
        break;
    // Pure delta following, with no margins and no snapping.
    case vcl::alCustom:
        if (aL)
            l += dL;
        if (aT)
            t += dT;
        if (aR) {
            if (aL)
                w += dW;
            else
                l += dR;
        }
        if (aB) {
            if (aT)
                h += dH;
            else
                t += dB;
        }
        break;
    default:
        return;
    }
    // Set while SetBounds runs, so notifications it raises return early. It is cleared on an
    // exception too, before the rethrow.
    FUpdateAligning = true;
    try {
        FOwner->SetBounds(l, t, w, h);
    } catch (...) {
        FUpdateAligning = false;
        throw;
    }
    FUpdateAligning = false;
}

void MovedNotification(vcl::TControl* control) {
    if (!control)
        return;
    // Works on a snapshot, in reverse order so the last registered runs first. Entries that are
    // not controls, such as the auto-align objects registered for themselves, are skipped.
    const std::vector<rtl::TComponent*> notifies = vcl::TControlInternals::FreeNotifies(control);
    for (auto it = notifies.rbegin(); it != notifies.rend(); ++it) {
        auto* dependent = rtl::ObjectCast<vcl::TControl>(*it);
        if (!dependent)
            continue;
        TRdAutoAlign* autoAlign = TRdAutoAlign::Find(dependent);
        // Only dependents whose source is this very control are moved.
        if (autoAlign && autoAlign->Source() == control && autoAlign->Owner())
            autoAlign->UpdateAlign(false);
    }
}

} // namespace skin
