// The picture and colour side of TResource: pictures loaded from resources,
// skin colours by name, and the named-graphic cache behind RDG images.

#include "platform/rtl/MemoryStream.h"
#include "platform/vcl/Picture.h"
#include "skin/imaging/ColorRegistry.h"
#include "skin/imaging/PictureStreaming.h"
#include "skin/imaging/PngImage.h"
#include "skin/resources/NamedGraphics.h"
#include "skin/resources/Resource.h"

#include <memory>

namespace skin {

using rtl::String;

namespace {

// A new picture of the class; a PNG picture starts as a blank 8-bit RGB
// image of no pixels, which a stream then fills.
std::unique_ptr<vcl::TGraphic> NewGraphic(vcl::TGraphicClass graphicClass) {
    if (graphicClass != TPngImage::StaticClass())
        return std::unique_ptr<vcl::TGraphic>(vcl::CreateGraphic(graphicClass));
    auto png = std::make_unique<TPngImage>();
    png->MakeBlank(2, 8, 0, 0, false, false);
    return png;
}

} // namespace

void TResource::Load(vcl::TPicture* picture, const String& path) {
    if (!picture || path.empty())
        return;
    std::unique_ptr<vcl::TGraphic> graphic = NewGraphic(PictureClassOfFile(path));
    rtl::TMemoryStream stream;
    LoadStream(&stream, path);
    if (stream.Size() == 0)
        return;
    // A broken picture leaves the holder as it was, like a missing one.
    try {
        stream.SetPosition(0);
        graphic->LoadFromStream(&stream);
        picture->Assign(graphic.get());
    } catch (const rtl::Exception&) {
    }
}

std::int32_t TResource::GetColor(const String& clName, std::int32_t clDefault, bool convertBgr) {
    const vcl::TColor code = ColorCodeOf(clName).Code;
    if (!convertBgr)
        return code;
    std::uint32_t value = 0;
    TColorRegistry* registry = ColorRegistry();
    return registry && registry->RegisteredValue(code, value) ? static_cast<std::int32_t>(value) : clDefault;
}

TRdGraphic* TResource::ResolveNamedGraphic(const String& name) {
    return TNamedGraphics::Resolve(name);
}

void TResource::RefreshNamedGraphics() {
    TNamedGraphics::Refresh();
}

} // namespace skin
