#include "platform/vcl/CustomLabel.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TCustomLabel)

} // namespace vcl
