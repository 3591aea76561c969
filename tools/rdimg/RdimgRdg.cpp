// rdimg rdg: an RDG picture drawn as the program draws it, with the names
// it refers to resolved as files of one folder.

#include "RdimgCommands.h"
#include "RdimgFiles.h"
#include "RdimgPng.h"
#include "platform/rtl/BytesStream.h"
#include "platform/rtl/StringUtils.h"
#include "skin/imaging/PngImageCanvas.h"
#include "skin/imaging/RdgImage.h"
#include "skin/imaging/RdgNameResolver.h"
#include "skin/resources/RdTimer.h"

#include <filesystem>
#include <map>
#include <ostream>

namespace rdimg {

namespace {

// Makes unique_ptr release the image through its own Free instead of delete.
struct TRdgFree {
    void operator()(skin::TRdgImage* image) const { image->Free(); }
};
using TRdgPtr = std::unique_ptr<skin::TRdgImage, TRdgFree>;

// The whole file is read into memory first. If loading throws, WithCodec turns that into an
// ecBadInput error naming the path, and the unique_ptr frees the half-loaded image as the error
// leaves.
TRdgPtr ReadRdgFile(const std::string& path) {
    rtl::TBytesStream stream(ReadWholeFile(path));
    TRdgPtr image(new skin::TRdgImage);
    WithCodec(path, "is not a valid RDG picture", ecBadInput, [&] { image->LoadFromStream(&stream); });
    return image;
}

// The pictures the names resolve to, read once each and kept for the run.
class TFolderPictures {
public:
    // Installs this object as the process-wide name resolver through the static Current, and keeps
    // the previous resolver so the destructor can put it back.
    explicit TFolderPictures(std::string folder) : FFolder(std::move(folder)) {
        Current = this;
        FPrevious = skin::SetRdgNameResolver(&Resolve);
    }
    // The resolver is restored and Current cleared before any picture is freed, so a later lookup
    // cannot reach this object's pictures.
    ~TFolderPictures() {
        skin::SetRdgNameResolver(FPrevious);
        Current = nullptr;
        // RDG images first: they let go of what they link to.
        FRdgs.clear();
        FPngs.clear();
    }
    TFolderPictures(const TFolderPictures&) = delete;
    TFolderPictures& operator=(const TFolderPictures&) = delete;

private:
    // Static because the resolver is a plain function pointer. It forwards to the installed
    // instance and answers nullptr when none is installed.
    static skin::TRdGraphic* Resolve(const rtl::String& name) {
        return Current ? Current->Find(name) : nullptr;
    }

    // Each name is looked up once per run, and misses are cached as nullptr too. A name ending in
    // ".rdg" loads as an RDG picture and any other name as a PNG. For example, "bg.png" under
    // folder "skin" is read from "skin/bg.png".
    skin::TRdGraphic* Find(const rtl::String& name) {
        const std::string file = rtl::StringToUtf8(name);
        if (const auto it = FFound.find(file); it != FFound.end())
            return it->second;
        skin::TRdGraphic* picture = nullptr;
        const std::string path = (std::filesystem::path(FFolder) / file).string();
        std::error_code error;
        // The error_code overload does not throw, so an unreadable entry counts the same as a
        // missing one.
        if (std::filesystem::is_regular_file(path, error)) {
            if (rtl::EndsText(u".rdg", name)) {
                FRdgs.push_back(ReadRdgFile(path));
                picture = FRdgs.back().get();
            } else {
                FPngs.push_back(ReadPngFile(path));
                picture = FPngs.back().get();
            }
        }
        FFound[file] = picture;
        return picture;
    }

    // The one instance the static Resolve forwards to; it is null outside a TFolderPictures
    // lifetime.
    static inline TFolderPictures* Current = nullptr;
    std::string FFolder;
    skin::TRdgNameResolver FPrevious = nullptr;
    std::map<std::string, skin::TRdGraphic*> FFound;
    // Each picture is held by its own unique_ptr, so the raw pointers handed out and cached in
    // FFound stay valid as the vectors grow.
    std::vector<TPngPtr> FPngs;
    std::vector<TRdgPtr> FRdgs;
};

// Writes one line of text per play step, then the play interval on its own line.
void PrintSteps(skin::TRdgImage& image, std::ostream& out) {
    for (const skin::TRdgPlayStep& step : image.PlaySteps())
        out << rtl::StringToUtf8(skin::RdgStepText(step)) << '\n';
    out << "interval " << image.PlayInterval() << '\n';
}

// Selects the first step whose kind is a frame with this value, by its position. So if step 5 is
// "frame 3", frame 3 sets play index 5. An image with no steps but a name base takes the frame
// number itself as the index; otherwise the frame is a usage error.
void ShowFrame(skin::TRdgImage& image, int frame, const std::string& path) {
    const skin::TRdgPlaySteps& steps = image.PlaySteps();
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].Kind == skin::rskFrame && steps[i].Value == frame) {
            image.SetPlayIndex(static_cast<int>(i));
            return;
        }
    if (steps.empty() && !image.PlayImgNameBase().empty()) {
        image.SetPlayIndex(frame);
        return;
    }
    throw TRdimgError(ecUsage, "'" + path + "' has no frame " + std::to_string(frame) + " in its animation");
}

} // namespace

// The folder comes from the Dir option, or else from the input's parent; an empty parent, as for
// "pic.rdg", means ".". The Size option replaces the picture's own size. A width or height of 0 or
// less is taken to mean no referenced name resolved.
void RunRdg(const TRdimgOptions& options, std::ostream& out) {
    const std::string& in = options.Files[0];
    const std::string folder = options.Dir.value_or(std::filesystem::path(in).parent_path().string());
    if (!std::filesystem::is_directory(folder.empty() ? "." : folder))
        throw TRdimgError(ecFile, "'" + folder + "' is not a folder");
    // A tool draws once: no animation timer runs.
    skin::FinalizeRdTimerUnit();
    // Created before the input is read so that names resolve while the picture loads. As a local
    // declared before image, it is destroyed after image, so the picture lets go of its linked
    // pictures before they are freed.
    TFolderPictures pictures(folder.empty() ? "." : folder);
    TRdgPtr image = ReadRdgFile(in);
    if (options.Steps)
        PrintSteps(*image, out);
    if (options.Frame)
        ShowFrame(*image, *options.Frame, in);
    const int w = options.Size ? options.Size->A : image->Width();
    const int h = options.Size ? options.Size->B : image->Height();
    if (w <= 0 || h <= 0)
        throw TRdimgError(ecBadInput, "'" + in +
                                          "' names no picture that can be drawn (names are files in '" +
                                          (folder.empty() ? "." : folder) + "')");
    // An 8-bit RGBA canvas of w x h, marked premultiplied so the drawn alpha is kept as drawn when
    // written.
    TPngPtr canvas(skin::TPngImage::CreateBlank(skin::COLOR_RGBALPHA, 8, w, h, true, false, true));
    canvas->AlphaMode = skin::pamPremultiplied;
    WithCodec(in, "cannot be drawn", ecBadInput,
              [&] { image->Draw(canvas->Canvas(), vcl::Rect(0, 0, w, h)); });
    WriteImageFile(canvas.get(), options.Files[1]);
}

} // namespace rdimg
