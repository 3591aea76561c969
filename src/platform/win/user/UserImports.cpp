#include "platform/win/user/UserImports.h"

namespace win {

void RegisterUserImports(ImportTable& table) {
    static ImportSlotBase* const slots[] = {&imports::InvalidateRect};
    table.Add(slots);
}

} // namespace win
