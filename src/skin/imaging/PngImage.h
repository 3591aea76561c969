#pragma once

// The system's PNG picture. Pixels are stored DIB-shaped (top-down rows
// padded to 4 bytes; 24-bit BGR with a separate alpha plane, or 32-bit BGRA;
// 16-bit samples split into a high-byte and a low-byte buffer; gamma
// applied), optionally behind a memory DC so that GDI can draw into them.
// Images loaded from streams keep their image data undecoded until the
// pixels are first needed, and equal data is decoded once and shared.
// The object is reference counted: AddRef adds an owner, and every Free
// drops one; the last Free destroys it. Free it, never delete it.

#include "platform/rtl/Resources.h"
#include "skin/imaging/PngExceptions.h"
#include "skin/imaging/RdGraphic.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace skin {

class TChunk;
class TChunkIHDR;
class TChunkpHYs;
class TChunktEXt;
class TChunkzTXt;
class TPNGList;
class TPngImageCanvas;

class TPngImage : public TRdGraphic {
    RTL_CLASS(TPngImage, TRdGraphic)
public:
    TPngImage();
    ~TPngImage() override;

    // --- reference counting
    // Drops one owner; the last one destroys the image.
    void Free() override;
    // Only for images of exactly this class (EPngError otherwise). With
    // SaveDCByFirst, the first such call on an image whose canvas has a DC
    // saves the DC's state, which comes back when the count returns.
    int AddRef(bool SaveDCByFirst = false);
    // Drops one owner without ever destroying.
    int ReleaseRef();
    [[nodiscard]] int RefCount() const noexcept;

    // --- graphic
    void Assign(rtl::TPersistent* Source) override;
    void AssignTo(rtl::TPersistent* Dest) override;
    void Draw(vcl::TCanvas* ACanvas, const vcl::TRect& Rect) override;
    void DrawTransparent(vcl::TCanvas* ACanvas, const vcl::TRect& Rect, std::uint8_t Opacity) override;
    // Draw at Point, scaled from the pHYs resolution to the screen's when
    // the image has a usable one (pixels per metre above 0), else unscaled.
    void DrawUsingPixelInformation(vcl::TCanvas* Canvas, const vcl::TPoint& Point);
    void SetSize(int AWidth, int AHeight) override;
    void LoadFromStream(rtl::TStream* Stream) override;
    void SaveToStream(rtl::TStream* Stream) override;
    void LoadFromResourceName(rtl::HINST Instance, const rtl::String& Name);
    void LoadFromResourceID(rtl::HINST Instance, int ResID);

    // --- pixels
    [[nodiscard]] std::uint8_t* GetAlphaScanline(int LineIndex) override;
    [[nodiscard]] void* GetScanline(int LineIndex) override;
    [[nodiscard]] std::uint8_t* GetExtraScanline(int LineIndex);
    [[nodiscard]] void* Scanline(int Index) { return GetScanline(Index); }
    [[nodiscard]] std::uint8_t* AlphaScanline(int Index) { return GetAlphaScanline(Index); }
    [[nodiscard]] std::uint8_t* ExtraScanline(int Index) { return GetExtraScanline(Index); }
    [[nodiscard]] vcl::TColor GetPixels(int X, int Y) override;
    void SetPixels(int X, int Y, vcl::TColor Value) override;
    [[nodiscard]] vcl::TColor Pixels(int X, int Y) { return GetPixels(X, Y); }

    void DrawRect(vcl::TCanvas* DstCanvas, int DstX, int DstY, int DstW, int DstH, int SrcX, int SrcY,
                  int SrcW, int SrcH, int Alpha, bool Gray, TPngSmoothFilter Smooth,
                  TPngImage* DstPng) override;
    void DrawRect(win::HDC DstDC, int DstX, int DstY, int DstW, int DstH, int SrcX, int SrcY, int SrcW,
                  int SrcH, std::uint8_t Alpha, bool Gray, TPngSmoothFilter Smooth, TPngImage* DstPng);
    // DrawRect that reads nothing outside Bound (image coordinates): a
    // source rectangle reaching past it draws only the destination pixels
    // whose source lies inside, as one reaching past the image does.
    void DrawRectWithin(const vcl::TRect& Bound, win::HDC DstDC, int DstX, int DstY, int DstW, int DstH,
                        int SrcX, int SrcY, int SrcW, int SrcH, std::uint8_t Alpha, bool Gray,
                        TPngSmoothFilter Smooth, TPngImage* DstPng);
    // DrawRect of the source rectangle repeated unscaled over the
    // destination rectangle from its top-left corner, the last column and
    // row showing the piece's leading part: one composite pass, however
    // small the piece. Only the part of the source inside the image repeats.
    void DrawTiled(win::HDC DstDC, int DstX, int DstY, int DstW, int DstH, int SrcX, int SrcY, int SrcW,
                   int SrcH, std::uint8_t Alpha, bool Gray, TPngImage* DstPng);

    // --- properties
    // Raises EPNGHeaderNotPresent when there is none.
    [[nodiscard]] TChunkIHDR* Header() const;
    [[nodiscard]] TChunkIHDR* HeaderOrNull() const noexcept { return FHeader; }
    [[nodiscard]] int BytesPerRow() const noexcept { return FBytesPerRow; }
    [[nodiscard]] TPNGTransparencyMode TransparencyMode() const;
    [[nodiscard]] vcl::TColor TransparentColor() const;
    void SetTransparentColor(vcl::TColor Value);
    // True stores pamPremultiplied, False pamDefined; the pixels stay.
    void SetAlphaPreMultiplied(bool Value) noexcept;
    [[nodiscard]] std::uint8_t AlphaBlendValue() const noexcept { return FAlphaBlendValue; }
    void SetAlphaBlendValue(std::uint8_t Value);
    [[nodiscard]] bool GrayMode() const noexcept { return FGrayMode; }
    void SetGrayMode(bool Value);
    [[nodiscard]] TPngSmoothFilter SmoothFilter() const noexcept { return FSmoothFilter; }
    void SetSmoothFilter(TPngSmoothFilter Value);
    [[nodiscard]] TInterlaceMethod InterlaceMethod() const noexcept { return fInterlaceMethod; }
    void SetInterlaceMethod(TInterlaceMethod Value) noexcept { fInterlaceMethod = Value; }
    [[nodiscard]] TFilters Filters() const noexcept { return fFilters; }
    void SetFilters(TFilters Value) noexcept { fFilters = Value; }
    [[nodiscard]] std::int32_t MaxIdatSize() const noexcept { return fMaxIdatSize; }
    // Values below 65,535 become 65,535.
    void SetMaxIdatSize(std::int32_t Value) noexcept;
    [[nodiscard]] TCompressionLevel CompressionLevel() const noexcept { return fCompressionLevel; }
    void SetCompressionLevel(TCompressionLevel Value) noexcept;
    [[nodiscard]] TPNGList* Chunks() const noexcept { return fChunkList; }
    // The pHYs chunk, created on first read with unit utMeter.
    [[nodiscard]] TChunkpHYs* PixelInformation();
    [[nodiscard]] bool HasPixelInformation() const;
    // Made on first use: most images of a form are only ever drawn from,
    // never into. A DC the pixels already live in becomes its handle.
    [[nodiscard]] TPngImageCanvas* Canvas() const;
    [[nodiscard]] static rtl::String Version() { return rtl::String(PngVersion); }
    [[nodiscard]] const rtl::String& DataStr() const noexcept { return FDataStr; }
    void SetDataStr(const rtl::String& Value) { FDataStr = Value; }
    [[nodiscard]] void* DataPtr() const noexcept { return FDataPtr; }
    void SetDataPtr(void* Value) noexcept { FDataPtr = Value; }
    [[nodiscard]] std::int64_t DataInt() const noexcept { return FDataInt; }
    void SetDataInt(std::int64_t Value) noexcept { FDataInt = Value; }

    // --- text chunks
    TChunktEXt* AddtEXt(const rtl::String& Keyword, const rtl::String& Text, bool JumpExists);
    TChunkzTXt* AddzTXt(const rtl::String& Keyword, const rtl::String& Text, bool JumpExists);

    // --- building and copying
    // Builds the image from a GDI bitmap; Alpha is an alpha format (2 = premultiplied).
    void AssignHandle(win::HBITMAP Handle, bool Transparent, vcl::TColor TransparentColor,
                      win::HPALETTE Palette, int Alpha, int ForceBit);
    // Assigns Src with its pixels copied, never shared.
    void ClonePng(TPngImage* Src);
    // Gives the image its own copy of shared pixels.
    void UniquePng();
    // Changes the size without scaling: new (0, 0) shows old (offX, offY);
    // uncovered pixels are zero and uncovered alpha-plane entries newAlpha.
    void Resize(int CX, int CY, std::uint8_t newAlpha, bool forceMemImage, int offX, int offY);
    // Colour type 6 only: multiplies every colour byte (and its low byte) by
    // its pixel's alpha, rounded, and marks the image pamPremultiplied; an
    // image already premultiplied stays as it is.
    void PreMultiplyAlpha();
    // Colour type 6 in pamPremultiplied only: divides every colour byte by
    // its alpha (capped at 255; alpha 0 gives 0) and marks the image
    // pamDefined. With Invert0To255 a pixel of alpha 0 becomes opaque with
    // its colour kept: what GDI drew without alpha.
    void UnPreMultiplyAlpha(bool Invert0To255);
    // --- copying pixels
    // Replaces pixels (colour and alpha, no blending) by SrcPng's; the image
    // takes SrcPng's alpha mode. Both rectangles are clipped to both images
    // with the pixel mapping kept. 24-bit and 32-bit storages convert into
    // each other; other pairs go through 32-bit colour premultiplied as a
    // draw onto transparent black gives it, and mark the image premultiplied.
    void CopyBitBlt(TPngImage* SrcPng, int CopyW, int CopyH, int DstX, int DstY, int SrcX, int SrcY);
    // The same from raw DIB memory described by SrcInfo (bottom-up when its
    // height is positive); the alpha mode stays unless 24-bit pixels
    // become 32-bit ones with alpha 255 (then premultiplied).
    void CopyBitBlt(const void* SrcMem, const TMaxBitmapInfo& SrcInfo, int CopyW, int CopyH, int DstX,
                    int DstY, int SrcX, int SrcY);
    // Replaces the destination rectangle by the scaled source rectangle (the
    // source drawn onto transparent black); the image is premultiplied after.
    void CopyStretchBlt(TPngImage* SrcPng, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);
    // 8-, 24- and 32-bit storages: every pixel of rct (right and bottom
    // exclusive, clamped to the image) becomes the low byte, the low three
    // bytes or all of dat; an alpha plane takes dat's top byte.
    void FillRect(const vcl::TRect& rct, std::uint32_t dat);

    // --- transforms
    // Converts to 32 bits first; rotations change the size.
    void TurnDirection(TPngTurnAngle Angle);
    // Every pixel gets its grey value; alpha and transparency stay. Images
    // below 24 bits become 32-bit premultiplied first.
    void GrayscaleRGB();
    // 32-bit BGRA storage (colour type 6). Straight alpha stays straight;
    // images without their own alpha become premultiplied. False without a header.
    bool ConvertTo32Bit();
    // 32-bit storage with an alpha plane: the plane takes the fourth bytes.
    void UpdateAlphaScanline();
    // Every pixel gets alpha newAlpha: grey and RGB images gain an alpha
    // plane, palette images a tRNS chunk.
    void CreateAlpha(std::uint8_t newAlpha);
    // Drops tRNS, or the alpha of colour types 4 and 6 (to types 0 and 2).
    void RemoveTransparency();
    // Black becomes the transparent colour (after RemoveTransparency for 4 and 6).
    void CreateTransparency();
    // Radius passes of the in-place 3 x 3 filter over the area of DstW x DstH
    // from the top-left corner (0: the full side); DstX and DstY are unused.
    // The radius is capped at MaxBlurRadius and the area at the image.
    void GaussBlur(int Radius, int DstW, int DstH, int DstX, int DstY);
    static constexpr int MaxBlurRadius = 64;
    // Kept for callers; it does nothing.
    void UsmSharpen(int Amount, int Radius, int Threshold);
    // Reads an icon: IconSize (when given) receives its size. AssignNew makes
    // the image a blank 32-bit image of the icon's size, else the icon is
    // drawn into the converted image at (0, 0). False for a handle that is
    // not an icon.
    bool AssignIcon(win::HICON Handle, bool AssignNew, vcl::TPoint* IconSize);

    // Empties the image, then builds an image of zero pixels (see CreateBlank).
    void MakeBlank(std::uint8_t ColorType, std::uint8_t Bitdepth, int cx, int cy, bool NeedDC, bool NeedIf32);
    // A blank image; on the main thread with UseCache, one of the eight
    // cached scratch images (larger than asked) or a new one put there.
    [[nodiscard]] static TPngImage* CreateBlank(std::uint8_t ColorType, std::uint8_t Bitdepth, int cx, int cy,
                                                bool NeedDC, bool UseCache, bool NeedIf32);
    // Empties the scratch slots (unit shutdown; main thread only). Images
    // still lent out stay alive with their borrowers.
    static void FreeScratchCache();
    // Enters dc in the registry of DCs declared 32-bit.
    static void MakeDC32(win::HDC dc, void* obj);
    [[nodiscard]] static bool IsDC32(win::HDC dc);

    // Raises E with the version, a space and the text.
    template <typename E>
    [[noreturn]] static void RaiseError(std::u16string_view Text) {
        PngRaiseError<E>(Text);
    }

    // Drops every chunk, resets both gamma tables and the header.
    void ClearChunks();
    // Builds both gamma tables from a gAMA value (0: identity).
    void SetGammaTables(std::uint32_t Gamma) noexcept;

    std::array<std::uint8_t, 256> InverseGamma{};
    std::array<std::uint8_t, 256> GammaTable{};
    std::atomic<TPngAlphaMode> AlphaMode{pamDefined};
    bool AllowShareSelf = true;
    // Set while MakeBlank builds the image: the chunk-order rules are lifted.
    bool BeingCreated = false;

protected:
    [[nodiscard]] bool GetEmpty() override;
    [[nodiscard]] int GetWidth() override;
    [[nodiscard]] int GetHeight() override;
    void SetWidthValue(int Value) override;
    void SetHeightValue(int Value) override;
    [[nodiscard]] bool GetTransparent() override;
    [[nodiscard]] bool GetSupportsPartialTransparency() override;
    [[nodiscard]] win::HPALETTE GetPalette() override;
    void SetPaletteValue(win::HPALETTE Value) override;

private:
    friend class TChunkIHDR;
    friend class TPngImageCanvas;
    friend class TChunktEXt;
    friend class TRdgImage;

    struct TDrawPlan;
    void DrawPlanned(win::HDC DstDC, const TDrawPlan& Plan, TPngImage* DstPng);
    void RestoreSavedDC();
    [[nodiscard]] win::HDC CanvasDC() const noexcept;
    void EnsureRdPngChunk();
    void AssignPng(TPngImage* Source);
    void AssignBitmapTo(rtl::TPersistent* Dest);
    void CanvasDestroyed(TPngImageCanvas* Canvas);
    void ResetScratchState();
    [[nodiscard]] bool EnsurePixels() const;
    [[nodiscard]] static TPngImage* TakeFromScratchCache(std::uint8_t ColorType, std::uint8_t Bitdepth,
                                                         int cx, int cy);

    mutable TPngImageCanvas* fCanvas = nullptr;
    TFilters fFilters{pfSub};
    TCompressionLevel fCompressionLevel = 1;
    std::int32_t fMaxIdatSize = 65535;
    TInterlaceMethod fInterlaceMethod = imNone;
    TPNGList* fChunkList = nullptr;
    std::uint8_t FAlphaBlendValue = 255;
    TPngSmoothFilter FSmoothFilter = psfDefault;
    std::int32_t FRefCount = 1;
    std::int64_t FDataInt = 0;
    rtl::String FDataStr;
    void* FDataPtr = nullptr;
    bool FGrayMode = false;
    std::int32_t FBytesPerRow = 0;
    std::int32_t RefSaveDC = 0;
    std::int32_t RefSaveDC_Index = 0;
    TChunkIHDR* FHeader = nullptr;
    bool FDestroying = false;
};

} // namespace skin
