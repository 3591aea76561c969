#pragma once

// The command line of rdimg: one command, its files and its options, or a
// request for help. Each command accepts the options its table entry lists.

#include "platform/vcl/GraphicsTypes.h"
#include "skin/imaging/PngFilters.h"
#include "skin/imaging/PngImageTypes.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace rdimg {

enum TCommand {
    cmdNone,
    cmdInfo,
    cmdDecode,
    cmdEncode,
    cmdCopy,
    cmdDraw,
    cmdScale,
    cmdResize,
    cmdNine,
    cmdBlur,
    cmdGray,
    cmdTurn,
    cmdPremultiply,
    cmdUnpremultiply,
    cmdSet,
    cmdRdg,
    cmdText,
    cmdHtml,
};

struct TIntRect {
    int X, Y, W, H;
};

struct TIntPair {
    int A, B;
};

struct TRdimgOptions {
    TCommand Command = cmdNone;
    bool Help = false;
    std::vector<std::string> Files;
    // encode. The image class's own defaults: fast saving, as the skins use it.
    int Level = 1;
    skin::TFilters Filters{skin::pfSub};
    bool Interlace = false;
    // draw
    std::optional<TIntRect> DstRect;
    std::optional<TIntRect> SrcRect;
    int Opacity = 255;
    bool Gray = false;
    skin::TPngSmoothFilter Smooth = skin::psfDefault;
    bool SrcPremultiplied = false;
    bool DstPremultiplied = false;
    bool ViaDC = false;
    // scale, resize, nine
    std::optional<TIntPair> Size;
    TIntPair Offset{0, 0};
    int Alpha = 255;
    std::optional<std::array<int, 4>> Margins;
    skin::TSuperStretchMode Mode = skin::sdmDefault;
    vcl::TColor Background = vcl::clNone;
    // blur
    std::optional<int> Radius;
    std::optional<TIntPair> Area;
    // turn (its first argument), unpremultiply
    skin::TPngTurnAngle Angle = skin::pta90;
    bool Invert0 = false;
    // set: the RDPNG properties to change
    std::optional<int> AlphaBlend;
    std::optional<int> GrayMode;
    std::optional<int> SmoothValue;
    // rdg
    std::optional<std::string> Dir;
    std::optional<int> Frame;
    bool Steps = false;
    // text (with --size and --bg)
    std::optional<std::string> Text;
    std::string FontName = "Segoe UI";
    int FontHeight = -12;
    vcl::TColor TextColor = vcl::clBlack;
    int Quality = 0; // a LOGFONTW quality
    bool Glow = false;
    unsigned Format = 0x25; // singleline, center, vcenter
    std::optional<TIntRect> TextRect;
    // html (with --size, --font, --height, --color, --bg)
    std::optional<std::string> Markup;
    bool NoWrap = false;
    bool Prefix = false;
    int LineSpacing = 0;
    std::optional<TIntPair> Hit;
};

// Raises TRdimgError with ecUsage for a command line it cannot accept.
[[nodiscard]] TRdimgOptions ParseRdimgArgs(const std::vector<std::string>& args);

// The help of one command, or of the whole tool for cmdNone.
[[nodiscard]] std::string RdimgHelp(TCommand command);

} // namespace rdimg
