#pragma once

// The class library's pictures as the skin library streams them. At the
// imaging unit's start the picture formats give "png" to TPngImage (and drop
// every other PNG entry and any entry without an extension), "rdg" goes to
// TRdgImage, and TPicture's DefineProperties and LoadFromFile are
// redirected: a picture property is read and written as "Data" (a class
// name, then the graphic's data), or as "Text" (the lines) for an RDG
// image. Shut-down restores both routines and removes both formats.

#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphic.h"

namespace skin {

void InitializePictureStreaming();
void FinalizePictureStreaming();

// The class a picture's "Data" names: "TPngImage", "TPNGGraphic" and
// "TRdLitePng" in any case are TPngImage; another name is looked up
// exactly in the picture formats, last registration first. A class that is
// neither the bitmap class nor TPngImage (or none) becomes TPngImage when
// more than 8 bytes follow in Stream and the first 8 are the PNG signature;
// the stream's position stays. nullptr: the picture is empty.
[[nodiscard]] vcl::TGraphicClass PictureDataClass(const rtl::String& ClassName, rtl::TStream* Stream);

// The class for a file extension without its dot: "png" in any case is
// TPngImage, other extensions are looked up lower-cased, last registration
// first. nullptr when none.
[[nodiscard]] vcl::TGraphicClass PictureFileClass(const rtl::String& Extension);
// The class for a file name's extension; EInvalidGraphic "Unknown picture
// file extension (.%s)" when there is none.
[[nodiscard]] vcl::TGraphicClass PictureClassOfFile(const rtl::String& FileName);

} // namespace skin
