/*
 * Gives the class library's paint box an owned skin class, a skin font bound to that skin and an
 * auto-align helper, and publishes them with edge-position properties. The inverted-edge
 * properties delegate to the container-edge helpers, measured against the parent, and Dispatch can
 * make the box answer hit tests with no hit.
 */
#include "skin/framework/RdPaintBox.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinControl.h"
#include "skin/framework/ContainerEdges.h"
#include "skin/framework/RdAutoAlign.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/SkinClass.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdPaintBox)

// clang-format off
RTL_PUBLISHED(TRdPaintBox) {
    Property(u"HitTest", &TRdPaintBox::FHitTest, &TRdPaintBox::SetHitTest).Default(true);
    Property(u"OnResize", &TRdPaintBox::OnResize, &TRdPaintBox::OnResize);
    // These four position properties are not stored: they are computed from Left, Top, Width and
    // Height, which are streamed.
    Property(u"Left_Right", &TRdPaintBox::Left_Right, &TRdPaintBox::SetLeft_Right).Stored(false);
    Property(u"Top_Bottom", &TRdPaintBox::Top_Bottom, &TRdPaintBox::SetTop_Bottom).Stored(false);
    Property(u"Left_Invert", &TRdPaintBox::Left_Invert, &TRdPaintBox::SetLeft_Invert).Stored(false);
    Property(u"Top_Invert", &TRdPaintBox::Top_Invert, &TRdPaintBox::SetTop_Invert).Stored(false);
    Property(u"AutoAlign", &TRdPaintBox::FAutoAlign);
    Property(u"AllSkin", &TRdPaintBox::FAllSkin, &TRdPaintBox::SetAllSkin);
}
// clang-format on

TRdPaintBox::TRdPaintBox(rtl::TComponent* owner) : TPaintBox(owner) {
    FAllSkin = new TRdSkinClass(this, nullptr, nullptr);
    FFont = new TRdFont(this, FAllSkin);
    // The skin font takes the place of the control's own font.
    vcl::TControlInternals::ReplaceFont(this, FFont);
    FAutoAlign = new TRdAutoAlign(this);
}

TRdPaintBox::~TRdPaintBox() {
    // The helper is freed before the skin, and the pointer is cleared after deletion.
    delete FAutoAlign;
    FAutoAlign = nullptr;
    delete FAllSkin;
}

void TRdPaintBox::SetAllSkin(TRdSkinClass* value) {
    if (!FAllSkin->Equals(value))
        FAllSkin->Assign(value);
}

int TRdPaintBox::Left_Invert() const {
    return LeftInvertIn(*this, Parent());
}

void TRdPaintBox::SetLeft_Invert(int value) {
    SetLeftInvertIn(*this, Parent(), value);
}

int TRdPaintBox::Top_Invert() const {
    return TopInvertIn(*this, Parent());
}

void TRdPaintBox::SetTop_Invert(int value) {
    SetTopInvertIn(*this, Parent(), value);
}

void TRdPaintBox::Loaded() {
    // Skin values are loaded before the inherited Loaded runs.
    FAllSkin->LoadSkinValue(true);
    inherited::Loaded();
}

void TRdPaintBox::Dispatch(rtl::TMessage& message) {
    inherited::Dispatch(message);
    // The inherited handler answers first; with HitTest off its result is overwritten with 0, so
    // the box reports no hit.
    if (message.Msg == vcl::CM_HITTEST && !FHitTest)
        message.Result = 0;
}

} // namespace skin
