/*
 * Implements the monitor wrapper and the process-wide Screen and Mouse objects. TMonitor asks
 * GetMonitorInfoW afresh on each call. TScreen owns a cache of TMonitor objects, which
 * EnumerateMonitors builds on first use and ResetMonitors drops. The lookups by point, window or
 * rectangle resolve the system's handle against that cache. TScreen also keeps a cursor table, the
 * list of forms with the active one, and four fonts created on first request.
 */
#include "platform/vcl/Screen.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ThreadId.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Mouse.h"
#include "platform/win/user/WinUser.h"

#include <algorithm>

namespace vcl {

RTL_IMPLEMENT_CLASS(TScreen)
RTL_IMPLEMENT_ABSTRACT_CLASS(TMonitor)
RTL_IMPLEMENT_CLASS(TMouse)

TScreen* const Screen = new TScreen(nullptr);
TMouse* const Mouse = new TMouse;

namespace {

// Raises EListError naming the index; CustomForms, Forms and Monitors all call it before indexing
// their vectors.
[[noreturn]] void IndexError(int index) {
    throw rtl::EListError(rtl::Format(u"List index out of bounds (%d)", index));
}

// cbSize must be set before the call. If GetMonitorInfoW fails, the zeroed record comes back, so
// Primary reads false and the rectangles are empty.
win::MONITORINFO InfoOf(win::HMONITOR handle) {
    win::MONITORINFO info{};
    info.cbSize = sizeof(info);
    win::GetMonitorInfoW(handle, &info);
    return info;
}

// Any value other than mdNull and mdPrimary maps to the nearest monitor.
win::DWORD DefaultFlag(TMonitorDefaultTo defaultTo) {
    switch (defaultTo) {
    case mdNull:
        return win::MONITOR_DEFAULTTONULL;
    case mdPrimary:
        return win::MONITOR_DEFAULTTOPRIMARY;
    default:
        return win::MONITOR_DEFAULTTONEAREST;
    }
}

} // namespace

// --- TMonitor

bool TMonitor::Primary() const {
    return (InfoOf(FHandle).dwFlags & win::MONITORINFOF_PRIMARY) != 0;
}

TRect TMonitor::BoundsRect() const {
    return InfoOf(FHandle).rcMonitor;
}

TRect TMonitor::WorkareaRect() const {
    return InfoOf(FHandle).rcWork;
}

int TMonitor::Width() const {
    const TRect r = BoundsRect();
    return r.right - r.left;
}

int TMonitor::Height() const {
    const TRect r = BoundsRect();
    return r.bottom - r.top;
}

// --- TMouse

TPoint TMouse::CursorPos() const {
    TPoint p{};
    win::GetCursorPos(&p);
    return p;
}

void TMouse::SetCursorPos(const TPoint& value) {
    win::SetCursorPos(value.x, value.y);
}

win::HWND TMouse::Capture() const {
    return win::GetCapture();
}

void TMouse::SetCapture(win::HWND value) {
    if (value)
        win::SetCapture(value);
    else
        win::ReleaseCapture();
}

// --- TScreen

TScreen::TScreen(rtl::TComponent* owner) : TComponent(owner) {}

// ResetMonitors frees the owned TMonitor objects; a font never requested is still null, and
// deleting null does nothing.
TScreen::~TScreen() {
    ResetMonitors();
    delete FHintFont;
    delete FMenuFont;
    delete FMessageFont;
    delete FIconFont;
}

win::HCURSOR TScreen::Cursors(TCursor index) const {
    // crNone always yields no cursor, and a registered handle comes next. An index found nowhere
    // falls back to the crDefault handle, or to the arrow when none was set.
    if (index == crNone)
        return nullptr;
    if (const auto it = FCursors.find(index); it != FCursors.end())
        return it->second;
    // The standard cursors are there from the start; they load when first asked for.
    if (index < 0 && index >= crSizeAll)
        return LoadStandardCursor(index);
    return FDefaultCursor ? FDefaultCursor : LoadStandardCursor(crArrow);
}

void TScreen::SetCursors(TCursor index, win::HCURSOR handle) {
    // crDefault sets the fallback handle that Cursors returns for unknown indexes, and crNone
    // cannot be set. A null handle removes the entry, so Cursors falls back for that index.
    if (index == crDefault) {
        FDefaultCursor = handle;
        return;
    }
    if (index == crNone)
        return;
    if (handle)
        FCursors[index] = handle;
    else
        FCursors.erase(index);
}

void TScreen::SetCursor(TCursor value) {
    if (value == FCursor)
        return;
    FCursor = value;
    if (value == crDefault) {
        // The window under the mouse puts its own cursor back.
        TPoint p{};
        win::GetCursorPos(&p);
        const win::HWND handle = win::WindowFromPoint(p);
        // Only a window of the calling thread is asked. Its WM_NCHITTEST answer goes in the low
        // word of WM_SETCURSOR's lParam with WM_MOUSEMOVE in the high word. With another thread's
        // window, or none, the cursor is set directly below.
        if (handle && win::GetWindowThreadProcessId(handle, nullptr) == rtl::GetCurrentThreadId()) {
            const auto code = win::SendMessageW(handle, win::WM_NCHITTEST, 0, PackPoint(p.x, p.y));
            win::SendMessageW(handle, win::WM_SETCURSOR, reinterpret_cast<win::WPARAM>(handle),
                              win::MAKELPARAM(static_cast<win::WORD>(code), win::WM_MOUSEMOVE));
            return;
        }
    }
    win::SetCursor(Cursors(value));
}

TCustomForm* TScreen::CustomForms(int index) const {
    if (index < 0 || index >= CustomFormCount())
        IndexError(index);
    return FForms[static_cast<std::size_t>(index)];
}

// Counts only forms that are TForm objects; Forms indexes the same subset, while CustomForms
// indexes every listed form.
int TScreen::FormCount() const {
    return static_cast<int>(std::count_if(
        FForms.begin(), FForms.end(), [](TCustomForm* f) { return rtl::ObjectCast<TForm>(f); }));
}

TCustomForm* TScreen::Forms(int index) const {
    int seen = 0;
    // seen counts TForm entries only, so index 1 returns the second TForm even when other forms
    // come before it.
    for (TCustomForm* form : FForms)
        if (rtl::ObjectCast<TForm>(form) && seen++ == index)
            return form;
    IndexError(index);
}

void TScreen::AddForm(TCustomForm* form) {
    // A form already listed is not added twice.
    if (std::find(FForms.begin(), FForms.end(), form) == FForms.end())
        FForms.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
    std::erase(FForms, form);
    // Removing the active form also clears the active form and raises OnActiveFormChange.
    if (FActiveCustomForm == form || FActiveForm == form)
        SetActiveForm(nullptr);
}

void TScreen::SetActiveForm(TCustomForm* form) {
    // Only the custom form is compared; FActiveForm becomes null when the form is not a TForm.
    if (FActiveCustomForm == form)
        return;
    FActiveCustomForm = form;
    FActiveForm = rtl::ObjectCast<TForm>(form);
    if (OnActiveFormChange)
        OnActiveFormChange(this);
}

// Size of the primary display; DesktopRect spans all monitors.
int TScreen::Width() const {
    return win::GetSystemMetrics(win::SM_CXSCREEN);
}

int TScreen::Height() const {
    return win::GetSystemMetrics(win::SM_CYSCREEN);
}

TRect TScreen::DesktopRect() const {
    // Bounds takes left, top, width and height. The virtual screen's origin is negative when a
    // monitor lies left of or above the primary.
    return Bounds(
        win::GetSystemMetrics(win::SM_XVIRTUALSCREEN), win::GetSystemMetrics(win::SM_YVIRTUALSCREEN),
        win::GetSystemMetrics(win::SM_CXVIRTUALSCREEN), win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN));
}

TRect TScreen::WorkAreaRect() const {
    TRect r{};
    // Work area of the primary monitor only; TMonitor::WorkareaRect gives any monitor's.
    win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

int TScreen::WorkAreaWidth() const {
    const TRect r = WorkAreaRect();
    return r.right - r.left;
}

int TScreen::WorkAreaHeight() const {
    const TRect r = WorkAreaRect();
    return r.bottom - r.top;
}

void TScreen::EnumerateMonitors() {
    ResetMonitors();
    // The callback gets the list through lParam and numbers each monitor by its position in
    // enumeration order; returning 1 continues the enumeration.
    win::EnumDisplayMonitors(
        nullptr, nullptr,
        [](win::HMONITOR handle, win::HDC, win::LPRECT, win::LPARAM data) -> win::BOOL {
            auto* list = reinterpret_cast<std::vector<TMonitor*>*>(data);
            list->push_back(new TMonitor(handle, static_cast<int>(list->size())));
            return 1;
        },
        reinterpret_cast<win::LPARAM>(&FMonitors));
    FMonitorsValid = true;
}

void TScreen::ResetMonitors() {
    for (TMonitor* monitor : FMonitors)
        delete monitor;
    FMonitors.clear();
    FMonitorsValid = false;
}

int TScreen::MonitorCount() {
    // Enumerates on first use and again after any ResetMonitors.
    if (!FMonitorsValid)
        EnumerateMonitors();
    return static_cast<int>(FMonitors.size());
}

TMonitor* TScreen::Monitors(int index) {
    if (index < 0 || index >= MonitorCount())
        IndexError(index);
    return FMonitors[static_cast<std::size_t>(index)];
}

TMonitor* TScreen::FindMonitor(win::HMONITOR handle) {
    if (!handle)
        return nullptr;
    // A handle the list lacks means the monitors changed behind our back.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < MonitorCount(); ++i)
            if (FMonitors[static_cast<std::size_t>(i)]->Handle() == handle)
                return FMonitors[static_cast<std::size_t>(i)];
        // After a miss the list is dropped, and the next pass re-enumerates through MonitorCount.
        // A handle missing twice gives null and leaves the list to be rebuilt on next use.
        ResetMonitors();
    }
    return nullptr;
}

TMonitor* TScreen::PrimaryMonitor() {
    for (int i = 0; i < MonitorCount(); ++i)
        if (FMonitors[static_cast<std::size_t>(i)]->Primary())
            return FMonitors[static_cast<std::size_t>(i)];
    // When no monitor is flagged primary, the first listed one stands in; with none at all the
    // result is null.
    return MonitorCount() > 0 ? FMonitors.front() : nullptr;
}

TMonitor* TScreen::MonitorFromPoint(const TPoint& point, TMonitorDefaultTo defaultTo) {
    // With mdNull, a point on no monitor gives a null handle, which FindMonitor returns as null.
    return FindMonitor(win::MonitorFromPoint(point, DefaultFlag(defaultTo)));
}

TMonitor* TScreen::MonitorFromWindow(win::HWND handle, TMonitorDefaultTo defaultTo) {
    return FindMonitor(win::MonitorFromWindow(handle, DefaultFlag(defaultTo)));
}

TMonitor* TScreen::MonitorFromRect(const TRect& rect, TMonitorDefaultTo defaultTo) {
    return FindMonitor(win::MonitorFromRect(&rect, DefaultFlag(defaultTo)));
}

// Creates the font on first request as Segoe UI with height -12 and stores it through the
// reference; later calls return the same object.
TFont* TScreen::SystemFont(TFont*& font) {
    if (!font) {
        font = new TFont;
        font->SetName(u"Segoe UI");
        font->SetHeight(-12);
    }
    return font;
}

TFont* TScreen::HintFont() {
    return SystemFont(FHintFont);
}

TFont* TScreen::MenuFont() {
    return SystemFont(FMenuFont);
}

TFont* TScreen::MessageFont() {
    return SystemFont(FMessageFont);
}

TFont* TScreen::IconFont() {
    return SystemFont(FIconFont);
}

} // namespace vcl
