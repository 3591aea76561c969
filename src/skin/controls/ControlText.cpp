/*
 * Helpers shared by the skinned text controls: line-height measuring with fallbacks, DrawTextW on
 * a prepared canvas that returns the cut text, a scoped memory DC for measuring, accelerator
 * matching in captions, hint text and OnShowHint handling, a focus test, and the design-time
 * caption-follows-name test. None of them keeps state; each works only on the objects it is given.
 */
#include "skin/controls/ControlText.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/HintInfo.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/framework/RdFont.h"

#include <cstdlib>

namespace skin {

// The sources are tried in order: the canvas, only when it has a handle and measures a positive
// height; then tmHeight; then |Height| + 3, so a font with Height -11 and no metrics gives 14. The
// font must be non-null whenever the canvas path fails.
int TextLineHeight(vcl::TCanvas* canvas, TRdFont* font) {
    if (canvas && canvas->HandleAllocated())
        if (const int height = canvas->TextHeight(u"`ghj_"); height > 0)
            return height;
    if (const int height = font->FontTextMetric().tmHeight; height > 0)
        return height;
    return std::abs(font->Height()) + 3;
}

int DrawCanvasText(vcl::TCanvas* canvas, rtl::String& text, vcl::TRect& rect, win::UINT flags) {
    // The font and brush must be selected before the raw handle is given to DrawTextW.
    canvas->RequiredState({vcl::csHandleValid, vcl::csFontValid, vcl::csBrushValid});
    const int length = static_cast<int>(text.size());
    if (!(flags & win::DT_MODIFYSTRING))
        return win::DrawTextW(canvas->Handle(), text.c_str(), length, &rect, flags);
    // DrawTextW may write the cut text past the original length, so the copy is padded with 8 null
    // units. The length passed is still the unpadded one, and text is reassigned up to the first
    // null the call left.
    rtl::String buffer = text;
    buffer.append(8, u'\0');
    const int height = win::DrawTextW(canvas->Handle(), buffer.data(), length, &rect, flags);
    text.assign(buffer.c_str());
    return height;
}

TMeasureDC::TMeasureDC() : FDC(win::CreateCompatibleDC(nullptr)) {}

TMeasureDC::~TMeasureDC() {
    if (FDC)
        win::DeleteDC(FDC);
}

// "&&" is a literal ampersand and is skipped together with its pair; the first single "&" decides.
// For example, "Save && &Exit" matches both 'e' and 'E'. A trailing '&' is never tested because i
// + 1 must be in range.
bool IsAccelerator(char16_t key, const rtl::String& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return rtl::UpperCase(rtl::String(1, caption[i + 1])) == rtl::UpperCase(rtl::String(1, key));
    }
    return false;
}

void ApplyAutoShowHint(vcl::THintInfo& info, bool captionCut, const rtl::String& hint,
                       const rtl::String& caption) {
    // A caption that was not cut clears the hint. A cut caption with no hint of its own shows the
    // caption. A cut caption with its own hint keeps HintStr as it is.
    if (!captionCut)
        info.HintStr.clear();
    else if (hint.empty())
        info.HintStr = caption;
}

void FireShowHint(const vcl::TShowHintEvent& event, rtl::TMessage& message, vcl::THintInfo& info) {
    if (!event)
        return;
    // Result 0 means "show". The handler starts from that and its answer is written back as 0 to
    // show or 1 to cancel.
    bool canShow = message.Result == 0;
    event(info.HintStr, canShow, info);
    message.Result = canShow ? 0 : 1;
}

bool CanTakeFocus(vcl::TWinControl* control) {
    // The walk checks the control itself and then each parent. After it, the control also needs a
    // handle or a parent, and control must not be null for that last test.
    for (const vcl::TControl* c = control; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return control->HandleAllocated() || control->Parent();
}

bool CaptionFollowsName(const rtl::TComponent& component, const rtl::String& caption) {
    // All four must hold: designing, name equal to caption, and neither the component nor its
    // owner loading. For a component without an owner only its own state counts.
    const rtl::TComponent* owner = component.Owner();
    return component.ComponentState().Contains(rtl::csDesigning) && component.Name() == caption &&
           !component.ComponentState().Contains(rtl::csLoading) &&
           !(owner && owner->ComponentState().Contains(rtl::csLoading));
}

} // namespace skin
