#pragma once

// The RDG image: a picture without pixels of its own. It names another
// picture (a PNG image or another RDG image, found through the process-wide
// name resolver) and adds a source clip, an opacity, a smoothing filter, a
// nine-slice option and optionally a frame animation. Its text is a list of
// name=value lines ("imgname", "imgrect!", "imgalpha!", "imgsmooth",
// "imgopt!", "duration!"; "!" marks a value set on this image rather than
// taken over from a linked RDG image); other lines are kept and written
// back. Pictures it links to belong to the resolver: the image registers
// itself with them and lets go when either side goes.

#include "platform/win/gdi/GdiTypes.h"
#include "skin/imaging/DesignRect.h"
#include "skin/imaging/RdGraphic.h"
#include "skin/imaging/RdgPlayScript.h"
#include "skin/imaging/StringValueList.h"

#include <cstdint>
#include <vector>

namespace skin {

class TRdTimer;

class TRdgImage : public TRdGraphic {
    RTL_CLASS(TRdgImage, TRdGraphic)
public:
    TRdgImage();
    ~TRdgImage() override;

    // An image with ImgName set and parsed for an animation.
    [[nodiscard]] static TRdgImage* CreateByName(const rtl::String& sImgName);

    // --- lines
    // Strs null: forgets everything. Otherwise InitParams starts from the
    // initial state, Strs become the values (unless they are), and the keys
    // are read; SelfUpdate leaves the name, the animation and the link alone.
    void LoadFromStrings(rtl::TStrings* Strs, bool SelfUpdate, bool InitParams);
    // The values without lines equal to the linked RDG image's, then this
    // image's own settings in their "!" forms.
    void SaveToStrings(rtl::TStrings* Strs);
    // Any encoding with a byte-order mark; UTF-8 without one.
    void LoadFromStream(rtl::TStream* Stream) override;
    // UTF-8 with a byte-order mark, CR LF, sorted by name without case.
    void SaveToStream(rtl::TStream* Stream) override;
    // The form property "Text": the lines.
    void DefineProperties(rtl::TFiler* Filer) override;
    [[nodiscard]] bool CustomValues() const noexcept;

    // --- the chain
    // The first picture of the chain that is no RDG image, when it is a PNG
    // image, with the first non-empty clip along the chain (else the PNG's
    // size) and the first opacity other than -1 (else the PNG's). Cached
    // until a picture of the chain reports a change.
    [[nodiscard]] TPngImage* RootPngLnk(vcl::TRect& AbsClip, int& Alpha);
    // The opacity a draw with Alpha -1 uses (255 without a root image).
    [[nodiscard]] int ChainAlpha();
    // The root PNG image's grey mode.
    [[nodiscard]] bool ChainGray();

    // --- drawing
    void Assign(rtl::TPersistent* Source) override;
    void AssignTo(rtl::TPersistent* Dest) override;
    bool AssignToPng(TPngImage* Dest) override;
    void Draw(vcl::TCanvas* ACanvas, const vcl::TRect& Rect) override;
    void DrawTransparent(vcl::TCanvas* ACanvas, const vcl::TRect& Rect, std::uint8_t Opacity) override;
    // Source coordinates are relative to the clip, and nothing outside the
    // clip is read. Alpha -1 is the chain's opacity; Smooth psfDefault this
    // image's filter.
    void DrawRect(vcl::TCanvas* DstCanvas, int DstX, int DstY, int DstW, int DstH, int SrcX, int SrcY,
                  int SrcW, int SrcH, int Alpha, bool Gray, TPngSmoothFilter Smooth,
                  TPngImage* DstPng) override;
    void DrawRect(win::HDC DstDC, int DstX, int DstY, int DstW, int DstH, int SrcX, int SrcY, int SrcW,
                  int SrcH, int Alpha, bool Gray, TPngSmoothFilter Smooth, TPngImage* DstPng);

    // --- pixels of the clipped area
    [[nodiscard]] std::uint8_t* GetAlphaScanline(int LineIndex) override;
    [[nodiscard]] void* GetScanline(int LineIndex) override;
    [[nodiscard]] vcl::TColor GetPixels(int X, int Y) override;
    void SetPixels(int X, int Y, vcl::TColor Value) override;

    void NotifyChanged(std::intptr_t ModifiedFlag, rtl::TObject* Sender) override;

    // --- properties
    [[nodiscard]] TStringValueList* Values() noexcept { return &FValues; }
    [[nodiscard]] const rtl::String& ImgName() const noexcept { return FImgName; }
    void SetImgName(const rtl::String& Value);
    [[nodiscard]] TDesignRect* ImgOpt() noexcept { return &FImgOpt; }
    // None: the option is no longer this image's own; it comes from a linked
    // RDG image again, or is empty.
    void SetImgOpt(TDesignRect* Value);
    [[nodiscard]] const vcl::TRect& SrcClip() const noexcept { return FSrcClip; }
    void SetSrcClip(const vcl::TRect& Value);
    [[nodiscard]] int AlphaBlendValue() const noexcept { return FAlphaBlendValue; }
    void SetAlphaBlendValue(int Value);
    [[nodiscard]] TPngSmoothFilter SmoothFilter() const noexcept { return FSmoothFilter; }
    void SetSmoothFilter(TPngSmoothFilter Value);
    [[nodiscard]] int Duration() const noexcept { return FDuration; }
    // -1 gives the duration back to the script.
    void SetDuration(int Value);
    [[nodiscard]] int PlayIndex() const noexcept { return FPlayIndex; }
    void SetPlayIndex(int Value);
    [[nodiscard]] int PlayLast() const noexcept { return FPlayLast; }
    [[nodiscard]] const TRdgPlaySteps& PlaySteps() const noexcept { return FPlaySteps; }
    [[nodiscard]] const rtl::String& PlayImgNameBase() const noexcept { return FPlayImgName_Base; }
    [[nodiscard]] const rtl::String& PlayScript() const noexcept { return FPlayScript; }
    // The interval the animation timer runs at (0 when it would not run).
    [[nodiscard]] int PlayInterval() const;
    // The animation timer, while there is one.
    [[nodiscard]] TRdTimer* Timer() const noexcept { return FTimer; }
    // Draws in the last whole second.
    [[nodiscard]] int FramesPerSecond() const noexcept { return FCurFPS; }

    // The timer's tick; public so that a tool can step the animation.
    void PlayTimer(rtl::TObject* Sender);

    // How far a chain of RDG images is followed: names that refer to each
    // other in a circle end here instead of looping.
    static constexpr int MaxChainDepth = 32;

protected:
    [[nodiscard]] bool GetEmpty() override;
    [[nodiscard]] int GetWidth() override;
    [[nodiscard]] int GetHeight() override;
    void SetWidthValue(int Value) override;
    void SetHeightValue(int Value) override;
    [[nodiscard]] bool GetTransparent() override;
    [[nodiscard]] bool GetSupportsPartialTransparency() override;
    void SetTransparentValue(bool) override {}
    void DropLinkTo(TRdGraphic* Graphic) override;

private:
    // The next picture of the chain: the current frame's, else the named one.
    [[nodiscard]] TRdGraphic* NextLink();
    void ResolveImgLnk();
    void ResolvePlayLnk();
    void SetLink(TRdGraphic*& Field, TRdGraphic* Value);
    void TakeOverValues(TRdgImage* Linked);
    void ClearCache() noexcept { FCacheValid = false; }
    void ClearAnimation();
    void CompileAnimation();
    void StopTimer();
    void FreeTimer();
    void CountDraw();
    void PrepareDraw();
    void ReadKeys(bool SelfUpdate);
    void ImgOptChanged(rtl::TObject* Sender);
    void DrawUnclipped(win::HDC DC, const vcl::TRect& Rect, int Alpha);
    void DrawOption(vcl::TCanvas* Canvas, const vcl::TRect& Rect, int Alpha);
    [[nodiscard]] vcl::TPoint ChainSize();
    [[nodiscard]] TRdGraphic* FirstNonRdg();
    // The root image and its row Y for row LineIndex of the clip; nullptr
    // outside the clip or the image.
    [[nodiscard]] TPngImage* ClipRowImage(int LineIndex, vcl::TRect& Clip, int& Y);

    TRdGraphic* FPlayImgLnk = nullptr;
    TRdGraphic* FImgLnk = nullptr;
    vcl::TRect FSrcClip{};
    rtl::String FImgName;
    rtl::String FPlayImgName_Base;
    rtl::String FPlayScript;
    TRdgPlaySteps FPlaySteps;
    int FPlayIndex = -1;
    int FPlayFirst = 0;
    int FPlayLast = 0;
    int FAlphaBlendValue = -1;
    TStringValueList FValues;
    TPngSmoothFilter FSmoothFilter = psfDefault;
    TDesignRect FImgOpt;
    bool FImgOptCustom = false;
    bool FSrcClipCustom = false;
    bool FImgAlphaCustom = false;
    bool FDurationCustom = false;
    std::vector<std::uint8_t> FTmpScanLine;
    std::vector<std::uint8_t> FTmpAlphaLine;
    int FDuration = -1;
    TRdTimer* FTimer = nullptr;
    TPngImage* lastRootPngLnk = nullptr;
    vcl::TRect lastRootAbsClip{};
    int lastRootAbsAlpha = 0;
    bool FCacheValid = false;
    int FLastFPS = 0;
    int FCurFPS = 0;
    std::uint32_t lastFPSTick = 0;
    std::uint32_t lastPlayTick = 0;
    // Set while the image tells its linked images of a change, so that a
    // circle of images ends instead of recursing.
    bool FNotifying = false;
    // The linked RDG image changed: its values are taken over again before
    // the chain is next followed (never inside its notification).
    bool FTakeOverPending = false;
    bool FOptionEventsSuspended = false;
    // The opacity the nine-slice path draws at while DrawTransparent runs.
    int FAlphaOverride = -1;
};

} // namespace skin
