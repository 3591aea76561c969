/*
 * Fills a rectangle with a two-colour linear gradient through GDI GradientFill, turning each
 * colour into the 16-bit vertex channels the call expects.
 */
#include "platform/vcl/GraphUtil.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/win/gdi/Gdi.h"

namespace vcl {

namespace {

win::TRIVERTEX Vertex(int x, int y, TColor color) {
    const auto rgb = static_cast<std::uint32_t>(ColorToRGB(color));
    // Each 8-bit channel moves to the high byte of its 16-bit channel, so red 0xFF becomes 0xFF00;
    // alpha stays 0.
    return {x,
            y,
            static_cast<win::COLOR16>((rgb & 0xFF) << 8),
            static_cast<win::COLOR16>(rgb & 0xFF00),
            static_cast<win::COLOR16>((rgb >> 8) & 0xFF00),
            0};
}

} // namespace

void GradientFillCanvas(TCanvas* canvas, TColor startColor, TColor endColor, const TRect& rect,
                        TGradientDirection direction) {
    if (!canvas)
        return;
    win::TRIVERTEX vertices[2] = {Vertex(rect.left, rect.top, startColor),
                                  Vertex(rect.right, rect.bottom, endColor)};
    win::GRADIENT_RECT mesh{0, 1};
    // The handle is made valid first, and Changing and Changed bracket the fill so the canvas's
    // change events surround it.
    canvas->RequiredState({csHandleValid});
    canvas->Changing();
    win::GradientFill(canvas->Handle(), vertices, 2, &mesh, 1,
                      direction == gdHorizontal ? win::GRADIENT_FILL_RECT_H : win::GRADIENT_FILL_RECT_V);
    canvas->Changed();
}

} // namespace vcl
