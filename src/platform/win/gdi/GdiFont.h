#pragma once

// A logical font as an object: its LOGFONTW is kept and reported back.
// Rendering text is not part of this object.

#include "platform/win/gdi/GdiObject.h"

namespace win {

class TGdiFont : public TGdiObject {
public:
    explicit TGdiFont(const LOGFONTW& logFont) : TGdiObject(TGdiKind::gkFont), FLogFont(logFont) {}

    const LOGFONTW& LogFont() const { return FLogFont; }

private:
    LOGFONTW FLogFont;
};

} // namespace win
