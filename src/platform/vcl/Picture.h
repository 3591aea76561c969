#pragma once

// The class library's picture container: owns one graphic of any
// registered class, forwards its change and progress notifications, loads
// files by their extension through the registered picture formats. In a
// form the picture is the binary property "Data": one byte N, N bytes of the
// graphic's class name (UTF-8), then the graphic's own data.

#include "platform/rtl/Persistent.h"
#include "platform/rtl/RoutineSlot.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicFormats.h"

namespace vcl {

class TBitmap;
class TIcon;

class TPicture : public rtl::TPersistent {
    RTL_CLASS(TPicture, rtl::TPersistent)
public:
    TPicture() = default;
    ~TPicture() override;

    // A picture copies the other's graphic; a graphic is copied in; none empties.
    void Assign(rtl::TPersistent* source) override;
    // "Data", written when the graphic differs from the ancestor's (or,
    // without one, when there is a graphic). A patch point
    // ("TPicture.DefineProperties"): the skin library reads its own formats.
    void DefineProperties(rtl::TFiler* filer) override;

    [[nodiscard]] TGraphic* Graphic() const noexcept { return FGraphic; }
    // Keeps a copy of value (a new graphic of its class, assigned from it).
    void SetGraphic(TGraphic* value);
    // Takes graphic over (or empties the picture), connects its
    // notifications and reports the change.
    void InstallGraphic(TGraphic* graphic);

    // The graphic as a bitmap or an icon; another graphic is replaced by an
    // empty one of that class first.
    [[nodiscard]] TBitmap* Bitmap();
    [[nodiscard]] TIcon* Icon();

    [[nodiscard]] int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    [[nodiscard]] int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // The class comes from the extension; an unknown one raises
    // EInvalidGraphic "Unknown picture file extension (.%s)". A patch point
    // ("TPicture.LoadFromFile").
    virtual void LoadFromFile(const String& fileName);
    void SaveToFile(const String& fileName);

    static void RegisterFileFormat(const String& extension, const String& description,
                                   TGraphicClass graphicClass);
    static void UnregisterGraphicClass(TGraphicClass graphicClass);
    [[nodiscard]] static TFileFormatsList& FileFormats() { return TFileFormatsList::Instance(); }

    rtl::TNotifyEvent OnChange;
    TProgressEvent OnProgress;

    static void OriginalDefineProperties(TPicture* self, rtl::TFiler* filer);
    static void OriginalLoadFromFile(TPicture* self, const String& fileName);
    static rtl::TRoutineSlot<void(TPicture*, rtl::TFiler*)> DefinePropertiesSlot;
    static rtl::TRoutineSlot<void(TPicture*, const String&)> LoadFromFileSlot;

protected:
    void AssignTo(rtl::TPersistent* dest) override;
    virtual void Changed(rtl::TObject* sender);
    void Progress(rtl::TObject* sender, TProgressStage stage, std::uint8_t percentDone, bool redrawNow,
                  const TRect& r, const String& msg);

    // The picture's form data; a class name of no registered format leaves
    // the picture empty.
    void ReadData(rtl::TStream* stream);
    void WriteData(rtl::TStream* stream);

private:
    void ForceType(TGraphicClass graphicClass);

    TGraphic* FGraphic = nullptr;
};

} // namespace vcl
