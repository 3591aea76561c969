/*
 * Adds the InvalidateRect import slot to the given import table.
 */
#include "platform/win/user/UserImports.h"

namespace win {

void RegisterUserImports(TImportTable& table) {
    static TImportSlotBase* const slots[] = {&imports::InvalidateRect};
    table.Add(slots);
}

} // namespace win
