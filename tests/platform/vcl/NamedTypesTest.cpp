// Cursors and charsets by name, and the typed views of control messages.

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Charsets.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/Messages.h"

#include <gtest/gtest.h>

namespace vcl {
namespace {

struct TIdentRow {
    // The function returning the named type's info, whose tables translate both ways.
    const rtl::TTypeInfo* (*Type)();
    const char16_t* Name;
    std::int32_t Value;
};

TEST(IdentifierTables, NamesAndValuesTranslateBothWaysThroughTheTypeInfo) {
    const TIdentRow rows[] = {
        {&CursorTypeInfo, u"crDefault", 0},        {&CursorTypeInfo, u"crArrow", -2},
        {&CursorTypeInfo, u"crHandPoint", -21},    {&CursorTypeInfo, u"crSizeAll", -22},
        {&CursorTypeInfo, u"crNone", -1},          {&CharsetTypeInfo, u"ANSI_CHARSET", 0},
        {&CharsetTypeInfo, u"DEFAULT_CHARSET", 1}, {&CharsetTypeInfo, u"RUSSIAN_CHARSET", 204},
        {&CharsetTypeInfo, u"OEM_CHARSET", 255},
    };
    for (const TIdentRow& row : rows) {
        SCOPED_TRACE(rtl::StringToUtf8(row.Name));
        const rtl::TTypeInfo* type = row.Type();
        const rtl::TIdentToInt toInt = rtl::FindIdentToInt(type);
        const rtl::TIntToIdent toIdent = rtl::FindIntToIdent(type);
        ASSERT_TRUE(toInt && toIdent) << "the table is registered for the named type";
        // A value the lookup has to overwrite.
        std::int32_t value = 12345;
        // The upper-cased name is still found.
        EXPECT_TRUE(toInt(rtl::UpperCase(row.Name), value)) << "names compare without case";
        EXPECT_EQ(value, row.Value);
        rtl::String name;
        EXPECT_TRUE(toIdent(row.Value, name));
        // The reverse lookup gives the name as registered, in its own case.
        EXPECT_EQ(name, row.Name);
    }
    EXPECT_EQ(CursorTypeInfo()->Name, "TCursor");
    EXPECT_EQ(CharsetTypeInfo()->Name, "TFontCharset");
    EXPECT_EQ(CursorTypeInfo()->OrdType, rtl::otSWord) << "cursors are 16-bit and signed";

    // 7 must survive a failed lookup.
    std::int32_t value = 7;
    rtl::String name;
    EXPECT_FALSE(IdentToCursor(u"crPointer", value));
    EXPECT_EQ(value, 7) << "an unknown name leaves the value alone";
    EXPECT_FALSE(CursorToIdent(-99, name));
    EXPECT_FALSE(CharsetToIdent(3, name));
}

TEST(MessageViews, MouseCoordinatesAreSigned16BitHalves) {
    // Coordinates pack into 16-bit halves; 70000 keeps only its low 16 bits, 4464.
    TMessage move{win::WM_MOUSEMOVE, win::MK_LBUTTON, PackPoint(-5, 70000), 0};
    const TWMMouse mouse(move);
    EXPECT_EQ(mouse.XPos(), -5);
    // Signed halves: -5 survives, 4464 stays positive.
    EXPECT_EQ(mouse.YPos(), static_cast<std::int16_t>(70000 & 0xFFFF)) << "a far point wraps, as on Windows";
    EXPECT_EQ(mouse.Keys(), win::MK_LBUTTON);

    // Shift state low, signed delta high in wParam; the screen point in lParam.
    TMessage wheel{CM_MOUSEWHEEL, (static_cast<win::WPARAM>(static_cast<std::uint16_t>(-120)) << 16) | 0x0004,
                   PackPoint(300, -2), 0};
    // -120 in wParam's high half as 0xFF88 reads back signed.
    const TCMMouseWheel view(wheel);
    EXPECT_EQ(view.WheelDelta(), -120);
    EXPECT_EQ(view.ShiftState(), 0x0004);
    EXPECT_EQ(view.Pos().x, 300);
    EXPECT_EQ(view.Pos().y, -2);

    // lParam's low half is the hit-test code, its high half the mouse message.
    TMessage cursor{win::WM_SETCURSOR, 0, PackPoint(-2, win::WM_LBUTTONDOWN), 0};
    EXPECT_EQ(TWMSetCursor(cursor).HitTest(), -2) << "HTERROR is negative";
    EXPECT_EQ(TWMSetCursor(cursor).MouseMsg(), win::WM_LBUTTONDOWN);

    // SetResult writes into the wrapped message itself, not a copy.
    TMessageView(wheel).SetResult(1);
    EXPECT_EQ(wheel.Result, 1) << "a view writes the message it wraps";
}

} // namespace
} // namespace vcl
