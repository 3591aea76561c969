/*
 * Implements assignment between persistent objects as double dispatch: Assign hands the work to
 * the source's AssignTo, and unless one side overrides it, the base raises EConvertError naming
 * both classes, with "nil" for a null source. Also builds dotted name paths through owners and
 * drops pending reader fixups on destruction.
 */
#include "platform/rtl/Persistent.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Fixups_p.h"

namespace rtl {

RTL_IMPLEMENT_CLASS(TPersistent)

TPersistent::~TPersistent() {
    if (FFixupPending)
        detail::RemoveFixupsOf(this);
}

void TPersistent::Assign(TPersistent* source) {
    if (source) {
        source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) {
    dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* source) {
    String sourceName = source ? source->ClassName() : String(u"nil");
    throw EConvertError(u"Cannot assign a " + sourceName + u" to a " + ClassName());
}

// "Owner.Path.ClassName" when the owner has a path, else the class name.
String TPersistent::GetNamePath() const {
    String result = ClassName();
    if (TPersistent* owner = GetOwner()) {
        String ownerPath = owner->GetNamePath();
        if (!ownerPath.empty())
            result = ownerPath + u"." + result;
    }
    return result;
}

void TPersistent::DefineProperties(TFiler* /*filer*/) {}

} // namespace rtl
