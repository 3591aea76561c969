#pragma once

// TRdLabel: the skinned label as forms and skins use it, with its
// properties published.

#include "skin/controls/RdCustomLabel.h"

namespace skin {

class TRdLabel : public TRdCustomLabel {
    RTL_CLASS(TRdLabel, TRdCustomLabel)
public:
    using TRdCustomLabel::TRdCustomLabel;
};

} // namespace skin
