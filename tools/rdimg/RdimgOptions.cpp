/*
 * Parses rdimg's command line into TRdimgOptions and builds its help text. The Commands table
 * drives both: for each command it gives the name, its file count, the space-separated option
 * names it accepts and requires, and its help. The Options table ties each option name to a parser
 * that writes one field. ParseRdimgArgs finds the command, hands every dash argument to
 * ParseOption, collects files, and then checks the file count, the required options, the output
 * extension and the turn angle, in that order. Every rejection goes through UsageError, which
 * throws TRdimgError with ecUsage.
 */
#include "RdimgOptions.h"

#include "RdimgError.h"
#include "platform/rtl/String.h"
#include "platform/vcl/Colors.h"
#include "platform/win/gdi/GdiTypes.h"
#include "platform/win/gdi/text/TextTypes.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <string_view>

namespace rdimg {

namespace {

// One row per command. Command sets TRdimgOptions::Command, and the other fields drive parsing
// checks and help.
struct TCommandInfo {
    TCommand Command;
    std::string_view Name;
    std::string_view Synopsis;
    // Counts every positional argument. For turn it is 3, because the angle counts until
    // ParseRdimgArgs removes it.
    std::size_t FileCount;
    // The options it accepts, and those it cannot do without.
    std::string_view Options;
    // Only names that Given recognises are really checked; any other name listed here always
    // counts as given.
    std::string_view Required;
    std::string_view Help;
};

// Shown only for commands from cmdDraw on, whose OUT may be .png or .pam.
constexpr std::string_view OutputHelp =
    "OUT ending in .pam gets the image's stored pixels as 8-bit RGBA exactly as held\n"
    "(TUPLTYPE RGB_ALPHA_PREMULTIPLIED when they are premultiplied); OUT ending in\n"
    ".png gets a PNG image from the skin library's codec.\n";

constexpr const char* ColourHelp =
    "Colours are the library's colour values in hex, 0xAABBGGRR with the alpha in the\n"
    "high byte (0x80FF0000: blue at alpha 128), or colour names (clRed). Rectangles\n"
    "are X,Y,W,H and sizes WxH.\n\n";

// Help lists commands in this order. FindCommand matches the Name field and InfoOf matches the
// Command field, so every TCommand that help can reach needs a row.
constexpr std::array<TCommandInfo, 17> Commands = {{
    {cmdInfo, "info", "rdimg info FILE", 1, "", "",
     "Prints the size, colour type, bit depth and interlacing of the PNG image FILE,\n"
     "its chunks in file order (type and data length) and its RDPNG properties\n"
     "(AlphaBlendValue, GrayMode, SmoothFilter).\n"},
    {cmdDecode, "decode", "rdimg decode FILE OUT.pam", 2, "", "",
     "Writes the pixels of the PNG image FILE to OUT.pam as straight (not\n"
     "premultiplied) 8-bit RGBA: PAM P7, TUPLTYPE RGB_ALPHA. Colour samples are\n"
     "those the image holds, after its gamma; 16-bit samples give their high byte.\n"
     "Alpha comes from the alpha channel or tRNS, else it is 255.\n"},
    {cmdEncode, "encode", "rdimg encode IN.pam OUT.png [--level N] [--filters LIST] [--interlace]", 2,
     "--level --filters --interlace", "",
     "Writes the 8-bit PAM image IN.pam (TUPLTYPE RGB, RGB_ALPHA, GRAYSCALE or\n"
     "GRAYSCALE_ALPHA, MAXVAL 255) as the PNG image OUT.png of the same colour type.\n"
     "  --level N       zlib compression level, 0 to 9 (default 1)\n"
     "  --filters LIST  row filters the encoder may choose from, a comma-separated\n"
     "                  list of none, sub, up, average, paeth (default sub)\n"
     "  --interlace     Adam7 interlacing (default none)\n"},
    {cmdCopy, "copy", "rdimg copy IN.png OUT.png", 2, "", "",
     "Loads the PNG image IN.png and saves it as OUT.png without touching its\n"
     "pixels: the image data (IDAT) is written back byte for byte, except for\n"
     "2-bit images, which are saved with 4-bit samples and so encoded anew. Chunks\n"
     "the image class does not keep (cHRM, IDAT chunks after the first run) are left out.\n"},
    {cmdDraw, "draw",
     "rdimg draw DST SRC OUT [--dst X,Y,W,H] [--src X,Y,W,H] [--opacity N] [--gray]\n"
     "             [--smooth default|fast|smooth] [--src-premultiplied] [--dst-premultiplied] [--via-dc]",
     3, "--dst --src --opacity --gray --smooth --src-premultiplied --dst-premultiplied --via-dc", "",
     "Draws the source rectangle of the PNG image SRC into the destination rectangle\n"
     "of the PNG image DST (converted to 32-bit storage, premultiplied) as the program\n"
     "draws skins, and writes the result to OUT.\n"
     "  --dst X,Y,W,H         destination rectangle (default: SRC's size at 0,0)\n"
     "  --src X,Y,W,H         source rectangle (default: all of SRC)\n"
     "  --opacity N           0 to 255 (default 255)\n"
     "  --gray                draw in grey\n"
     "  --smooth MODE         default (SRC's own filter), fast (bilinear) or smooth\n"
     "                        (area average when shrinking both ways)\n"
     "  --src-premultiplied   SRC's pixels are premultiplied already\n"
     "  --dst-premultiplied   DST's pixels are premultiplied already (else they are\n"
     "                        premultiplied first)\n"
     "  --via-dc              draw through a memory DC holding DST, as into a draw\n"
     "                        buffer, instead of into DST's pixels\n"},
    {cmdScale, "scale", "rdimg scale IN OUT --size WxH", 2, "--size", "--size",
     "Scales IN to W x H as copying a stretched rectangle does (drawn onto\n"
     "transparent black with IN's own filter; the result is premultiplied).\n"},
    {cmdResize, "resize", "rdimg resize IN OUT --size WxH [--offset X,Y] [--alpha N]", 2,
     "--size --offset --alpha", "--size",
     "Changes the size of IN without scaling: the new (0, 0) shows the old (X, Y);\n"
     "uncovered pixels are zero and uncovered alpha-plane entries N (default 255).\n"},
    {cmdNine, "nine",
     "rdimg nine IN OUT --size WxH --margins L,T,R,B [--mode default|stretch|fill|frame|corner]\n"
     "             [--opacity N] [--bg COLOUR]",
     2, "--size --margins --mode --opacity --bg", "--size --margins",
     "Draws IN by its nine-slice margins into a W x H image: corners unscaled, edges\n"
     "and centre stretched (default, stretch) or tiled (fill), no centre (frame) or\n"
     "corners only (corner). The image is premultiplied 32-bit, filled with --bg\n"
     "(transparent by default) before drawing at --opacity (default 255).\n"},
    {cmdBlur, "blur", "rdimg blur IN OUT --radius N [--area W,H]", 2, "--radius --area", "--radius",
     "Runs N passes of the in-place 3 x 3 blur over the area W x H from the top-left\n"
     "corner (default all of IN; 0 means a full side). N above 64 counts as 64.\n"},
    {cmdGray, "gray", "rdimg gray IN OUT", 2, "", "",
     "Gives every pixel its grey value (R x 77 + G x 151 + B x 28) shr 8; alpha and\n"
     "transparency stay.\n"},
    {cmdTurn, "turn", "rdimg turn 90|180|270|hflip|vflip IN OUT", 3, "", "",
     "Turns IN clockwise by 90, 180 or 270 degrees, or mirrors it left to right\n"
     "(hflip) or top to bottom (vflip); the result is 32-bit.\n"},
    {cmdPremultiply, "premultiply", "rdimg premultiply IN OUT", 2, "", "",
     "Multiplies the colours of an RGBA image by their alpha (rounded).\n"},
    {cmdUnpremultiply, "unpremultiply", "rdimg unpremultiply [--invert0] IN OUT", 2, "--invert0", "",
     "Divides the colours of a premultiplied RGBA image by their alpha; IN's pixels\n"
     "count as premultiplied.\n"
     "  --invert0   pixels of alpha 0 become opaque with their colour kept\n"},
    {cmdSet, "set", "rdimg set IN OUT [--alpha-blend N] [--gray-mode 0|1] [--smooth 0|1|2]", 2,
     "--alpha-blend --gray-mode --smooth", "",
     "Sets the RDPNG properties that travel inside the PNG file.\n"
     "  --alpha-blend N   AlphaBlendValue, 0 to 255\n"
     "  --gray-mode 0|1   GrayMode\n"
     "  --smooth 0|1|2    SmoothFilter (default, fast, smooth)\n"},
    {cmdRdg, "rdg", "rdimg rdg IN.rdg OUT [--dir DIR] [--size WxH] [--frame N] [--steps]", 2,
     "--dir --size --frame --steps", "",
     "Draws the RDG picture IN.rdg (UTF-8 name=value lines: imgname, imgrect!,\n"
     "imgalpha!, imgsmooth, imgopt!, duration!) as the program does: the clip of the\n"
     "picture it names, at its opacity, by its nine-slice option. Names are files in\n"
     "DIR (default: the folder of IN.rdg); a name ending in .rdg is another RDG\n"
     "picture, any other a PNG image; a name that is no file draws nothing.\n"
     "  --dir DIR     the folder names are looked up in\n"
     "  --size WxH    draw at this size (default: the picture's own size)\n"
     "  --frame N     draw frame N of the picture's animation\n"
     "  --steps       print the compiled animation steps, one per line (frame N,\n"
     "                loop, duration T), then the per-frame interval (interval MS)\n"},
    {cmdText, "text",
     "rdimg text OUT --size WxH --text T [--font NAME] [--height N] [--color COLOUR] [--bg COLOUR]\n"
     "             [--quality default|antialiased|nonantialiased] [--glow] [--format FLAGS] [--rect X,Y,W,H]",
     1, "--size --text --font --height --color --bg --quality --glow --format --rect", "--size --text",
     "Draws the text T (UTF-8) with DrawTextW on a blank premultiplied 32-bit W x H\n"
     "image through the GDI alpha hooks, as a control's caption is drawn: coverage\n"
     "becomes alpha, translucent colours blend, --glow puts the soft dark glow under it.\n"
     "  --font NAME      font face (default Segoe UI)\n"
     "  --height N       LOGFONT height, -2048 to 2048; negative is the character height\n"
     "                   in pixels (default -12)\n"
     "  --color COLOUR   text colour (default clBlack)\n"
     "  --bg COLOUR      the image's colour before drawing (default transparent)\n"
     "  --quality Q      default, antialiased or nonantialiased (default default)\n"
     "  --glow           the glow under the text\n"
     "  --format FLAGS   DrawText flags as a comma list of DT_ names without the\n"
     "                   prefix: left, center, right, top, vcenter, bottom, wordbreak,\n"
     "                   singleline, expandtabs, noclip, noprefix, editcontrol,\n"
     "                   path_ellipsis, end_ellipsis, word_ellipsis, hideprefix\n"
     "                   (default singleline,center,vcenter)\n"
     "  --rect X,Y,W,H   the layout rectangle (default the whole image)\n"},
    {cmdHtml, "html",
     "rdimg html OUT --size WxH --markup TEXT [--font NAME] [--height N] [--color COLOUR] [--bg COLOUR]\n"
     "             [--no-wrap] [--prefix] [--line-spacing N] [--hit X,Y]",
     1, "--size --markup --font --height --color --bg --no-wrap --prefix --line-spacing --hit",
     "--size --markup",
     "Renders the mini-HTML markup TEXT (UTF-8) as the HTML label does, on a blank\n"
     "premultiplied 32-bit W x H image through the GDI alpha hooks, and prints\n"
     "  size XSIZE YSIZE     the widest line and the height of the laid-out text\n"
     "  lines N              the lines laid out\n"
     "  out-of-rect 0|1      1 when the text did not fit the image's height\n"
     "  link INDEX \"HREF\" \"TITLE\" L,T,R,B   with --hit: the link under the point\n"
     "                       (INDEX -1 and -1,-1,-1,-1 when none; quotes in the\n"
     "                       values are written \\\")\n"
     "The link under --hit is painted hovered, as the label shows it.\n"
     "  --font NAME         the label's font face (default Segoe UI)\n"
     "  --height N          its LOGFONT height, -2048 to 2048 (default -12)\n"
     "  --color COLOUR      its colour (default clBlack)\n"
     "  --bg COLOUR         the image's colour before drawing (default transparent)\n"
     "  --no-wrap           lines do not wrap (the label's WordWrap off)\n"
     "  --prefix            \"&\" marks an accelerator (the label's ShowAccelChar)\n"
     "  --line-spacing N    extra pixels under every line, -1000 to 1000 (default 0)\n"
     "  --hit X,Y           the mouse point to hit-test\n"},
}};

constexpr std::string_view ExitCodesHelp =
    "Exit codes: 0 success, 1 out of memory or internal error, 2 wrong command line,\n"
    "3 a file cannot be read or written, 4 the input is not a valid PNG or PAM image.\n";

// Returns nullptr for an unknown name, which ParseRdimgArgs turns into a usage error.
const TCommandInfo* FindCommand(std::string_view name) {
    for (const TCommandInfo& info : Commands)
        if (info.Name == name)
            return &info;
    return nullptr;
}

// Falls back to the first row when no row matches. RdimgHelp never asks for cmdNone, so that path
// is not taken from there.
const TCommandInfo& InfoOf(TCommand command) {
    for (const TCommandInfo& info : Commands)
        if (info.Command == command)
            return info;
    return Commands[0];
}

// Adds a pointer to the help to every command-line error.
[[noreturn]] void UsageError(const std::string& message) {
    throw TRdimgError(ecUsage, message + " (see rdimg --help)");
}

// Example: "5" gives 5. "5x" fails on ptr != end, "+5" fails because from_chars takes no plus
// sign, and "10" fails the range.
int ParseLevel(const std::string& value) {
    int level = -1;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, level);
    if (value.empty() || ec != std::errc() || ptr != end || level < 0 || level > 9)
        UsageError("--level needs a number from 0 to 9, not '" + value + "'");
    return level;
}

// The names are in TFilter order, since the found index is cast to TFilter. The set starts empty
// and gets only the listed filters; a repeated name does no harm.
skin::TFilters ParseFilters(const std::string& value) {
    static constexpr std::array<std::string_view, skin::PngFilterCount> names = {"none", "sub", "up",
                                                                                 "average", "paeth"};
    skin::TFilters filters;
    std::string_view rest = value;
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        std::size_t index = 0;
        while (index < names.size() && names[index] != item)
            ++index;
        // An empty item, from "sub,,up" or a trailing comma, matches no name and is reported as
        // unknown filter ''.
        if (index == names.size())
            UsageError("unknown filter '" + std::string(item) +
                       "' in --filters (use none, sub, up, average, paeth)");
        filters.Include(static_cast<skin::TFilter>(index));
        if (comma == std::string_view::npos)
            return filters;
        rest.remove_prefix(comma + 1);
    }
}

// Whole numbers, comma-separated, each from min to max.
std::vector<int> ParseInts(const std::string& name, const std::string& value, std::size_t count, int min,
                           int max, char separator = ',') {
    // Collects numbers until the first bad item, then compares the count, so "1,2,x" and "1,2,3"
    // both fail for count 4 with the same message.
    std::vector<int> numbers;
    std::string_view rest = value;
    for (;;) {
        const std::size_t at = rest.find(separator);
        const std::string_view item = rest.substr(0, at);
        int n = 0;
        const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
        // from_chars takes a leading minus, so negative bounds such as -65535 work. Spaces inside
        // the value are rejected.
        if (item.empty() || ec != std::errc() || ptr != item.data() + item.size() || n < min || n > max)
            break;
        numbers.push_back(n);
        if (at == std::string_view::npos)
            break;
        rest.remove_prefix(at + 1);
    }
    // With count above 1, a trailing separator is rejected here even when enough numbers came
    // before it. value.back() is reached only when numbers is full, so value is never empty there.
    if (numbers.size() != count || (count > 1 && value.back() == separator))
        UsageError(name + " needs " + std::to_string(count) + " whole number" + (count > 1 ? "s" : "") +
                   (count > 1 ? std::string(" separated by '") + separator + "'" : std::string()) + " from " +
                   std::to_string(min) + " to " + std::to_string(max) + ", not '" + value + "'");
    return numbers;
}

// The bound on coordinates and sizes that the options accept.
constexpr int MaxSide = 65535;

// X and Y may be negative, placing a rectangle partly outside the image, but W and H must be at
// least 1.
TIntRect ParseRect(const std::string& name, const std::string& value) {
    const std::vector<int> n = ParseInts(name, value, 4, -MaxSide, MaxSide);
    if (n[2] <= 0 || n[3] <= 0)
        UsageError(name + " needs a positive width and height, not '" + value + "'");
    return {n[0], n[1], n[2], n[3]};
}

// Example: "640x480" with separator 'x' gives {640, 480}.
TIntPair ParsePair(const std::string& name, const std::string& value, int min, int max,
                   char separator = ',') {
    const std::vector<int> n = ParseInts(name, value, 2, min, max, separator);
    return {n[0], n[1]};
}

int ParseByte(const std::string& name, const std::string& value) {
    return ParseInts(name, value, 1, 0, 255)[0];
}

// One of names, as its index.
int ParseChoice(const std::string& name, const std::string& value,
                std::initializer_list<std::string_view> names) {
    // The returned index is cast by callers to enums listed in the same order. Example: --smooth
    // fast gives 1. A miss lists every allowed name in the error.
    int index = 0;
    std::string list;
    for (std::string_view n : names) {
        if (n == value)
            return index;
        list += (index++ ? ", " : "") + std::string(n);
    }
    UsageError(name + " needs one of " + list + ", not '" + value + "'");
}

// 0xAABBGGRR as the library's colour values (a high byte of 1 to 254 is the
// alpha), or a colour name such as clRed or Red.
vcl::TColor ParseColour(const std::string& name, const std::string& value) {
    // "0x" plus 1 to 8 hex digits is tried first. Too long, or a non-hex digit, falls through to
    // the names. Example: 0x80FF0000 becomes that colour value as given.
    if (value.size() > 2 && value.size() <= 10 && (value.starts_with("0x") || value.starts_with("0X"))) {
        std::uint32_t colour = 0;
        const char* end = value.data() + value.size();
        const auto [ptr, ec] = std::from_chars(value.data() + 2, end, colour, 16);
        if (ec == std::errc() && ptr == end)
            return static_cast<vcl::TColor>(colour);
    }
    std::int32_t colour = 0;
    // The name is tried as written, then with "cl" prefixed, so both clRed and Red work.
    if (vcl::IdentToColor(rtl::Utf8ToString(value), colour) ||
        vcl::IdentToColor(rtl::Utf8ToString("cl" + value), colour))
        return static_cast<vcl::TColor>(colour);
    UsageError(name + " needs a colour such as 0x80FF0000 or clRed, not '" + value + "'");
}

// DrawText flags named without their prefix, comma-separated.
unsigned ParseFormat(const std::string& name, const std::string& value) {
    // Each named flag is ORed in. Repeats are harmless, and an empty item is rejected as unknown
    // flag ''.
    struct TFlag {
        std::string_view Name;
        unsigned Value;
    };
    static constexpr TFlag flags[] = {
        {"left", win::DT_LEFT},
        {"center", win::DT_CENTER},
        {"right", win::DT_RIGHT},
        {"top", win::DT_TOP},
        {"vcenter", win::DT_VCENTER},
        {"bottom", win::DT_BOTTOM},
        {"wordbreak", win::DT_WORDBREAK},
        {"singleline", win::DT_SINGLELINE},
        {"expandtabs", win::DT_EXPANDTABS},
        {"noclip", win::DT_NOCLIP},
        {"noprefix", win::DT_NOPREFIX},
        {"editcontrol", win::DT_EDITCONTROL},
        {"path_ellipsis", win::DT_PATH_ELLIPSIS},
        {"end_ellipsis", win::DT_END_ELLIPSIS},
        {"word_ellipsis", win::DT_WORD_ELLIPSIS},
        {"hideprefix", win::DT_HIDEPREFIX},
    };
    // Example: "singleline,center" gives DT_SINGLELINE | DT_CENTER.
    unsigned format = 0;
    std::string_view rest = value;
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const TFlag* found = nullptr;
        for (const TFlag& flag : flags)
            if (flag.Name == item)
                found = &flag;
        if (!found)
            UsageError("unknown flag '" + std::string(item) + "' in " + name +
                       " (use the DT_ names in lower case without the prefix, such as singleline,center)");
        format |= found->Value;
        if (comma == std::string_view::npos)
            return format;
        rest.remove_prefix(comma + 1);
    }
}

// TakesValue decides whether ParseOption looks for "=value" or the next argument. Apply gets the
// option's name for its error messages.
struct TOptionInfo {
    std::string_view Name;
    bool TakesValue;
    // Apply writes only its own field, so the last of repeated options wins.
    void (*Apply)(TRdimgOptions& options, const std::string& name, const std::string& value);
};

// Looked up by exact name. A name found here must also be in the command's Options list to be
// accepted.
constexpr TOptionInfo Options[] = {
    {"--level", true,
     [](TRdimgOptions& o, const std::string&, const std::string& v) { o.Level = ParseLevel(v); }},
    {"--filters", true,
     [](TRdimgOptions& o, const std::string&, const std::string& v) { o.Filters = ParseFilters(v); }},
    {"--interlace", false,
     [](TRdimgOptions& o, const std::string&, const std::string&) { o.Interlace = true; }},
    {"--dst", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) { o.DstRect = ParseRect(n, v); }},
    {"--src", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) { o.SrcRect = ParseRect(n, v); }},
    {"--opacity", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) { o.Opacity = ParseByte(n, v); }},
    {"--gray", false, [](TRdimgOptions& o, const std::string&, const std::string&) { o.Gray = true; }},
    {"--smooth", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         // --smooth means two things: for set it is a number 0 to 2, elsewhere a named mode.
         // Command is set before any option is parsed, so this choice is made correctly.
         if (o.Command == cmdSet)
             o.SmoothValue = ParseInts(n, v, 1, 0, 2)[0];
         else
             o.Smooth = static_cast<skin::TPngSmoothFilter>(ParseChoice(n, v, {"default", "fast", "smooth"}));
     }},
    {"--src-premultiplied", false,
     [](TRdimgOptions& o, const std::string&, const std::string&) { o.SrcPremultiplied = true; }},
    {"--dst-premultiplied", false,
     [](TRdimgOptions& o, const std::string&, const std::string&) { o.DstPremultiplied = true; }},
    {"--via-dc", false, [](TRdimgOptions& o, const std::string&, const std::string&) { o.ViaDC = true; }},
    {"--size", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         // Sizes use 'x', as in 640x480, and each side must be at least 1.
         o.Size = ParsePair(n, v, 1, MaxSide, 'x');
     }},
    {"--offset", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         // Offsets may be negative on either axis.
         o.Offset = ParsePair(n, v, -MaxSide, MaxSide);
     }},
    {"--alpha", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) { o.Alpha = ParseByte(n, v); }},
    {"--margins", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         // ParseInts guarantees exactly four numbers, so m[3] exists.
         const std::vector<int> m = ParseInts(n, v, 4, -MaxSide, MaxSide);
         o.Margins = std::array<int, 4>{m[0], m[1], m[2], m[3]};
     }},
    {"--mode", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         // The five names follow TSuperStretchMode's order, since the index is cast to it.
         o.Mode = static_cast<skin::TSuperStretchMode>(
             ParseChoice(n, v, {"default", "stretch", "fill", "frame", "corner"}));
     }},
    {"--bg", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) { o.Background = ParseColour(n, v); }},
    {"--radius", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         // Only checked here to lie from 0 to 2^30.
         o.Radius = ParseInts(n, v, 1, 0, 1 << 30)[0];
     }},
    {"--area", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         // A 0 on either side is allowed here.
         o.Area = ParsePair(n, v, 0, MaxSide);
     }},
    {"--invert0", false, [](TRdimgOptions& o, const std::string&, const std::string&) { o.Invert0 = true; }},
    {"--alpha-blend", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) { o.AlphaBlend = ParseByte(n, v); }},
    {"--dir", true, [](TRdimgOptions& o, const std::string&, const std::string& v) { o.Dir = v; }},
    {"--frame", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         // Negative frames pass the parser.
         o.Frame = ParseInts(n, v, 1, -(1 << 30), 1 << 30)[0];
     }},
    {"--steps", false, [](TRdimgOptions& o, const std::string&, const std::string&) { o.Steps = true; }},
    {"--gray-mode", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         o.GrayMode = ParseInts(n, v, 1, 0, 1)[0];
     }},
    {"--text", true, [](TRdimgOptions& o, const std::string&, const std::string& v) { o.Text = v; }},
    {"--font", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         // The length is counted in bytes of the UTF-8 argument.
         if (v.empty() || v.size() > 31)
             UsageError(n + " needs a font name of 1 to 31 characters, not '" + v + "'");
         o.FontName = v;
     }},
    {"--height", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         o.FontHeight = ParseInts(n, v, 1, -2048, 2048)[0];
     }},
    {"--color", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) { o.TextColor = ParseColour(n, v); }},
    {"--quality", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         // Maps the choice index onto the GDI quality constants in the same order.
         static constexpr int qualities[] = {win::DEFAULT_QUALITY, win::ANTIALIASED_QUALITY,
                                             win::NONANTIALIASED_QUALITY};
         o.Quality = qualities[ParseChoice(n, v, {"default", "antialiased", "nonantialiased"})];
     }},
    {"--glow", false, [](TRdimgOptions& o, const std::string&, const std::string&) { o.Glow = true; }},
    {"--format", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) { o.Format = ParseFormat(n, v); }},
    {"--markup", true, [](TRdimgOptions& o, const std::string&, const std::string& v) { o.Markup = v; }},
    {"--no-wrap", false, [](TRdimgOptions& o, const std::string&, const std::string&) { o.NoWrap = true; }},
    {"--prefix", false, [](TRdimgOptions& o, const std::string&, const std::string&) { o.Prefix = true; }},
    {"--line-spacing", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         o.LineSpacing = ParseInts(n, v, 1, -1000, 1000)[0];
     }},
    {"--hit", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) {
         o.Hit = ParsePair(n, v, -MaxSide, MaxSide);
     }},
    {"--rect", true,
     [](TRdimgOptions& o, const std::string& n, const std::string& v) { o.TextRect = ParseRect(n, v); }},
};

// Exact token match within a space-separated list, so "--src" does not match
// "--src-premultiplied". An empty list matches no non-empty name.
bool ListHas(std::string_view list, std::string_view name) {
    for (std::size_t at = 0; at <= list.size();) {
        // The last token has no trailing space, so the end of the list stands in for one.
        const std::size_t space = std::min(list.find(' ', at), list.size());
        if (list.substr(at, space - at) == name)
            return true;
        at = space + 1;
    }
    return false;
}

// The commands whose table lists the option, quoted: 'draw', 'nine'.
std::string CommandsTaking(std::string_view name) {
    std::string names;
    for (const TCommandInfo& info : Commands)
        if (ListHas(info.Options, name))
            names += (names.empty() ? "'" : ", '") + std::string(info.Name) + "'";
    return names;
}

// Takes the option at args[i] ("--name value" or "--name=value"), moving i
// past its value.
void ParseOption(const std::vector<std::string>& args, std::size_t& i, TRdimgOptions& options,
                 const TCommandInfo& command) {
    // Called with args[i] starting with '-' and at least two characters long.
    const std::string& arg = args[i];
    // The split is at the first '=', so a value may itself contain '='.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    // --help or -h after a command only sets Help. Parsing goes on, and the file checks are
    // skipped later.
    if (name == "--help" || name == "-h") {
        options.Help = true;
        return;
    }
    const TOptionInfo* option = nullptr;
    for (const TOptionInfo& o : Options)
        if (o.Name == name)
            option = &o;
    if (!option)
        UsageError("unknown option '" + name + "'");
    // Example: blur with --opacity gives "option --opacity applies only to 'draw', 'nine'".
    if (!ListHas(command.Options, name))
        UsageError("option " + name + " applies only to " + CommandsTaking(name));
    std::string value;
    // "--dir=" passes an empty value. A separate value is taken even when it starts with '-', so
    // "--frame -3" works.
    if (option->TakesValue && hasValue)
        value = arg.substr(equals + 1);
    else if (option->TakesValue && i + 1 < args.size())
        value = args[++i];
    else if (option->TakesValue)
        UsageError("option " + name + " needs a value");
    else if (hasValue)
        UsageError("option " + name + " takes no value");
    // A flag gets an empty value, which its Apply ignores.
    option->Apply(options, name, value);
}

// Says whether a required option appeared, for the names listed in the Required fields.
bool Given(const TRdimgOptions& o, std::string_view name) {
    if (name == "--size")
        return o.Size.has_value();
    if (name == "--margins")
        return o.Margins.has_value();
    if (name == "--text")
        return o.Text.has_value();
    if (name == "--markup")
        return o.Markup.has_value();
    // Any name other than these five counts as given.
    return name != "--radius" || o.Radius.has_value();
}

// Reports the first required option that is absent, in list order.
void CheckRequired(const TRdimgOptions& options, const TCommandInfo& command) {
    std::string_view list = command.Required;
    while (!list.empty()) {
        const std::size_t space = std::min(list.find(' '), list.size());
        const std::string_view name = list.substr(0, space);
        if (!Given(options, name))
            UsageError("'" + std::string(command.Name) + "' needs " + std::string(name));
        // The min keeps the last token from running past the end of the list.
        list.remove_prefix(std::min(list.size(), space + 1));
    }
}

} // namespace

TRdimgOptions ParseRdimgArgs(const std::vector<std::string>& args) {
    TRdimgOptions options;
    if (args.empty())
        UsageError("no command given");
    // Top-level help leaves Command as its default, so RdimgHelp prints the full text.
    if (args[0] == "--help" || args[0] == "-h") {
        options.Help = true;
        return options;
    }
    const TCommandInfo* command = FindCommand(args[0]);
    if (!command)
        UsageError("unknown command '" + args[0] + "'");
    options.Command = command->Command;
    bool optionsEnded = false;
    // "--" ends the options, and everything after it is a file even when it starts with '-'. A
    // lone "-" is always a file.
    for (std::size_t i = 1; i < args.size(); ++i)
        if (!optionsEnded && args[i] == "--")
            optionsEnded = true;
        else if (!optionsEnded && args[i].size() > 1 && args[i][0] == '-')
            ParseOption(args, i, options, *command);
        else
            options.Files.push_back(args[i]);
    if (options.Help)
        return options;
    // Example: draw with two files gives "'draw' takes three arguments: rdimg draw DST SRC OUT
    // ...".
    if (options.Files.size() != command->FileCount)
        UsageError("'" + std::string(command->Name) + "' takes " +
                   (command->FileCount == 1   ? "one file"
                    : command->FileCount == 2 ? "two files"
                                              : "three arguments") +
                   ": " + std::string(command->Synopsis));
    CheckRequired(options, *command);
    // FileCount is at least 1, so back() is valid. For turn it is still OUT, because the angle
    // comes first.
    const std::string& out = options.Files.back();
    // Only commands at or after cmdDraw in the enum have their output extension checked.
    if (options.Command >= cmdDraw && !out.ends_with(".png") && !out.ends_with(".pam"))
        UsageError("the output '" + out + "' must end in .png or .pam");
    // The angle is the first positional argument. It is parsed and removed, so Files[0] becomes
    // IN. Example: "rdimg turn 90 a.png b.png" gives angle index 0 and files {a.png, b.png}.
    if (options.Command == cmdTurn) {
        options.Angle = static_cast<skin::TPngTurnAngle>(
            ParseChoice("the angle", options.Files[0], {"90", "180", "270", "hflip", "vflip"}));
        options.Files.erase(options.Files.begin());
    }
    return options;
}

// Help for one command: its synopsis, its own help, the output note when it writes images, then
// the exit codes.
std::string RdimgHelp(TCommand command) {
    if (command != cmdNone) {
        const TCommandInfo& info = InfoOf(command);
        const std::string output = command >= cmdDraw ? std::string(OutputHelp) + "\n" : std::string();
        return "Usage: " + std::string(info.Synopsis) + "\n\n" + std::string(info.Help) + "\n" + output +
               std::string(ExitCodesHelp);
    }
    // Full help: every synopsis, every command's help, then the notes shared by all commands.
    std::string text = "rdimg: the PNG tool for skin authors. It reads and writes PNG images with the\n"
                       "skin library's own codec.\n\nUsage:\n";
    for (const TCommandInfo& info : Commands)
        text += "  " + std::string(info.Synopsis) + "\n";
    text += "  rdimg --help | rdimg COMMAND --help\n\n";
    for (const TCommandInfo& info : Commands)
        text += std::string(info.Name) + ":\n" + std::string(info.Help) + "\n";
    return text + std::string(OutputHelp) + ColourHelp +
           "A damaged checksum or compressed stream is an error, not a blank picture.\n" +
           "Errors are reported on stderr with the file name and the reason.\n" + std::string(ExitCodesHelp);
}

} // namespace rdimg
