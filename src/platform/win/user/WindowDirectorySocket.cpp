#include "platform/win/user/Message.h"
#include "platform/win/user/WindowDirectorySocket_p.h"
#include "platform/win/user/WindowManager_p.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace win {

namespace {

// A socket address for a path of any length. A path too long for sun_path
// (108 bytes, reached by runtime folders deeper than about 95 characters)
// is reached through a descriptor of its folder, /proc/self/fd/N/leaf.
class TSocketAddress {
public:
    explicit TSocketAddress(const std::string& path) {
        FAddress.sun_family = AF_UNIX;
        if (path.empty())
            return;
        if (path.size() < sizeof(FAddress.sun_path)) {
            std::memcpy(FAddress.sun_path, path.c_str(), path.size() + 1);
            FValid = true;
            return;
        }
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return;
        FFolder = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (FFolder < 0)
            return;
        const int n = std::snprintf(FAddress.sun_path, sizeof(FAddress.sun_path), "/proc/self/fd/%d/%s",
                                    FFolder, path.c_str() + slash + 1);
        FValid = n > 0 && static_cast<std::size_t>(n) < sizeof(FAddress.sun_path);
    }
    ~TSocketAddress() {
        if (FFolder >= 0)
            ::close(FFolder);
    }
    TSocketAddress(const TSocketAddress&) = delete;
    TSocketAddress& operator=(const TSocketAddress&) = delete;

    [[nodiscard]] bool Valid() const { return FValid; }
    [[nodiscard]] const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&FAddress); }
    [[nodiscard]] static socklen_t Size() { return sizeof(sockaddr_un); }

private:
    sockaddr_un FAddress{};
    int FFolder = -1;
    bool FValid = false;
};

bool IsSameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// Hands a message to the window it names, if that is one of our listed
// (live, top-level) windows.
void Deliver(const TWireMessage& m) {
    if (m.Magic != kWireMagic || !MayCrossProcesses(m.Message))
        return;
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(m.Hwnd));
    {
        auto lock = Wm().Lock();
        TWnd* w = Wm().FindLive(hwnd);
        if (!w || w->Destroying || !Wm().IsTopLevel(*w))
            return;
    }
    PostMessageW(hwnd, m.Message, static_cast<WPARAM>(m.WParam), static_cast<LPARAM>(m.LParam));
}

} // namespace

// One accepted connection: the record being read and how many came before.
struct TDirectoryListener::TConnection {
    int Fd = -1;
    std::chrono::steady_clock::time_point Deadline;
    TWireMessage Record{};
    std::size_t Got = 0;
    int Delivered = 0;

    // Reads and delivers what the peer has sent so far; false once the
    // connection is done with (closed, failed, or it carried all it may).
    bool ReadAvailable() {
        for (;;) {
            const ssize_t r =
                ::recv(Fd, reinterpret_cast<char*>(&Record) + Got, sizeof(Record) - Got, MSG_DONTWAIT);
            if (r == 0)
                return false;
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return errno == EAGAIN;
            Got += static_cast<std::size_t>(r);
            if (Got < sizeof(Record))
                continue;
            Deliver(Record);
            Got = 0;
            if (++Delivered >= kMaxMessagesPerConnection)
                return false;
        }
    }
};

bool MayCrossProcesses(UINT msg) {
    return msg == WM_NULL || msg == WM_CLOSE || (msg >= WM_USER && msg <= 0xFFFF);
}

bool SendWireMessage(const std::string& path, const TWireMessage& message) {
    const TSocketAddress address(path);
    if (!address.Valid())
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool sent =
        ::connect(fd, address.Address(), TSocketAddress::Size()) == 0 &&
        ::send(fd, &message, sizeof(message), MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(message));
    ::close(fd);
    return sent;
}

TDirectoryListener& TDirectoryListener::Instance() {
    // Destroyed at exit, which joins the thread before the statics it uses go.
    static TDirectoryListener listener;
    return listener;
}

TDirectoryListener::TDirectoryListener() : FWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TDirectoryListener::~TDirectoryListener() {
    {
        std::lock_guard lock(FLock);
        RetireLocked();
        FStopping = true;
    }
    Wake();
    // A forked child that exits normally has no copy of the thread to join.
    if (FThread && FThreadProcess == ::getpid())
        FThread->join();
    else
        (void)FThread.release();
    for (int fd : FRetired)
        ::close(fd);
    if (FWake >= 0)
        ::close(FWake);
}

bool TDirectoryListener::Listen(const std::string& path) {
    std::lock_guard lock(FLock);
    if (FListen >= 0 && FPath == path)
        return true;
    RetireLocked();
    const TSocketAddress address(path);
    if (FWake < 0 || !address.Valid())
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ::unlink(path.c_str());
    // A long backlog: posters never wait, so a full one loses their message.
    if (::bind(fd, address.Address(), TSocketAddress::Size()) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    // The private folder already keeps other users out; the mode says so too.
    ::chmod(path.c_str(), 0600);
    FListen = fd;
    FPath = path;
    if (!FThread) {
        FThreadProcess = ::getpid();
        FThread = std::make_unique<std::thread>([this] { Run(); });
    } else
        Wake();
    return true;
}

void TDirectoryListener::Stop() {
    {
        std::lock_guard lock(FLock);
        RetireLocked();
    }
    Wake();
}

void TDirectoryListener::RetireLocked() {
    if (FListen < 0)
        return;
    ::unlink(FPath.c_str());
    FRetired.push_back(FListen);
    FListen = -1;
    FPath.clear();
}

void TDirectoryListener::Wake() {
    const std::uint64_t one = 1;
    if (FWake >= 0 && ::write(FWake, &one, sizeof(one)) < 0) {
        // Only a full counter fails, and that wakes the thread as well.
    }
}

void TDirectoryListener::AcceptAll(int listenFd, std::vector<TConnection>& connections) {
    // Bounded, so a stream of new connections cannot keep the others unread.
    for (std::size_t n = 0; n < kMaxConnections; ++n) {
        const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            return;
        TConnection connection{client, std::chrono::steady_clock::now() +
                                           std::chrono::milliseconds(kConnectionDeadlineMs)};
        // Posters send their record as they connect: most are served here.
        if (!IsSameUser(client) || !connection.ReadAvailable()) {
            ::close(client);
            continue;
        }
        // The oldest connection has had the longest time to speak.
        if (connections.size() >= kMaxConnections) {
            ::close(connections.front().Fd);
            connections.erase(connections.begin());
        }
        connections.push_back(connection);
    }
}

void TDirectoryListener::Run() {
    std::vector<TConnection> connections; // in the order accepted, so by deadline
    std::vector<pollfd> fds;
    for (;;) {
        int listenFd = -1;
        {
            std::lock_guard lock(FLock);
            for (int fd : FRetired)
                ::close(fd);
            FRetired.clear();
            if (FStopping)
                break;
            listenFd = FListen;
        }
        fds.assign({{FWake, POLLIN, 0}, {listenFd, POLLIN, 0}}); // poll skips a negative descriptor
        for (const TConnection& c : connections)
            fds.push_back({c.Fd, POLLIN, 0});
        int timeout = -1;
        if (!connections.empty()) {
            const auto left = connections.front().Deadline - std::chrono::steady_clock::now();
            timeout = static_cast<int>(
                std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            if (::read(FWake, &count, sizeof(count)) < 0) {
                // Already drained: nothing to do.
            }
        }
        const auto now = std::chrono::steady_clock::now();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            TConnection& c = connections[i];
            const bool open = (fds[i + 2].revents == 0 || c.ReadAvailable()) && c.Deadline > now;
            if (open)
                connections[kept++] = c;
            else
                ::close(c.Fd);
        }
        connections.resize(kept);
        if (listenFd >= 0 && (fds[1].revents & POLLIN))
            AcceptAll(listenFd, connections);
    }
    for (const TConnection& c : connections)
        ::close(c.Fd);
}

} // namespace win
