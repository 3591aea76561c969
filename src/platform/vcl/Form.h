#pragma once

// TForm: the form class the program's windows derive from. It adds nothing
// to TCustomForm but its name: form resources stream into its descendants.

#include "platform/vcl/CustomForm.h"

namespace vcl {

class TForm : public TCustomForm {
    RTL_CLASS(TForm, TCustomForm)
public:
    using TCustomForm::TCustomForm;
};

} // namespace vcl
