/*
 * Pictures are streamed through two redirected TPicture routines, and the PNG and RDG formats are
 * registered. In RdDefineProperties, a reader on "Text" fills a TRdgImage. A writer holding an RDG
 * image lets the image define its own properties. Everything else becomes a binary "Data"
 * property: a one-byte length, the UTF-8 class name, then the graphic's own data, read by
 * ReadPictureData and written by WritePictureData. Both data loading and file loading go through
 * InstallLoaded. PictureDataClass resolves the streamed name, and may switch it to TPngImage by
 * checking for the PNG signature.
 */
#include "skin/imaging/PictureStreaming.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Writer.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Picture.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/RdHook.h"
#include "skin/imaging/RdgImage.h"

#include <array>
#include <cstring>
#include <string>

namespace skin {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Hold the original routines so FinalizePictureStreaming can restore them.
TRdHookRec DefinePropertiesHook{};
TRdHookRec LoadFromFileHook{};

// A new graphic of the class (none for nullptr), loaded, then installed in
// the picture; one that fails to load is freed and the picture keeps its own.
template <typename TLoad>
void InstallLoaded(vcl::TPicture* self, vcl::TGraphicClass graphicClass, TLoad&& load) {
    // A nullptr class skips loading and installs nullptr, so the picture becomes empty.
    vcl::TGraphic* graphic = graphicClass ? vcl::CreateGraphic(graphicClass) : nullptr;
    if (graphic) {
        try {
            load(graphic);
        } catch (...) {
            graphic->Free();
            throw;
        }
    }
    self->InstallGraphic(graphic);
}

// The length byte limits the name to 255 bytes; "TPngImage" is stored as byte 9 followed by its
// nine characters.
void ReadPictureData(vcl::TPicture* self, rtl::TStream* stream) {
    std::uint8_t length = 0;
    stream->ReadBuffer(&length, 1);
    std::string name(length, '\0');
    stream->ReadBuffer(name.data(), length);
    InstallLoaded(self, PictureDataClass(rtl::Utf8ToString(name), stream),
                  [stream](vcl::TGraphic* graphic) { graphic->ReadData(stream); });
}

void WritePictureData(vcl::TPicture* self, rtl::TStream* stream) {
    vcl::TGraphic* graphic = self->Graphic();
    const std::string name = graphic ? rtl::StringToUtf8(graphic->ClassName()) : std::string();
    // One-byte length prefix, matching what ReadPictureData expects; an empty picture writes
    // length 0 and no data.
    const auto length = static_cast<std::uint8_t>(name.size());
    stream->WriteBuffer(&length, 1);
    stream->WriteBuffer(name.data(), length);
    if (graphic)
        graphic->WriteData(stream);
}

// "Text" read into a new RDG image; the picture keeps its graphic when the
// lines are broken.
void ReadRdgText(vcl::TPicture* self, rtl::TReader* reader) {
    // An RDG image already in the picture is refilled in place instead of being replaced.
    if (auto* image = rtl::ObjectCast<TRdgImage>(self->Graphic())) {
        image->DefineProperties(reader);
        return;
    }
    auto* image = new TRdgImage;
    try {
        image->DefineProperties(reader);
    } catch (rtl::Exception& e) {
        // Prefixed so a broken "Text" property can be told from other load errors.
        e.SetMessage(u"rdg:" + e.Message());
        image->Free();
        throw;
    } catch (...) {
        image->Free();
        throw;
    }
    self->InstallGraphic(image);
}

void RdDefineProperties(vcl::TPicture* self, rtl::TFiler* filer) {
    if (auto* reader = rtl::ObjectCast<rtl::TReader>(filer);
        reader && rtl::SameText(reader->PropName(), u"Text")) {
        ReadRdgText(self, reader);
        return;
    }
    vcl::TGraphic* ours = self->Graphic();
    if (auto* image = rtl::ObjectCast<TRdgImage>(ours); image && rtl::ObjectCast<rtl::TWriter>(filer)) {
        image->DefineProperties(filer);
        return;
    }
    // Without an ancestor, "Data" is written whenever there is a graphic.
    bool hasData = ours != nullptr;
    if (rtl::TPersistent* ancestor = filer->Ancestor()) {
        auto* picture = rtl::ObjectCast<vcl::TPicture>(ancestor);
        vcl::TGraphic* theirs = picture ? picture->Graphic() : nullptr;
        // With an ancestor, a non-picture ancestor always writes. A picture ancestor writes only
        // when the graphics differ: the same pointer (both nullptr included) or Equals returning
        // true means nothing is written.
        hasData = !picture || !(ours == theirs || (ours && theirs && ours->Equals(theirs)));
    }
    filer->DefineBinaryProperty(
        u"Data", [self](rtl::TStream* stream) { ReadPictureData(self, stream); },
        [self](rtl::TStream* stream) { WritePictureData(self, stream); }, hasData);
}

void RdLoadFromFile(vcl::TPicture* self, const rtl::String& fileName) {
    InstallLoaded(
        self, PictureClassOfFile(fileName),
        [self, &fileName](vcl::TGraphic* graphic) {
            // Progress reaches the picture's handler while the file loads.
            graphic->OnProgress = self->OnProgress;
            graphic->LoadFromFile(fileName);
        });
}

bool PngSignatureFollows(rtl::TStream* stream) {
    const std::int64_t at = stream->Position();
    std::array<std::uint8_t, 9> head{};
    // Nine bytes are read so that got > 8 demands at least one byte after the signature; the
    // position is restored so ReadData starts at the signature.
    const std::int64_t got = stream->Read(head.data(), static_cast<std::int64_t>(head.size()));
    stream->SetPosition(at);
    return got > 8 && std::memcmp(head.data(), PngSignature.data(), PngSignature.size()) == 0;
}

} // namespace

vcl::TGraphicClass PictureDataClass(const rtl::String& ClassName, rtl::TStream* Stream) {
    // These aliases match in any case and never reach the format list.
    for (rtl::StringView png : {u"TPngImage", u"TPNGGraphic", u"TRdLitePng"})
        if (rtl::SameText(ClassName, png))
            return TPngImage::StaticClass();
    vcl::TGraphicClass graphicClass = vcl::TPicture::FileFormats().FindClassName(ClassName);
    // The sniff also runs when the name is unknown (nullptr), so unregistered PNG data still loads
    // as TPngImage.
    if (graphicClass != vcl::TBitmap::StaticClass() && graphicClass != TPngImage::StaticClass() && Stream &&
        PngSignatureFollows(Stream))
        return TPngImage::StaticClass();
    return graphicClass;
}

vcl::TGraphicClass PictureFileClass(const rtl::String& Extension) {
    if (rtl::SameText(Extension, u"png"))
        return TPngImage::StaticClass();
    return vcl::TPicture::FileFormats().FindExt(rtl::LowerCase(Extension));
}

vcl::TGraphicClass PictureClassOfFile(const rtl::String& FileName) {
    rtl::String ext = rtl::ExtractFileExt(FileName);
    // ExtractFileExt keeps the dot: "logo.PNG" gives ".PNG", then "PNG", which matches "png"
    // case-insensitively.
    if (!ext.empty() && ext.front() == u'.')
        ext.erase(0, 1);
    vcl::TGraphicClass graphicClass = PictureFileClass(ext);
    if (!graphicClass)
        throw vcl::EInvalidGraphic(rtl::Format(u"Unknown picture file extension (.%s)", {ext}));
    return graphicClass;
}

void InitializePictureStreaming() {
    vcl::TFileFormatsList& formats = vcl::TPicture::FileFormats();
    // Existing PNG entries and extensionless entries are dropped first, so the new "png" entry has
    // no competitor.
    formats.RemoveIf(
        [](const vcl::TFileFormat& f) { return f.Extension.empty() || rtl::SameText(f.Extension, u"png"); });
    vcl::TPicture::RegisterFileFormat(u"PNG", u"Png Image", TPngImage::StaticClass());
    vcl::TPicture::RegisterFileFormat(u"RDG", u"Rdg Image", TRdgImage::StaticClass());
    Rd_Hook(&vcl::TPicture::DefinePropertiesSlot, &RdDefineProperties, DefinePropertiesHook);
    Rd_Hook(&vcl::TPicture::LoadFromFileSlot, &RdLoadFromFile, LoadFromFileHook);
}

void FinalizePictureStreaming() {
    Rd_UnhookIfInstalled(LoadFromFileHook);
    Rd_UnhookIfInstalled(DefinePropertiesHook);
    // Only the two classes are unregistered; the entries removed at start-up are not put back.
    vcl::TPicture::UnregisterGraphicClass(TRdgImage::StaticClass());
    vcl::TPicture::UnregisterGraphicClass(TPngImage::StaticClass());
}

} // namespace skin
