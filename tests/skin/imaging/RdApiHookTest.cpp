#include "skin/imaging/RdApiHook.h"

#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Module.h"

#include <gtest/gtest.h>

using namespace skin;

namespace {

int FillRectCalls = 0;
int CountingFillRect(win::HDC, const win::RECT*, win::HBRUSH) {
    ++FillRectCalls;
    return 7;
}

win::DWORD FixedSysColor(int) {
    return 0x00123456;
}

class RdApiHookTest : public ::testing::Test {
protected:
    // Every test starts from the exports (the imaging unit's hooks are
    // taken out) and leaves the program's entries as it found them.
    void SetUp() override {
        FillRectCalls = 0;
        FFillRect = win::FillRect.Exchange(nullptr);
        FGetSysColor = win::GetSysColor.Exchange(nullptr);
    }
    void TearDown() override {
        win::FillRect.Exchange(FFillRect);
        win::GetSysColor.Exchange(FGetSysColor);
    }

private:
    win::ImportProc FFillRect = nullptr;
    win::ImportProc FGetSysColor = nullptr;
};

} // namespace

TEST_F(RdApiHookTest, PatchesNamesWithoutCaseAndSavesTheReplacedEntry) {
    const char* names[] = {"fillrect"};
    const win::ImportProc procs[] = {reinterpret_cast<win::ImportProc>(&CountingFillRect)};
    win::ImportProc saved = nullptr;
    win::ImportProc* slots[] = {&saved};
    EXPECT_EQ(RdApiHook(RdApiHookVclModule, "USER32.DLL", names, procs, slots), 1);
    EXPECT_EQ(saved, reinterpret_cast<win::ImportProc>(&win::direct::FillRect));
    EXPECT_EQ(win::FillRect(nullptr, nullptr, nullptr), 7);
    EXPECT_EQ(FillRectCalls, 1);

    // A filled save slot means patched already: the original stays saved.
    const win::ImportProc again[] = {reinterpret_cast<win::ImportProc>(&FixedSysColor)};
    EXPECT_EQ(RdApiHook(RdApiHookVclModule, "user32.dll", names, again, slots), 0);
    EXPECT_EQ(win::FillRect(nullptr, nullptr, nullptr), 7);

    // Putting the saved entry back, without save slots.
    const win::ImportProc restore[] = {saved};
    EXPECT_EQ(RdApiHook(0, "user32.dll", names, restore, {}), 1);
    EXPECT_EQ(win::FillRect.Current(), win::FillRect.Direct());
}

TEST_F(RdApiHookTest, CountsOnlyWhatItPatches) {
    win::ImportProc saved[3] = {};
    win::ImportProc* slots[] = {&saved[0], &saved[1], &saved[2]};
    const char* names[] = {"GetSysColor", "NoSuchFunction", "FillRect"};
    const win::ImportProc procs[] = {reinterpret_cast<win::ImportProc>(&FixedSysColor),
                                     reinterpret_cast<win::ImportProc>(&FixedSysColor), nullptr};
    // The name not imported and the skipped name change nothing.
    EXPECT_EQ(RdApiHook(RdApiHookAllModules, "user32.dll", names, procs, slots), 1);
    EXPECT_NE(saved[0], nullptr);
    EXPECT_EQ(saved[1], nullptr);
    EXPECT_EQ(saved[2], nullptr);
    EXPECT_EQ(win::GetSysColor(0), 0x00123456u);
    EXPECT_EQ(win::FillRect.Current(), win::FillRect.Direct());

    const char* missing[] = {"NoSuchFunction"};
    const win::ImportProc missingProc[] = {reinterpret_cast<win::ImportProc>(&FixedSysColor)};
    EXPECT_EQ(RdApiHook(RdApiHookVclModule, "user32.dll", missing, missingProc, {}), 0);
    // The right name under the wrong DLL is not an import of that DLL.
    const char* fill[] = {"FillRect"};
    EXPECT_EQ(RdApiHook(RdApiHookVclModule, "gdi32.dll", fill, missingProc, {}), 0);
}

TEST_F(RdApiHookTest, ModulesWithoutAnImportTableAnswerMinusOne) {
    const char* names[] = {"FillRect"};
    const win::ImportProc procs[] = {reinterpret_cast<win::ImportProc>(&CountingFillRect)};
    // There is no class-library package to patch.
    EXPECT_EQ(RdApiHook(RdApiHookVclPackageOnly, "user32.dll", names, procs, {}), -1);
    EXPECT_EQ(RdApiHook(reinterpret_cast<win::INT_PTR>(win::GetModuleHandleW(u"kernel32.dll")), "user32.dll",
                        names, procs, {}),
              -1);
    EXPECT_EQ(win::FillRect.Current(), win::FillRect.Direct());
    // The program's own handle is this module.
    EXPECT_EQ(RdApiHook(reinterpret_cast<win::INT_PTR>(win::GetModuleHandleW(nullptr)), "user32.dll", names,
                        procs, {}),
              1);
}

TEST_F(RdApiHookTest, TypedListsSaveTypedEntries) {
    TSavedApi<decltype(win::direct::FillRect)> saved;
    TApiHookList list;
    list.Add(win::FillRect, &CountingFillRect, &saved);
    EXPECT_EQ(list.Hook(RdApiHookVclModule, "user32.dll"), 1);
    win::RECT r{0, 0, 1, 1};
    EXPECT_EQ(win::FillRect(nullptr, &r, nullptr), 7);
    // The saved entry is the export, which refuses a null DC.
    EXPECT_EQ(saved(nullptr, &r, nullptr), 0);
}

TEST(FindDllFromIAT, AnswersForTheProgramsImports) {
    EXPECT_TRUE(FindDllFromIAT(nullptr, "GDI32.DLL"));
    EXPECT_TRUE(FindDllFromIAT(win::GetModuleHandleW(nullptr), "msimg32.dll"));
    EXPECT_FALSE(FindDllFromIAT(nullptr, VclPackageName()));
    EXPECT_FALSE(FindDllFromIAT(win::GetModuleHandleW(u"kernel32.dll"), "gdi32.dll"));
}
