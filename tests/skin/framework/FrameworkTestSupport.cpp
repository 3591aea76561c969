/*
 * Implements the shared test controls. The skin probe owns a skin class and a skin font and
 * publishes both fields as properties. The logging probe records mouse and enter or leave traffic
 * into an optional shared log. The hosted tree sets up a fresh window manager with a panel in a
 * host window, and PumpMessages empties the thread's message queue.
 */
#include "FrameworkTestSupport.h"

#include "platform/vcl/Brush.h"
#include "platform/vcl/HostWindow.h"
#include "platform/vcl/Messages.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/SkinClassDraw.h"

namespace frameworktest {

RTL_IMPLEMENT_CLASS(TSkinProbe)

// clang-format off
RTL_PUBLISHED(TSkinProbe) {
    // Publishing the fields makes them reachable by property name.
    Property(u"AllSkin", &TSkinProbe::FAllSkin);
    Property(u"RdFont", &TSkinProbe::FRdFont);
}
// clang-format on

TSkinProbe::TSkinProbe(rtl::TComponent* owner)
    : TGraphicControl(owner), FAllSkin(new skin::TRdSkinClass(this, nullptr, nullptr)),
      FRdFont(new skin::TRdFont(this, FAllSkin)) {}

// Deleted in reverse order of creation; the font was given FAllSkin when it was built.
TSkinProbe::~TSkinProbe() {
    delete FRdFont;
    delete FAllSkin;
}

RTL_IMPLEMENT_CLASS(TRdProbeGraphic)

TRdProbeGraphic::TRdProbeGraphic(rtl::TComponent* owner, const char* name, std::vector<std::string>* log)
    : TRdGraphicControl(owner), FName(name), FLog(log) {}

// With no log nothing is recorded; entries carry the name as a prefix, such as "a move 3,4".
void TRdProbeGraphic::Note(const std::string& text) {
    if (FLog)
        FLog->push_back(FName + " " + text);
}

// Paints through the canvas, so the GDI alpha hooks decide the alpha.
void TRdProbeGraphic::Paint() {
    // The count rises even when Fill is clNone and nothing is drawn.
    ++PaintCount;
    if (Fill == vcl::clNone)
        return;
    Canvas()->Brush()->SetColor(Fill);
    Canvas()->FillRect(ClientRect());
}

void TRdProbeGraphic::MouseMove(vcl::TShiftState, int x, int y) {
    Note("move " + std::to_string(x) + "," + std::to_string(y));
}

void TRdProbeGraphic::MouseDown(vcl::TMouseButton, vcl::TShiftState, int x, int y) {
    Note("down " + std::to_string(x) + "," + std::to_string(y));
}

bool TRdProbeGraphic::DoMouseWheel(vcl::TShiftState, int, const vcl::TPoint&) {
    Note("wheel");
    return HandleWheel;
}

// Enter and leave are logged before the inherited handling runs.
void TRdProbeGraphic::Dispatch(rtl::TMessage& message) {
    if (message.Msg == vcl::CM_MOUSEENTER)
        Note("enter");
    else if (message.Msg == vcl::CM_MOUSELEAVE)
        Note("leave");
    inherited::Dispatch(message);
}

THostedTree::THostedTree() {
    // Resetting first gives each tree a fresh window manager state.
    win::ResetWindowManager();
    FHost = vcl::testing_host::CreateHostWindow(400, 300);
    FRoot = new vcl::TPanel(nullptr);
    FRoot->SetBounds(0, 0, 200, 100);
    FRoot->SetParentWindow(FHost);
}

THostedTree::~THostedTree() {
    // The panel is freed while its host window still exists.
    FRoot->Free();
    win::DestroyWindow(FHost);
}

// Handles messages without waiting and returns once the queue is empty; messages posted while
// dispatching are handled in the same loop.
void PumpMessages() {
    win::MSG msg{};
    while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&msg);
        win::DispatchMessageW(&msg);
    }
}

} // namespace frameworktest
