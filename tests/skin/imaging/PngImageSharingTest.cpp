// Deferred decoding and shared pixel data between images, across threads;
// blank images and the main thread's scratch-image cache.

#include "platform/vcl/Brush.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImageCanvas.h"
#include "skin/imaging/PngImageData.h"
#include "skin/imaging/PngImageDataList.h"
#include "support/png/PngImageTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace skin {
namespace {

using namespace pngtest;

// A w x h RGB image whose pixel (x, y) is (x + seed, y, x ^ y), so that
// every row differs and late rows can be told from zeros.
TBytes PatternPng(int w, int h, std::uint8_t seed) {
    // raw holds the scanlines given to Idat, each made of one filter-type byte followed by three
    // bytes per pixel, so an 8-pixel row is 1 + 24 = 25 bytes.
    TBytes raw;
    for (int y = 0; y < h; ++y) {
        // Filter type 0 (None) means the sample bytes are taken as they are, so PatternPixel can
        // predict every decoded pixel straight from x, y and seed.
        raw.push_back(0);
        for (int x = 0; x < w; ++x)
            raw.insert(raw.end(), {static_cast<std::uint8_t>(x + seed), static_cast<std::uint8_t>(y),
                                   static_cast<std::uint8_t>(x ^ y)});
    }
    // Bit depth 8 and colour type 2 (truecolour RGB) match the three bytes per pixel written
    // above.
    return TPngBuilder()
        .Ihdr(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 8, 2)
        .Idat(raw)
        .Iend()
        .Bytes();
}

// The uint8_t casts wrap the same way as the bytes written by PatternPng, so for x = 300 and seed
// = 1 the red is 301 mod 256 = 45.
vcl::TColor PatternPixel(int x, int y, std::uint8_t seed) {
    return static_cast<vcl::TColor>(win::RGB(static_cast<std::uint8_t>(x + seed),
                                             static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y)));
}

// Identical byte streams link both headers to one shared data item with a count of 2; nothing is
// decoded until a pixel is read, and that single decode serves both images.
TEST(PngImageSharing, EqualStreamsShareOneItemDecodedOnce) {
    const TBytes bytes = PatternPng(8, 8, 1);
    TPngPtr a = LoadPng(bytes);
    TPngPtr b = LoadPng(bytes);
    TPngImageData* item = a->Header()->ShareImageData;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(b->Header()->ShareImageData, item);
    EXPECT_EQ(item->RefCount, 2);
    // Checked before any pixel access, while the shared item still holds the undecoded stream.
    EXPECT_TRUE(a->Header()->IsDeferred()) << "loading decodes nothing";
    EXPECT_EQ(a->Pixels(7, 7), PatternPixel(7, 7, 1));
    // Reading through a took the stream and decoded it for the shared item, not only for a.
    EXPECT_EQ(item->PngStream, nullptr) << "decoded";
    // b has never been read, yet it gets the very buffer that a's read produced.
    EXPECT_EQ(b->Scanline(0), a->Scanline(0)) << "one buffer for both";
    EXPECT_EQ(b->Pixels(3, 5), PatternPixel(3, 5, 1));
}

// Copy on write: the writer gets private pixels copied from the shared ones, and the reader keeps
// the shared item alone.
TEST(PngImageSharing, WritingUnsharesOnlyTheWriter) {
    const TBytes bytes = PatternPng(8, 8, 2);
    TPngPtr a = LoadPng(bytes);
    TPngPtr b = LoadPng(bytes);
    // This write is the first pixel access on either image, so the shared data has to be made
    // ready before b's copy can be taken.
    b->SetPixels(4, 4, vcl::clWhite);
    EXPECT_EQ(b->Pixels(4, 4), vcl::clWhite);
    EXPECT_EQ(a->Pixels(4, 4), PatternPixel(4, 4, 2));
    EXPECT_NE(a->Scanline(0), b->Scanline(0));
    EXPECT_EQ(b->Pixels(5, 4), PatternPixel(5, 4, 2)) << "the rest was copied";
    EXPECT_FALSE(b->Header()->IsShared());
    // The count falls from 2 to 1 because only b left the item.
    EXPECT_EQ(a->Header()->ShareImageData->RefCount, 1);
}

// The same file is written through both paths, and other files reach other storages, so unsharing
// is checked for each of them.
TEST(PngImageSharing, WritingThroughOneOfTwoEqualFilesLeavesTheOther) {
    struct Row {
        const char* file;
        bool canvas; // draw through the canvas instead of setting a pixel
    };
    const Row rows[] = {{"basn2c08", false}, {"g10n2c08", false}, {"g10n2c08", true},
                        {"basn6a08", true},  {"basn3p04", true},  {"basn0g16", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.file << (row.canvas ? " canvas" : " pixel"));
        const TBytes bytes = ReadFileBytes(PngPath(row.file));
        TPngPtr image = LoadPng(bytes);
        TPngPtr copy = LoadPng(bytes);
        // Reading image first decodes the shared data, so the later write through copy must
        // unshare a decoded buffer rather than an undecoded stream.
        const vcl::TColor before = image->Pixels(1, 1);
        const vcl::TColor corner = image->Pixels(0, 0);
        if (row.canvas) {
            copy->Canvas()->Brush()->SetColor(vcl::clRed);
            // FillRect(0, 0, 3, 3) covers pixels 0..2 in each direction, so both checked pixels,
            // (0, 0) and (1, 1), are inside the filled area.
            copy->Canvas()->FillRect(vcl::Rect(0, 0, 3, 3));
        } else {
            copy->SetPixels(1, 1, vcl::clRed);
        }
        EXPECT_EQ(image->Pixels(1, 1), before);
        EXPECT_EQ(image->Pixels(0, 0), corner);
        // A palette may hold nothing nearer to red.
        EXPECT_TRUE(copy->Header()->ColorType() == 3 || copy->Pixels(1, 1) != before);
    }
}

TEST(PngImageSharing, LowBytesFollowThePixelsTo32BitsWhenACanvasIsMade) {
    const TBytes bytes = ReadFileBytes(PngPath("basn6a16"));
    TPngPtr memory = LoadPng(bytes);
    // memory is never drawn on and serves as the reference for 16-bit low bytes stored three per
    // pixel at 24 bits.
    ASSERT_EQ(memory->Header()->BitCount(), 24);
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "undecoded, sharing its data" : "alone");
        TPngPtr drawn = LoadPng(bytes);
        // In the second pass drawn leaves the shared data before its canvas is made, so both the
        // shared path and the private path convert to 32 bits.
        if (!shared)
            drawn->UniquePng();
        ASSERT_NE(drawn->Canvas()->Handle(), nullptr);
        ASSERT_EQ(drawn->Header()->BitCount(), 32);
        for (auto [x, y] : {std::pair{5, 5}, {31, 31}}) {
            // The low bytes are kept three per pixel at 24 bits and four per pixel at 32 bits, so
            // for x = 5 the offsets are 15 and 20, and only the first three are compared.
            const std::uint8_t* low24 = memory->ExtraScanline(y) + 3 * x;
            const std::uint8_t* low32 = drawn->ExtraScanline(y) + 4 * x;
            EXPECT_EQ(TBytes(low32, low32 + 3), TBytes(low24, low24 + 3)) << x << "," << y;
        }
        // After the canvas conversion, saving and reloading must give back the 24-bit low bytes:
        // 32 pixels × 3 = 96 bytes of row 31.
        TPngPtr back = LoadPng(SavePng(drawn.get()));
        EXPECT_EQ(0, std::memcmp(back->ExtraScanline(31), memory->ExtraScanline(31), 32 * 3));
    }
    // Without image data the store is made with the DC at once.
    TPngPtr empty = LoadPng(TPngBuilder().Ihdr(3, 2, 16, 6).Iend().Bytes());
    ASSERT_NE(empty->Canvas()->Handle(), nullptr);
    // 3 pixels × 4 bytes = 12 at 32 bits, and the low-byte row must be just as long, which the
    // memset below touches in full.
    ASSERT_EQ(empty->BytesPerRow(), 12);
    ASSERT_NE(empty->ExtraScanline(1), nullptr);
    std::memset(empty->ExtraScanline(1), 0x5A, 12); // the whole row is there (ASan)
}

TEST(PngImageSharing, ImageSharingDecodedDataSeesWhatTheDecoderSaw) {
    // A stray PLTE chunk in a grey image: the image that decodes and the one
    // that only shares the result must read the same greys.
    const TBytes bytes = TPngBuilder()
                             .Ihdr(2, 1, 8, 0)
                             .Chunk("PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255})
                             .Idat({0, 1, 2})
                             .Iend()
                             .Bytes();
    TPngPtr decoder = LoadPng(bytes);
    TPngPtr sharer = LoadPng(bytes);
    // IDAT {0, 1, 2} is filter 0 followed by the grey samples 1 and 2, so the results are the
    // greys (1,1,1) and (2,2,2) and never palette entries.
    EXPECT_EQ(decoder->Pixels(1, 0), static_cast<vcl::TColor>(win::RGB(2, 2, 2)));
    EXPECT_EQ(sharer->Pixels(1, 0), static_cast<vcl::TColor>(win::RGB(2, 2, 2)));
    EXPECT_EQ(sharer->Pixels(0, 0), static_cast<vcl::TColor>(win::RGB(1, 1, 1)));
}

// Saving before any pixel is read writes the same IDAT run as the input and leaves the shared
// stream in place for a later decode.
TEST(PngImageSharing, SavingAnUndrawnImageCopiesItsImageData) {
    const TBytes bytes = PatternPng(8, 8, 3);
    TPngPtr image = LoadPng(bytes);
    EXPECT_EQ(IdatRun(SavePng(image.get())), IdatRun(bytes));
    EXPECT_TRUE(image->Header()->IsDeferred());
    EXPECT_EQ(image->Pixels(2, 2), PatternPixel(2, 2, 3)) << "still decodable after saving";
}

// TryUnLink on the only holder takes the item out of the list while the header keeps its decoded
// buffers.
TEST(PngImageSharing, SoleHolderKeepsItsBuffersWhenUnlinking) {
    TPngPtr image = LoadPng(PatternPng(8, 8, 4));
    // Reading a scanline forces the decode first, so there are buffers to keep across the unlink.
    auto* line = image->Scanline(0);
    ASSERT_NE(line, nullptr);
    const int before = TPngImageDataList::Instance().UsedCounter();
    EXPECT_TRUE(TPngImageDataList::Instance().TryUnLink(image->Header()));
    EXPECT_EQ(image->Header()->ShareImageData, nullptr);
    EXPECT_EQ(image->Scanline(0), line);
    EXPECT_EQ(image->Pixels(7, 7), PatternPixel(7, 7, 4));
    // The list's used counter drops by exactly the one item that was unlinked.
    EXPECT_EQ(TPngImageDataList::Instance().UsedCounter(), before - 1);
}

// --- threads

TEST(PngImageSharingThreads, OneThreadDecodesWhileTheOtherWaits) {
    // Drives the shared item's decode handshake by hand: WaitExpand hands out the stream to one
    // caller at a time, and EndExpand ends that turn.
    TPngPtr image = LoadPng(PatternPng(8, 8, 5));
    TPngImageData* item = image->Header()->ShareImageData;
    // A non-null result means this caller holds the stream and must decode it.
    rtl::TMemoryStream* stream = item->WaitExpand();
    ASSERT_NE(stream, nullptr) << "this thread decodes";
    std::atomic<bool> returned{false};
    // otherGot starts as stream, so the null check below proves the other thread really overwrote
    // it.
    rtl::TMemoryStream* otherGot = stream;
    std::thread other([&] {
        otherGot = item->WaitExpand();
        returned = true;
    });
    // Gives the other thread time to reach WaitExpand, where it must still be blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load()) << "waits while the stream is taken";
    // Ending with null leaves no stream behind, so the woken waiter finds nothing left to decode
    // and gets null.
    item->EndExpand(nullptr);
    other.join();
    EXPECT_EQ(otherGot, nullptr) << "nothing left to decode";
    // EndExpand was given null, so the stream taken by this thread is deleted here.
    delete stream;
}

TEST(PngImageSharingThreads, WaiterIsNotStuckWhenTheStreamIsPutBack) {
    // Saving holds the stream the way decoding does and then puts it back.
    TPngPtr image = LoadPng(PatternPng(8, 8, 6));
    TPngImageData* item = image->Header()->ShareImageData;
    rtl::TMemoryStream* held = item->WaitExpand();
    ASSERT_NE(held, nullptr);
    std::atomic<bool> returned{false};
    rtl::TMemoryStream* otherGot = nullptr;
    std::thread other([&] {
        otherGot = item->WaitExpand();
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Putting the same stream back has to wake the waiter and hand the stream over to it.
    item->EndExpand(held);
    // Polls for at most 500 × 2 ms = 1 s instead of joining, so a stuck waiter fails the assertion
    // and does not hang the test.
    for (int i = 0; i < 500 && !returned; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(returned.load()) << "the waiter must take the stream that came back";
    other.join();
    EXPECT_EQ(otherGot, held);
    // Returning the stream again leaves the item undecoded, so the Pixels call below still decodes
    // it.
    item->EndExpand(otherGot);
    EXPECT_EQ(image->Pixels(7, 7), PatternPixel(7, 7, 6));
}

TEST(PngImageSharingThreads, ReadersDuringTheDecodeSeeDecodedPixels) {
    // The pixel buffer is attached before the decode fills it: a reader that
    // comes while the decode runs must wait for it, not read the zeros.
    constexpr int side = 1024;
    for (int round = 0; round < 3; ++round) {
        // Seeds 10, 11 and 12 give each round different bytes.
        const auto seed = static_cast<std::uint8_t>(round + 10);
        const TBytes bytes = PatternPng(side, side, seed);
        TPngPtr a = LoadPng(bytes);
        TPngPtr b = LoadPng(bytes);
        vcl::TColor seen[3]{};
        // The decoder thread's read is meant to start the decode of the item that a and b share.
        std::thread decoder([&] { seen[0] = a->Pixels(side - 1, side - 1); });
        std::thread late([&] {
            // Spins until the buffer pointer is attached, which happens before it is filled, then
            // reads; atomic_ref makes this plain field safe to poll.
            while (!std::atomic_ref(a->Header()->ImageData).load()) {
            }
            seen[1] = a->Pixels(side - 1, side - 1);
        });
        // b shares the item, so this reader reaches the same decode through another header.
        std::thread other([&] { seen[2] = b->Pixels(side - 1, side - 1); });
        decoder.join();
        late.join();
        other.join();
        for (int reader = 0; reader < 3; ++reader)
            EXPECT_EQ(seen[reader], PatternPixel(side - 1, side - 1, seed))
                << "round " << round << ", reader " << reader;
        EXPECT_EQ(a->Scanline(0), b->Scanline(0));
    }
}

// --- blank images and the scratch cache

TEST(PngImageBlank, InvalidParametersAreRefused) {
    struct Row {
        std::uint8_t colorType;
        std::uint8_t bitDepth;
        int cx;
        int cy;
        bool badType; // EPNGInvalidSpec, else EPNGInvalidNewSize
    };
    // badType rows pair a colour type with a depth it does not allow, or use colour type 7; the
    // last two rows give a negative width or height.
    const Row rows[] = {
        {2, 4, 5, 5, true}, {3, 16, 5, 5, true},  {7, 8, 5, 5, true},   {0, 3, 5, 5, true},
        {2, 1, 5, 5, true}, {6, 8, -1, 5, false}, {0, 8, 5, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.colorType) << "/" << int(row.bitDepth));
        TPngPtr image = NewPng();
        if (row.badType)
            ExpectPngError<EPNGInvalidSpec>(
                [&] { image->MakeBlank(row.colorType, row.bitDepth, row.cx, row.cy, false, false); },
                u"The \"Portable Network Graphics\" could not be created because invalid image type "
                u"parameters "
                u"have being provided.");
        else
            ExpectPngError<EPNGInvalidNewSize>(
                [&] { image->MakeBlank(row.colorType, row.bitDepth, row.cx, row.cy, false, false); },
                u"The new size provided for image resizing is invalid.");
        // A refused request leaves the image empty rather than half built.
        EXPECT_TRUE(image->Empty());
    }
}

TEST(PngImageBlank, BlankImagesAreZeroAndSaveable) {
    struct Row {
        std::uint8_t colorType;
        std::uint8_t bitDepth;
        bool needDC;
        const char* chunks;
        std::uint8_t headerDepth;
    };
    // A requested 2-bit depth is stored as 4 bits, palette types add a PLTE chunk, and needDC
    // alone decides whether a DC is allocated.
    const Row rows[] = {
        {0, 2, false, "IHDR IDAT IEND", 4},     {3, 2, false, "IHDR PLTE IDAT IEND", 4},
        {3, 8, true, "IHDR PLTE IDAT IEND", 8}, {2, 16, false, "IHDR IDAT IEND", 16},
        {4, 8, false, "IHDR IDAT IEND", 8},     {6, 8, true, "IHDR IDAT IEND", 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.colorType) << "/" << int(row.bitDepth));
        TPngPtr image = NewPng();
        image->MakeBlank(row.colorType, row.bitDepth, 5, 3, row.needDC, false);
        EXPECT_EQ(ChunkNames(image.get()), row.chunks);
        EXPECT_EQ(image->Header()->BitDepth(), row.headerDepth);
        EXPECT_EQ(image->Canvas()->HandleAllocated(), row.needDC);
        for (int y = 0; y < 3; ++y) {
            const auto* line = static_cast<const std::uint8_t*>(image->Scanline(y));
            EXPECT_TRUE(
                std::all_of(line, line + image->BytesPerRow(), [](std::uint8_t v) { return v == 0; }));
        }
        TPngPtr back = LoadPng(SavePng(image.get()));
        EXPECT_EQ(back->Width(), 5);
        EXPECT_EQ(back->Height(), 3);
        // The far corner must read back the same after a round trip through saving.
        EXPECT_EQ(back->Pixels(4, 2), image->Pixels(4, 2));
    }
}

class PngImageScratch : public testing::Test {
protected:
    // The scratch cache is emptied before and after each test, so no test sees images cached by
    // another.
    void SetUp() override { TPngImage::FreeScratchCache(); }
    void TearDown() override { TPngImage::FreeScratchCache(); }

    // The fixture's scratch request: colour type 6, depth 8, with the flag arguments fixed so that
    // the results come from the cache.
    static TPngImage* Borrow(int cx, int cy) {
        return TPngImage::CreateBlank(6, 8, cx, cy, true, true, false);
    }
};

TEST_F(PngImageScratch, CachedImagesAreLargerAndReused) {
    TPngImage* first = Borrow(10, 10);
    // The expected sizes fit n + 100 for small requests and n × 4 / 3 for large ones: 10 → 110, 50
    // → 150, 600 × 300 → 800 × 400, and 2000 → 2666 below.
    EXPECT_EQ(first->Width(), 110);
    EXPECT_EQ(first->Height(), 110);
    EXPECT_EQ(first->RefCount(), 2) << "the cache and the borrower";
    TPngImage* second = Borrow(50, 50);
    EXPECT_NE(second, first) << "the first is still lent out";
    EXPECT_EQ(second->Width(), 150);
    TPngImage* big = Borrow(600, 300);
    EXPECT_EQ(big->Width(), 800);
    EXPECT_EQ(big->Height(), 400);
    // These settings are changed so that the test can see them reset when the image is lent again.
    first->SetAlphaBlendValue(10);
    first->SetDataInt(5);
    first->SetFilters({pfPaeth});
    first->Free();
    second->Free();
    big->Free();
    EXPECT_EQ(first->RefCount(), 1) << "back in the cache";
    // 100×100 fits inside the 110×110 image now back in the cache, so that image is reused.
    TPngImage* again = Borrow(100, 100);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->AlphaBlendValue(), 255) << "reset when lent again";
    EXPECT_EQ(again->DataInt(), 0);
    EXPECT_EQ(again->Filters(), TFilters{pfSub});
    EXPECT_FALSE(again->AllowShareSelf);
    again->Free();
    // A request with colour type 2 is not answered by the cached RGBA image.
    TPngImage* other = TPngImage::CreateBlank(2, 8, 10, 10, false, true, false);
    EXPECT_NE(other, first) << "another colour type";
    other->Free();
}

TEST_F(PngImageScratch, FullCacheEvictsTheSmallestImage) {
    struct Row {
        const char* name;
        bool lentOut; // the eight are still held when the ninth comes
    };
    // Eight borrows fill the cache; the ninth request, of another colour type, must evict the
    // smallest entry whether or not the eight are still lent out.
    for (const Row row : {Row{"idle", false}, Row{"all lent out", true}}) {
        SCOPED_TRACE(row.name);
        TPngImage::FreeScratchCache();
        std::vector<TPngImage*> images;
        std::vector<int> widths;
        for (int i = 0; i < 8; ++i) {
            images.push_back(Borrow(10 + 100 * i, 10));
            widths.push_back(images.back()->Width());
        }
        if (!row.lentOut)
            for (TPngImage* image : images)
                image->Free();
        // Another colour type, so that it never answers the requests below.
        TPngImage* ninth = TPngImage::CreateBlank(2, 8, 2000, 10, true, true, false);
        EXPECT_EQ(ninth->Width(), 2666);
        if (row.lentOut) {
            // Eviction dropped only the cache's reference, so the borrower can still write to and
            // read its image.
            EXPECT_EQ(images[0]->RefCount(), 1) << "only its borrower holds it now";
            images[0]->SetPixels(1, 1, vcl::clRed);
            EXPECT_EQ(images[0]->Pixels(1, 1) & 0xFFFFFF, vcl::clRed);
            for (TPngImage* image : images)
                image->Free();
        }
        ninth->Free();
        // Image 0 is the one evicted; every other image must still be cached.
        for (int i = 1; i < 8; ++i) {
            // The first fitting slot for exactly this width is image i's.
            TPngImage* again = Borrow(widths[i], 10);
            EXPECT_EQ(again, images[i]) << "image " << i << " survived";
            again->Free();
        }
    }
}

TEST_F(PngImageScratch, OtherThreadsNeverTouchTheCache) {
    TPngImage* fromThread = nullptr;
    // The thread is joined at once, so its blank is created on a thread other than the main one.
    std::thread([&] { fromThread = TPngImage::CreateBlank(6, 8, 10, 10, false, true, false); }).join();
    ASSERT_NE(fromThread, nullptr);
    EXPECT_EQ(fromThread->Width(), 10) << "exactly the size asked";
    EXPECT_EQ(fromThread->RefCount(), 1);
    TPngImage* mine = Borrow(10, 10);
    EXPECT_NE(mine, fromThread);
    mine->Free();
    fromThread->Free();
}

TEST_F(PngImageScratch, BorrowersDCStateIsRestoredOnReturn) {
    TPngImage* image = Borrow(10, 10);
    // Handle() would select the canvas's own objects after the state was saved.
    const win::HDC dc = image->Canvas()->HandleValue();
    ASSERT_NE(dc, nullptr);
    const win::HGDIOBJ fontBefore = win::GetCurrentObject(dc, win::OBJ_FONT);
    win::LOGFONTW lf{};
    lf.lfHeight = -30;
    const win::HFONT font = win::CreateFontIndirectW(&lf);
    // SelectObject's return value is dropped because the check relies on Free restoring fontBefore
    // itself.
    win::SelectObject(dc, font);
    image->Free();
    EXPECT_EQ(win::GetCurrentObject(dc, win::OBJ_FONT), fontBefore);
    // The font is deleted only after Free has deselected it, since GDI does not delete an object
    // still selected into a DC.
    win::DeleteObject(font);
}

} // namespace
} // namespace skin
