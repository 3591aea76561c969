/*
 * Serves one HTTP request per connection on the loopback interface for the tests. A listener
 * thread polls and accepts connections, giving each its own thread that reads the request, records
 * its target and any body, and writes a canned answer before closing. Pages, the held path,
 * requests and bodies are guarded by FLock; FArrived wakes waiters on each new request, and
 * FReleased wakes answers held on a path. The destructor sets FStop, wakes held answers, and joins
 * the listener before the client threads, because only the listener appends to FClients.
 */
#include "desktop/TestHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace desktop_test {

namespace {

// Port 0 lets the kernel choose the port. SO_REUSEADDR lets a port that was just closed be bound
// again. Returns -1 on failure, after closing the socket.
int BindLocal(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads back the port actually bound, which is needed when 0 was asked for; 0 on failure, which
// makes Running() false.
int PortOf(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

// send may write fewer bytes than asked, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error instead of a SIGPIPE; on any error the rest is dropped silently.
void SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

TTestHttpServer::TTestHttpServer(int port) {
    FListener = BindLocal(port);
    // When bind or listen fails, FPort stays 0 and no thread starts, so Running() reports false.
    if (FListener < 0 || listen(FListener, 16) != 0)
        return;
    FPort = PortOf(FListener);
    FThread = std::thread([this] { Serve(); });
}

TTestHttpServer::~TTestHttpServer() {
    {
        // FStop is set under the lock so that a held answer's wait predicate cannot miss it
        // between checking and sleeping.
        const std::lock_guard lock(FLock);
        FStop = true;
    }
    FReleased.notify_all();
    if (FThread.joinable())
        FThread.join();
    // Safe to iterate only once the listener has been joined, since that thread is the one that
    // adds clients.
    for (std::thread& client : FClients)
        client.join();
    if (FListener >= 0)
        close(FListener);
}

std::string TTestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

void TTestHttpServer::AddPage(const std::string& path, const std::string& body, const std::string& status) {
    TResource page;
    page.Body = body;
    page.ContentType = "text/html; charset=utf-8";
    const std::lock_guard lock(FLock);
    FPages[path] = {std::move(page), status};
}

void TTestHttpServer::AddResource(const std::string& path, TResource resource) {
    const std::lock_guard lock(FLock);
    FPages[path] = {std::move(resource), "200 OK"};
}

std::vector<std::pair<std::string, std::string>> TTestHttpServer::Bodies() const {
    const std::lock_guard lock(FLock);
    return FBodies;
}

void TTestHttpServer::HoldPath(const std::string& path) {
    const std::lock_guard lock(FLock);
    FHeldPath = path;
}

void TTestHttpServer::ReleaseHeld() {
    {
        const std::lock_guard lock(FLock);
        FHeldPath.clear();
    }
    FReleased.notify_all();
}

std::vector<std::string> TTestHttpServer::Requests() const {
    const std::lock_guard lock(FLock);
    return FRequests;
}

// rfind(prefix, 0) == 0 is a starts-with test.
int TTestHttpServer::CountRequests(const std::string& prefix) const {
    const std::lock_guard lock(FLock);
    int n = 0;
    for (const std::string& r : FRequests)
        n += r.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// The count-th match is returned: with prefix "/report", count 2 and requests "/a", "/report?x",
// "/report?y", it gives "/report?y". A count of 0 or less never matches, so the call waits the
// whole timeout and returns nullopt.
std::optional<std::string> TTestHttpServer::WaitForRequests(const std::string& prefix, int count,
                                                            std::chrono::milliseconds timeout) const {
    std::unique_lock lock(FLock);
    std::optional<std::string> last;
    FArrived.wait_for(lock, timeout, [&] {
        int seen = 0;
        for (const std::string& r : FRequests)
            if (r.rfind(prefix, 0) == 0 && ++seen == count) {
                last = r;
                return true;
            }
        return false;
    });
    return last;
}

void TTestHttpServer::Serve() {
    while (!FStop) {
        pollfd p{FListener, POLLIN, 0};
        // The 50 ms poll bounds how long the loop takes to notice FStop.
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int client = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            FClients.emplace_back([this, client] {
                Answer(client);
                close(client);
            });
    }
}

namespace {

// The value of a header in a request head, "" when absent (names are
// compared as sent: the tests' browser sends them capitalised).
std::string HeaderValue(const std::string& head, const std::string& name) {
    const std::size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    // The 4 skips the "\r\n" before the name and the ": " after it. Requiring "\r\n" before the
    // name keeps the request line from matching.
    const std::size_t start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
}

bool Receive(int client, std::string& into) {
    char buffer[4096];
    pollfd p{client, POLLIN, 0};
    // Waits up to 2 s. A timeout, an error or the peer closing gives false, which ends a stalled
    // request.
    if (poll(&p, 1, 2000) <= 0)
        return false;
    const ssize_t n = recv(client, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

} // namespace

// One request per connection: read the head (and a body announced by
// Content-Length), answer, close.
void TTestHttpServer::Answer(int client) {
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536)
        if (!Receive(client, head))
            return;
    // Bytes received past the blank line already belong to the body.
    const std::size_t headEnd = head.find("\r\n\r\n") + 4;
    std::string body = head.substr(headEnd);
    head.resize(headEnd);
    // A missing header parses as 0, so no further body is read; the body is capped at 64 MiB.
    const std::size_t announced = std::strtoull(HeaderValue(head, "Content-Length").c_str(), nullptr, 10);
    while (body.size() < announced && body.size() < (64u << 20))
        if (!Receive(client, body))
            break;
    const std::size_t sp1 = head.find(' ');
    const std::size_t sp2 = head.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos)
        return;
    // For "GET /report?key=F5 HTTP/1.1" the target is "/report?key=F5" and the path is "/report".
    const std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string path = target.substr(0, target.find('?'));
    TResource resource;
    resource.ContentType = "text/html; charset=utf-8";
    std::string status = path == "/report" ? "204 No Content" : "404 Not Found";
    {
        std::unique_lock lock(FLock);
        FRequests.push_back(target);
        if (!body.empty())
            FBodies.emplace_back(target, body);
        FArrived.notify_all();
        // The request is recorded and announced before this wait, so a test sees it while the
        // answer is held. The page is looked up afterwards, so a page added meanwhile is served.
        FReleased.wait(lock, [&] { return FStop || path != FHeldPath; });
        const auto it = FPages.find(path);
        if (it != FPages.end()) {
            resource = it->second.Resource;
            status = it->second.Status;
        }
    }
    // Content-Length always announces the full body, so a CutAfter shorter than the body reads as
    // a broken-off transfer.
    SendAll(client, "HTTP/1.1 " + status + "\r\nContent-Type: " + resource.ContentType +
                        "\r\nCache-Control: no-store\r\n" + resource.ExtraHeaders + "Content-Length: " +
                        std::to_string(resource.Body.size()) + "\r\nConnection: close\r\n\r\n");
    const std::size_t end = std::min(resource.Body.size(), resource.CutAfter.value_or(resource.Body.size()));
    const int pieces = std::max(resource.Pieces, 1);
    for (int i = 0; i < pieces && !FStop; ++i) {
        // Integer split: end 10 in 3 pieces sends 0-3, 3-6 and 6-10.
        const std::size_t from = end * i / pieces;
        const std::size_t to = end * (i + 1) / pieces;
        SendAll(client, resource.Body.substr(from, to - from));
        if (i + 1 < pieces && resource.PieceDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(resource.PieceDelayMs));
    }
}

// Returns 0 when binding fails.
int ClosedLocalPort() {
    const int fd = BindLocal(0);
    if (fd < 0)
        return 0;
    const int port = PortOf(fd);
    close(fd);
    return port;
}

} // namespace desktop_test
