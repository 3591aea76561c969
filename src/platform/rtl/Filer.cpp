/*
 * Builds the filer base, enforcing its minimum buffer size.
 */
#include "platform/rtl/Filer.h"

#include <algorithm>

namespace rtl {

RTL_IMPLEMENT_ABSTRACT_CLASS(TFiler)

TFiler::TFiler(TStream* stream, int bufSize) : FStream(stream), FBufSize(std::max(bufSize, 16)) {}

} // namespace rtl
