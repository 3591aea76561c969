/*
 * Keeps one owned graphic, or none. Every way a graphic arrives (assignment, form data, file
 * loading, a forced type) ends in InstallGraphic. InstallGraphic frees the old graphic, wires the
 * new one's change and progress events to the picture's own, and raises OnChange. DefineProperties
 * and LoadFromFile call through routine slots, so another routine can stand in for
 * OriginalDefineProperties and OriginalLoadFromFile. The shared file format list maps extensions
 * and class names to graphic classes.
 */
#include "platform/vcl/Picture.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Icon.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TPicture)

rtl::TRoutineSlot<void(TPicture*, rtl::TFiler*)> TPicture::DefinePropertiesSlot{
    "TPicture.DefineProperties", &TPicture::OriginalDefineProperties};
rtl::TRoutineSlot<void(TPicture*, const String&)> TPicture::LoadFromFileSlot{"TPicture.LoadFromFile",
                                                                             &TPicture::OriginalLoadFromFile};

TPicture::~TPicture() {
    rtl::FreeAndNil(FGraphic);
}

void TPicture::Assign(rtl::TPersistent* source) {
    // A null source empties the picture; assigning a picture to itself changes nothing and raises
    // no event.
    if (!source) {
        SetGraphic(nullptr);
    } else if (auto* picture = rtl::ObjectCast<TPicture>(source)) {
        if (picture != this)
            SetGraphic(picture->FGraphic);
    } else if (auto* graphic = rtl::ObjectCast<TGraphic>(source)) {
        SetGraphic(graphic);
    } else {
        inherited::Assign(source);
    }
}

void TPicture::AssignTo(rtl::TPersistent* dest) {
    // Copies the graphic into a TGraphic destination; with no graphic here, or with any other
    // destination, the base class decides.
    if (auto* graphic = rtl::ObjectCast<TGraphic>(dest); graphic && FGraphic) {
        graphic->Assign(FGraphic);
        return;
    }
    inherited::AssignTo(dest);
}

void TPicture::DefineProperties(rtl::TFiler* filer) {
    DefinePropertiesSlot(this, filer);
}

void TPicture::OriginalDefineProperties(TPicture* self, rtl::TFiler* filer) {
    TGraphic* const ours = self->FGraphic;
    bool hasData = ours != nullptr;
    if (rtl::TPersistent* ancestor = filer->Ancestor()) {
        auto* picture = rtl::ObjectCast<TPicture>(ancestor);
        TGraphic* theirs = picture ? picture->FGraphic : nullptr;
        // With an ancestor, Data is written unless the ancestor is a picture holding the same
        // graphic: the same object, both null, or equal by Equals. An ancestor that is not a
        // picture always writes. Example: ours a bitmap and theirs null gives true; both null
        // gives false.
        hasData = !picture || !(ours == theirs || (ours && theirs && ours->Equals(theirs)));
    }
    filer->DefineBinaryProperty(
        u"Data", [self](rtl::TStream* stream) { self->ReadData(stream); },
        [self](rtl::TStream* stream) { self->WriteData(stream); }, hasData);
}

void TPicture::ReadData(rtl::TStream* stream) {
    std::uint8_t length = 0;
    // One length byte comes first, then that many bytes of UTF-8 class name; a zero length gives
    // an empty name.
    stream->ReadBuffer(&length, 1);
    std::string name(length, '\0');
    stream->ReadBuffer(name.data(), length);
    TGraphic* graphic = nullptr;
    // An unregistered class name leaves graphic null, so InstallGraphic empties the picture. A
    // graphic whose data fails to read is freed before the error goes on.
    if (TGraphicClass graphicClass = FileFormats().FindClassName(rtl::Utf8ToString(name))) {
        graphic = CreateGraphic(graphicClass);
        try {
            graphic->ReadData(stream);
        } catch (...) {
            graphic->Free();
            throw;
        }
    }
    InstallGraphic(graphic);
}

void TPicture::WriteData(rtl::TStream* stream) {
    // An empty picture writes only a zero length byte and no graphic data.
    std::string name = FGraphic ? rtl::StringToUtf8(FGraphic->ClassName()) : std::string();
    auto length = static_cast<std::uint8_t>(name.size());
    stream->WriteBuffer(&length, 1);
    stream->WriteBuffer(name.data(), length);
    if (FGraphic)
        FGraphic->WriteData(stream);
}

void TPicture::SetGraphic(TGraphic* value) {
    // The copy is made before anything is installed, so a failing Assign frees only the copy and
    // the current graphic stays.
    TGraphic* copy = nullptr;
    if (value) {
        copy = CreateGraphic(value->ClassType());
        try {
            copy->Assign(value);
        } catch (...) {
            copy->Free();
            throw;
        }
    }
    InstallGraphic(copy);
}

void TPicture::InstallGraphic(TGraphic* graphic) {
    // Installing the current graphic again does nothing, so it is neither freed nor reported.
    if (graphic == FGraphic)
        return;
    rtl::FreeAndNil(FGraphic);
    FGraphic = graphic;
    if (FGraphic) {
        FGraphic->OnChange = rtl::TNotifyEvent(this, &TPicture::Changed);
        FGraphic->OnProgress = TProgressEvent(this, &TPicture::Progress);
    }
    Changed(this);
}

void TPicture::ForceType(TGraphicClass graphicClass) {
    // Only a graphic of exactly that class is kept; a subclass or any other class is replaced by a
    // new empty graphic.
    if (FGraphic && FGraphic->ClassType() == graphicClass)
        return;
    InstallGraphic(CreateGraphic(graphicClass));
}

TBitmap* TPicture::Bitmap() {
    ForceType(TBitmap::StaticClass());
    return static_cast<TBitmap*>(FGraphic);
}

TIcon* TPicture::Icon() {
    ForceType(TIcon::StaticClass());
    return static_cast<TIcon*>(FGraphic);
}

void TPicture::LoadFromFile(const String& fileName) {
    LoadFromFileSlot(this, fileName);
}

void TPicture::OriginalLoadFromFile(TPicture* self, const String& fileName) {
    String ext = rtl::ExtractFileExt(fileName);
    // A leading dot, if present, is removed before the lookup, so ".bmp" looks up "bmp".
    if (!ext.empty() && ext.front() == u'.')
        ext.erase(0, 1);
    TGraphicClass graphicClass = FileFormats().FindExt(ext);
    if (!graphicClass)
        throw EInvalidGraphic(rtl::Format(u"Unknown picture file extension (.%s)", {ext}));
    TGraphic* graphic = CreateGraphic(graphicClass);
    try {
        // Progress is wired before loading so OnProgress sees the load. The graphic is installed
        // only after loading succeeds, so a failure keeps the old graphic.
        graphic->OnProgress = TProgressEvent(self, &TPicture::Progress);
        graphic->LoadFromFile(fileName);
    } catch (...) {
        graphic->Free();
        throw;
    }
    self->InstallGraphic(graphic);
}

void TPicture::SaveToFile(const String& fileName) {
    // An empty picture saves nothing and raises nothing.
    if (FGraphic)
        FGraphic->SaveToFile(fileName);
}

void TPicture::RegisterFileFormat(const String& extension, const String& description,
                                  TGraphicClass graphicClass) {
    FileFormats().Add(extension, description, graphicClass);
}

void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass) {
    FileFormats().Remove(graphicClass);
}

void TPicture::Changed(rtl::TObject*) {
    if (OnChange)
        OnChange(this);
}

void TPicture::Progress(rtl::TObject* sender, TProgressStage stage, std::uint8_t percentDone, bool redrawNow,
                        const TRect& r, const String& msg) {
    if (OnProgress)
        OnProgress(sender, stage, percentDone, redrawNow, r, msg);
}

} // namespace vcl
