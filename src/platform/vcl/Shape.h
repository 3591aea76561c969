#pragma once

// TShape: a rectangle, square, rounded rectangle or square, ellipse or
// circle drawn with its own pen and brush. The outline lies inside the
// control: half the pen width in from each edge (the class library's rule,
// which the main window's one-pixel border relies on).

#include "platform/vcl/GraphicControl.h"

namespace vcl {

class TPen;
class TBrush;

RTL_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)

class TShape : public TGraphicControl {
    RTL_CLASS(TShape, TGraphicControl)
public:
    explicit TShape(rtl::TComponent* owner);
    ~TShape() override;

    [[nodiscard]] TPen* Pen() const noexcept { return FPen; }
    void SetPen(TPen* value);
    [[nodiscard]] TBrush* Brush() const noexcept { return FBrush; }
    void SetBrush(TBrush* value);
    [[nodiscard]] TShapeType Shape() const noexcept { return FShape; }
    void SetShape(TShapeType value);

protected:
    void Paint() override;

private:
    void StyleChanged(rtl::TObject* sender);

    TPen* FPen;
    TBrush* FBrush;
    TShapeType FShape = stRectangle;
};

} // namespace vcl
