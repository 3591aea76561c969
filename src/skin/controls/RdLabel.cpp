/*
 * Registers TRdLabel with the class system and publishes its properties to the streaming system.
 * Each entry pairs a streamed name with a getter and a setter, and may add a default value, a type
 * or a storage rule. The streamed names do not always match the accessor names: "BkgNormal" reads
 * and writes Background, and "BkgOption" reads and writes BackgroundOption.
 */
#include "skin/controls/RdLabel.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Picture.h"
#include "skin/imaging/DesignRect.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdLabel)

// clang-format off
RTL_PUBLISHED(TRdLabel) {
    Property(u"Alignment", &TRdLabel::Alignment, &TRdLabel::SetAlignment).Default(vcl::taLeftJustify);
    Property(u"AutoSize", &TRdLabel::AutoSize, &TRdLabel::SetAutoSize).Default(true);
    Property(u"BkgNormal", &TRdLabel::Background, &TRdLabel::SetBackground);
    Property(u"BkgOption", &TRdLabel::BackgroundOption, &TRdLabel::SetBackgroundOption);
    Property(u"Caption", &TRdLabel::Caption, &TRdLabel::SetCaption);
    Property(u"EllipsisPosition", &TRdLabel::EllipsisPosition, &TRdLabel::SetEllipsisPosition).Default(vcl::epNone);
    Property(u"FocusControl", &TRdLabel::FocusControl, &TRdLabel::SetFocusControl);
    Property(u"FontHoverColor", &TRdLabel::FontHoverColor, &TRdLabel::SetFontHoverColor).Type(vcl::ColorTypeInfo()).Default(vcl::clDefault);
    Property(u"FontDownColor", &TRdLabel::FontDownColor, &TRdLabel::SetFontDownColor).Type(vcl::ColorTypeInfo()).Default(vcl::clDefault);
    // Unlike the hover and down colours, the disabled colour defaults to the system grey-text
    // colour rather than clDefault.
    Property(u"FontDisabledColor", &TRdLabel::FontDisabledColor, &TRdLabel::SetFontDisabledColor).Type(vcl::ColorTypeInfo()).Default(vcl::clGrayText);
    // Stored(false) keeps this property out of saved form streams.
    Property(u"FontAntialiased", &TRdLabel::FontAntialiased, &TRdLabel::SetFontAntialiased).Stored(false);
    Property(u"GlowSize", &TRdLabel::GlowSize, &TRdLabel::SetGlowSize).Default(0);
    Property(u"ShowAccelChar", &TRdLabel::ShowAccelChar, &TRdLabel::SetShowAccelChar).Default(false);
    Property(u"AutoShowHint", &TRdLabel::AutoShowHint, &TRdLabel::SetAutoShowHint).Default(false);
    Property(u"Transparent", &TRdLabel::Transparent, &TRdLabel::SetTransparent).Default(true);
    Property(u"Layout", &TRdLabel::Layout, &TRdLabel::SetLayout).Default(vcl::tlTop);
    Property(u"WordWrap", &TRdLabel::WordWrap, &TRdLabel::SetWordWrap).Default(false);
    Property(u"WrapChar", &TRdLabel::WrapChar, &TRdLabel::SetWrapChar).Default(true);
    Property(u"TextBorder", &TRdLabel::TextBorder, &TRdLabel::SetTextBorder);
    // The same event member is passed as both the reader and the writer.
    Property(u"OnShowHint", &TRdLabel::OnShowHint, &TRdLabel::OnShowHint);
}
// clang-format on

} // namespace skin
