// Host time to fill a shortcut picker's tree and paint it, for 100 and for 400 items (or the
// counts given): four roots, folders of ten files each, every item inserted sorted with its check
// box, then every folder opened and the tree painted. The figures per item should stay close for
// both counts; a fill or a paint that grows with the square of the items shows as a per-item
// figure that grows with the count. Medians of five runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/booted_machine.h"

namespace {

int g_count = 0;
double g_fillMicroseconds = 0;
double g_paintMicroseconds = 0;

HTREEITEM insert(HWND tree, HTREEITEM parent, const std::u16string& text) {
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(text.c_str());
    return TreeView_InsertItem(tree, &insert);
}

std::u16string nameOf(const char* stem, int number) {
    std::string text = stem + std::to_string((number * 7919) % 1000);
    return std::u16string(text.begin(), text.end());
}

int pickerEntry(HINSTANCE instance, LPCWSTR) {
    HWND tree = CreateWindowEx(0, WC_TREEVIEW, u"Tree1",
                               WS_POPUP | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                   TVS_LINESATROOT | TVS_CHECKBOXES,
                               8, 40, 224, 232, nullptr, nullptr, instance, nullptr);
    auto start = std::chrono::steady_clock::now();
    std::vector<HTREEITEM> folders;
    int made = 0;
    for (int root = 0; root < 4 && made < g_count; ++root, ++made) {
        HTREEITEM top = insert(tree, TVI_ROOT, nameOf("Root ", root));
        for (int folder = 0; made < g_count && folder < g_count / 44 + 1; ++folder, ++made) {
            HTREEITEM inner = insert(tree, top, nameOf("Folder ", made));
            folders.push_back(inner);
            for (int file = 0; file < 10 && made + 1 < g_count; ++file) {
                insert(tree, inner, nameOf("File ", ++made));
            }
        }
        folders.push_back(top);
    }
    for (HTREEITEM folder : folders) {
        TreeView_Expand(tree, folder, TVE_EXPAND);
    }
    auto filled = std::chrono::steady_clock::now();
    UpdateWindow(tree);
    auto painted = std::chrono::steady_clock::now();
    g_fillMicroseconds = std::chrono::duration<double, std::micro>(filled - start).count();
    g_paintMicroseconds = std::chrono::duration<double, std::micro>(painted - filled).count();
    g_count = static_cast<int>(TreeView_GetCount(tree));
    return 0;
}

struct Figures {
    double fill = 0;
    double paint = 0;
    int items = 0;
};

Figures run(int count) {
    testing_support::BootedMachine machine;
    machine->registerBuiltin(u"\\Windows\\benchtree.exe", pickerEntry);
    g_count = count;
    if (!machine->launch(u"benchtree", u"").ok()) {
        std::fprintf(stderr, "cannot start the tree program\n");
        std::exit(1);
    }
    machine->runUntilIdle();
    return Figures{g_fillMicroseconds, g_paintMicroseconds, g_count};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) {
        counts = {100, 400};
    }
    std::printf("%8s %14s %14s %16s %16s\n", "items", "fill (ms)", "paint (ms)", "fill/item (us)",
                "paint/item (us)");
    for (int count : counts) {
        std::vector<double> fills;
        std::vector<double> paints;
        int items = 0;
        for (int i = 0; i < 5; ++i) {
            Figures figures = run(count);
            fills.push_back(figures.fill);
            paints.push_back(figures.paint);
            items = figures.items;
        }
        double fill = median(fills);
        double paint = median(paints);
        std::printf("%8d %14.2f %14.2f %16.2f %16.2f\n", items, fill / 1000, paint / 1000, fill / items,
                    paint / items);
    }
    return 0;
}
