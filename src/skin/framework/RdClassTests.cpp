/*
 * Tests an object's class by identity or by a matching name anywhere up its class chain, so a
 * same-named class from elsewhere still counts. The composite tests combine these. WindowedSkinOf
 * and SkinClassOf fetch the skin class by cast, or failing that through the published AllSkin
 * property.
 */
#include "skin/framework/RdClassTests.h"

#include "platform/rtl/Published.h"
#include "skin/framework/RdCustomControl.h"
#include "skin/framework/RdGraphicControl.h"
#include "skin/framework/RdLayerForm.h"
#include "skin/framework/RdPanel.h"
#include "skin/framework/SkinClass.h"

namespace skin {

// The walk stops with false at a class named like wanted's parent, since wanted cannot lie above
// it. When wanted has no parent, the whole chain is searched.
bool IsClassOrNamed(const rtl::TObject* obj, rtl::TClass wanted) noexcept {
    if (!obj || !wanted)
        return false;
    const std::string_view parentName = wanted->Parent ? wanted->Parent->Name : std::string_view{};
    for (rtl::TClass cls = obj->ClassType(); cls; cls = cls->Parent) {
        if (cls == wanted || cls->Name == wanted->Name)
            return true;
        if (!parentName.empty() && cls->Name == parentName)
            return false;
    }
    return false;
}

// Matches by names alone; the walk returns false at the first class named parentName.
bool IsClassNamed(const rtl::TObject* obj, std::string_view name, std::string_view parentName) noexcept {
    if (!obj)
        return false;
    for (rtl::TClass cls = obj->ClassType(); cls; cls = cls->Parent) {
        if (cls->Name == name)
            return true;
        if (cls->Name == parentName)
            return false;
    }
    return false;
}

bool IsRdGraphicControl(const rtl::TObject* obj) noexcept {
    return IsClassOrNamed(obj, TRdGraphicControl::StaticClass());
}

bool IsRdPanel(const rtl::TObject* obj) noexcept {
    return IsClassOrNamed(obj, TRdPanel::StaticClass());
}

bool IsRdCustomControl(const rtl::TObject* obj) noexcept {
    return IsClassOrNamed(obj, TRdCustomControl::StaticClass());
}

bool IsRdLayerForm(const rtl::TObject* obj) noexcept {
    return IsClassOrNamed(obj, TRdLayerForm::StaticClass());
}

bool IsRdSkinnedWindow(const rtl::TObject* obj) noexcept {
    return IsRdPanel(obj) || IsRdCustomControl(obj);
}

bool IsRdScaledContainer(const rtl::TObject* obj) noexcept {
    return IsRdSkinnedWindow(obj) || IsRdLayerForm(obj);
}

TRdSkinClass* WindowedSkinOf(const rtl::TObject* obj) {
    // Objects that pass the name test but are none of the three classes fall through to
    // SkinClassOf.
    if (!IsRdScaledContainer(obj))
        return nullptr;
    if (auto* panel = rtl::ObjectCast<TRdPanel>(obj))
        return panel->AllSkin();
    if (auto* custom = rtl::ObjectCast<TRdCustomControl>(obj))
        return custom->AllSkin();
    if (auto* form = rtl::ObjectCast<TRdLayerForm>(obj))
        return form->AllSkin();
    // A class of the same name from elsewhere publishes its skin class.
    return SkinClassOf(const_cast<rtl::TObject*>(obj));
}

// True only for a skinned window whose skin class draws the parent's background.
bool IsTranslucentWindow(const rtl::TObject* obj) {
    if (!IsRdSkinnedWindow(obj))
        return false;
    const TRdSkinClass* skin = WindowedSkinOf(obj);
    return skin && skin->DrawParentBg();
}

// Graphic controls answer by cast. Other objects answer only when their class name starts with TRd
// and they publish a class-typed AllSkin property holding a TRdSkinClass.
TRdSkinClass* SkinClassOf(rtl::TObject* obj) {
    if (!obj)
        return nullptr;
    if (auto* graphic = rtl::ObjectCast<TRdGraphicControl>(obj))
        return graphic->AllSkin();
    const rtl::String name = obj->ClassName();
    if (name.size() < 3 || name.compare(0, 3, u"TRd") != 0)
        return nullptr;
    const rtl::TPropInfo* prop = rtl::GetPropInfo(obj, u"AllSkin");
    if (!prop || prop->Kind() != rtl::tkClass)
        return nullptr;
    return rtl::ObjectCast<TRdSkinClass>(rtl::GetObjectProp(obj, prop));
}

} // namespace skin
