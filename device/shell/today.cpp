// The Today screen: the full-screen window below the taskbar that the device shows when no
// program is in front. It paints its background with a watermark, shows two built-in items (the
// date and the owner's name) and hosts the custom Today items of the registry:
// - each enabled custom item's library is loaded and its ordinal 240 called with the item's record
//   and this window as parent; the item windows are stacked below the built-in items by height;
// - every two seconds each item is sent WM_TODAYCUSTOM_QUERYREFRESHCACHE, and those that answer
//   TRUE are repainted (event "today repaint NAME");
// - items ask for the screen's colours (TODAYM_GETCOLOR) and its background (TODAYM_DRAWWATERMARK);
// - a WM_WININICHANGE with wParam 0xF2 reads the item list again: items switched off are
//   destroyed and their libraries freed, new ones are created.
// It repaints whenever it is invalidated, which is how other programs ask it to show fresh
// information.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/programs/program_support.h"
#include "device/shell/taskbar.h"
#include "device/shell/taskbar_layout.h"
#include "device/shell/today_items.h"
#include "platform/gdi.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/strings.h"
#include "platform/user.h"

namespace device::shell {

namespace {

constexpr COLORREF kTodayBackground = RGB(255, 255, 255);
constexpr COLORREF kWatermarkColor = RGB(208, 220, 240);
constexpr COLORREF kTodayText = RGB(0, 0, 0);
constexpr COLORREF kTodayHighlight = RGB(0, 0, 156);
constexpr COLORREF kTodayLine = RGB(96, 128, 192);
constexpr COLORREF kDateColor = RGB(0, 0, 156);
constexpr int kWatermarkBandHeight = 4;
constexpr int kWatermarkSteps = 6;
constexpr int kWatermarkStepWidth = 16;
constexpr int kWatermarkStepHeight = 10;
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshPeriodMs = 2000;
constexpr int kDateItemHeight = 22;
constexpr int kOwnerItemHeight = 20;
constexpr int kBuiltInItemsHeight = kDateItemHeight + kOwnerItemHeight;
constexpr std::size_t kOwnerNameUnits = 36;

/// A custom item the screen hosts: its registry entry, its record (whose address the item keeps
/// for the screen's lifetime), its library and its window.
struct HostedItem {
    TodayItemEntry entry;
    TODAYLISTITEM record{};
    HMODULE library = nullptr;
    HWND window = nullptr;
};

/// The built-in items' font: drawn without smoothing, as the screen's own lines are.
HFONT builtInItemFont(int pixelHeight, int weight) {
    LOGFONT font{};
    font.lfHeight = -pixelHeight;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpyn(font.lfFaceName, u"Tahoma", LF_FACESIZE);
    return CreateFontIndirect(&font);
}

/// The owner's name from the owner information, empty when there is none.
std::u16string ownerName() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Owner", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    BYTE owner[640] = {};
    DWORD size = sizeof(owner);
    std::u16string name;
    if (RegQueryValueEx(key, u"Owner", nullptr, nullptr, owner, &size) == ERROR_SUCCESS) {
        for (std::size_t i = 0; i < kOwnerNameUnits && 2 * i + 1 < size; ++i) {
            char16_t unit = static_cast<char16_t>(owner[2 * i] | (owner[2 * i + 1] << 8));
            if (unit == 0) {
                break;
            }
            name.push_back(unit);
        }
    }
    RegCloseKey(key);
    return name;
}

std::optional<RECT> intersection(const RECT& a, const RECT& b) {
    RECT both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (both.left >= both.right || both.top >= both.bottom) {
        return std::nullopt;
    }
    return both;
}

/// Paints the screen's background for the part `area` of the screen's client rectangle `screen`,
/// into a device context whose origin lies at `origin` of the screen's client coordinates.
void paintBackground(HDC dc, const RECT& area, POINT origin, const RECT& screen) {
    auto fill = [&](const RECT& rect, COLORREF color) {
        if (std::optional<RECT> part = intersection(rect, area)) {
            RECT local = *part;
            local.left -= origin.x;
            local.right -= origin.x;
            local.top -= origin.y;
            local.bottom -= origin.y;
            programs::fillColor(dc, local, color);
        }
    };
    fill(screen, kTodayBackground);
    // The watermark: a faint rising step shape in the lower right corner and a band at the foot.
    for (int step = 0; step < kWatermarkSteps; ++step) {
        int width = kWatermarkStepWidth * (kWatermarkSteps - step);
        int top = screen.bottom - kWatermarkStepHeight * (step + 1);
        fill(RECT{screen.right - width, top, screen.right, top + kWatermarkStepHeight}, kWatermarkColor);
    }
    fill(RECT{screen.left, screen.bottom - kWatermarkBandHeight, screen.right, screen.bottom},
         kWatermarkColor);
}

/// The Today screen's window. It stays while the device runs and follows the working area.
class TodayWindow {
  public:
    explicit TodayWindow(HWND window) : m_window(window) {
        loadItems();
        SetTimer(window, kRefreshTimer, kRefreshPeriodMs, nullptr);
    }

    ~TodayWindow() {
        for (auto& item : m_items) {
            unloadItem(*item);
        }
    }

    TodayWindow(const TodayWindow&) = delete;
    TodayWindow& operator=(const TodayWindow&) = delete;

    void paint(const programs::PaintSession& paint) const {
        const RECT& client = paint.client();
        HDC dc = paint.dc();
        paintBackground(dc, client, POINT{0, 0}, client);
        paintBuiltInItems(dc, client);
    }

    std::optional<LRESULT> onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_ERASEBKGND:
            // Painting covers the whole client area.
            return 1;
        case WM_TIMER:
            if (wParam == kRefreshTimer) {
                refreshItems();
                return 0;
            }
            return std::nullopt;
        case TODAYM_GETCOLOR:
            return static_cast<LRESULT>(colorOf(wParam));
        case TODAYM_DRAWWATERMARK:
            drawWatermark(reinterpret_cast<const TODAYDRAWWATERMARKINFO*>(lParam));
            return TRUE;
        case WM_SETTINGCHANGE:
            if (wParam == TODAY_ITEMS_CHANGED) {
                reloadItems();
            } else {
                onSettingChange(window);
            }
            return 0;
        case WM_CLOSE:
            // The Today screen stays while the device runs.
            return 0;
        default:
            return std::nullopt;
        }
    }

  private:
    static COLORREF colorOf(WPARAM which) {
        switch (which) {
        case TODAYCOLOR_HIGHLIGHT:
            return kTodayHighlight;
        case TODAYCOLOR_HIGHLIGHTEDTEXT:
            return kTodayLine;
        case TODAYCOLOR_TEXT:
        default:
            return kTodayText;
        }
    }

    void paintBuiltInItems(HDC dc, const RECT& client) const {
        WCHAR date[64] = {};
        GetDateFormat(LOCALE_USER_DEFAULT, DATE_LONGDATE, nullptr, nullptr, date, 64);
        HFONT bold = builtInItemFont(12, FW_BOLD);
        programs::drawTextLine(dc, date, RECT{6, 0, client.right - 6, kDateItemHeight}, bold, kDateColor,
                               DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(bold);
        std::u16string owner = ownerName();
        HFONT normal = builtInItemFont(11, FW_NORMAL);
        programs::drawTextLine(dc, owner.empty() ? u"Tap here to set owner information" : owner,
                               RECT{6, kDateItemHeight, client.right - 6, kBuiltInItemsHeight}, normal,
                               kTodayText, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(normal);
        programs::fillColor(dc, RECT{0, kBuiltInItemsHeight - 1, client.right, kBuiltInItemsHeight},
                            kTodayLine);
    }

    void drawWatermark(const TODAYDRAWWATERMARKINFO* info) const {
        if (!info || !info->hdc) {
            return;
        }
        POINT origin{0, 0};
        if (info->hwnd) {
            RECT itemRect{};
            GetWindowRect(info->hwnd, &itemRect);
            origin = POINT{itemRect.left, itemRect.top};
            ScreenToClient(m_window, &origin);
        }
        RECT area{info->rc.left + origin.x, info->rc.top + origin.y, info->rc.right + origin.x,
                  info->rc.bottom + origin.y};
        RECT client{};
        GetClientRect(m_window, &client);
        paintBackground(info->hdc, area, origin, client);
    }

    void loadItems() {
        for (const TodayItemEntry& entry : readTodayItems()) {
            if (entry.enabled) {
                createItem(entry);
            }
        }
        layoutItems();
    }

    void createItem(const TodayItemEntry& entry) {
        auto item = std::make_unique<HostedItem>();
        item->entry = entry;
        TODAYLISTITEM& record = item->record;
        lstrcpyn(record.szName, entry.name.c_str(), MAX_ITEMNAME);
        lstrcpyn(record.szDLLPath, entry.libraryPath.c_str(), MAX_PATH);
        record.tlit = tlitCustom;
        record.dwOrder = entry.order;
        record.fEnabled = TRUE;
        record.fOptions = entry.hasOptions ? TRUE : FALSE;
        item->library = LoadLibrary(entry.libraryPath.c_str());
        if (!item->library) {
            platform::logDeviceEvent("today load-failed " + platform::quoted(platform::toUtf8(entry.name)));
            return;
        }
        record.hinstDLL = item->library;
        auto initialize = reinterpret_cast<PFNCUSTOMINITIALIZEITEM>(
            GetProcAddress(item->library, MAKEINTRESOURCE(ORDINAL_INITIALIZEITEM)));
        item->window = initialize ? initialize(&record, m_window) : nullptr;
        record.hwndCustom = item->window;
        if (item->window) {
            RECT rect{};
            GetWindowRect(item->window, &rect);
            record.cyp = static_cast<DWORD>(rect.bottom - rect.top);
        }
        platform::logDeviceEvent("today item " + platform::quoted(platform::toUtf8(entry.name)) +
                                 (item->window ? " shown" : " hidden"));
        m_items.push_back(std::move(item));
    }

    static void unloadItem(HostedItem& item) {
        if (item.window && IsWindow(item.window)) {
            DestroyWindow(item.window);
        }
        item.window = nullptr;
        if (item.library) {
            FreeLibrary(item.library);
            item.library = nullptr;
        }
    }

    void reloadItems() {
        std::vector<TodayItemEntry> entries = readTodayItems();
        auto enabled = [&](const HostedItem& item) {
            return std::any_of(entries.begin(), entries.end(), [&](const TodayItemEntry& entry) {
                return entry.enabled && platform::equalsIgnoreCase(entry.name, item.entry.name) &&
                       platform::equalsIgnoreCase(entry.libraryPath, item.entry.libraryPath);
            });
        };
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (enabled(**it)) {
                ++it;
                continue;
            }
            unloadItem(**it);
            it = m_items.erase(it);
        }
        for (const TodayItemEntry& entry : entries) {
            bool hosted = std::any_of(m_items.begin(), m_items.end(), [&](const auto& item) {
                return platform::equalsIgnoreCase(item->entry.name, entry.name);
            });
            if (entry.enabled && !hosted) {
                createItem(entry);
            }
        }
        std::stable_sort(m_items.begin(), m_items.end(),
                         [](const auto& a, const auto& b) { return a->entry.order < b->entry.order; });
        layoutItems();
        InvalidateRect(m_window, nullptr, TRUE);
    }

    /// Stacks the item windows below the built-in items, each as high as its record says.
    void layoutItems() {
        RECT client{};
        GetClientRect(m_window, &client);
        int top = kBuiltInItemsHeight;
        for (auto& item : m_items) {
            if (!item->window || !IsWindow(item->window)) {
                continue;
            }
            int height = static_cast<int>(item->record.cyp);
            RECT rect{};
            GetWindowRect(item->window, &rect);
            POINT corner{rect.left, rect.top};
            ScreenToClient(m_window, &corner);
            if (corner.x != 0 || corner.y != top || rect.right - rect.left != client.right ||
                rect.bottom - rect.top != height) {
                MoveWindow(item->window, 0, top, client.right, height, TRUE);
            }
            top += height;
        }
    }

    void refreshItems() {
        bool resized = false;
        for (auto& item : m_items) {
            if (!item->window || !IsWindow(item->window)) {
                continue;
            }
            DWORD height = item->record.cyp;
            LRESULT repaint = SendMessage(item->window, WM_TODAYCUSTOM_QUERYREFRESHCACHE,
                                          reinterpret_cast<WPARAM>(&item->record), 0);
            resized = resized || item->record.cyp != height;
            if (repaint) {
                platform::logDeviceEvent("today repaint " +
                                         platform::quoted(platform::toUtf8(item->entry.name)));
                InvalidateRect(item->window, nullptr, TRUE);
            }
        }
        if (resized) {
            layoutItems();
        }
    }

    void onSettingChange(HWND window) {
        RECT area = programs::workArea();
        MoveWindow(window, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        layoutItems();
        InvalidateRect(window, nullptr, TRUE);
    }

    HWND m_window;
    std::vector<std::unique_ptr<HostedItem>> m_items;
};

} // namespace

int todayMain(HINSTANCE instance, LPCWSTR) {
    return programs::runProgram(
        instance,
        {kTodayClassName, u"Desktop", programs::programProcedure<TodayWindow>, programs::ProgramIcon::None});
}

} // namespace device::shell
