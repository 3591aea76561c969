// The page control: its table of operations, the order in which a switch
// shows and hides pages, and a form read from its text.

#include "skin/controls/RdPageNote.h"

#include "platform/rtl/ComponentStreaming.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/StringStream.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/HostWindow.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/ScrollingWinControl.h"
#include "platform/win/user/UserTesting.h"
#include "skin/controls/RdFormWndList.h"
#include "skin/controls/RdPageTab.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;

namespace {

// A form stand-in whose published fields receive the streamed pages.
class TPageSheet : public vcl::TScrollingWinControl {
    // The class macro and the published block below let the stream reader create TPageSheet by
    // name and set its three fields from objects of the same names.
    RTL_CLASS(TPageSheet, vcl::TScrollingWinControl)
public:
    using vcl::TScrollingWinControl::TScrollingWinControl;
    TRdPageNote* pageNote_Main = nullptr;
    TRdPageTab* tab_Loading = nullptr;
    TRdPageTab* tab_Error = nullptr;

protected:
    // The sheet reports itself as a top-level form, so it can be the root that a form's text is
    // read into.
    [[nodiscard]] bool IsTopLevelForm() const override { return true; }
};
RTL_IMPLEMENT_CLASS(TPageSheet)
RTL_PUBLISHED(TPageSheet) {
    // Each field name must match an object name in the streamed text, or that field stays null.
    Field(u"pageNote_Main", &TPageSheet::pageNote_Main);
    Field(u"tab_Loading", &TPageSheet::tab_Loading);
    Field(u"tab_Error", &TPageSheet::tab_Error);
}

class TPageNoteTest : public ::testing::Test {
protected:
    // The window manager is reset so that every test starts with no windows left over; the note
    // gets a real host window as its parent.
    void SetUp() override {
        win::ResetWindowManager();
        Host = vcl::testing_host::CreateHostWindow(400, 300);
        Note = new TRdPageNote(nullptr);
        Note->SetBounds(0, 0, 200, 100);
        Note->SetParentWindow(Host);
    }
    void TearDown() override {
        // The note is freed while its host window still exists; only then is the host destroyed.
        Note->Free();
        win::DestroyWindow(Host);
    }

    // Each page is owned by the note and uses its name both as component name and as tab name,
    // which is what Pages() prints.
    TRdPageTab* AddPage(const char16_t* name) {
        auto* page = new TRdPageTab(Note);
        page->SetName(name);
        page->SetTabName(name);
        page->SetParent(Note);
        return page;
    }

    // The names of the pages in list order, the visible ones marked "*".
    std::string Pages() const {
        std::string text;
        for (int i = 0; i < Note->TabCount(); ++i) {
            TRdPageTab* page = Note->Pages(i);
            text +=
                (text.empty() ? "" : " ") + rtl::StringToUtf8(page->Name()) + (page->Visible() ? "*" : "");
        }
        return text;
    }

    win::HWND Host = nullptr;
    TRdPageNote* Note = nullptr;
};

} // namespace

TEST_F(TPageNoteTest, TableOfOperations) {
    TRdPageTab* first = AddPage(u"First");
    // A new page starts hidden, and with no page chosen the tab index is -1.
    EXPECT_EQ(Pages(), "First") << "a page joins hidden";
    EXPECT_EQ(Note->TabIndex(), -1);
    Note->SetTabIndex(0);
    AddPage(u"Second");
    EXPECT_EQ(Pages(), "First* Second");
    AddPage(u"Third");
    // Third goes right after the active First, which pushes Second to index 2.
    EXPECT_EQ(Pages(), "First* Third Second") << "a page joins after the active one";
    EXPECT_EQ(first->Index(), 0);

    // The rows run in order on shared pages, so each row starts from the state the row before
    // left.
    const struct {
        const char* name;
        std::function<void()> operation;
        std::string pages;
        int tabIndex;
    } rows[] = {
        {"TabIndex 2", [&] { Note->SetTabIndex(2); }, "First Third Second*", 2},
        {"TabIndex the page count", [&] { Note->SetTabIndex(3); }, "First Third Second", -1},
        {"NameIndex", [&] { Note->SetNameIndex(u"Third"); }, "First Third* Second", 1},
        {"NameIndex of no page changes nothing", [&] { Note->SetNameIndex(u"None"); }, "First Third* Second",
         1},
        {"TabIndex -5", [&] { Note->SetTabIndex(-5); }, "First Third Second", -1},
        {"ActivePage", [&] { Note->SetActivePage(first); }, "First* Third Second", 0},
        {"ActivePage again", [&] { Note->SetActivePage(first); }, "First* Third Second", 0},
        {"SetZOrder to the top moves a page last", [&] { first->SetZOrder(true); }, "Third Second First*", 2},
        {"SetZOrder to the bottom moves it first", [&] { first->SetZOrder(false); }, "First* Third Second",
         0},
    };
    // Each operation is followed by a check of both the shown page and the tab index, which must
    // agree.
    for (const auto& row : rows) {
        row.operation();
        EXPECT_EQ(Pages(), row.pages) << row.name;
        EXPECT_EQ(Note->TabIndex(), row.tabIndex) << row.name;
    }
    EXPECT_EQ(Note->NameIndex(), u"First");
}

// Removing a page must keep a sensible active page: the next one when the active page goes, the
// first when the last active page goes, and the same page otherwise.
TEST_F(TPageNoteTest, RemovingPages) {
    const struct {
        const char* name;
        int active;
        int removed;
        std::string pages;
    } rows[] = {
        {"the active page: the next takes its place", 1, 1, "A C* D"},
        {"the last and active page: the first", 3, 3, "A* B C"},
        {"a page before the active one keeps the active one", 3, 1, "A C D*"},
        {"a page after the active one", 0, 2, "A* B D"},
    };
    for (const auto& row : rows) {
        // The pages of the row before are freed, so each row starts from an empty note.
        while (Note->TabCount() > 0)
            Note->Pages(0)->Free();
        // A becomes active first, and each later page joins right after it, so adding D, C and B
        // in that order gives A B C D.
        TRdPageTab* pages[] = {AddPage(u"A"), nullptr, nullptr, nullptr};
        Note->SetTabIndex(0);
        pages[3] = AddPage(u"D");
        pages[2] = AddPage(u"C");
        pages[1] = AddPage(u"B");
        ASSERT_EQ(Pages(), "A* B C D");
        Note->SetTabIndex(row.active);
        // Removing page 1 while page 3 is active leaves D active, though its index drops from 3 to
        // 2.
        pages[row.removed]->Free();
        EXPECT_EQ(Pages(), row.pages) << row.name;
    }
    // Taken away by setting its page control to none.
    TRdPageTab* a = Note->Pages(0);
    // Taking the owner away detaches the page: it has no page control, no index, and the note no
    // longer lists it.
    a->SetOwner(nullptr);
    EXPECT_EQ(a->PageNote(), nullptr);
    EXPECT_EQ(a->Index(), -1);
    EXPECT_EQ(Note->IndexOfPage(a), -1);
}

// A switch shows the new page before it hides the old one, so no frame is
// painted without a page.
TEST_F(TPageNoteTest, ASwitchShowsTheNewPageFirst) {
    // The recorder logs each visibility change of its page and then passes the message on, so the
    // page still handles it.
    struct TRecorder : rtl::TObject {
        std::vector<std::string>* Log = nullptr;
        TRdPageTab* Page = nullptr;
        void HookOf(rtl::TMessage& message) {
            if (message.Msg == vcl::CM_VISIBLECHANGED)
                Log->push_back(rtl::StringToUtf8(Page->Name()) + (message.WParam ? " shown" : " hidden"));
            TRdFormWndList::Find(Page)->CallNextHook(message);
        }
    };
    TRdPageTab* one = AddPage(u"One");
    Note->SetTabIndex(0);
    TRdPageTab* two = AddPage(u"Two");
    std::vector<std::string> log;
    TRecorder first, second;
    first.Page = one;
    first.Log = &log;
    second.Page = two;
    second.Log = &log;
    // The hooks are added only after One is shown, so the log holds nothing but the switch.
    TRdFormWndList::Obtain(one)->AddHook(vcl::TWndMethod(&first, &TRecorder::HookOf));
    TRdFormWndList::Obtain(two)->AddHook(vcl::TWndMethod(&second, &TRecorder::HookOf));
    Note->SetTabIndex(1);
    EXPECT_EQ(Pages(), "One Two*");
    // Two is shown before One is hidden, so no frame is painted without a page.
    EXPECT_EQ(log, (std::vector<std::string>{"Two shown", "One hidden"}));
}

TEST_F(TPageNoteTest, AFormReadFromItsTextShowsTheStreamedActivePage) {
    // Both classes are registered so the reader can create the objects by their class names.
    rtl::RegisterClass(TRdPageNote::StaticClass());
    rtl::RegisterClass(TPageSheet::StaticClass());
    // tab_Error comes first in the text, but ActivePage names tab_Loading, which appears later;
    // the loaded note must show tab_Loading.
    const std::string text = "object Sheet: TPageSheet\n"
                             "  Width = 300\n  Height = 200\n"
                             "  object pageNote_Main: TRdPageNote\n"
                             "    Width = 200\n    Height = 100\n"
                             "    ActivePage = tab_Loading\n"
                             "    object tab_Error: TRdPageTab\n"
                             "      Width = 200\n      Height = 100\n      Owner = pageNote_Main\n"
                             "    end\n"
                             "    object tab_Loading: TRdPageTab\n"
                             "      Width = 200\n      Height = 100\n      Owner = pageNote_Main\n"
                             "    end\n"
                             "  end\n"
                             "end\n";
    rtl::TStringStream input(rtl::Utf8ToString(text));
    rtl::TMemoryStream binary;
    // The text form is turned into the binary form, and the stream is rewound before ReadComponent
    // reads it.
    rtl::ObjectTextToBinary(&input, &binary);
    binary.SetPosition(0);
    auto* sheet = new TPageSheet(nullptr);
    sheet->SetParentWindow(Host);
    rtl::ReadComponent(&binary, sheet);
    ASSERT_NE(sheet->pageNote_Main, nullptr);
    EXPECT_EQ(sheet->pageNote_Main->TabCount(), 2);
    EXPECT_EQ(sheet->pageNote_Main->ActivePage(), sheet->tab_Loading);
    EXPECT_TRUE(sheet->tab_Loading->Visible());
    EXPECT_FALSE(sheet->tab_Error->Visible());
    // Written again: other children first, then the pages in list order.
    std::vector<std::string> order;
    // With the sheet as root, the pages come back in list order, which here is the order of the
    // text.
    sheet->pageNote_Main->GetChildren(
        [&](rtl::TComponent* child) { order.push_back(rtl::StringToUtf8(child->Name())); }, sheet);
    EXPECT_EQ(order, (std::vector<std::string>{"tab_Error", "tab_Loading"}));
    sheet->Free();
}

// The page is created without an owner and then given the note as owner; freeing the note clears
// the link but leaves the page to be freed on its own.
TEST_F(TPageNoteTest, FreeingThePageControlClearsThePagesLinks) {
    auto* other = new TRdPageNote(nullptr);
    auto* page = new TRdPageTab(nullptr);
    page->SetOwner(other);
    EXPECT_EQ(page->PageNote(), other);
    other->Free();
    EXPECT_EQ(page->PageNote(), nullptr);
    page->Free();
}
