/*
 * The window manager's core: it keeps windows in a slot table reached through generation-stamped
 * handles, walks parent chains for screen coordinates and visibility, holds the registered
 * classes, and creates one message queue per thread on first use. When a thread exits, its
 * thread-local holder calls EndQueue, which ends that thread's pending sends and frees its
 * windows, hooks and queue. The display backend is created headless on first need. EndQueue and
 * Reset take the manager's lock themselves.
 */
#include "platform/display/HeadlessDisplay.h"
#include "platform/win/gdi/SurfaceDc.h"
#include "platform/win/user/Input_p.h"
#include "platform/win/user/WindowDirectory_p.h"
#include "platform/win/user/WindowManager_p.h"

#include <algorithm>
#include <sys/syscall.h>
#include <unistd.h>

namespace win {

namespace {

// Window handles are 32-bit values like Windows': the slot number plus one in
// the low word and a 15-bit generation above it, so a stale handle is refused
// and values never collide with HWND_BROADCAST or the negative constants.
constexpr std::size_t kMaxWindows = 0xFFFE;

// Index 5 with generation 3 gives (3 << 16) | 6 = 0x30006.
HWND EncodeHwnd(std::size_t index, std::uint16_t generation) {
    return reinterpret_cast<HWND>((static_cast<ULONG_PTR>(generation) << 16) | (index + 1));
}

// Tracing 0x30006 gives index 5 and generation 3. Generation 0 is refused, so HWND_BROADCAST
// (0xFFFF) decodes to index 0xFFFE with generation 0 and fails. Values above 0x7FFFFFFF fail as
// well.
bool DecodeHwnd(HWND hwnd, std::size_t& index, std::uint16_t& generation) {
    const ULONG_PTR v = reinterpret_cast<ULONG_PTR>(hwnd);
    if (v > 0x7FFFFFFF || (v & 0xFFFF) == 0)
        return false;
    index = (v & 0xFFFF) - 1;
    generation = static_cast<std::uint16_t>(v >> 16);
    return generation != 0;
}

// Runs at thread exit and hands the thread's queue to EndQueue. The shared_ptr here keeps the
// queue alive after EndQueue erases the FQueues entry that also refers to it.
struct TQueueHolder {
    std::shared_ptr<TMessageQueue> Queue;
    ~TQueueHolder() {
        if (Queue)
            Wm().EndQueue(*Queue);
    }
};

thread_local TQueueHolder tQueue;

// Upper-cases ASCII a-z and Latin-1 0xE0-0xFE except 0xF7, so 0xE9 becomes 0xC9. Every other
// character, 0xFF included, compares exactly.
char16_t FoldCase(char16_t c) noexcept {
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - u'a' + u'A');
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 0x20);
    return c;
}

} // namespace

DWORD CurrentThreadId() noexcept {
    // Asked on every message: the system call is made once per thread.
    thread_local const DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

bool SameName(rtl::StringView a, rtl::StringView b) noexcept {
    return a.size() == b.size() && std::equal(
                                       a.begin(), a.end(), b.begin(),
                                       [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

TWindowManager& TWindowManager::Instance() {
    // Never destroyed: window procedures and thread exits may still reach it
    // while static objects are being torn down.
    static TWindowManager* instance = new TWindowManager();
    return *instance;
}

TWindowManager::TWindowManager() {
    CreateSystemWindows();
}

// The desktop gets the fixed atom 0x8001 and WS_VISIBLE. The message root has no WS_VISIBLE, so
// IsVisibleOnScreen is false for anything under it. RootOf, AllWindows and Reset treat these two
// handles as roots.
void TWindowManager::CreateSystemWindows() {
    auto desktopClass = std::make_shared<TWndClass>();
    desktopClass->Name = u"#32769";
    desktopClass->Atom = 0x8001;
    auto desktop = std::make_unique<TWnd>();
    desktop->Class = desktopClass;
    desktop->Style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    desktop->Created = true;
    FDesktop = Insert(std::move(desktop));

    auto messageClass = std::make_shared<TWndClass>();
    messageClass->Name = u"Message";
    auto root = std::make_unique<TWnd>();
    root->Class = messageClass;
    root->Style = WS_POPUP | WS_CLIPCHILDREN;
    root->Created = true;
    FMessageRoot = Insert(std::move(root));
}

// A handle from a freed slot fails here because Free bumped the slot's generation. A window marked
// Dead is still returned; FindLive filters those out.
TWnd* TWindowManager::Find(HWND hwnd) const {
    std::size_t index = 0;
    std::uint16_t generation = 0;
    if (!DecodeHwnd(hwnd, index, generation) || index >= FSlots.size())
        return nullptr;
    const TSlot& slot = FSlots[index];
    return slot.Generation == generation ? slot.Wnd.get() : nullptr;
}

TWnd* TWindowManager::FindLive(HWND hwnd) const {
    TWnd* w = Find(hwnd);
    return w && !w->Dead ? w : nullptr;
}

// Reuses the most recently freed slot before growing the table. It returns nullptr once 0xFFFE
// slots exist and none is free. The slot keeps its bumped generation, so a reused slot gets a
// handle unlike the earlier one.
HWND TWindowManager::Insert(std::unique_ptr<TWnd> wnd) {
    std::size_t index;
    if (!FFreeSlots.empty()) {
        index = FFreeSlots.back();
        FFreeSlots.pop_back();
    } else {
        if (FSlots.size() >= kMaxWindows)
            return nullptr;
        index = FSlots.size();
        FSlots.emplace_back();
    }
    TSlot& slot = FSlots[index];
    slot.Wnd = std::move(wnd);
    const HWND hwnd = EncodeHwnd(index, slot.Generation);
    slot.Wnd->Handle = hwnd;
    return hwnd;
}

// Stale or undecodable handles are ignored. The generation wraps from 0x7FFF to 1, skipping 0 and
// staying in 15 bits. For example, slot 5 at generation 3 next yields 0x40006. Indices fit the
// uint16_t list because kMaxWindows is 0xFFFE.
void TWindowManager::Free(HWND hwnd) {
    std::size_t index = 0;
    std::uint16_t generation = 0;
    if (!DecodeHwnd(hwnd, index, generation) || index >= FSlots.size() ||
        FSlots[index].Generation != generation)
        return;
    TSlot& slot = FSlots[index];
    slot.Wnd.reset();
    slot.Generation = slot.Generation == 0x7FFF ? 1 : static_cast<std::uint16_t>(slot.Generation + 1);
    FFreeSlots.push_back(static_cast<std::uint16_t>(index));
}

// Climbs until a window whose parent is the desktop, the message root or nothing, and returns that
// window. It returns nullptr for an unknown handle.
HWND TWindowManager::RootOf(HWND hwnd) const {
    for (TWnd* w = Find(hwnd); w; w = Find(w->Parent))
        if (w->Parent == FDesktop || w->Parent == FMessageRoot || !w->Parent)
            return w->Handle;
    return nullptr;
}

// Matches an ancestor at any depth. A window is not its own descendant, since only parents are
// compared.
bool TWindowManager::IsDescendant(HWND ancestor, HWND hwnd) const {
    for (TWnd* w = Find(hwnd); w; w = Find(w->Parent))
        if (w->Parent == ancestor)
            return true;
    return false;
}

// Depth-first, parent before its children. The window itself is not included.
void TWindowManager::CollectDescendants(HWND hwnd, std::vector<HWND>& out) const {
    if (TWnd* w = Find(hwnd)) {
        for (HWND child : w->Children) {
            out.push_back(child);
            CollectDescendants(child, out);
        }
    }
}

// Windows marked Dead are included, since only the slot's pointer is checked.
std::vector<HWND> TWindowManager::AllWindows() const {
    std::vector<HWND> all;
    for (const TSlot& slot : FSlots)
        if (slot.Wnd && slot.Wnd->Handle != FDesktop && slot.Wnd->Handle != FMessageRoot)
            all.push_back(slot.Wnd->Handle);
    return all;
}

// Sums Client.left/top up the chain. A child at x 10 in a parent at 100 under the desktop (origin
// 0) gets x 110.
POINT TWindowManager::ClientOrigin(const TWnd& w) const {
    POINT p{w.Client.left, w.Client.top};
    for (TWnd* parent = Find(w.Parent); parent; parent = Find(parent->Parent)) {
        p.x += parent->Client.left;
        p.y += parent->Client.top;
    }
    return p;
}

// Window is relative to the parent's client area, so it is offset by that origin. A window without
// a parent is returned unchanged.
RECT TWindowManager::ScreenWindowRect(const TWnd& w) const {
    POINT o{0, 0};
    if (TWnd* parent = Find(w.Parent))
        o = ClientOrigin(*parent);
    return {w.Window.left + o.x, w.Window.top + o.y, w.Window.right + o.x, w.Window.bottom + o.y};
}

RECT TWindowManager::ScreenClientRect(const TWnd& w) const {
    const POINT o = ClientOrigin(w);
    return {o.x, o.y, o.x + (w.Client.right - w.Client.left), o.y + (w.Client.bottom - w.Client.top)};
}

// Every window up to the desktop must carry WS_VISIBLE. A chain ending elsewhere, such as at the
// message root, is not on screen.
bool TWindowManager::IsVisibleOnScreen(const TWnd& w) const {
    for (const TWnd* p = &w; p; p = Find(p->Parent)) {
        if (!(p->Style & WS_VISIBLE))
            return false;
        if (p->Handle == FDesktop)
            return true;
    }
    return false;
}

// --- classes

std::shared_ptr<TWndClass> TWindowManager::FindClass(LPCWSTR name) const {
    // Atom arguments compare by atom and names compare case-insensitively. The first match in
    // registration order wins.
    if (!name)
        return nullptr;
    for (const auto& cls : FClasses)
        if (IsAtomArg(name) ? cls->Atom == AtomOf(name) : SameName(cls->Name, name))
            return cls;
    return nullptr;
}

ATOM TWindowManager::AddClass(std::shared_ptr<TWndClass> cls) {
    // Atoms are handed out in sequence and never reused. Reaching 0xFFFF fails with 0 rather than
    // issue it.
    if (FNextAtom == 0xFFFF)
        return 0;
    cls->Atom = FNextAtom++;
    FClasses.push_back(std::move(cls));
    return FClasses.back()->Atom;
}

// Windows hold their class through shared_ptr, so a removed class stays alive while they use it.
bool TWindowManager::RemoveClass(LPCWSTR name) {
    auto cls = FindClass(name);
    if (!cls)
        return false;
    std::erase(FClasses, cls);
    return true;
}

// --- queues

TMessageQueue& TWindowManager::CurrentQueue() {
    // Registered both in FQueues under the thread id and in the thread-local holder, so thread
    // exit ends it.
    if (!tQueue.Queue) {
        auto q = std::make_shared<TMessageQueue>();
        q->ThreadId = CurrentThreadId();
        FQueues[q->ThreadId] = q;
        tQueue.Queue = q;
    }
    return *tQueue.Queue;
}

TMessageQueue* TWindowManager::QueueOf(DWORD threadId) const {
    auto it = FQueues.find(threadId);
    // Null for a thread that has never asked for its queue.
    return it == FQueues.end() ? nullptr : it->second.get();
}

// The flag is set before notifying, so a waiter that checks it sees the wake. The queue of the
// thread that set the backend also wakes the backend when it needs pumping.
void TWindowManager::WakeQueue(TMessageQueue& q) {
    q.WakePending = true;
    q.Wake.notify_all();
    if (q.ThreadId == FDisplayThread && FBackend && FBackend->NeedsPumping())
        FBackend->Wake();
}

void TWindowManager::WakeAllQueues() {
    for (auto& [id, q] : FQueues)
        WakeQueue(*q);
}

void TWindowManager::EndQueue(TMessageQueue& q) {
    auto lock = Lock();
    q.Alive = false;
    // Pending sends are marked done and their senders woken, so none waits on a thread that is
    // gone.
    for (TSentMessage* sent : q.Incoming) {
        sent->Done = true;
        if (sent->Sender)
            WakeQueue(*sent->Sender);
    }
    q.Incoming.clear();
    // A thread's windows die with it; nothing of the thread can run their
    // procedures any more, so they go without messages.
    std::vector<HWND> orphans;
    // Collected first because freeing a tree changes the table. The Find below skips orphans
    // already freed as children of an earlier one.
    for (HWND hwnd : AllWindows())
        if (TWnd* w = Find(hwnd); w && w->ThreadId == q.ThreadId)
            orphans.push_back(hwnd);
    bool topLevelGone = false;
    for (HWND hwnd : orphans) {
        if (TWnd* w = Find(hwnd); w && IsTopLevel(*w))
            topLevelGone = true;
        FreeWindowTree(hwnd);
    }
    // The directory is republished only when a top-level window went.
    if (topLevelGone)
        PublishWindowsLocked();
    std::erase_if(Hooks, [&](const THook& h) { return h.ThreadId == q.ThreadId; });
    FQueues.erase(q.ThreadId);
}

// Children go first, from a copy, because each recursive call erases itself from this Children
// list. Owned windows survive with their Owner cleared.
void TWindowManager::FreeWindowTree(HWND hwnd) {
    TWnd* w = Find(hwnd);
    if (!w)
        return;
    const std::vector<HWND> children = w->Children;
    for (HWND child : children)
        FreeWindowTree(child);
    for (HWND owned : AllWindows())
        if (TWnd* o = Find(owned); o && o->Owner == hwnd)
            o->Owner = nullptr;
    if (TWnd* parent = Find(w->Parent))
        std::erase(parent->Children, hwnd);
    if (w->Class)
        --w->Class->Windows;
    if (w->Surface != 0 && FBackend)
        FBackend->DestroySurface(w->Surface);
    ForgetWindowState(hwnd);
    Free(hwnd);
}

// Also drops the handle's posted and input messages and timers from every queue.
void TWindowManager::ForgetWindowState(HWND hwnd) {
    if (Capture == hwnd)
        Capture = nullptr;
    if (Focus == hwnd)
        Focus = nullptr;
    if (Active == hwnd)
        Active = nullptr;
    if (Tracking.Hwnd == hwnd)
        Tracking = {};
    if (MouseWindow == hwnd)
        MouseWindow = nullptr;
    if (LastClickHwnd == hwnd)
        LastClickHwnd = nullptr;
    for (auto& [id, q] : FQueues) {
        std::erase_if(
            q->Posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
        std::erase_if(
            q->Input, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
        std::erase_if(q->Timers, [hwnd](const TTimer& t) { return t.Hwnd == hwnd; });
    }
}

// --- the desktop

display::TDisplayBackend& TWindowManager::Backend() {
    // A headless display stands in until a backend is set.
    if (!FBackend)
        SetBackend(std::make_unique<display::THeadlessDisplay>());
    return *FBackend;
}

// The calling thread becomes the display thread that WakeQueue pumps, and the monitor cache is
// refreshed on next use.
void TWindowManager::SetBackend(std::unique_ptr<display::TDisplayBackend> backend) {
    FBackend = std::move(backend);
    FBackend->SetEventSink([](const display::TDisplayEvent& e) { OnDisplayEvent(e); });
    FDisplayThread = CurrentThreadId();
    FMonitorsValid = false;
    CompositionEnabled = FBackend->IsComposited();
}

const std::vector<display::TMonitor>& TWindowManager::Monitors() {
    if (!FMonitorsValid) {
        FMonitors = Backend().Monitors();
        FMonitorsValid = true;
        // The desktop window covers the primary monitor, as GetWindowRect of
        // it reports on Windows; its client origin is the screen's origin.
        if (TWnd* desktop = Find(FDesktop)) {
            const auto primary =
                std::find_if(FMonitors.begin(), FMonitors.end(), [](const auto& m) { return m.Primary; });
            // A primary at 1920x1080 makes the desktop {0, 0, 1920, 1080} for both window and
            // client.
            const display::TRect b = primary->Bounds;
            desktop->Window = {0, 0, b.Right - b.Left, b.Bottom - b.Top};
            desktop->Client = desktop->Window;
            SetScreenSize(b.Width(), b.Height());
        }
    }
    return FMonitors;
}

void TWindowManager::Reset() {
    auto lock = Lock();
    // The children lists are copied because FreeWindowTree erases from them. The desktop, the
    // message root and the queues themselves survive a reset.
    for (HWND top : std::vector<HWND>(Find(FDesktop)->Children))
        FreeWindowTree(top);
    for (HWND top : std::vector<HWND>(Find(FMessageRoot)->Children))
        FreeWindowTree(top);
    FClasses.clear();
    for (auto& [id, q] : FQueues) {
        q->Posted.clear();
        q->Input.clear();
        q->Timers.clear();
        q->QuitPosted = false;
        q->QuitCode = 0;
        q->WakePending = false;
    }
    Hooks.clear();
    RawInput.clear();
    RoutingInput = false;
    CursorPos = {};
    std::fill(std::begin(AsyncKeys), std::end(AsyncKeys), 0);
    std::fill(std::begin(SyncKeys), std::end(SyncKeys), 0);
    Capture = Focus = Active = nullptr;
    AppForeground = true;
    AppActivated = false;
    LastInputOurs = true;
    ForeignActivationTime = 0;
    ForegroundLockTimeout = 200000;
    LastClickHwnd = nullptr;
    LastClickMessage = 0;
    LastClickTime = 0;
    LastClickWasDouble = false;
    Tracking = {};
    MouseWindow = nullptr;
    MouseHit = HTNOWHERE;
    CursorHandle = nullptr;
    WorkAreaOverride.reset();
    SetBackend(std::make_unique<display::THeadlessDisplay>());
}

} // namespace win
