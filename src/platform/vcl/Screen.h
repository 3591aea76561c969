#pragma once

// TScreen: the desktop as the class library's Screen object shows it: the
// cursor table and the cursor that overrides every control's, the forms
// and which one is active, the desktop and work-area sizes, the monitors,
// and the fonts the system uses for hints, menus, messages and icons.

#include "platform/rtl/Component.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/GraphicsTypes.h"
#include "platform/vcl/Monitor.h"
#include "platform/win/user/UserTypes.h"

#include <map>
#include <vector>

namespace vcl {

class TCustomForm;
class TFont;

class TScreen : public rtl::TComponent {
    RTL_CLASS(TScreen, rtl::TComponent)
public:
    explicit TScreen(rtl::TComponent* owner);
    ~TScreen() override;

    // --- cursors. Cursors(i) of an index without a cursor is the default
    // (arrow) one; writing nullptr removes a cursor (crDefault: back to the
    // arrow).
    [[nodiscard]] win::HCURSOR Cursors(TCursor index) const;
    void SetCursors(TCursor index, win::HCURSOR handle);
    // Anything but crDefault shows over every control of the program.
    [[nodiscard]] TCursor Cursor() const noexcept { return FCursor; }
    void SetCursor(TCursor value);

    // --- forms, in creation order; the active one is the one whose window
    // was activated last.
    [[nodiscard]] int CustomFormCount() const noexcept { return static_cast<int>(FForms.size()); }
    [[nodiscard]] TCustomForm* CustomForms(int index) const;
    [[nodiscard]] int FormCount() const;
    [[nodiscard]] TCustomForm* Forms(int index) const;
    [[nodiscard]] TCustomForm* ActiveCustomForm() const noexcept { return FActiveCustomForm; }
    [[nodiscard]] TCustomForm* ActiveForm() const noexcept { return FActiveForm; }
    rtl::TNotifyEvent OnActiveFormChange;

    // --- the desktop
    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;
    // Every monitor together.
    [[nodiscard]] TRect DesktopRect() const;
    // The primary monitor's work area (without the panels).
    [[nodiscard]] TRect WorkAreaRect() const;
    [[nodiscard]] int WorkAreaWidth() const;
    [[nodiscard]] int WorkAreaHeight() const;
    [[nodiscard]] int PixelsPerInch() const noexcept { return 96; }

    // --- monitors, enumerated on first use and again after ResetMonitors.
    [[nodiscard]] int MonitorCount();
    [[nodiscard]] TMonitor* Monitors(int index);
    [[nodiscard]] TMonitor* PrimaryMonitor();
    [[nodiscard]] TMonitor* MonitorFromPoint(const TPoint& point, TMonitorDefaultTo defaultTo = mdNearest);
    [[nodiscard]] TMonitor* MonitorFromWindow(win::HWND handle, TMonitorDefaultTo defaultTo = mdNearest);
    [[nodiscard]] TMonitor* MonitorFromRect(const TRect& rect, TMonitorDefaultTo defaultTo = mdNearest);
    // Forgets the list (the monitors changed); the old objects are freed.
    void ResetMonitors();

    // --- fonts ("Segoe UI", height -12), made on first use.
    [[nodiscard]] TFont* HintFont();
    [[nodiscard]] TFont* MenuFont();
    [[nodiscard]] TFont* MessageFont();
    [[nodiscard]] TFont* IconFont();

private:
    friend class TCustomForm;

    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void SetActiveForm(TCustomForm* form);
    void EnumerateMonitors();
    [[nodiscard]] TMonitor* FindMonitor(win::HMONITOR handle);
    [[nodiscard]] TFont* SystemFont(TFont*& font);

    std::map<TCursor, win::HCURSOR> FCursors;
    win::HCURSOR FDefaultCursor = nullptr;
    TCursor FCursor = crDefault;
    std::vector<TCustomForm*> FForms;
    TCustomForm* FActiveCustomForm = nullptr;
    TCustomForm* FActiveForm = nullptr;
    std::vector<TMonitor*> FMonitors;
    bool FMonitorsValid = false;
    TFont* FHintFont = nullptr;
    TFont* FMenuFont = nullptr;
    TFont* FMessageFont = nullptr;
    TFont* FIconFont = nullptr;
};

// The process's screen object; it lives as long as the process.
extern TScreen* const Screen;

} // namespace vcl
