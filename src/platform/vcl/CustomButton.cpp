/*
 * Registers the two button classes with the runtime class system.
 */
#include "platform/vcl/CustomButton.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TButtonControl)
RTL_IMPLEMENT_CLASS(TCustomButton)

} // namespace vcl
