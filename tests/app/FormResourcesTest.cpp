// The form resources of the main and About windows, as the program embeds
// them for its forms to stream in: every component, bound, anchor, setting,
// picture and event of the windows' component tables, row by row. The
// pictures are the art rendered with this build, byte for byte.

#include "app/FormRecord.h"
#include "platform/rtl/String.h"
#include "support/NamedRows.h"
#include "support/TestFiles.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using apptest::ReadFormResource;
using apptest::TFormRecord;

// A picture property's data as formc inlines it: the class name, then the
// PNG file as rendered.
std::string PictureData(const std::string& art) {
    // The leading byte 0x09 is the length of "TPngImage" (nine characters), so the expected data
    // is that length-prefixed class name followed by the PNG file's bytes from the build's art
    // directory.
    const std::string bytes =
        "\x09TPngImage" + testsupport::ReadTextFile(std::string(LUMORA_BINARY_DIR) + "/resources/art/" + art);
    // Upper-case digits, because the stored picture data is compared as exact text and a
    // lower-case digit would make an otherwise equal picture fail.
    static const char digits[] = "0123456789ABCDEF";
    std::string hex = "{";
    // Each byte becomes two hex digits, high nibble first: 0x89 gives c >> 4 = 8 and c & 15 = 9,
    // so "89"; 0xAF gives "AF". The class-name prefix is encoded the same way as the PNG bytes.
    for (const unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    // The braces matter beyond notation: ExpectRows treats any expected value starting with "{" as
    // a picture.
    return hex + "}";
}

// One expected component. Properties lists only what the row checks; properties the record holds
// beyond these are not looked at.
struct TRow {
    const char* Name; // the component ("" for the form itself)
    const char* Class;
    const char* Parent;
    std::map<std::string, std::string> Properties;
};

// For each row, finds the component by name and checks its class, its parent and every listed
// property. The final size check then shows the record holds no component outside the table,
// provided the rows' names are distinct.
void ExpectRows(const TFormRecord& form, const std::vector<TRow>& rows) {
    for (const TRow& row : rows) {
        // Failures inside this iteration carry the component's name, since one helper checks every
        // row.
        SCOPED_TRACE(row.Name);
        const auto it = form.find(row.Name);
        // ASSERT returns from ExpectRows itself, so one missing component stops the checking of
        // all later rows, including the final count.
        ASSERT_NE(it, form.end()) << "missing";
        EXPECT_EQ(it->second.Class, row.Class);
        EXPECT_EQ(it->second.Parent, row.Parent);
        for (const auto& [property, value] : row.Properties) {
            const auto p = it->second.Properties.find(property);
            // A missing property likewise ends the whole check, not just this row.
            ASSERT_NE(p, it->second.Properties.end()) << property << " is not stored";
            // Picture values are long hex strings. EXPECT_TRUE on == prints only the message on
            // failure, while EXPECT_EQ would print both full strings.
            if (value.starts_with("{"))
                EXPECT_TRUE(p->second == value) << property << " is not the rendered picture";
            else
                EXPECT_EQ(p->second, value) << property;
        }
    }
    // Every row was found by a distinct name, so equal sizes mean the record has exactly these
    // components.
    EXPECT_EQ(form.size(), rows.size()) << "components beyond the table";
}

// Values are decimal text as the form notation stores them: Bounds(1, 47, 1078, 672) gives Left
// "1", Top "47", Width "1078", Height "672".
std::map<std::string, std::string> Bounds(int left, int top, int width, int height) {
    return {{"Left", std::to_string(left)},
            {"Top", std::to_string(top)},
            {"Width", std::to_string(width)},
            {"Height", std::to_string(height)}};
}

// a is taken by value, so the caller's map is untouched. std::map::insert never overwrites, so on
// a duplicate key a's value wins and b's is dropped. Later additions therefore cannot change a
// property that a base helper already set.
std::map<std::string, std::string> With(std::map<std::string, std::string> a,
                                        const std::map<std::string, std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// A 32 x 32 title-bar button anchored to the top right. The glyph names both art files: "home"
// gives title-home.png for the normal image and title-home-hover.png for the hover image.
std::map<std::string, std::string> TitleButton(int left, int top, const char* hint, const char* glyph,
                                               const char* onClick) {
    return With(Bounds(left, top, 32, 32),
                {{"Hint", hint},
                 {"Anchors", "[akTop, akRight]"},
                 {"AutoSize", "True"},
                 {"ShowHint", "True"},
                 {"ImageNormal.Data", PictureData(std::string("title-") + glyph + ".png")},
                 {"ImageOver.Data", PictureData(std::string("title-") + glyph + "-hover.png")},
                 {"OnClick", onClick}});
}

// The three font properties that the rows share; the height is passed through exactly as the form
// stores it.
std::map<std::string, std::string> SegoeUI(int height, const char* color) {
    return {{"Font.Name", "Segoe UI"}, {"Font.Height", std::to_string(height)}, {"Font.Color", color}};
}

// The form itself is a row, named and with an empty parent, like every other component.
TEST(FormResources, TheMainWindowHoldsEveryRowOfItsTable) {
    // The resource name is the form's class name in upper case.
    const TFormRecord form = ReadFormResource(u"TFRMLUMORAAI");
    ExpectRows(
        form,
        {
            {"frmLumoraAI", "TfrmLumoraAI", "",
             With(SegoeUI(-11, "clWindowText"), {{"Caption", "Lumora AI"},
                                                 {"BorderStyle", "bsNone"},
                                                 {"ClientWidth", "1440"},
                                                 {"ClientHeight", "960"},
                                                 {"Constraints.MinWidth", "1440"},
                                                 {"Constraints.MinHeight", "960"},
                                                 {"Position", "poScreenCenter"},
                                                 {"AlphaBlend", "True"},
                                                 {"AlphaBlendValue", "0"},
                                                 {"Color", "clWhite"},
                                                 {"DoubleBuffered", "True"},
                                                 {"Scaled", "False"},
                                                 {"OnCreate", "FormCreate"},
                                                 {"OnClose", "FormClose"},
                                                 {"OnHelp", "FormHelp"}})},
            {"shp_Line", "TShape", "frmLumoraAI",
             With(Bounds(0, 0, 1440, 960), {{"Align", "alClient"}, {"Pen.Color", "10526880"}})},
            {"webViewParent_Main", "TWVWindowParent", "frmLumoraAI",
             With(Bounds(1, 47, 1078, 672), {{"Browser", "webView_Main"}})},
            {"pnl_Main", "TRdPanel", "frmLumoraAI",
             With(Bounds(1, 1, 1438, 958), {{"Anchors", "[akLeft, akTop, akRight, akBottom]"},
                                            {"Color", "clWhite"},
                                            {"DoubleBuffered", "True"},
                                            {"ShowCaption", "False"}})},
            {"pnl_Top", "TRdPanel", "pnl_Main",
             With(With(Bounds(0, 0, 1438, 46), SegoeUI(-11, "clBlack")),
                  {{"Align", "alTop"},
                   {"Color", "15987698"},
                   {"ShowCaption", "False"},
                   {"OnDblClick", "pnl_TopDblClick"},
                   {"OnMouseDown", "pnl_TopMouseDown"},
                   {"OnMouseMove", "pnl_TopMouseMove"}})},
            {"img_Icon", "TRdImage", "pnl_Top",
             With(Bounds(7, 7, 114, 32), {{"AutoSize", "True"},
                                          {"Picture.Data", PictureData("logo.png")},
                                          {"OnDblClick", "pnl_TopDblClick"}})},
            {"btn_Home", "TRdImageButton", "pnl_Top", TitleButton(1209, 8, "Home", "home", "btn_HomeClick")},
            {"btn_About", "TRdImageButton", "pnl_Top",
             TitleButton(1249, 8, "About", "about", "btn_AboutClick")},
            {"btn_Mini", "TRdImageButton", "pnl_Top",
             TitleButton(1306, 7, "Minimize", "minimize", "btn_MiniClick")},
            {"btn_Max", "TRdImageButton", "pnl_Top",
             TitleButton(1346, 7, "Maximize", "maximize", "btn_MaxClick")},
            {"btn_Resize", "TRdImageButton", "pnl_Top",
             With(TitleButton(1346, 8, "Restore", "restore", "btn_ResizeClick"), {{"Visible", "False"}})},
            {"btn_Close", "TRdImageButton", "pnl_Top",
             TitleButton(1386, 7, "Close", "close", "btn_CloseClick")},
            {"pageNote_Main", "TRdPageNote", "pnl_Main",
             With(Bounds(0, 46, 1438, 912), {{"Align", "alClient"},
                                             {"Color", "clWhite"},
                                             {"DoubleBuffered", "True"},
                                             {"ActivePage", "tab_Loading"}})},
            {"tab_Loading",
             "TRdPageTab",
             "pageNote_Main",
             {{"Align", "alClient"}, {"Color", "clWhite"}, {"ShowCaption", "False"}}},
            {"img_Loading", "TRdImage", "tab_Loading", Bounds(475, 253, 128, 128)},
            {"lbl_Loading", "TRdLabel", "tab_Loading",
             With(With(Bounds(507, 397, 65, 21), SegoeUI(-16, "9931916")), {{"Caption", "Loading..."}})},
            {"tab_Error",
             "TRdPageTab",
             "pageNote_Main",
             {{"Align", "alClient"}, {"Color", "clWhite"}, {"ShowCaption", "False"}}},
            {"img_Error", "TRdImage", "tab_Error",
             With(Bounds(663, 173, 112, 112),
                  {{"AutoSize", "True"}, {"Picture.Data", PictureData("error.png")}})},
            {"lbl_Error", "TRdLabel", "tab_Error",
             With(With(Bounds(419, 320, 600, 41), SegoeUI(-16, "clBlack")),
                  {{"Caption",
                    "Cannot connect to server. Please check your internet connection and try again."},
                   {"Alignment", "taCenter"},
                   {"AutoSize", "False"},
                   {"WordWrap", "True"},
                   {"EllipsisPosition", "epEndEllipsis"},
                   {"AutoShowHint", "True"}})},
            {"btn_Try", "TRdImageButton", "tab_Error",
             With(With(Bounds(643, 411, 162, 40), SegoeUI(-16, "clWhite")),
                  {{"Caption", "Try again"},
                   {"ImageNormal.Data", PictureData("try-normal.png")},
                   {"ImageOver.Data", PictureData("try-hover.png")},
                   {"ImageDown.Data", PictureData("try-down.png")},
                   {"OnClick", "btn_TryClick"}})},
            {"webView_Main",
             "TWVBrowser",
             "frmLumoraAI",
             {{"TargetCompatibleBrowserVersion", "111.0.1661.34"},
              {"AllowSingleSignOnUsingOSPrimaryAccount", "False"},
              {"OnAfterCreated", "webView_MainAfterCreated"},
              {"OnNavigationCompleted", "webView_MainNavigationCompleted"},
              {"OnContentLoading", "webView_MainContentLoading"}}},
            {"timer_Init",
             "TRdTimer",
             "frmLumoraAI",
             {{"Enabled", "False"}, {"Interval", "10"}, {"OnTimer", "timer_InitTimer"}}},
            // Interval 1000 is the timer's default, so it is not stored.
            {"timer_TimeOut",
             "TRdTimer",
             "frmLumoraAI",
             {{"Enabled", "False"}, {"OnTimer", "timer_TimeOutTimer"}}},
        });
    // ExpectRows only checks that listed properties are present, so the absence of Interval needs
    // its own check.
    EXPECT_EQ(form.at("timer_TimeOut").Properties.count("Interval"), 0U);
}

// Expects the same checks for the About window, whose link caption is derived from the build's
// site URL rather than fixed.
TEST(FormResources, TheAboutWindowHoldsEveryRowOfItsTable) {
    const TFormRecord form = ReadFormResource(u"TFRMABOUT");
    // The link names the host of the public web site the program was built for.
    std::string host = rtl::StringToUtf8(rtl::String(LUMORA_SITE_URL));
    // Drops the scheme and its "://", keeping everything after them.
    host = host.substr(host.find("://") + 3);
    host = host.substr(0, host.find_first_of("/:"));
    // The About window's table. The rows give no ActivePage-like cross references, so order here
    // does not matter; only names do.
    ExpectRows(form, {
                         {"frmAbout", "TfrmAbout", "",
                          With(SegoeUI(-11, "clWindowText"), {{"Caption", "About"},
                                                              {"BorderStyle", "bsNone"},
                                                              {"ClientWidth", "520"},
                                                              {"ClientHeight", "300"},
                                                              {"Position", "poOwnerFormCenter"},
                                                              {"AlphaBlend", "True"},
                                                              {"Color", "clWhite"},
                                                              {"DoubleBuffered", "True"},
                                                              {"Scaled", "False"}})},
                         {"img_BG", "TRdImage", "frmAbout",
                          With(Bounds(0, 0, 520, 300), {{"Align", "alClient"},
                                                        {"Picture.Data", PictureData("about-background.png")},
                                                        {"OnMouseDown", "img_BGMouseDown"}})},
                         {"btn_Close", "TRdImageButton", "frmAbout",
                          TitleButton(480, 8, "Close", "close", "btn_CloseClick")},
                         {"lbl_Title", "TRdLabel", "frmAbout",
                          With(With(Bounds(20, 16, 94, 21), SegoeUI(-16, "clBlack")),
                               {{"Caption", "About Lumora"}, {"OnMouseDown", "img_BGMouseDown"}})},
                         {"img_About", "TRdImage", "frmAbout",
                          With(Bounds(195, 60, 131, 106), {{"AutoSize", "True"},
                                                           {"Picture.Data", PictureData("about-logo.png")},
                                                           {"OnMouseDown", "img_BGMouseDown"}})},
                         {"lbl_URL", "TRdLabel", "frmAbout",
                          With(With(Bounds(201, 196, 118, 21), SegoeUI(-16, "16676646")),
                               {{"Caption", host},
                                {"Cursor", "crHandPoint"},
                                {"Font.Style", "[fsUnderline]"},
                                {"FontHoverColor", "14308613"},
                                {"OnClick", "lbl_URLClick"}})},
                         {"formSkin_Main",
                          "TRdFormSkin",
                          "frmAbout",
                          {{"FixFlashBlack", "True"},
                           {"PicShadow.Data", PictureData("shadow-corners.png")},
                           {"PicShadowOption.Left", "10"},
                           {"PicShadowOption.Top", "10"},
                           {"PicShadowOption.Right", "10"},
                           {"PicShadowOption.Bottom", "10"},
                           {"EllipseSize.Width", "24"},
                           {"EllipseSize.Height", "24"},
                           {"ShadowFrame.Enabled", "True"}}},
                     });
}

} // namespace
