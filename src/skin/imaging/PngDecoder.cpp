/*
 * Decodes PNG image data row by row. TInflater pulls compressed pieces from a TPngIdatReader and
 * inflates them into blocks. TImageDecoder unfilters each complete row against the previous one
 * and hands it to a store-row routine, which writes pixels, alpha and low bytes into the store.
 * PngDecodeImageData validates the input, runs the decoder, and turns a failure into either a
 * return value or a raised exception, depending on the check mode. Interlaced images are decoded
 * pass by pass through per-pass row buffers that are then scattered into the store.
 */
#include "skin/imaging/PngDecoder.h"

#include "platform/rtl/String.h"
#include "skin/imaging/PngAdam7.h"
#include "skin/imaging/PngExceptions.h"
#include "skin/imaging/PngFilters.h"
#include "skin/imaging/PngGamma.h"
#include "skin/imaging/PngRows.h"

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <zlib.h>

namespace skin {

namespace {

// Rows are inflated in blocks of about this many bytes: large enough that
// zlib runs its fast loop, small enough to stay in cache for the unfiltering
// and conversion that follow.
constexpr std::size_t InflateBlockBytes = 128 * 1024;

// pfrFilled means the whole requested block arrived; the other values say why it stopped short.
enum TFillResult { pfrFilled, pfrEnded, pfrCrcError, pfrZlibError, pfrNotIdat };

// Inflates the chunks of a reader into caller-given blocks.
class TInflater {
public:
    explicit TInflater(TPngIdatReader& reader) noexcept : FReader(reader) {}
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;
    ~TInflater() {
        if (FStarted)
            inflateEnd(&FStream);
    }

    [[nodiscard]] bool Start(TPngCheckMode mode) noexcept {
        FStream = z_stream{};
        // A failed inflateInit leaves FStarted false, so the destructor skips inflateEnd and Run
        // reports pdrOutOfMemory.
        FStarted = inflateInit(&FStream) == Z_OK;
        // Leniently, decoding stops once every row has arrived, mostly
        // before the stream's Adler-32 trailer, and each chunk's CRC already
        // guards the data: computing the check value would cost a tenth of
        // the decode. The strict mode reads to the trailer and checks it.
        if (FStarted && mode == pcmLenient)
            inflateValidate(&FStream, 0);
        return FStarted;
    }

    // Inflates what follows the last row up to the end of the stream, so
    // that zlib compares the Adler-32 trailer. Output past the image is
    // discarded; more than the image itself holds is damage as well.
    [[nodiscard]] TFillResult Drain(std::size_t imageBytes) noexcept {
        std::uint8_t scratch[4096];
        std::size_t extra = 0;
        while (!FFinished) {
            std::size_t produced = 0;
            const TFillResult result = Fill(scratch, sizeof(scratch), produced);
            extra += produced;
            // Fill reports pfrEnded both when the zlib stream finished and when the reader ran
            // out; only the first counts as a complete stream here.
            if (result == pfrEnded && FFinished)
                break;
            if (result != pfrFilled)
                return result;
            // The budget is the image's own size. With 4000-byte rows and 10 rows, 40,000 bytes of
            // trailing output are tolerated, and one byte more is damage.
            if (extra > imageBytes) {
                FZlibText = "the compressed data holds more than the image";
                return pfrZlibError;
            }
        }
        return pfrFilled;
    }

    // Fills size bytes at dst; produced tells how many arrived when it could not.
    [[nodiscard]] TFillResult Fill(std::uint8_t* dst, std::size_t size, std::size_t& produced) noexcept {
        FStream.next_out = dst;
        FStream.avail_out = static_cast<uInt>(size);
        TFillResult result = pfrFilled;
        while (FStream.avail_out > 0) {
            if (FFinished) {
                result = pfrEnded;
                break;
            }
            // Input is topped up only when zlib has consumed all of the current piece; when
            // FeedNext returns false it has already set result.
            if (FStream.avail_in == 0 && !FeedNext(result))
                break;
            const int ret = inflate(&FStream, Z_NO_FLUSH);
            // Z_BUF_ERROR with no input left only means no progress was possible, so the loop goes
            // on to feed the next piece instead of failing.
            if (ret == Z_STREAM_END) {
                FFinished = true;
            } else if (ret != Z_OK && !(ret == Z_BUF_ERROR && FStream.avail_in == 0)) {
                // A dictionary request is reported as a plain data error.
                FZlibCode = ret == Z_NEED_DICT ? Z_DATA_ERROR : ret;
                // The code says only "data error"; a wrong checksum is worth naming.
                if (FStream.msg && std::strcmp(FStream.msg, "incorrect data check") == 0)
                    FZlibText = "the checksum (Adler-32) does not match the data";
                result = pfrZlibError;
                break;
            }
        }
        // After a break, this is the partial count the caller uses to keep the complete rows.
        produced = size - FStream.avail_out;
        return result;
    }

    [[nodiscard]] int ZlibCode() const noexcept { return FZlibCode; }
    // A description of a fault zlib has no code for; nullptr otherwise.
    [[nodiscard]] const char* ZlibText() const noexcept { return FZlibText; }

private:
    bool FeedNext(TFillResult& result) noexcept {
        const std::uint8_t* piece = nullptr;
        std::size_t pieceSize = 0;
        switch (FReader.Next(piece, pieceSize)) {
        case pisData:
            // Chunk lengths stay below 2^31, so a piece always fits zlib's counter.
            FStream.next_in = const_cast<Bytef*>(piece);
            // next_in points into the reader's piece, which therefore has to stay valid until zlib
            // has consumed it.
            FStream.avail_in = static_cast<uInt>(pieceSize < UINT_MAX ? pieceSize : UINT_MAX);
            return true;
        case pisEnd:
            result = pfrEnded;
            return false;
        case pisCrcError:
            result = pfrCrcError;
            return false;
        case pisNotIdat:
            result = pfrNotIdat;
            return false;
        }
        return false;
    }

    TPngIdatReader& FReader;
    z_stream FStream{};
    bool FStarted = false;
    bool FFinished = false;
    int FZlibCode = Z_OK;
    const char* FZlibText = nullptr;
};

// Everything one decode needs besides the store.
class TImageDecoder {
public:
    // The alpha and low-byte planes are used only when the layout gives them bytes, so the store's
    // pointers are ignored otherwise.
    TImageDecoder(TPngIdatReader& reader, const TPngImageHeader& header, const TPngPixelStore& store,
                  const TPngStoreLayout& layout, TPngCheckMode mode)
        : FInflater(reader), FHeader(header), FStore(store), FMode(mode),
          FAlpha(layout.AlphaBytes > 0 ? store.ImageAlpha : nullptr),
          FExtra(layout.ExtraBytes > 0 ? store.ExtraImageData : nullptr) {}

    [[nodiscard]] TPngDecodeResult Run() {
        if (!FInflater.Start(FMode))
            return pdrOutOfMemory;
        const TPngDecodeResult result = DecodeRows();
        if (result != pdrOk || FMode == pcmLenient)
            return result;
        const TFillResult drained = FInflater.Drain(PngRowBytes(FHeader, FHeader.Width) * FHeader.Height);
        // A drain that ends cleanly is a success; a reader that runs out before the stream ends
        // means the checksum never arrived.
        return drained == pfrFilled ? pdrOk : drained == pfrEnded ? pdrChecksumMissing : FillFailure(drained);
    }

    [[nodiscard]] int ZlibCode() const noexcept { return FInflater.ZlibCode(); }
    [[nodiscard]] const char* ZlibText() const noexcept { return FInflater.ZlibText(); }

private:
    [[nodiscard]] TPngDecodeResult DecodeRows() {
        const bool identity = PngIsIdentityTable(FStore.GammaTable);
        FStoreRow = PngSelectStoreRow(FHeader, FStore.BitCount, identity);
        FGamma = FStore.GammaTable;
        // A missing gamma table is replaced by the identity table, so the store-row routines
        // always get a table to index.
        if (!FGamma)
            FGamma = IdentityTable();
        FOffset = PngFilterOffset(FHeader);
        const std::size_t fullRow = PngRowBytes(FHeader, FHeader.Width) + 1;
        // Each block holds at least one full row. With 4000-byte rows, a row is 4001 bytes with
        // its filter byte, and 131,072 / 4001 gives 32 rows per block.
        FBlockSize = fullRow > InflateBlockBytes ? fullRow : InflateBlockBytes;
        FBlock.reset(new std::uint8_t[FBlockSize]);
        // FPrior keeps the last unfiltered row across blocks, because the next Fill overwrites the
        // block buffer.
        FPrior.reset(new std::uint8_t[fullRow]);
        if (FHeader.InterlaceMethod == 0)
            return DecodePass(FHeader.Width, FHeader.Height, {0, 0, 1, 1});
        AllocatePassRow();
        for (int pass = 0; pass < PngAdam7PassCount; ++pass) {
            const TPngAdam7Pass size = PngAdam7PassSize(pass, FHeader.Width, FHeader.Height);
            // Small images leave some Adam7 passes empty; an empty pass has no rows in the data,
            // so it is skipped entirely.
            if (size.Width == 0 || size.Height == 0)
                continue;
            const TPngDecodeResult r = DecodePass(size.Width, size.Height, PngAdam7Origins[pass]);
            if (r != pdrOk)
                return r;
        }
        return pdrOk;
    }

    static const std::uint8_t* IdentityTable() noexcept {
        // The language guarantees that this local static is initialised once, even with concurrent
        // first callers.
        static const auto table = [] {
            std::array<std::uint8_t, 256> t{};
            for (int i = 0; i < 256; ++i)
                t[i] = static_cast<std::uint8_t>(i);
            return t;
        }();
        return table.data();
    }

    void AllocatePassRow() {
        // The pass buffers are value-initialised, so they start zeroed. The alpha row has one byte
        // per image pixel, matching the alpha plane's Width-byte rows.
        FPassImage.reset(new std::uint8_t[FStore.BytesPerRow]());
        if (FAlpha)
            FPassAlpha.reset(new std::uint8_t[FHeader.Width]());
        if (FExtra)
            FPassExtra.reset(new std::uint8_t[FStore.BytesPerRow]());
    }

    [[nodiscard]] TPngDecodeResult DecodePass(std::uint32_t width, std::uint32_t height,
                                              TPngAdam7Origin origin) {
        const std::size_t rowBytes = PngRowBytes(FHeader, width);
        const std::size_t rowLen = rowBytes + 1;
        const std::size_t rowsPerBlock = FBlockSize / rowLen;
        // Every pass starts as if a zero row came before it; the Up, Average and Paeth filters use
        // that row for their first line.
        std::memset(FPrior.get(), 0, rowBytes);
        std::uint32_t row = 0;
        while (row < height) {
            // Asks for whole rows only, never past the pass's last row, so the inflater is not
            // read into the next pass's data.
            const std::size_t want = rowsPerBlock < height - row ? rowsPerBlock : height - row;
            std::size_t produced = 0;
            const TFillResult fill = FInflater.Fill(FBlock.get(), want * rowLen, produced);
            // A trailing partial row is dropped, so that image row stays zero.
            const std::size_t rows = produced / rowLen;
            const std::uint8_t* prior = FPrior.get();
            for (std::size_t i = 0; i < rows; ++i, ++row) {
                std::uint8_t* line = FBlock.get() + i * rowLen;
                PngUnfilterRow(line[0], line + 1, prior, rowBytes, FOffset);
                // Interlaced rows land on every StepY-th image row, starting at origin.Y.
                StoreRow(line + 1, width, origin.Y + row * std::size_t{origin.StepY}, origin);
                // The next row unfilters against this one while it is still in the block.
                prior = line + 1;
            }
            // Rows that arrived before a failure have already been stored.
            if (fill != pfrFilled)
                return FillFailure(fill);
            // Copied out because the next Fill overwrites the block that prior points into.
            std::memcpy(FPrior.get(), prior, rowBytes);
        }
        return pdrOk;
    }

    void StoreRow(const std::uint8_t* src, std::uint32_t width, std::size_t y,
                  TPngAdam7Origin origin) noexcept {
        std::uint8_t* image = FStore.ImageData + y * FStore.BytesPerRow;
        std::uint8_t* alpha = FAlpha ? FAlpha + y * FHeader.Width : nullptr;
        std::uint8_t* extra = FExtra ? FExtra + y * FStore.BytesPerRow : nullptr;
        // A unit horizontal step writes straight into the store; otherwise the row goes to the
        // pass buffers and is then spread into the image row.
        if (origin.StepX == 1) {
            FStoreRow({image, alpha, extra}, src, width, FGamma);
            return;
        }
        FStoreRow({FPassImage.get(), FPassAlpha.get(), FPassExtra.get()}, src, width, FGamma);
        PngScatterPixels(image, FPassImage.get(), width, origin.X, origin.StepX, FStore.BitCount);
        // The alpha plane has one byte per pixel, hence the 8 bits.
        if (alpha)
            PngScatterPixels(alpha, FPassAlpha.get(), width, origin.X, origin.StepX, 8);
        if (extra)
            PngScatterPixels(extra, FPassExtra.get(), width, origin.X, origin.StepX, FStore.BitCount);
    }

    static TPngDecodeResult FillFailure(TFillResult fill) noexcept {
        switch (fill) {
        case pfrEnded:
            return pdrDataEnded;
        case pfrCrcError:
            return pdrCrcError;
        case pfrNotIdat:
            return pdrMissingIdat;
        default:
            // pfrZlibError and any unexpected value both map to a zlib failure.
            return pdrZlibError;
        }
    }

    TInflater FInflater;
    const TPngImageHeader& FHeader;
    const TPngPixelStore& FStore;
    TPngCheckMode FMode;
    std::uint8_t* FAlpha;
    std::uint8_t* FExtra;
    TPngStoreRowProc FStoreRow = nullptr;
    const std::uint8_t* FGamma = nullptr;
    unsigned FOffset = 1;
    std::size_t FBlockSize = 0;
    std::unique_ptr<std::uint8_t[]> FBlock;
    std::unique_ptr<std::uint8_t[]> FPrior;
    std::unique_ptr<std::uint8_t[]> FPassImage;
    std::unique_ptr<std::uint8_t[]> FPassAlpha;
    std::unique_ptr<std::uint8_t[]> FPassExtra;
};

rtl::String ZlibErrorText(const char* description) {
    rtl::String text(PngTextZlibError);
    text += u"\r\n Description: ";
    text += rtl::AsciiToString(description);
    return text;
}

} // namespace

void PngZeroStore(const TPngImageHeader& header, const TPngPixelStore& store) noexcept {
    const std::size_t rows = header.Height;
    if (store.ImageData)
        std::memset(store.ImageData, 0, store.BytesPerRow * rows);
    // The alpha plane has one byte per pixel, so its size is Width times Height rather than
    // BytesPerRow times Height.
    if (store.ImageAlpha)
        std::memset(store.ImageAlpha, 0, std::size_t{header.Width} * rows);
    if (store.ExtraImageData)
        std::memset(store.ExtraImageData, 0, store.BytesPerRow * rows);
}

TPngDecodeResult PngDecodeImageData(TPngIdatReader& reader, const TPngImageHeader& header,
                                    const TPngPixelStore& store, TPngCheckMode mode) {
    if (!PngIsValidHeader(header))
        return pdrInvalidHeader;
    // Both checks come before any allocation or zeroing, so these two results leave the store
    // untouched.
    if (!PngStoreFits(header, store))
        return pdrNoBuffer;
    const TPngStoreLayout layout = PngStoreLayout(header, store.BitCount == 32 ? psd32Bit : psdDefault);
    // The grey ramp is built before decoding, so a grey palette is in place even when the decode
    // then fails.
    if ((header.ColorType == COLOR_GRAYSCALE || header.ColorType == COLOR_GRAYSCALEALPHA) && store.Palette)
        PngFillGreyRamp(store.Palette, layout.PaletteCount, store.GammaTable);

    TPngDecodeResult result = pdrOutOfMemory;
    const char* zlibText = nullptr;
    try {
        TImageDecoder decoder(reader, header, store, layout, mode);
        result = decoder.Run();
        // Prefers the inflater's own description and falls back to zlib's message for the stored
        // code.
        zlibText = decoder.ZlibText() ? decoder.ZlibText() : zError(decoder.ZlibCode());
    } catch (const std::bad_alloc&) {
        // The block and row buffers are allocated inside the decoder, so running out of memory
        // there lands here instead of escaping.
        result = pdrOutOfMemory;
    }
    // A picture that lacks rows is what the lenient image class shows
    // (black, transparent rows); a tool checking files must hear of it.
    if (result == pdrOk || (result == pdrDataEnded && mode == pcmLenient))
        return result;

    // Every result that reaches this point zeroes the store, including lenient CRC and zlib
    // errors, which are then only returned.
    PngZeroStore(header, store);
    if (result == pdrMissingIdat || (result == pdrDataEnded && mode == pcmStrict))
        PngRaiseError<EPNGMissingMultipleIDAT>(PngTextMissingMultipleIdat);
    if (mode == pcmStrict && result == pdrCrcError)
        PngRaiseError<EPngInvalidCRC>(PngTextInvalidCrc);
    if (mode == pcmStrict && result == pdrChecksumMissing)
        PngRaiseError<EPNGZLIBError>(ZlibErrorText("the compressed data ends before its checksum"));
    if (mode == pcmStrict && result == pdrZlibError)
        PngRaiseError<EPNGZLIBError>(ZlibErrorText(zlibText));
    return result;
}

} // namespace skin
