#pragma once

// A small HTTP server on 127.0.0.1 for the desktop tests: serves fixed pages
// and files and records every request (and the bodies of those that send
// one), so a page can report what it saw by fetching "/report?..." and a
// test can count how often a page was loaded. Each connection is served on
// a thread of its own, so a slow answer holds up nobody else.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace desktop_test {

class TTestHttpServer {
public:
    // On a port of its own choosing (0), or on the one given; Running()
    // says whether it could listen there.
    explicit TTestHttpServer(int port = 0);
    ~TTestHttpServer();
    TTestHttpServer(const TTestHttpServer&) = delete;
    TTestHttpServer& operator=(const TTestHttpServer&) = delete;

    [[nodiscard]] bool Running() const noexcept { return FPort != 0; }
    [[nodiscard]] int Port() const noexcept { return FPort; }
    [[nodiscard]] std::string Url(const std::string& path) const;

    // Serves body as text/html for path (without the query), with the HTTP
    // status given ("404 Not Found"). Other paths answer 404 without a body.
    void AddPage(const std::string& path, const std::string& body, const std::string& status = "200 OK");
    struct TResource {
        std::string Body;
        std::string ContentType = "application/octet-stream";
        std::string ExtraHeaders; // whole lines, each ending in "\r\n"
        // Sent in this many pieces, this far apart (a download to watch).
        int Pieces = 1;
        int PieceDelayMs = 0;
        // When set, the connection closes after this many bytes of the
        // announced body (a transfer that breaks off).
        std::optional<std::size_t> CutAfter;
    };
    void AddResource(const std::string& path, TResource resource);
    // The bodies of requests that sent one, with their targets, in order.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> Bodies() const;
    // Answers to path wait (the request is recorded at once) until
    // ReleaseHeld(): a page that is still loading.
    void HoldPath(const std::string& path);
    void ReleaseHeld();
    // Every request target seen so far ("/report?key=F5"), in order.
    [[nodiscard]] std::vector<std::string> Requests() const;
    [[nodiscard]] int CountRequests(const std::string& prefix) const;
    // Waits until count requests begin with prefix; the last of them, or
    // nullopt when they did not come within timeout.
    [[nodiscard]] std::optional<std::string> WaitForRequests(const std::string& prefix, int count,
                                                             std::chrono::milliseconds timeout) const;

private:
    void Serve();
    void Answer(int client);

    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    std::vector<std::thread> FClients; // joined when the server stops
    mutable std::mutex FLock;
    mutable std::condition_variable FArrived;
    struct TPage {
        TResource Resource;
        std::string Status;
    };
    std::map<std::string, TPage> FPages;
    std::string FHeldPath;
    std::condition_variable FReleased;
    std::vector<std::string> FRequests;
    std::vector<std::pair<std::string, std::string>> FBodies;
};

// A port on 127.0.0.1 on which nothing listens (found by binding and closing).
[[nodiscard]] int ClosedLocalPort();

} // namespace desktop_test
