#pragma once

// A logical palette. The default palette holds the twenty static colours.

#include "platform/win/gdi/GdiObject.h"

#include <vector>

namespace win {

class TGdiPalette : public TGdiObject {
public:
    explicit TGdiPalette(std::vector<PALETTEENTRY> entries)
        : TGdiObject(TGdiKind::gkPalette), FEntries(std::move(entries)) {}

    const std::vector<PALETTEENTRY>& Entries() const { return FEntries; }
    std::vector<PALETTEENTRY>& MutableEntries() { return FEntries; }
    // The entry nearest to `color` (smallest squared RGB distance, first wins).
    UINT NearestIndex(COLORREF color) const;

    static std::vector<PALETTEENTRY> DefaultEntries();

private:
    std::vector<PALETTEENTRY> FEntries;
};

} // namespace win
