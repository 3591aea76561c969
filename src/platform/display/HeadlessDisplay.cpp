/*
 * Plays a desktop in memory: surfaces are records in FSurfaces, stacked by FOrder with the topmost
 * first, each keeping its last presented pixels. The caller drives it from outside: the Inject*
 * calls turn fake pointer and keyboard input into events through Deliver, and the Simulate* calls
 * raise activation, close and compositor events. ComposeScreen blends every visible surface,
 * bottom to top, over the monitors' bounding box, and SaveScreen writes that image as a PNG. A
 * move drag started by BeginMoveDrag takes over the pointer until the left button is released.
 * PumpEvents only waits on a condition that Wake sets.
 */
#include "platform/display/HeadlessDisplay.h"

#include "platform/pixel/PixelMath.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <zlib.h>

namespace display {

namespace {

// When the rectangles do not meet, the result has Right <= Left or Bottom <= Top, which IsEmpty
// reports.
TRect Intersect(const TRect& a, const TRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

// Needs a non-empty list; the normalised Monitors() never returns an empty one.
TRect BoundingBox(const std::vector<TMonitor>& monitors) {
    TRect box = monitors.front().Bounds;
    for (const TMonitor& m : monitors) {
        box.Left = std::min(box.Left, m.Bounds.Left);
        box.Top = std::min(box.Top, m.Bounds.Top);
        box.Right = std::max(box.Right, m.Bounds.Right);
        box.Bottom = std::max(box.Bottom, m.Bounds.Bottom);
    }
    return box;
}

// PNG stores its integers most significant byte first.
void AppendBigEndian(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void AppendChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The chunk CRC covers the type and the data but not the length, hence the offset recorded
    // before the type is written.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(data.size() + 4));
    AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// An RGBA PNG of a premultiplied BGRA image (colour channels restored to straight alpha).
bool WritePng(const std::string& path, const TScreenImage& image) {
    // An empty image writes no file and reports failure.
    if (image.Width <= 0 || image.Height <= 0)
        return false;
    std::vector<unsigned char> raw;
    // Each row is one filter byte followed by four bytes per pixel.
    raw.reserve(static_cast<std::size_t>(image.Height) * (image.Width * 4 + 1));
    for (int y = 0; y < image.Height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < image.Width; ++x) {
            const std::uint32_t p = image.Pixels[static_cast<std::size_t>(y) * image.Width + x];
            const std::uint32_t a = p >> 24;
            // Undoes premultiplication with rounding and a cap at 255: alpha 128 with stored
            // channel 64 gives (64*255+64)/128 = 128; fully transparent pixels come out black.
            auto straight = [a](std::uint32_t c) {
                return static_cast<unsigned char>(
                    a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            // The pixel is read as 0xAARRGGBB, so these shifts pick red, green and blue in the
            // order PNG wants.
            raw.push_back(straight((p >> 16) & 0xFF));
            raw.push_back(straight((p >> 8) & 0xFF));
            raw.push_back(straight(p & 0xFF));
            raw.push_back(static_cast<unsigned char>(a));
        }
    }
    // compressBound leaves room for the worst case; compress2 then lowers packedSize to the bytes
    // it used, and the buffer is cut to that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    // The PNG signature, then the header chunk, one data chunk and the end chunk.
    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    AppendBigEndian(header, static_cast<std::uint32_t>(image.Width));
    AppendBigEndian(header, static_cast<std::uint32_t>(image.Height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter set, no interlace
    AppendChunk(file, "IHDR", header);
    AppendChunk(file, "IDAT", packed);
    AppendChunk(file, "IEND", {});

    // The file closes when f leaves scope on every return; a short write reports failure.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f)
        return false;
    return std::fwrite(file.data(), 1, file.size(), f.get()) == file.size();
}

} // namespace

std::uint32_t TScreenImage::PixelAt(int screenX, int screenY) const noexcept {
    const int x = screenX - Origin.X;
    const int y = screenY - Origin.Y;
    // Points outside the composed image read as 0, transparent black.
    if (x < 0 || y < 0 || x >= Width || y >= Height)
        return 0;
    return Pixels[static_cast<std::size_t>(y) * Width + x];
}

THeadlessDisplay::THeadlessDisplay() {
    // Starts with one 1920x1080 primary monitor until SetMonitors replaces it.
    FMonitors.push_back({{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true, u"DISPLAY1"});
}

void THeadlessDisplay::SetMonitors(std::vector<TMonitor> monitors) {
    // Stored as given; the base's Monitors() normalises on each read, so an empty list here still
    // appears as the default monitor.
    FMonitors = std::move(monitors);
}

std::vector<TMonitor> THeadlessDisplay::DoMonitors() const {
    return FMonitors;
}

THeadlessDisplay::TSurface* THeadlessDisplay::Find(TSurfaceId surface) {
    auto it = FSurfaces.find(surface);
    return it == FSurfaces.end() ? nullptr : &it->second;
}

std::optional<THeadlessDisplay::TSurfaceInfo> THeadlessDisplay::SurfaceInfo(TSurfaceId surface) const {
    auto it = FSurfaces.find(surface);
    if (it == FSurfaces.end())
        return std::nullopt;
    return it->second.Info;
}

std::vector<TSurfaceId> THeadlessDisplay::StackingOrder() const {
    return FOrder;
}

TSurfaceId THeadlessDisplay::DoCreateSurface(const TSurfaceParams& params) {
    // Ids come from a running counter; a new surface starts on top of the stack.
    const TSurfaceId id = FNextId++;
    TSurface& s = FSurfaces[id];
    s.Info.Params = params;
    FOrder.insert(FOrder.begin(), id);
    return id;
}

void THeadlessDisplay::DoDestroySurface(TSurfaceId surface) {
    FSurfaces.erase(surface);
    // Removing a surface also drops it from the stack, from activation and from any drag in
    // progress, so no later event names it.
    std::erase(FOrder, surface);
    if (FActive == surface)
        FActive = 0;
    if (FDrag.Surface == surface)
        FDrag = {};
}

void THeadlessDisplay::DoSetSurfaceBounds(TSurfaceId surface, const TRect& bounds) {
    if (TSurface* s = Find(surface))
        s->Info.Params.Bounds = bounds;
}

void THeadlessDisplay::DoShowSurface(TSurfaceId surface, TShowMode mode) {
    if (TSurface* s = Find(surface)) {
        // smShowNoActivate shows without touching the active surface; hiding the active surface
        // leaves none active.
        s->Info.Visible = mode != smHide;
        if (mode == smShow && !s->Info.Params.NoActivate)
            FActive = surface;
        if (mode == smHide && FActive == surface)
            FActive = 0;
    }
}

void THeadlessDisplay::DoSetSurfaceState(TSurfaceId surface, TSurfaceState state) {
    if (TSurface* s = Find(surface))
        s->Info.State = state;
}

void THeadlessDisplay::DoSetSurfaceTopmost(TSurfaceId surface, bool topmost) {
    if (TSurface* s = Find(surface))
        s->Info.Params.Topmost = topmost;
}

void THeadlessDisplay::DoSetSurfaceInputTransparent(TSurfaceId surface, bool transparent) {
    if (TSurface* s = Find(surface))
        s->Info.Params.InputTransparent = transparent;
}

// Unknown and repeated ids are skipped: with FOrder {3,2,1} the list {1,9,1} gives {1,3,2}.
void THeadlessDisplay::DoRestackSurfaces(std::span<const TSurfaceId> topToBottom) {
    // Surfaces the list does not name keep their relative order below it.
    std::vector<TSurfaceId> order;
    for (TSurfaceId id : topToBottom)
        if (FSurfaces.contains(id) && std::find(order.begin(), order.end(), id) == order.end())
            order.push_back(id);
    for (TSurfaceId id : FOrder)
        if (std::find(order.begin(), order.end(), id) == order.end())
            order.push_back(id);
    FOrder = std::move(order);
}

void THeadlessDisplay::DoSetSurfaceTitle(TSurfaceId surface, std::u16string_view title) {
    if (TSurface* s = Find(surface))
        s->Info.Title = std::u16string(title);
}

void THeadlessDisplay::DoSetSurfaceIcons(TSurfaceId surface, std::span<const TIconImage> icons) {
    if (TSurface* s = Find(surface))
        s->Info.Icons.assign(icons.begin(), icons.end());
}

void THeadlessDisplay::DoSetSurfaceHints(TSurfaceId surface, const TSurfaceHints& hints) {
    if (TSurface* s = Find(surface))
        s->Info.Hints = hints;
}

void THeadlessDisplay::DoSetSurfaceShape(TSurfaceId surface, bool hasShape, std::span<const TRect> shape) {
    if (TSurface* s = Find(surface)) {
        s->Info.HasShape = hasShape;
        s->Info.Shape.assign(shape.begin(), shape.end());
    }
}

void THeadlessDisplay::DoSetSurfaceOpacity(TSurfaceId surface, std::uint8_t opacity) {
    if (TSurface* s = Find(surface))
        s->Info.Opacity = opacity;
}

void THeadlessDisplay::DoPresentSurface(TSurfaceId surface, const TPixelView& pixels, TAlphaMode alphaMode,
                                        std::span<const TRect> dirty) {
    TSurface* s = Find(surface);
    if (!s)
        return;
    // A new size replaces the buffer with zeroes and copies the whole view, since the dirty list
    // cannot describe a change of size.
    const bool resized = s->Width != pixels.Width || s->Height != pixels.Height;
    if (resized) {
        s->Width = pixels.Width;
        s->Height = pixels.Height;
        s->Pixels.assign(static_cast<std::size_t>(pixels.Width) * pixels.Height, 0);
    }
    const TRect whole{0, 0, pixels.Width, pixels.Height};
    const std::span<const TRect> rects = resized ? std::span<const TRect>(&whole, 1) : dirty;
    // The base has clipped the rectangles to the view, whose size now matches the buffer, so each
    // row copy stays inside both.
    for (const TRect& r : rects)
        for (int y = r.Top; y < r.Bottom; ++y)
            std::copy_n(pixels.Bits + static_cast<std::size_t>(y) * pixels.Stride + r.Left, r.Width(),
                        s->Pixels.begin() + static_cast<std::ptrdiff_t>(y) * s->Width + r.Left);
    s->Info.AlphaMode = alphaMode;
    ++s->Info.PresentCount;
    // PresentCount and LastPresented let a caller check what was copied.
    s->Info.LastPresented.assign(rects.begin(), rects.end());
}

void THeadlessDisplay::DoActivateSurface(TSurfaceId surface) {
    // 0 clears activation; an unknown id leaves it unchanged.
    if (surface == 0 || FSurfaces.contains(surface))
        FActive = surface;
}

bool THeadlessDisplay::DoBeginMoveDrag(TSurfaceId surface, TPoint screenPoint) {
    TSurface* s = Find(surface);
    if (!s)
        return false;
    // Remembers where the pointer and the surface started; MoveDragTo moves the surface by the
    // pointer's offset from that start.
    FDrag = {surface, screenPoint, s->Info.Params.Bounds};
    return true;
}

void THeadlessDisplay::DoSetCursor(TCursorShape shape) {
    FCursor = shape;
}

TMessageBoxAnswer THeadlessDisplay::DoShowMessageBox(const TMessageBoxRequest& request) {
    FMessageBoxes.push_back(request);
    // Every request is recorded; a preset answer in FAnswer wins, otherwise the default button,
    // whose index the base has already checked.
    if (FAnswer != mbaNone)
        return FAnswer;
    return MessageBoxAnswers(request.Buttons)[static_cast<std::size_t>(request.DefaultButton)];
}

void THeadlessDisplay::DoPumpEvents(int timeoutMs) {
    std::unique_lock lock(FWakeLock);
    // Waits until Wake or the timeout. Resetting FWoken afterwards means one Wake ends one wait,
    // and a Wake made before the wait ends it at once.
    if (timeoutMs < 0)
        FWakeCond.wait(lock, [this] { return FWoken; });
    else
        FWakeCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FWoken; });
    FWoken = false;
}

void THeadlessDisplay::DoWake() {
    {
        std::lock_guard lock(FWakeLock);
        // Set under the lock, so a waiter cannot test the flag and begin waiting between the set
        // and the notify.
        FWoken = true;
    }
    FWakeCond.notify_all();
}

// --- input

void THeadlessDisplay::MoveDragTo(TPoint p) {
    TSurface* s = Find(FDrag.Surface);
    if (!s)
        return;
    // A drag from (100,100) with start bounds {10,10,210,110} moved to (130,90) gives dx 30 and dy
    // -10, so the new bounds are {40,0,240,100}, reported as dekSurfaceMoved.
    TRect b = FDrag.StartBounds;
    const int dx = p.X - FDrag.Start.X;
    const int dy = p.Y - FDrag.Start.Y;
    b = {b.Left + dx, b.Top + dy, b.Right + dx, b.Bottom + dy};
    s->Info.Params.Bounds = b;
    TDisplayEvent e;
    e.Kind = dekSurfaceMoved;
    e.Surface = FDrag.Surface;
    e.Bounds = b;
    Deliver(e);
}

void THeadlessDisplay::InjectMouseMove(int screenX, int screenY) {
    // Recorded before the drag check, so button and wheel events after a drag carry the pointer's
    // last position.
    FPointer = {screenX, screenY};
    // While the desktop drags a surface the pointer belongs to the drag.
    if (FDrag.Surface != 0) {
        MoveDragTo(FPointer);
        return;
    }
    TDisplayEvent e;
    e.Kind = dekMouseMove;
    e.Position = FPointer;
    Deliver(e);
}

void THeadlessDisplay::InjectMouseButton(TMouseButton button, bool down) {
    // During a drag, buttons reach no window; releasing the left button ends the drag.
    if (FDrag.Surface != 0) {
        if (!down && button == mbLeft)
            FDrag = {};
        return;
    }
    TDisplayEvent e;
    e.Kind = dekMouseButton;
    e.Position = FPointer;
    e.Button = button;
    e.Down = down;
    Deliver(e);
}

void THeadlessDisplay::InjectMouseWheel(int delta, bool horizontal) {
    TDisplayEvent e;
    e.Kind = dekMouseWheel;
    e.Position = FPointer;
    e.Delta = delta;
    e.Horizontal = horizontal;
    Deliver(e);
}

void THeadlessDisplay::InjectKey(std::uint16_t virtualKey, bool down, std::uint16_t scanCode, bool extended) {
    TDisplayEvent e;
    e.Kind = dekKey;
    e.VirtualKey = virtualKey;
    e.ScanCode = scanCode;
    e.Down = down;
    e.Extended = extended;
    Deliver(e);
}

void THeadlessDisplay::InjectChar(char16_t ch) {
    TDisplayEvent e;
    e.Kind = dekChar;
    e.Char = ch;
    Deliver(e);
}

void THeadlessDisplay::SimulateActivation(TSurfaceId surface) {
    // 0 deactivates and is still reported; an unknown surface is ignored and raises no event.
    if (surface != 0 && !FSurfaces.contains(surface))
        return;
    FActive = surface;
    TDisplayEvent e;
    e.Kind = dekActivated;
    e.Surface = surface;
    Deliver(e);
}

void THeadlessDisplay::SimulateCloseRequest(TSurfaceId surface) {
    if (!FSurfaces.contains(surface))
        return;
    TDisplayEvent e;
    e.Kind = dekCloseRequest;
    e.Surface = surface;
    Deliver(e);
}

void THeadlessDisplay::SimulateCompositionChange(bool composited) {
    // Only a real change raises an event, so repeating the current state is silent.
    if (composited == FComposited)
        return;
    FComposited = composited;
    TDisplayEvent e;
    e.Kind = dekCompositionChanged;
    Deliver(e);
}

// --- composition

void THeadlessDisplay::ComposeSurface(const TSurface& s, TScreenImage& screen) const {
    const TSurfaceInfo& info = s.Info;
    const TRect bounds = info.Params.Bounds;
    // Only pixels both presented and inside the bounds are drawn: a 300-wide view in a 200-wide
    // window draws 200 columns, and a 100-wide view draws 100.
    const TRect presented{bounds.Left, bounds.Top, bounds.Left + std::min(s.Width, bounds.Width()),
                          bounds.Top + std::min(s.Height, bounds.Height())};
    const TRect screenRect{screen.Origin.X, screen.Origin.Y, screen.Origin.X + screen.Width,
                           screen.Origin.Y + screen.Height};
    const TRect area = Intersect(presented, screenRect);
    if (area.IsEmpty())
        return;
    // The shape as a mask, so that overlapping shape rectangles count once.
    std::vector<std::uint8_t> mask;
    // Without a shape the mask stays empty and every pixel of the area is drawn.
    if (info.HasShape) {
        mask.assign(static_cast<std::size_t>(s.Width) * s.Height, 0);
        for (const TRect& r : info.Shape) {
            const TRect c = Intersect(r, {0, 0, s.Width, s.Height});
            for (int y = c.Top; y < c.Bottom; ++y)
                std::fill_n(mask.begin() + static_cast<std::ptrdiff_t>(y) * s.Width + c.Left,
                            std::max(c.Width(), 0), 1);
        }
    }
    const std::uint32_t opacity = info.Opacity;
    for (int y = area.Top; y < area.Bottom; ++y) {
        const int sy = y - bounds.Top;
        const std::uint32_t* src = s.Pixels.data() + static_cast<std::size_t>(sy) * s.Width;
        std::uint32_t* dst =
            screen.Pixels.data() + static_cast<std::size_t>(y - screen.Origin.Y) * screen.Width;
        for (int x = area.Left; x < area.Right; ++x) {
            const int sx = x - bounds.Left;
            if (!mask.empty() && !mask[static_cast<std::size_t>(sy) * s.Width + sx])
                continue;
            std::uint32_t p = src[sx];
            // Opaque pixels get full alpha, so their stored alpha byte has no effect.
            if (info.AlphaMode == amOpaque)
                p |= 0xFF000000u;
            // Full opacity skips the scaling; either way the pixel is then blended over what lower
            // surfaces already left in the screen image.
            if (opacity != 255)
                p = pixel::ScaleArgb32(p, opacity);
            std::uint32_t& d = dst[x - screen.Origin.X];
            d = pixel::CompositePrgb32OverPrgb32(d, p);
        }
    }
}

TScreenImage THeadlessDisplay::ComposeScreen() const {
    const TRect box = BoundingBox(Monitors());
    TScreenImage screen;
    screen.Origin = {box.Left, box.Top};
    screen.Width = box.Width();
    screen.Height = box.Height();
    // Screen not covered by any surface keeps FDesktopColor.
    screen.Pixels.assign(static_cast<std::size_t>(screen.Width) * screen.Height, FDesktopColor);
    // FOrder is topmost first, so walking it backwards paints the bottom surface first and each
    // higher one over it; hidden and minimised surfaces are left out.
    for (auto it = FOrder.rbegin(); it != FOrder.rend(); ++it) {
        const TSurface& s = FSurfaces.at(*it);
        if (s.Info.Visible && s.Info.State != ssMinimized)
            ComposeSurface(s, screen);
    }
    return screen;
}

bool THeadlessDisplay::SaveScreen(const std::string& path) const {
    // Composes afresh on each call; false when the image is empty or the file cannot be written.
    return WritePng(path, ComposeScreen());
}

} // namespace display
