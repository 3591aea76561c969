#pragma once

// The framework's class tests: class identity first, then class names up
// the ancestry (an ancestor named like the wanted class matches, one named
// like the wanted class's parent ends the walk), so a class present twice
// in the process still matches. And the skin class of any object.

#include "platform/rtl/Object.h"

#include <string_view>

namespace skin {

class TRdSkinClass;

// obj's class is wanted or descends from it, by identity or by name.
[[nodiscard]] bool IsClassOrNamed(const rtl::TObject* obj, rtl::TClass wanted) noexcept;
// The same for a class known by its name and its parent's name only.
[[nodiscard]] bool IsClassNamed(const rtl::TObject* obj, std::string_view name,
                                std::string_view parentName) noexcept;

[[nodiscard]] bool IsRdGraphicControl(const rtl::TObject* obj) noexcept;
// A windowed skinned container whose zoom scales its children's
// coordinates: TRdPanel, TRdCustomControl or TRdLayerForm.
[[nodiscard]] bool IsRdScaledContainer(const rtl::TObject* obj) noexcept;

[[nodiscard]] bool IsRdPanel(const rtl::TObject* obj) noexcept;
[[nodiscard]] bool IsRdCustomControl(const rtl::TObject* obj) noexcept;
[[nodiscard]] bool IsRdLayerForm(const rtl::TObject* obj) noexcept;
// A TRdPanel or TRdCustomControl: the windowed controls that may be translucent.
[[nodiscard]] bool IsRdSkinnedWindow(const rtl::TObject* obj) noexcept;
// The skin class of a TRdPanel, TRdCustomControl or TRdLayerForm, else nullptr.
[[nodiscard]] TRdSkinClass* WindowedSkinOf(const rtl::TObject* obj);
// A skinned window whose skin class paints the backdrop under it.
[[nodiscard]] bool IsTranslucentWindow(const rtl::TObject* obj);

// The skin class of an object: the AllSkin of a skinned control, or the
// published "AllSkin" of any other class whose name begins with "TRd".
[[nodiscard]] TRdSkinClass* SkinClassOf(rtl::TObject* obj);

} // namespace skin
