/*
 * Builds the control tree that the golden picture records, and reads or writes that picture. The
 * constructor parents a root panel to the host window and hangs two panels, two shapes and a paint
 * box under it. The paint box's OnPaint goes to the TCross object, which the tree owns so the
 * handler lives as long as the box. Update flushes pending paints in this order: the host window,
 * then the root's windowed children, then the root itself. A caller then reads the screen.
 */
#include "platform/vcl/ControlTreeFixture.h"

#include "pam/Pam.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/PaintBox.h"
#include "platform/vcl/Pen.h"
#include "platform/vcl/Shape.h"
#include "platform/win/user/WinUser.h"

namespace vcl::testtree {

class TControlTree::TCross : public rtl::TObject {
public:
    // GDI's LineTo leaves out its end point, so the first stroke covers (0,0) to (29,29) and the
    // second covers (29,0) to (0,29), a cross that exactly fills the 30 x 30 box.
    void Paint(rtl::TObject* sender) {
        TCanvas* canvas = static_cast<TPaintBox*>(sender)->Canvas();
        canvas->Pen()->SetColor(clNavy);
        canvas->MoveTo(0, 0);
        canvas->LineTo(30, 30);
        canvas->MoveTo(29, 0);
        canvas->LineTo(-1, 30);
    }
};

TControlTree::TControlTree(win::HWND host) : FCross(std::make_unique<TCross>()) {
    // The root has no owner and the destructor frees it; every other control is owned by the root
    // or by side, so that single Free releases the whole tree.
    FRoot = new TPanel(nullptr);
    FRoot->SetBounds(0, 0, TreeWidth, TreeHeight);
    FRoot->SetBevelOuter(bvLowered);
    FRoot->SetParentWindow(host);

    auto* top = new TPanel(FRoot);
    top->SetParent(FRoot);
    top->SetHeight(30);
    top->SetAlign(alTop);
    top->SetParentBackground(false);
    top->SetColor(clTeal);

    auto* side = new TPanel(FRoot);
    side->SetParent(FRoot);
    side->SetWidth(60);
    side->SetAlign(alLeft);
    side->SetBevelInner(bvLowered);
    side->SetBevelWidth(2);

    // A shape whose one-pixel pen lies inside its bounds, and a thick one.
    auto* frame = new TShape(FRoot);
    frame->SetParent(FRoot);
    frame->SetBounds(80, 45, 60, 40);
    frame->Brush()->SetColor(clYellow);
    auto* circle = new TShape(side);
    circle->SetParent(side);
    circle->SetBounds(8, 20, 40, 30);
    circle->SetShape(stCircle);
    circle->Pen()->SetWidth(3);
    circle->Pen()->SetColor(clMaroon);

    auto* box = new TPaintBox(FRoot);
    box->SetParent(FRoot);
    box->SetBounds(160, 60, 30, 30);
    box->OnPaint = rtl::TNotifyEvent(FCross.get(), &TCross::Paint);
}

TControlTree::~TControlTree() {
    FRoot->Free();
}

void TControlTree::Update() {
    if (win::HWND host = win::GetParent(FRoot->Handle()))
        win::UpdateWindow(host);
    for (int i = 0; i < FRoot->ControlCount(); ++i)
        if (auto* windowed = rtl::ObjectCast<TWinControl>(FRoot->Controls(i)))
            win::UpdateWindow(windowed->Handle());
    win::UpdateWindow(FRoot->Handle());
}

std::string GoldenPath() {
    return std::string(LUMORA_SOURCE_DIR) + "/tests/platform/vcl/golden/ControlTree.pam";
}

bool WriteGolden(const std::vector<std::uint32_t>& pixels) {
    return pam::WriteArgbPamFile(GoldenPath(), TreeWidth, TreeHeight, true, pixels);
}

// Empty when the reference is missing, unreadable or of another size.
std::vector<std::uint32_t> ReadGolden() {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    if (!pam::ReadArgbPamFile(GoldenPath(), width, height, pixels) || width != TreeWidth ||
        height != TreeHeight)
        return {};
    return pixels;
}

} // namespace vcl::testtree
