#pragma once

// TRdAutoAlign: ties a control's position and size to another control, its
// source, which need not be its parent: directly above, below, left or right
// of it, covering it, or following its moves, with anchors choosing the
// edges that follow. Every skinned control owns one as the sub-component
// "AutoAlign"; making it also gives the control TRdSizeConstraints.

#include "platform/rtl/Component.h"
#include "platform/vcl/ControlTypes.h"
#include "platform/vcl/GraphicsTypes.h"

#include <vector>

namespace vcl {
class TControl;
} // namespace vcl

namespace skin {

class TRdSizeConstraints;

class TRdAutoAlign : public rtl::TComponent {
    RTL_CLASS(TRdAutoAlign, rtl::TComponent)
public:
    explicit TRdAutoAlign(vcl::TControl* owner);
    ~TRdAutoAlign() override;

    void Assign(rtl::TPersistent* source) override;
    [[nodiscard]] bool Equals(const TRdAutoAlign* cmpTo) const;
    // Moves the owner after its source; ignoreLastRct places it afresh
    // instead of following the source's change since the last look.
    void UpdateAlign(bool ignoreLastRct);

    [[nodiscard]] vcl::TAlign Align() const noexcept { return FAlign; }
    void SetAlign(vcl::TAlign value);
    [[nodiscard]] vcl::TAnchors Anchors() const noexcept { return FAnchors; }
    void SetAnchors(vcl::TAnchors value);
    [[nodiscard]] vcl::TControl* Source() const noexcept { return FSource; }
    // A source whose own chain of sources reaches the owner is refused.
    void SetSource(vcl::TControl* value);
    [[nodiscard]] const std::vector<TRdAutoAlign*>& Childs() const noexcept { return FChilds; }
    [[nodiscard]] vcl::TControl* OwnerControl() const noexcept { return FOwner; }
    [[nodiscard]] TRdSizeConstraints* Constraints() const noexcept { return FConstraints; }

    // The default anchors of an alignment: the stored default of Anchors.
    [[nodiscard]] static vcl::TAnchors DefaultAnchors(vcl::TAlign align) noexcept;
    // The auto-align object of a control: its component "AutoAlign" when its
    // class name begins with "TRd".
    [[nodiscard]] static TRdAutoAlign* Find(const rtl::TComponent* control);

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    void PrepareOwner();
    void DetachSource();
    [[nodiscard]] bool OwnerDesigning() const;
    [[nodiscard]] bool IsAnchorsStored() const { return FAnchors != DefaultAnchors(FAlign); }

    vcl::TAlign FAlign = vcl::alBottom;
    vcl::TControl* FSource = nullptr;
    vcl::TAnchors FAnchors;
    std::vector<TRdAutoAlign*> FChilds;
    vcl::TControl* FOwner;
    vcl::TRect FSource_LastRct{};
    bool FUpdateAligning = false;
    TRdSizeConstraints* FConstraints = nullptr;
};

// Runs UpdateAlign(false) of every auto-align object whose source is
// control, found through control's free notifications, last first: the
// source moved or changed size.
void MovedNotification(vcl::TControl* control);

} // namespace skin
