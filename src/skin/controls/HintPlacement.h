#pragma once

// Where a skinned hint window goes relative to the control it describes:
// the side (above or below, or left or right in horizontal mode), centred on
// that side or aligned to a corner, the arrow picture pointing at the
// control and its place on the frame surface, the corrections at the edges
// of the screen or the form, and the event that may override the result.
// A pure function of its inputs, so every rule can be tested by table.

#include "platform/rtl/TypeInfo.h"
#include "platform/vcl/GraphicsTypes.h"

#include <functional>

namespace skin {

// HP_Auto: aligned to a corner of the control; HP_Center: centred on the
// control's side.
RTL_ENUM(TRdHintPosition, HP_Auto, HP_Center)

struct THintArrowPictures {
    // Width and height of each picture; 0 x 0 when empty.
    vcl::TPoint Up{}, Down{}, Left{}, Right{};
};

// What the event of the hint component sees and may change (all in/out).
struct THintPosRequest {
    int PosType = 0; // 1 to 4; negative: centred layout
    int ControlX = 0, ControlY = 0, ControlWidth = 0, ControlHeight = 0;
    bool ArrowHorz = false;
    vcl::TRect LastArrowRect{}; // its top-left becomes the arrow offset
};
using THintPosHandler = std::function<void(THintPosRequest&)>;

struct THintForm {
    vcl::TRect Bounds{}; // outer bounds on the screen
    int ClientWidth = 0;
    int ClientHeight = 0;
};

struct THintPlacementInput {
    int Width = 0, Height = 0; // measured content size
    vcl::TRect Control{};      // the control on the screen
    bool HasForm = false;
    THintForm Form;
    vcl::TRect NearestMonitor{}; // the monitor nearest the control (centre without a form)
    vcl::TRect Desktop{};        // all monitors: the horizontal bounds
    vcl::TRect WorkArea{};       // the vertical bounds
    int ScreenWidth = 0, ScreenHeight = 0;
    vcl::TRect ShadowFrame{}; // margins of the translucent frame; all 0 when it is disabled
    THintArrowPictures Arrows;
    // The window's default look: only the final clamping, from DefaultPos.
    bool DefaultHint = false;
    vcl::TPoint DefaultPos{};
    TRdHintPosition HintPosition = HP_Center;
    bool ArrowHorz = false;
    bool ShowArrow = true;
    bool ArrowAutoUp = false;
    bool ArrowAutoDown = false;
    bool InnerShow = false;
    bool AllowOutScreen = false;
    int TipUpOffY = 0, TipDownOffY = 0, TipLeftOffX = 0, TipRightOffX = 0;
    int MaxHeight = 0; // the height limit in force; 0 or less: none
    THintPosHandler OnCalcPos;
};

struct THintPlacement {
    vcl::TRect Window{}; // the hint window on the screen
    bool ArrowUpLeft = false;
    bool ShowArrowInner = false;
    bool CanArrow = false;
    bool CanArrowInversion = false;
    bool ArrowHorz = false;
    TRdHintPosition HintPosition = HP_Center;
    vcl::TRect LastArrowRect{}; // on the frame surface
    int ArrowWidth = 0, ArrowHeight = 0;
    int PosType = 0; // the final code, 1 to 4 (0 for the default look)
};

[[nodiscard]] THintPlacement CalcHintPlacement(const THintPlacementInput& input);

} // namespace skin
