// The handset in a web page: an HTTP server on the loopback address that serves the page (built
// into the program), takes console lines from it and pushes the screen, the event log and the
// device's state to every open page as server-sent events.
//
// One command language: the page acts only by console lines, and they run on the machine's owner
// thread through the same queue as the lines of standard input, in the order they came. Commands
// that read or write host files (`shot FILE`, `script`, `install`, `record`, `snapshot`) are
// refused from the page.
//
// The screen is sent only when its pixels changed: a watcher looks at the screen's change count
// (one atomic load) while a page is open, and reads the pixels only when it moved.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "handset/web/machine_queue.h"
#include "platform/host/machine.h"
#include "platform/host/result.h"

namespace handset::web {

struct WebOptions {
    std::string address = "127.0.0.1";
    int port = 0; // 0: a free port
};

/// What a console line printed, output and errors in the order written, and whether it succeeded.
struct LineResult {
    bool ok = false;
    std::string text;
};

/// Runs one console line; called on the owner thread only.
using LineRunner = std::function<LineResult(std::string_view line)>;

/// Why the page may not run that line, or nothing when it may.
std::optional<std::string> refusalFromPage(std::string_view line);

/// Why a request with that Host and Origin header is refused, or nothing when it is the page's own:
/// on a loopback address the host must name the loopback address and port (so a name that another
/// site points at 127.0.0.1 cannot reach the handset), and an origin, when sent, must be the
/// server's own (so another site's page in the same browser cannot send it commands).
std::optional<std::string> refusalFromHost(std::string_view listenAddress, int port, std::string_view host,
                                           std::string_view origin);

/// The largest request body the server reads; a longer one is answered 413 unread.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{64} * 1024;

class WebFrontEnd {
  public:
    /// Binds the address and port and starts serving. The machine must run in real time: the
    /// watcher reads the screen through the machine's locked inbox from its own thread.
    static platform::Result<std::unique_ptr<WebFrontEnd>>
    start(platform::Machine& machine, MachineQueue& queue, LineRunner runLine, const WebOptions& options);
    ~WebFrontEnd();
    WebFrontEnd(const WebFrontEnd&) = delete;
    WebFrontEnd& operator=(const WebFrontEnd&) = delete;

    int port() const;
    /// Tells the open pages that a command ran, so the device state is read again.
    void stateMayHaveChanged();

    struct Impl;

  private:
    explicit WebFrontEnd(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace handset::web
