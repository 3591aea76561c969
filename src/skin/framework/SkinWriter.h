#pragma once

// TSkinWriter writes an object's published properties as the form writer
// does, for the text dump of a skin class's current values: what a skin
// cannot or should not set is left out at the object's own level (skin
// classes, and the layout properties Left, Top, Width, Height, TabOrder).
// Nested objects (Font.Color) are written in full.

#include "platform/rtl/Writer.h"

namespace skin {

class TSkinWriter : public rtl::TWriter {
    RTL_CLASS(TSkinWriter, rtl::TWriter)
public:
    using TWriter::TWriter;

    void WriteProperties(rtl::TPersistent* instance) override;
};

} // namespace skin
