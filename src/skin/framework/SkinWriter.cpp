/*
 * Writes a skin class's current values through the form writer, filtering only the top-level
 * object: nested objects go to the inherited writer, while at the top each stored published
 * property is written unless it is a skin class or a layout property.
 */
#include "skin/framework/SkinWriter.h"

#include "platform/rtl/StringUtils.h"
#include "skin/framework/SkinClass.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TSkinWriter)

namespace {

bool IsLayoutProperty(rtl::StringView name) {
    for (const char16_t* layout : {u"Left", u"Top", u"Width", u"Height", u"TabOrder"})
        if (rtl::SameText(name, layout))
            return true;
    return false;
}

bool IsSkinClassProperty(const rtl::TPropInfo* prop) {
    return prop->Kind() == rtl::tkClass && prop->PropType->ClassType &&
           prop->PropType->ClassType->InheritsFrom(TRdSkinClass::StaticClass());
}

} // namespace

void TSkinWriter::WriteProperties(rtl::TPersistent* instance) {
    // Objects below the first level are written as the form writer writes them.
    if (!PropPath().empty()) {
        inherited::WriteProperties(instance);
        return;
    }
    for (const rtl::TPropInfo* prop : rtl::GetPropList(instance))
        if (!IsSkinClassProperty(prop) && !IsLayoutProperty(prop->Name) && rtl::IsStoredProp(instance, prop))
            WriteProperty(instance, prop);
    // Defined, non-published properties are still written after the filtered list.
    instance->DefineProperties(this);
}

} // namespace skin
