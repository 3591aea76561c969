// The program's drawing calls go through named import entries that can be
// replaced and restored; the exports stay reachable.

#include "GdiTestSupport.h"

using namespace gdi_test;

namespace {

// Holds the entry that Patch replaced, so the counting replacement can forward to it; it must be
// set before the patched call runs.
BOOL (*savedBitBlt)(HDC, int, int, int, int, HDC, int, int, DWORD) = nullptr;
int replacementCalls = 0;

// Counts the call, then forwards to the saved entry so the copy still happens.
BOOL CountingBitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    ++replacementCalls;
    return savedBitBlt(dest, x, y, w, h, src, sx, sy, rop);
}

} // namespace

TEST(TImportTable, EntriesArePatchedByNameAndRestored) {
    TImportTable& table = TImportTable::Program();
    ASSERT_NE(table.Find("GDI32.DLL", "BitBlt"), nullptr);
    // The loader's rule: neither DLL nor function names depend on case.
    EXPECT_EQ(table.Find("gdi32.dll", "bitblt"), table.Find("GDI32.DLL", "BitBlt"));
    EXPECT_EQ(FindExport("Gdi32.Dll", "BITBLT"), reinterpret_cast<ImportProc>(&direct::BitBlt));
    EXPECT_EQ(table.Find("gdi32.dll", "BitBl"), nullptr) << "a prefix is not the name";
    EXPECT_EQ(table.Find("gdi32.dll", "NoSuchFunction"), nullptr);
    EXPECT_EQ(table.Find("user32.dll", "BitBlt"), nullptr);
    EXPECT_TRUE(table.ImportsFrom("comctl32.dll"));
    EXPECT_EQ(FindExport("gdi32.dll", "BitBlt"), reinterpret_cast<ImportProc>(&direct::BitBlt));
    EXPECT_EQ(FindExport("user32.dll", "DrawEdge"), reinterpret_cast<ImportProc>(&direct::DrawEdge));

    ImportProc saved = nullptr;
    // Patch hands back the entry it replaced through the last argument, here the export itself.
    ASSERT_TRUE(table.Patch("gdi32.dll", "BitBlt", reinterpret_cast<ImportProc>(&CountingBitBlt), &saved));
    savedBitBlt = reinterpret_cast<decltype(savedBitBlt)>(saved);
    EXPECT_EQ(saved, reinterpret_cast<ImportProc>(&direct::BitBlt));
    // An unknown function name makes Patch fail.
    EXPECT_FALSE(table.Patch("gdi32.dll", "NoSuchFunction", saved, nullptr));

    Canvas a(2, 2);
    Canvas b(2, 2);
    b.Fill(0x12345678);
    // Reset right before the call so the count covers only it.
    replacementCalls = 0;
    EXPECT_TRUE(BitBlt(a.dc, 0, 0, 2, 2, b.dc, 0, 0, SRCCOPY)); // the program's call
    EXPECT_EQ(replacementCalls, 1);
    EXPECT_EQ(a.At(1, 1), 0x12345678u);
    // Calling the export through direct bypasses the import entry, so the count stays at 1.
    EXPECT_TRUE(direct::BitBlt(a.dc, 0, 0, 2, 2, b.dc, 0, 0, SRCCOPY)); // the export
    EXPECT_EQ(replacementCalls, 1);

    ImportProc replaced = nullptr;
    // Restoring with the saved entry, under differently cased names, hands back the replacement;
    // without this the program's later BitBlt calls would keep going through CountingBitBlt.
    ASSERT_TRUE(table.Patch("GDI32.DLL", "bitBLT", saved, &replaced));
    EXPECT_EQ(replaced, reinterpret_cast<ImportProc>(&CountingBitBlt));
    EXPECT_TRUE(BitBlt(a.dc, 0, 0, 2, 2, b.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(replacementCalls, 1);
}
