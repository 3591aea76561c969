#include "platform/vcl/CustomFrame.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TCustomFrame)

} // namespace vcl
