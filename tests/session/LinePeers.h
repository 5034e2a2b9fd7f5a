// Peers on loopback for the session-list tests: every connection greets,
// records what it receives, and rings its bell or drops its line when the
// test asks. Connections are numbered in the order they were accepted.
#pragma once
#include "support/ScriptedServer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>

namespace sessiontest {

class TLinePeers {
public:
    TLinePeers() = default;
    ~TLinePeers() { FStop = true; }
    TLinePeers(const TLinePeers&) = delete;
    TLinePeers& operator=(const TLinePeers&) = delete;

    std::string Port() const { return FServer.PortStr(); }
    int Accepted() const { return FServer.Accepted(); }
    std::string Got(int conn) const {
        std::lock_guard<std::mutex> g(FMutex);
        const auto it = FLines.find(conn);
        return it == FLines.end() ? std::string() : it->second.Got;
    }
    bool Has(int conn, const std::string& bytes) const {
        return Got(conn).find(bytes) != std::string::npos;
    }
    // The peer of `conn` closes its end.
    void Drop(int conn) {
        std::lock_guard<std::mutex> g(FMutex);
        FLines[conn].Drop = true;
    }
    // The peer of `conn` sends a bell.
    void Bell(int conn) {
        std::lock_guard<std::mutex> g(FMutex);
        ++FLines[conn].Bells;
    }

private:
    struct TLine {
        std::string Got;
        bool Drop = false;
        int Bells = 0;
    };
    void Serve(int fd, int conn) {
        bptest::SendAll(fd, "line " + std::to_string(conn) + "\r\n");
        char buf[4096];
        while (!FStop) {
            {
                std::lock_guard<std::mutex> g(FMutex);
                TLine& l = FLines[conn];
                if (l.Drop) return;
                for (; l.Bells > 0; --l.Bells)
                    bptest::SendAll(fd, "\a");
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            std::lock_guard<std::mutex> g(FMutex);
            FLines[conn].Got.append(buf, static_cast<std::size_t>(n));
        }
    }
    mutable std::mutex FMutex;
    std::map<int, TLine> FLines;
    std::atomic<bool> FStop{false};
    // Last: its threads stop before the rest goes.
    bptest::TScriptedServer FServer{[this](int fd, int conn) { Serve(fd, conn); }, true};
};

} // namespace sessiontest
