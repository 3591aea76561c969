/*
 * Works out where a skinned hint window and its arrow go. CalcHintPlacement runs a one-shot
 * TPlacer that copies the input into working fields. A default hint simply takes its given
 * position. A skinned hint picks a quadrant code from the control's centre, applies the up/down
 * preference, sizes the arrow, lays out, flips sides that leave the bounds, and lets OnCalcPos
 * adjust the control rectangle, mode and code before a final layout. Clamping runs last. Codes 1
 * to 4 name quadrants, and a negative code stands for centred placement while it is passed to the
 * handler.
 */
#include "skin/controls/HintPlacement.h"

#include <algorithm>
#include <cstdlib>

namespace skin {

namespace {

// Integer division here is the design's "div": it truncates toward zero,
// also for negative differences, as C++ division does.

bool HasPicture(const vcl::TPoint& size) {
    // A picture counts only when both sides are positive; a 0x12 picture is none.
    return size.x > 0 && size.y > 0;
}

// Codes 1 and 2 lie below (vertical) or take the first picture; the side
// flips pair codes 1-3 and 2-4 (vertical) or 1-2 and 3-4 (horizontal).
int Above(int code) {
    // Each helper moves only the codes on the side it leaves, so Above(2) is 4 and Above(4) stays
    // 4. Applying one twice changes nothing, and negative codes pass through unchanged.
    return code == 1 || code == 2 ? code + 2 : code;
}
int Below(int code) {
    return code == 3 || code == 4 ? code - 2 : code;
}
int LeftOf(int code) {
    return code == 1 || code == 3 ? code + 1 : code;
}
int RightOf(int code) {
    return code == 2 || code == 4 ? code - 1 : code;
}

class TPlacer {
public:
    // Horizontal bounds come from the desktop and vertical bounds from the work area. Out starts
    // from the caller's position and arrow modes.
    explicit TPlacer(const THintPlacementInput& in) : In(in), W(in.Width), H(in.Height) {
        const vcl::TRect& sf = in.ShadowFrame;
        SfL = sf.left;
        SfT = sf.top;
        SfR = sf.right;
        SfB = sf.bottom;
        MinX = in.Desktop.left;
        MaxX = in.Desktop.right;
        MinY = in.WorkArea.top;
        MaxY = in.WorkArea.bottom;
        Out.HintPosition = in.HintPosition;
        Out.ArrowHorz = in.ArrowHorz;
    }

    // A default hint keeps PosType 0, since Code is set only on the skinned path, and it is always
    // clamped. Out.Window is W x H at X,Y, with no shadow frame.
    THintPlacement Run() {
        if (In.DefaultHint) {
            X = In.DefaultPos.x;
            Y = In.DefaultPos.y;
        } else {
            PlaceSkinned();
        }
        if (In.DefaultHint || (!Out.ArrowHorz && !In.AllowOutScreen))
            FinalClamp();
        Out.Window = vcl::Rect(X, Y, X + W, Y + H);
        Out.PosType = Code;
        return Out;
    }

private:
    void PlaceSkinned() {
        CX = In.Control.left;
        CY = In.Control.top;
        CW = In.Control.right - In.Control.left;
        CH = In.Control.bottom - In.Control.top;
        Code = InitialCode();
        ApplyPreference();
        // With InnerShow on a form, the form's client area replaces the desktop and work-area
        // bounds for flipping and clamping.
        if (In.InnerShow && In.HasForm) {
            MinX = In.Form.Bounds.left;
            MinY = In.Form.Bounds.top;
            MaxX = MinX + In.Form.ClientWidth;
            MaxY = MinY + In.Form.ClientHeight;
        }
        // Each handler call sees the control's original rectangle, while the layout after it uses
        // whatever the handler changed.
        const int savedX = CX;
        const int savedY = CY;
        // A handler that toggles ArrowHorz gets one more pass in the other
        // mode, never more: one that toggles it every time would loop forever.
        for (int pass = 0; pass < 2; ++pass) {
            const bool mode = Out.ArrowHorz;
            Out.LastArrowRect = {};
            PrepareArrow();
            SideAndFit();
            Layout();
            CorrectSide();
            // The code is negated so the handler sees centred placement as a negative code. Its
            // own sign then picks centred or corner in CallHandler.
            if (Out.HintPosition == HP_Center)
                Code = -Code;
            CX = savedX;
            CY = savedY;
            Out.LastArrowRect = {};
            CallHandler();
            if (Out.ArrowHorz == mode)
                break;
        }
        // LastArrowRect was cleared before the handler ran. Whatever the handler left there
        // becomes an offset added to every arrow rectangle from here on; left untouched, it is
        // 0,0.
        ArrowOffset = {Out.LastArrowRect.left, Out.LastArrowRect.top};
        // The final code's own picture decides (a mode left toggled by the
        // second pass gets its own pair, too).
        PrepareArrow();
        SideAndFit();
        Layout();
        if (!Out.ArrowHorz && !In.AllowOutScreen)
            ClampVertical();
    }

    // The quadrant comes from the control's centre against the bounds' centre. Example: bounds
    // 1000x800, control at 100,700 sized 50x20 gives a centre of 125,710; that is left of 500 and
    // not above 400, so the code is 3.
    int InitialCode() const {
        int centreX = 0;
        int centreY = 0;
        const vcl::TRect& b = In.HasForm ? In.Form.Bounds : In.NearestMonitor;
        centreX = b.left + (b.right - b.left) / 2;
        centreY = b.top + (b.bottom - b.top) / 2;
        const bool upper = CY + CH / 2 < centreY;
        if (CX + CW / 2 < centreX)
            return upper ? 1 : 3;
        return upper ? 2 : 4;
    }

    // AutoUp wins when both preferences are set. In horizontal mode "up" means the left side and
    // "down" the right side.
    void ApplyPreference() {
        if (!Out.ArrowHorz) {
            if (In.ArrowAutoUp)
                Code = Above(Code);
            else if (In.ArrowAutoDown)
                Code = Below(Code);
        } else {
            if (In.ArrowAutoUp)
                Code = LeftOf(Code);
            else if (In.ArrowAutoDown)
                Code = RightOf(Code);
        }
    }

    // The first picture (Up or Left) sets the arrow size, else the second; with both missing the
    // size is 0x0. H stays cut to MaxHeight on later passes. Example: MaxHeight 600, ScreenHeight
    // 620 and AH 24 give 600 >= 596, so the arrow is hidden.
    void PrepareArrow() {
        const vcl::TPoint& first = Out.ArrowHorz ? In.Arrows.Left : In.Arrows.Up;
        const vcl::TPoint& second = Out.ArrowHorz ? In.Arrows.Right : In.Arrows.Down;
        Out.CanArrow = HasPicture(first);
        Out.CanArrowInversion = HasPicture(second);
        const vcl::TPoint size = HasPicture(first) ? first : second;
        AW = HasPicture(size) ? size.x : 0;
        AH = HasPicture(size) ? size.y : 0;
        Out.ArrowWidth = AW;
        Out.ArrowHeight = AH;
        bool showArrow = In.ShowArrow;
        if (In.MaxHeight > 0 && H >= In.MaxHeight) {
            H = In.MaxHeight;
            if (!Out.ArrowHorz && H >= In.ScreenHeight - AH)
                showArrow = false;
            if (Out.ArrowHorz && W >= In.ScreenWidth - AW)
                showArrow = false;
        }
        Out.ShowArrowInner = showArrow;
    }

    void SideAndFit() {
        const bool horz = Out.ArrowHorz;
        // The arrow sits on the top edge for vertical codes 1 and 2, and on the left edge for
        // horizontal codes 1 and 3.
        Out.ArrowUpLeft = Code == 1 || (Code == 2 && !horz) || (Code == 3 && horz);
        // The picture that will be drawn is the one tested.
        if (!(Out.ArrowUpLeft ? Out.CanArrow : Out.CanArrowInversion))
            Out.ShowArrowInner = false;
        // A corner arrow needs room, so the hint is centred otherwise. For AW 16 in vertical mode,
        // a control 23 wide (less than 24) or a hint under 32 wide forces the centred position.
        if (!horz ? (CW < AW + AW / 2 || W < 2 * AW) : (CH < AH + AH / 2 || H < 2 * AH))
            Out.HintPosition = HP_Center;
    }

    int TW() const { return W + SfL + SfR; }
    int TH() const { return H + SfT + SfB; }

    void Layout() {
        if (Out.HintPosition == HP_Center)
            Out.ArrowHorz ? CentredHorizontal() : CentredVertical();
        else
            Out.ArrowHorz ? CornerHorizontal() : CornerVertical();
    }

    // The rectangle is in coordinates of the shadowed surface, with the handler's offset added.
    void SetArrowRect(int left, int top) {
        const int l = left + ArrowOffset.x;
        const int t = top + ArrowOffset.y;
        Out.LastArrowRect = vcl::Rect(l, t, l + AW, t + AH);
    }

    void CentredVertical() {
        const bool arrow = Out.ShowArrowInner;
        // Centred over the control: W 200, CW 50 and CX 100 give X = 100 - 75 = 25.
        X = CX - (W - CW) / 2;
        int top = 0;
        if (Code == 1 || Code == 2) {
            Y = CY + CH + In.TipDownOffY + (arrow ? AH : 0);
        } else {
            // Above the control, the arrow goes at the bottom of the shadowed surface.
            Y = CY - H + In.TipUpOffY - (arrow ? AH : 0);
            top = TH() - AH;
        }
        if (arrow)
            SetArrowRect((W - AW) / 2 + SfL, top);
    }

    void CentredHorizontal() {
        const bool arrow = Out.ShowArrowInner;
        Y = CY - (H - CH) / 2;
        int left = 0;
        if (Code == 1 || Code == 3) {
            X = CX + CW + In.TipRightOffX + (arrow ? AW : 0);
        } else {
            X = CX - W + In.TipLeftOffX - (arrow ? AW : 0);
            left = TW() - AW;
        }
        if (arrow)
            SetArrowRect(left, (H - AH) / 2 + SfT);
    }

    void CornerVertical() {
        const bool below = Code == 1 || Code == 2;
        const bool leftAligned = Code == 1 || Code == 3;
        X = leftAligned ? CX : CX + CW - W;
        Y = below ? CY + CH + In.TipDownOffY : CY - H + In.TipUpOffY;
        if (!Out.ShowArrowInner)
            return;
        // The arrow is centred on the control, measured from the aligned edge. For W 200, AW 16
        // and CW 300, t is 142; since 152 < 158, t becomes 92.
        int t = (CW - AW) / 2;
        // An arrow that would reach into the window's last fifth is centred on the window.
        if (W - W / 5 - AW / 2 < t + AW)
            t = (W - AW) / 2;
        // The window moves away from the control by one arrow height to make room for the arrow.
        Y += below ? AH : -AH;
        const int top = below ? 0 : TH() - AH;
        // One pixel out on each side, in opposite directions.
        SetArrowRect(leftAligned ? t + SfL - 1 : TW() - t - AW - SfR + 1, top);
    }

    void CornerHorizontal() {
        const bool right = Code == 1 || Code == 3;
        const bool topAligned = Code == 1 || Code == 2;
        X = right ? CX + CW + In.TipRightOffX : CX - W + In.TipLeftOffX;
        Y = topAligned ? CY : CY + CH - H;
        if (!Out.ShowArrowInner)
            return;
        // Same rule as the vertical corner layout, but using heights.
        int t = (CH - AH) / 2;
        if (H - H / 5 - AH / 2 < t + AH)
            t = (H - AH) / 2;
        X += right ? AW : -AW;
        const int left = right ? 0 : TW() - AW;
        SetArrowRect(left, topAligned ? t + SfT : TH() - t - AH - SfB);
    }

    // The tests use the position just laid out. If both vertical tests fire, the Below flip comes
    // last and wins, for example 1 to 3 and back to 1.
    void CorrectSide() {
        if (!Out.ArrowHorz) {
            if (Y + H + SfB > MaxY)
                Code = Above(Code);
            if (Y - SfT < MinY)
                Code = Below(Code);
        } else {
            if (X - SfL < MinX)
                Code = RightOf(Code);
            if (X + W + SfR > MaxX)
                Code = LeftOf(Code);
        }
    }

    void CallHandler() {
        THintPosRequest request;
        request.PosType = Code;
        request.ControlX = CX;
        request.ControlY = CY;
        request.ControlWidth = CW;
        request.ControlHeight = CH;
        request.ArrowHorz = Out.ArrowHorz;
        request.LastArrowRect = Out.LastArrowRect;
        if (In.OnCalcPos)
            In.OnCalcPos(request);
        CX = request.ControlX;
        CY = request.ControlY;
        CW = request.ControlWidth;
        CH = request.ControlHeight;
        Out.ArrowHorz = request.ArrowHorz;
        Out.LastArrowRect = request.LastArrowRect;
        // The sign of the handler's code picks centred or corner. Since Code was negated at the
        // centring step, taking the absolute value restores the computed quadrant.
        Out.HintPosition = request.PosType < 0 ? HP_Center : HP_Auto;
        const int code = std::abs(request.PosType);
        // A code outside 1 to 4 names no side: the computed one stays.
        Code = code >= 1 && code <= 4 ? code : std::abs(Code);
    }

    // The window moves back towards the control by the arrow's height.
    void DropArrow() {
        if (!Out.ShowArrowInner)
            return;
        Y += Out.ArrowUpLeft ? -AH : AH;
        Out.ShowArrowInner = false;
    }

    // Clamped at a side, the arrow still points at the control's centre;
    // closer than half an arrow to the frame's side it is dropped.
    void KeepArrowAtControl(int surfaceLeft) {
        if (!Out.ShowArrowInner)
            return;
        // a is the arrow's left edge on the surface, for example CX 10, CW 40, AW 16 and
        // surfaceLeft 0 give 22. The horizontal edges are written even when the arrow is dropped.
        const int a = CX + (CW - AW) / 2 - surfaceLeft;
        if (a - AW / 2 < SfL || a + AW + AW / 2 > TW() - SfR)
            DropArrow();
        Out.LastArrowRect.left = a;
        Out.LastArrowRect.right = a + AW;
    }

    // The window and its shadow are pushed inside the horizontal bounds first, then flipped above
    // or below; if both vertical tests fire, the window ends below.
    void ClampVertical() {
        if (X - SfL < MinX) {
            X = MinX + SfL;
            KeepArrowAtControl(MinX);
        }
        if (X + W + SfR > MaxX) {
            X = MaxX - W - SfR;
            KeepArrowAtControl(MaxX - W - SfR - SfL);
        }
        if (Y + H + SfB > MaxY) {
            Code = Above(Code);
            Y = CY - H + In.TipUpOffY;
            Out.ArrowUpLeft = false;
            // Flipping above draws the inversion picture, so it must exist for the arrow to stay.
            if (!Out.CanArrowInversion)
                Out.ShowArrowInner = false;
            if (Out.ShowArrowInner) {
                Y -= AH;
                Out.LastArrowRect.top = ArrowOffset.y + TH() - AH;
                Out.LastArrowRect.bottom = Out.LastArrowRect.top + AH;
            }
        }
        if (Y - SfT < MinY) {
            Code = Below(Code);
            Y = CY + CH + In.TipDownOffY;
            Out.ArrowUpLeft = true;
            if (!Out.CanArrow)
                Out.ShowArrowInner = false;
            if (Out.ShowArrowInner) {
                Y += AH;
                Out.LastArrowRect.top = ArrowOffset.y;
                Out.LastArrowRect.bottom = Out.LastArrowRect.top + AH;
            }
        }
    }

    // This clamp ignores the shadow frame. Left and right clamps pull the window back with
    // DropArrow; top and bottom only hide the arrow. std::max keeps a window wider than the bounds
    // at MinX.
    void FinalClamp() {
        if (X < MinX) {
            DropArrow();
            X = MinX;
        }
        if (Y < MinY) {
            Out.ShowArrowInner = false;
            Y = MinY;
        }
        if (X + W > MaxX) {
            DropArrow();
            X = std::max(MaxX - W, MinX);
        }
        if (Y + H > MaxY) {
            Out.ShowArrowInner = false;
            Y = std::max(MaxY - H, MinY);
        }
    }

    // The input is held by reference, so it must outlive the placer; CalcHintPlacement keeps both
    // within one expression.
    const THintPlacementInput& In;
    THintPlacement Out;
    // H can shrink to MaxHeight in PrepareArrow and stays shrunk for later passes.
    int W, H;
    int CX = 0, CY = 0, CW = 0, CH = 0;
    int SfL = 0, SfT = 0, SfR = 0, SfB = 0;
    int MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    int AW = 0, AH = 0;
    int X = 0, Y = 0;
    // The quadrant 1 to 4, negative between centring and the handler.
    int Code = 0;
    vcl::TPoint ArrowOffset{};
};

} // namespace

THintPlacement CalcHintPlacement(const THintPlacementInput& input) {
    return TPlacer(input).Run();
}

} // namespace skin
