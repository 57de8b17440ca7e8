/*
 * Serves the handset to browser pages on three kinds of thread: httplib's workers answer requests,
 * a watcher polls the machine, and the owner thread runs console lines. A command travels from its
 * request through the queue, while its worker waits on a future for the result. The other way, the
 * watcher turns changes into server-sent events and puts them in each subscriber's buffers, from
 * which that page's worker sends them. One mutex guards the subscriber set and the watcher's
 * flags; when a subscriber's own mutex is needed too, it is taken second.
 */
#include "handset/web/front_end.h"

#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "device/network/cellular_network_model.h"
#include "device/shell/taskbar_layout.h"
#include "handset/png_writer.h"
#include "handset/tokenizer.h"
#include "handset/web/page_assets.h"
#include "platform/gdi.h"
#include "platform/host/device_settings.h"
#include "platform/host/hardware.h"
#include "platform/host/screen_changes.h"
#include "platform/host/storage.h"
#include "platform/host/tray.h"
#include "platform/host/utf.h"
#include "platform/registry.h"
#include "platform/user.h"

namespace handset::web {

namespace {

using namespace std::chrono_literals;

/// How often the watcher looks at the change counts while a page is open: well inside the 100 ms
/// a change may take to reach the page, and a few atomic loads each time.
constexpr auto kWatchInterval = 20ms;
/// A page that has had nothing for this long gets a comment line, so a closed page is noticed.
constexpr auto kKeepAliveInterval = 15s;
/// A new page gets at most this many of the latest event log lines.
constexpr std::size_t kLogBacklog = 500;

// Three bytes become four digits of six bits each, so the reserved size counts a started group of
// three as a whole one: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
std::string base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += kDigits[(n >> 6) & 63];
        out += kDigits[n & 63];
    }
    // One or two bytes are left over, and `=` fills the group up to four characters: the byte of
    // "M" gives `TQ==`, the two of "Ma" give `TWE=`.
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const std::uint32_t n = (bytes[i] << 16) | (two ? bytes[i + 1] << 8 : 0);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += two ? kDigits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

/// A JSON string literal of UTF-8 text.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would
        // pass for control characters below; as unsigned values they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
            out += escaped.data();
        } else {
            out += c;
        }
    }
    return out + '"';
}

// The data must hold no line break, since only its first line gets the `data:` field name and a
// blank line ends the event. Base64 text and JSON built with jsonString keep to this.
std::string serverSentEvent(std::string_view name, std::string_view data) {
    return "event: " + std::string(name) + "\ndata: " + std::string(data) + "\n\n";
}

// No connection at all and a phase outside the three cases both read as "down".
const char* connectionState(std::optional<platform::hardware::Connection> connection) {
    if (!connection) {
        return "down";
    }
    switch (connection->phase) {
    case platform::hardware::ConnectionPhase::Dialling:
        return "dialing";
    case platform::hardware::ConnectionPhase::Connected:
        return "up";
    case platform::hardware::ConnectionPhase::ConnectedWithoutAddress:
        return "noaddress";
    }
    return "down";
}

/// Whether a registry value exists; read on the device's side.
bool valuePresent(HKEY root, const char16_t* keyPath, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, keyPath, 0, 0, &key) != ERROR_SUCCESS) {
        return false;
    }
    // With null for the type, data and size the query asks only whether the value exists; nothing
    // of its content is read.
    const bool present = RegQueryValueEx(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return present;
}

/// Whether clock alarm index is on, as the clock keeps it.
bool clockAlarmOn(int index) {
    // The index is added to the character code of 0, which names the right key for one digit only:
    // index 2 gives the key Clock\2, while 10 would give a colon.
    const std::u16string keyPath = u"Software\\Microsoft\\Clock\\" + std::u16string(1, u'0' + index);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, 0, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD flags = 0;
    DWORD size = sizeof flags;
    DWORD type = 0;
    const bool read = RegQueryValueEx(key, u"AlarmFlags", nullptr, &type, reinterpret_cast<BYTE*>(&flags),
                                      &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    // The type is checked as well, because a value of another type that fits in four bytes would
    // also be read with success. A missing key, a missing value and any number but 1 count as off.
    return read && type == REG_DWORD && flags == 1;
}

/// A tray icon's picture at 16 x 16 on white, as a base64 PNG; empty without one.
std::string iconPicture(HICON icon) {
    constexpr int kSize = device::shell::kTrayIconSize;
    if (icon == nullptr) {
        return {};
    }
    HDC screenDc = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screenDc);
    // The bitmap is made to match the screen's DC, not the new memory DC: a fresh memory DC holds
    // a monochrome bitmap, and one made to match it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screenDc, kSize, kSize);
    ReleaseDC(nullptr, screenDc);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT all{0, 0, kSize, kSize};
    FillRect(dc, &all, white);
    DeleteObject(white);
    DrawIconEx(dc, 0, 0, icon, kSize, kSize, 0, nullptr, DI_NORMAL);
    platform::ScreenImage picture{kSize, kSize,
                                  std::vector<std::uint32_t>(static_cast<std::size_t>(kSize) * kSize)};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const COLORREF color = GetPixel(dc, x, y);
            // A COLORREF keeps red in its lowest byte, while the picture wants it in bits 16 to
            // 23: pure red is read as 0x0000FF and stored as 0xFF0000.
            picture.pixels[static_cast<std::size_t>(y) * kSize + x] =
                (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
        }
    }
    // The old bitmap goes back in first, since GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    auto png = encodePng(picture);
    return png ? base64(*png) : std::string();
}

/// The cellular network's state as JSON members, as the `gsm` and `call` commands name it.
std::string networkState(const device::network::CellularNetworkModel& network) {
    using device::network::ForwardCondition;
    // Both tables are indexed by the enum's number, so their order must follow the order of the
    // enumerators, and a new enumerator needs an entry here.
    static constexpr const char* kServices[] = {"on", "none", "unavailable", "flight"};
    static constexpr const char* kCallPhases[] = {"idle", "ringing", "connected"};
    // The text starts with a comma and has no outer braces: it can only be appended to an object
    // that is still open and already has a member.
    std::string json = ",\"service\":" + jsonString(kServices[static_cast<int>(network.service())]) +
                       ",\"operator\":" + jsonString(platform::toUtf8(network.operatorNames().longName)) +
                       ",\"forward\":{";
    bool first = true;
    for (ForwardCondition condition : {ForwardCondition::Unconditional, ForwardCondition::Busy,
                                       ForwardCondition::NoAnswer, ForwardCondition::Unavailable}) {
        const auto& number = network.forwardingOf(condition);
        // A condition without a forwarding number is written as null, so the four names are
        // present in each state.
        json += (first ? "" : ",") + jsonString(device::network::conditionName(condition)) + ':' +
                (number ? jsonString(platform::toUtf8(*number)) : std::string("null"));
        first = false;
    }
    const platform::CallState call = network.call();
    json += "},\"failuresLeft\":" + std::to_string(network.failuresLeft()) +
            ",\"call\":" + jsonString(kCallPhases[static_cast<int>(call.phase)]) +
            ",\"caller\":" + jsonString(platform::toUtf8(call.number));
    return json;
}

/// The device's state as its own calls report it, as JSON; read on the device's side.
std::string readState(const device::network::CellularNetworkModel* network) {
    using platform::hardware::ConnectionKind;
    const auto& hardware = platform::hardware::hardware();
    const auto& power = hardware.power();
    const auto& memory = hardware.memory();
    const int width = GetSystemMetrics(SM_CXSCREEN);
    std::string json = "{\"battery\":" + std::to_string(power.batteryPercent) +
                       ",\"flag\":" + std::to_string(power.batteryFlag) +
                       ",\"ac\":" + (power.acLine != 0 ? "true" : "false") +
                       ",\"memoryTotal\":" + std::to_string(memory.totalBytes) +
                       ",\"memoryFree\":" + std::to_string(memory.freeBytes);
    // Without storage figures both members are left out, not sent as zero. The network members
    // below are likewise missing when there is no network model.
    if (auto storage = platform::files::storage()) {
        json += ",\"storageTotal\":" + std::to_string(storage->totalBytes) +
                ",\"storageFree\":" + std::to_string(storage->freeBytes);
    }
    json += ",\"gprs\":" + jsonString(connectionState(hardware.find(ConnectionKind::Cellular)));
    json += ",\"desktop\":" + jsonString(connectionState(hardware.find(ConnectionKind::Desktop)));
    json += std::string(",\"messenger\":") +
            (valuePresent(HKEY_CURRENT_USER, u"Software\\Microsoft\\MessengerService",
                          u"PasswordMSN Messenger Service")
                 ? "true"
                 : "false");
    json += ",\"alarms\":[";
    for (int index = 0; index < platform::hardware::kClockAlarmCount; ++index) {
        json += std::string(index == 0 ? "" : ",") + (clockAlarmOn(index) ? "true" : "false");
    }
    json += ']';
    if (network != nullptr) {
        json += networkState(*network);
    }
    json += ",\"width\":" + std::to_string(width) +
            ",\"height\":" + std::to_string(GetSystemMetrics(SM_CYSCREEN));
    const auto icons = platform::shell::trayIcons();
    const auto layout = device::shell::layoutTray(width, icons.size());
    json += ",\"tray\":[";
    for (std::size_t i = 0; i < icons.size(); ++i) {
        json += i == 0 ? "{" : ",{";
        json += "\"owner\":" + jsonString(icons[i].ownerClass) + ",\"id\":" + std::to_string(icons[i].id) +
                ",\"picture\":" + jsonString(icons[i].pictureName) +
                ",\"png\":" + jsonString(iconPicture(icons[i].picture));
        // The layout may have fewer slots than there are icons. Slot i belongs to icon i, and an
        // icon beyond the last slot is still listed, but without a position.
        if (i < layout.slots.size()) {
            const RECT& slot = layout.slots[i];
            json += ",\"x\":" + std::to_string(slot.left) + ",\"y\":" + std::to_string(slot.top) +
                    ",\"w\":" + std::to_string(slot.right - slot.left) +
                    ",\"h\":" + std::to_string(slot.bottom - slot.top);
        }
        json += '}';
    }
    return json + "]}";
}

/// One open page's stream: what is waiting to be sent to it. A newer screen replaces one not yet
/// sent, so a slow page gets the latest picture instead of a growing backlog.
struct Subscriber {
    std::mutex mutex;
    std::condition_variable changed;
    std::string screen;
    std::string other;
    bool closed = false;

    // Called by the watcher while the page's worker may be waiting. The lock is released before
    // the notify, so the woken worker does not run straight into it.
    void add(const std::string& event, bool isScreen) {
        {
            std::lock_guard lock(mutex);
            if (isScreen) {
                screen = event;
            } else {
                // These events are appended, not replaced: each log event carries only the lines
                // since the one before, so a dropped one would leave a gap in the page's log.
                other += event;
            }
        }
        changed.notify_all();
    }
};

bool isLoopback(std::string_view address) {
    return address == "127.0.0.1" || address == "localhost" || address == "::1";
}

} // namespace

std::optional<std::string> refusalFromHost(std::string_view listenAddress, int port, std::string_view host,
                                           std::string_view origin) {
    const std::string portSuffix = ':' + std::to_string(port);
    if (isLoopback(listenAddress)) {
        bool named = false;
        // The header must match with its port: on port 8080, `localhost:8080` passes and a bare
        // `localhost` does not. An IPv6 address stands in brackets in a Host header, unlike in the
        // listen address.
        for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
            named = named || host == name + portSuffix;
        }
        if (!named) {
            return std::string("the page is served as 127.0.0.1 or localhost only, not as ") +
                   std::string(host);
        }
    }
    // An empty origin passes because browsers send no Origin header with ordinary requests for a
    // page or its files. One that is sent is compared with the Host header, which for a loopback
    // address was checked just above.
    if (!origin.empty() && origin != "http://" + std::string(host)) {
        return "requests from another site's page are refused (" + std::string(origin) + ")";
    }
    return std::nullopt;
}

std::optional<std::string> refusalFromPage(std::string_view line) {
    auto words = tokenize(line);
    // Only an unquoted first word can name a command. A line that cannot be split, or has no
    // words, is not refused here and goes on to the line runner.
    if (!words || words->empty() || (*words)[0].quoted) {
        return std::nullopt;
    }
    const std::string& name = (*words)[0].text;
    if (name == "shot") {
        return std::string("shot writes a host file; the page's screenshot button gives the picture itself");
    }
    if (name == "script" || name == "install") {
        return name + " reads a host file, which the page may not do";
    }
    if (name == "record" || name == "snapshot") {
        return name + " writes or reads host files, which the page may not do";
    }
    return std::nullopt;
}

struct WebFrontEnd::Impl {
    platform::Machine& machine;
    MachineQueue& queue;
    LineRunner runLine;
    httplib::Server server;
    int port = 0;
    std::thread listener;
    // Set by the listener thread once listening returns. start() reads it without the mutex, so
    // that a listener that fails at once cannot leave it waiting for ever.
    std::atomic<bool> listenEnded = false;
    std::thread watcher;

    std::mutex mutex; // guards what follows
    std::condition_variable changed;
    std::set<std::shared_ptr<Subscriber>> subscribers;
    bool stopping = false;
    // Asks the watcher to read the device state in its next round; the state is sent only if its
    // text differs from the last one sent.
    bool stateDirty = true;
    // Asks for screen, state and log again, changed or not, because a page that has just opened
    // has none of them.
    bool resendAll = false;

    Impl(platform::Machine& m, MachineQueue& q, LineRunner r) : machine(m), queue(q), runLine(std::move(r)) {}

    // Holds the front end's mutex while it takes each subscriber's in turn, so the set cannot
    // change during the loop. The caller must not already hold the mutex, which is not recursive.
    void broadcast(const std::string& event, bool isScreen) {
        std::lock_guard lock(mutex);
        for (const auto& subscriber : subscribers) {
            subscriber->add(event, isScreen);
        }
    }

    void watch();
    void route(const WebOptions& options);
    void onCommand(const httplib::Request& request, httplib::Response& response);
    void onUpdates(httplib::Response& response);
};

// Runs on the watcher thread until the front end stops. Each round takes the request flags under
// the lock and then works without it, so requests are not held up while a picture is encoded. What
// was last sent is kept in locals that no other thread touches.
void WebFrontEnd::Impl::watch() {
    std::uint64_t seenGeneration = 0;
    platform::ScreenImage sentScreen;
    std::string sentState;
    std::size_t sentLogLines = 0;
    for (;;) {
        bool everything = false;
        bool stateWanted = false;
        {
            std::unique_lock lock(mutex);
            // Nothing is looked at while no page is open.
            changed.wait(lock, [&] { return stopping || !subscribers.empty(); });
            // This wait is the pause between rounds: it lets go of the mutex, normally runs out
            // after 20 ms, and ends early only for a stop.
            if (changed.wait_for(lock, kWatchInterval, [&] { return stopping; })) {
                return;
            }
            // Reading and clearing in one locked step means a request made later in this round
            // stays set for the next one.
            everything = std::exchange(resendAll, false);
            stateWanted = std::exchange(stateDirty, false) || everything;
        }
        // The count is read before the pixels. If the screen changes between the two reads, the
        // count has moved on by the next round and the screen is looked at again; the other order
        // could miss that change.
        const std::uint64_t generation = platform::screenGeneration(machine);
        if (generation != seenGeneration || everything) {
            seenGeneration = generation;
            stateWanted = true;
            platform::ScreenImage image = machine.screenImage();
            // Comparing width and pixels is enough: vectors of different length are unequal, so
            // with the same width a changed height shows too. A redraw that leaves the same pixels
            // sends nothing.
            if (everything || image.width != sentScreen.width || image.pixels != sentScreen.pixels) {
                if (auto png = encodePng(image)) {
                    broadcast(serverSentEvent("screen", std::to_string(image.width) + ' ' +
                                                            std::to_string(image.height) + ' ' +
                                                            base64(*png)),
                              true);
                }
                sentScreen = std::move(image);
            }
        }
        if (stateWanted) {
            std::string state;
            const auto* network = device::network::networkOf(machine);
            // The lambda fills a local by reference and the next step reads it, so this relies on
            // execute() returning only after the lambda has run.
            machine.execute([&] { state = readState(network); });
            if (everything || state != sentState) {
                broadcast(serverSentEvent("state", state), false);
                sentState = std::move(state);
            }
        }
        const std::size_t logLines = machine.events().added();
        if (logLines != sentLogLines || everything) {
            // A full resend starts from the beginning but is cut to the backlog: with 1200 lines
            // added, from becomes 700. The same limit holds for a burst of more than 500 lines
            // between two rounds.
            std::size_t from = everything ? 0 : sentLogLines;
            from = std::max(from, logLines > kLogBacklog ? logLines - kLogBacklog : 0);
            const auto entries = machine.events().entriesSince(from);
            // Lines the log no longer keeps are skipped; the page is told where the rest start.
            const std::size_t first = logLines >= entries.size() ? logLines - entries.size() : 0;
            // The number of the first line sent lets the page place the lines: with 1200 added and
            // 500 returned it is 700. A full resend reaches pages that were open before as well,
            // and repeats lines they already have.
            std::string json = "{\"first\":" + std::to_string(first) + ",\"lines\":[";
            for (std::size_t i = 0; i < entries.size(); ++i) {
                json += (i == 0 ? "" : ",") +
                        jsonString('[' + std::to_string(entries[i].timeMs) + "] " + entries[i].text);
            }
            broadcast(serverSentEvent("log", json + "]}"), false);
            sentLogLines = logLines;
        }
    }
}

void WebFrontEnd::Impl::onCommand(const httplib::Request& request, httplib::Response& response) {
    const std::string& line = request.body;
    // The tokenizer takes line breaks for blanks, so a body of two lines would otherwise be read
    // as one command with the second line as its arguments.
    if (line.find_first_of("\r\n") != std::string::npos) {
        response.status = 400;
        response.set_content("error: one console line per request\n", "text/plain; charset=utf-8");
        return;
    }
    if (auto refusal = refusalFromPage(line)) {
        response.status = 403;
        response.set_content("error: " + *refusal + '\n', "text/plain; charset=utf-8");
        return;
    }
    // The promise is shared because a std::promise cannot be copied, and a lambda that held one by
    // value could not be copied either.
    auto done = std::make_shared<std::promise<LineResult>>();
    auto result = done->get_future();
    // The line is copied into the task, which runs on another thread. This worker then blocks in
    // get() until the owner thread reaches the task; when the queue takes no more tasks, the page
    // gets 503 at once.
    if (!queue.push([this, line, done] { done->set_value(runLine(line)); })) {
        response.status = 503;
        response.set_content("error: the handset is shutting down\n", "text/plain; charset=utf-8");
        return;
    }
    const LineResult ran = result.get();
    {
        // Set only after the line has run, so the state read that it triggers sees the line's
        // effects.
        std::lock_guard lock(mutex);
        stateDirty = true;
    }
    response.status = ran.ok ? 200 : 422;
    response.set_content(ran.text, "text/plain; charset=utf-8");
}

void WebFrontEnd::Impl::onUpdates(httplib::Response& response) {
    auto subscriber = std::make_shared<Subscriber>();
    {
        std::lock_guard lock(mutex);
        // A page that connects during shutdown may come after the destructor has gone through the
        // set; taking over the flag here ends its stream on the first call.
        subscriber->closed = stopping;
        // The page is added and the resend asked for under one lock, so the watcher cannot see the
        // new page without also seeing that it needs everything.
        subscribers.insert(subscriber);
        resendAll = true;
    }
    changed.notify_all();
    response.set_header("Cache-Control", "no-store");
    // httplib calls the first function again and again for the next piece, each call waiting for
    // events or the keep-alive time, until it returns false or the connection fails. The second
    // runs when the response is done with and takes the page out of the set.
    response.set_chunked_content_provider(
        "text/event-stream",
        [subscriber](std::size_t, httplib::DataSink& sink) {
            std::string out;
            {
                std::unique_lock lock(subscriber->mutex);
                subscriber->changed.wait_for(lock, kKeepAliveInterval, [&] {
                    return subscriber->closed || !subscriber->screen.empty() || !subscriber->other.empty();
                });
                if (subscriber->closed) {
                    return false;
                }
                // Both buffers are emptied under the lock and written after it, so a slow
                // connection does not hold up the watcher in add().
                out = std::exchange(subscriber->other, {}) + std::exchange(subscriber->screen, {});
            }
            if (out.empty()) {
                // A line that starts with a colon is a comment in an event stream and the page
                // ignores it, but writing it shows whether the connection is still there.
                out = ": keep-alive\n\n";
            }
            return sink.write(out.data(), out.size());
        },
        [this, subscriber](bool) {
            std::lock_guard lock(mutex);
            subscribers.erase(subscriber);
        });
}

void WebFrontEnd::Impl::route(const WebOptions& options) {
    server.set_payload_max_length(kMaxBodyBytes);
    // Another site's page in the user's browser may send requests here too; it must not drive the
    // handset, so each request must name this server and come from its own page.
    server.set_pre_routing_handler(
        [this, address = options.address](const httplib::Request& request, httplib::Response& response) {
            // The port is read from the object on each request, since the routes are set up before
            // the bind decides it. The address is copied because the options need not outlive
            // start().
            auto refusal = refusalFromHost(address, port, request.get_header_value("Host"),
                                           request.get_header_value("Origin"));
            if (!refusal) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            response.status = 403;
            response.set_content("error: " + *refusal + '\n', "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        });
    for (const PageAsset& asset : pageAssets()) {
        // The handler keeps a reference to the asset, so the list from pageAssets() must live as
        // long as the server.
        server.Get(std::string(asset.path), [&asset](const httplib::Request&, httplib::Response& response) {
            response.set_header("Cache-Control", "no-store");
            response.set_content(asset.bytes.data(), asset.bytes.size(),
                                 std::string(asset.contentType) + "; charset=utf-8");
        });
    }
    server.Post("/command", [this](const httplib::Request& request, httplib::Response& response) {
        onCommand(request, response);
    });
    server.Get("/updates",
               [this](const httplib::Request&, httplib::Response& response) { onUpdates(response); });
    server.Get("/screen.png", [this](const httplib::Request&, httplib::Response& response) {
        auto png = encodePng(machine.screenImage());
        if (!png) {
            response.status = 500;
            response.set_content("error: " + png.error() + '\n', "text/plain; charset=utf-8");
            return;
        }
        response.set_header("Cache-Control", "no-store");
        response.set_content(reinterpret_cast<const char*>(png->data()), png->size(), "image/png");
    });
    server.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        // httplib calls this for error statuses set by the handlers too; a body that is already
        // there is their own message and is kept.
        if (!response.body.empty()) {
            return;
        }
        const std::string what = response.status == 413   ? "the request is too large"
                                 : response.status == 404 ? "no such page: " + request.path
                                                          : "bad request";
        response.set_content("error: " + what + '\n', "text/plain; charset=utf-8");
    });
}

platform::Result<std::unique_ptr<WebFrontEnd>> WebFrontEnd::start(platform::Machine& machine,
                                                                  MachineQueue& queue, LineRunner runLine,
                                                                  const WebOptions& options) {
    if (machine.config().clock != platform::ClockMode::RealTime) {
        return platform::Error{"the web page needs a handset running in real time"};
    }
    auto impl = std::make_unique<Impl>(machine, queue, std::move(runLine));
    impl->route(options);
    // For port 0 the system picks a free port and the call returns its number, or a negative value
    // on failure, which the check below catches together with a failed fixed port.
    if (options.port == 0) {
        impl->port = impl->server.bind_to_any_port(options.address);
    } else if (impl->server.bind_to_port(options.address, options.port)) {
        impl->port = options.port;
    } else {
        impl->port = -1;
    }
    // No thread has been started yet, so returning here may simply destroy the object; destroying
    // a std::thread that is still running would end the program.
    if (impl->port <= 0) {
        return platform::Error{"cannot listen on " + options.address + " port " +
                               std::to_string(options.port)};
    }
    // The threads use a plain pointer, which stays valid when the unique_ptr is moved into the
    // front end, because the object itself does not move.
    Impl* raw = impl.get();
    impl->listener = std::thread([raw] {
        raw->server.listen_after_bind();
        raw->listenEnded = true;
    });
    // Stopping a server that has not started listening yet does not stop it, so the front end is
    // handed out only once it listens (a few milliseconds after the bind), or its listening ended.
    while (!impl->server.is_running() && !impl->listenEnded) {
        std::this_thread::sleep_for(1ms);
    }
    impl->watcher = std::thread([raw] { raw->watch(); });
    return std::unique_ptr<WebFrontEnd>(new WebFrontEnd(std::move(impl)));
}

WebFrontEnd::WebFrontEnd(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// The order matters: the flag and the streams first, then the server, then the joins. Both threads
// use the implementation object, so they must be over before it is destroyed.
WebFrontEnd::~WebFrontEnd() {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
        for (const auto& subscriber : m_impl->subscribers) {
            std::lock_guard subscriberLock(subscriber->mutex);
            // Wakes the worker that is waiting in this page's stream. Otherwise it could sit there
            // for up to the keep-alive time and delay the listener's join, as httplib finishes its
            // workers before listening returns.
            subscriber->closed = true;
            subscriber->changed.notify_all();
        }
    }
    m_impl->changed.notify_all();
    m_impl->server.stop();
    m_impl->listener.join();
    m_impl->watcher.join();
}

int WebFrontEnd::port() const {
    return m_impl->port;
}

void WebFrontEnd::stateMayHaveChanged() {
    {
        std::lock_guard lock(m_impl->mutex);
        // Nothing is notified: with a page open the watcher finds the flag in its next round, and
        // without one it stays set until a page opens.
        m_impl->stateDirty = true;
    }
}

} // namespace handset::web
