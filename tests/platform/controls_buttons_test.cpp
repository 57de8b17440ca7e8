// Buttons and statics: clicks by the stylus, the space key and BM_CLICK, check boxes and radio
// groups, the pressed and default looks, statics coloured by their parent and the disabled look.
#include "controls_fixture.h"

using namespace controls_testing;

namespace {

constexpr std::uint32_t kHighlightPixel = 0x000080;
constexpr std::uint32_t kBlackPixel = 0x000000;

HWND makeButton(HWND host, int id, DWORD style, const char16_t* text, int x, int y, int width = 100,
                int height = 20) {
    return CreateWindowEx(0, u"BUTTON", text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, host,
                          idOf(id), nullptr, nullptr);
}

class ButtonsTest : public ControlsTest {};

TEST_F(ButtonsTest, ATapOnAnAutoCheckBoxTogglesItAndNotifiesAsDoTheSpaceKeyAndBmClick) {
    start([](HWND host) { makeButton(host, 10, BS_AUTOCHECKBOX | WS_TABSTOP, u"&Vibrate", 10, 10); });
    HWND box = control(10);
    EXPECT_EQ(send(box, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(send(box, WM_GETDLGCODE), DLGC_BUTTON);
    tap(box, 5, 10);
    EXPECT_EQ(send(box, BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"command 10 0"}));
    tap(box, 50, 10);
    EXPECT_EQ(send(box, BM_GETCHECK), BST_UNCHECKED);
    focus(box);
    machine->key(VK_SPACE);
    EXPECT_EQ(send(box, BM_GETCHECK), BST_CHECKED);
    send(box, BM_CLICK);
    EXPECT_EQ(send(box, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(g_notes.size(), 4u);

    // A plain check box tells its parent but leaves the state to it; a disabled one ignores taps.
    send(box, BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(send(box, BM_GETCHECK), BST_CHECKED);
    g_notes.clear();
    machine->execute([&] { EnableWindow(box, FALSE); });
    tap(box, 5, 10);
    EXPECT_EQ(send(box, BM_GETCHECK), BST_CHECKED);
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(ButtonsTest, AMultiLineCheckBoxKeepsItsBoxAndTextAtTheTopWithBsTopAndInTheMiddleWithout) {
    // Two lines of text in a box three times as high as they need.
    start([](HWND host) {
        makeButton(host, 1, BS_AUTOCHECKBOX | BS_MULTILINE | BS_TOP, u"Attempt to connect after a call", 10,
                   10, 110, 90);
        makeButton(host, 2, BS_AUTOCHECKBOX | BS_MULTILINE, u"Attempt to connect after a call", 130, 10, 110,
                   90);
    });
    for (int id : {1, 2}) {
        RECT rect = screenRect(control(id));
        RECT top = {rect.left, rect.top, rect.right, rect.top + 30};
        RECT bottom = {rect.left, rect.top + 60, rect.right, rect.bottom};
        RECT boxTop = {rect.left, rect.top, rect.left + 12, rect.top + 3};
        EXPECT_EQ(anyPixel(top, kBlackPixel), id == 1) << "button " << id;
        EXPECT_EQ(anyPixel(boxTop, kBlackPixel), id == 1) << "button " << id;
        EXPECT_FALSE(anyPixel(bottom, kBlackPixel)) << "button " << id;
    }
}

TEST_F(ButtonsTest, AnAutoRadioButtonUnchecksOnlyTheOthersOfItsGroup) {
    start([](HWND host) {
        makeButton(host, 1, BS_AUTORADIOBUTTON | WS_GROUP, u"One", 10, 10);
        makeButton(host, 2, BS_AUTORADIOBUTTON, u"Two", 10, 30);
        makeButton(host, 3, BS_AUTORADIOBUTTON, u"Three", 10, 50);
        makeButton(host, 4, BS_AUTORADIOBUTTON | WS_GROUP, u"Other group", 10, 80);
    });
    send(control(1), BM_SETCHECK, BST_CHECKED);
    send(control(4), BM_SETCHECK, BST_CHECKED);
    tap(control(2), 5, 10);
    std::vector<LRESULT> checks;
    for (int id = 1; id <= 4; ++id) {
        checks.push_back(send(control(id), BM_GETCHECK));
    }
    EXPECT_EQ(checks, (std::vector<LRESULT>{0, 1, 0, 1}));
    EXPECT_EQ(send(control(2), WM_GETDLGCODE), DLGC_BUTTON | DLGC_RADIOBUTTON);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"command 2 0"}));
}

TEST_F(ButtonsTest, APushButtonLooksPressedWhileHeldAndClicksOnlyWhenReleasedOnIt) {
    start([](HWND host) {
        makeButton(host, IDOK, BS_DEFPUSHBUTTON, u"OK", 10, 10, 60, 24);
        makeButton(host, IDCANCEL, BS_PUSHBUTTON, u"Cancel", 100, 10, 60, 24);
    });
    // The default button's frame is two pixels wide, the other's one.
    EXPECT_EQ(pixel(11, 20), kBlackPixel);
    EXPECT_NE(pixel(101, 20), kBlackPixel);
    EXPECT_EQ(send(control(IDOK), WM_GETDLGCODE), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(send(control(IDCANCEL), WM_GETDLGCODE), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);

    machine->stylus(platform::StylusAction::Down, 130, 15);
    EXPECT_EQ(pixel(105, 14), kHighlightPixel);
    EXPECT_TRUE(send(control(IDCANCEL), BM_GETSTATE) & BST_PUSHED);
    // Dragged off the button it comes up again, and letting go there is no click.
    machine->stylus(platform::StylusAction::Move, 200, 200);
    EXPECT_NE(pixel(105, 14), kHighlightPixel);
    machine->stylus(platform::StylusAction::Up, 200, 200);
    EXPECT_TRUE(g_notes.empty());

    tap(control(IDCANCEL), 30, 12);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"command 2 0"}));

    // BM_SETSTYLE turns the default look over to the other button.
    send(control(IDOK), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    send(control(IDCANCEL), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_NE(pixel(11, 20), kBlackPixel);
    EXPECT_EQ(pixel(101, 20), kBlackPixel);
}

TEST_F(ButtonsTest, MessageBoxButtonsStillAnswerTheirTap) {
    g_afterCreate = [](HWND host) {
        int answer = MessageBox(host, u"Delete it?", u"Files", MB_YESNO);
        g_notes.push_back("answer " + std::to_string(answer));
    };
    start([](HWND) {});
    ASSERT_TRUE(machine->clickButton(u"No").ok());
    EXPECT_EQ(g_notes, (std::vector<std::string>{"answer 7"}));
}

bool isBlueText(std::uint32_t p) {
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return b >= 0xA0 && r <= 0x60 && g <= 0x60;
}

bool isDark(std::uint32_t p) {
    return ((p >> 16) & 0xFF) < 0x50 && ((p >> 8) & 0xFF) < 0x50 && (p & 0xFF) < 0x50;
}

template <typename Predicate>
int countPixels(platform::ScreenImage& image, const RECT& rect, Predicate predicate) {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            count += predicate(image.pixels[static_cast<std::size_t>(y * image.width + x)]) ? 1 : 0;
        }
    }
    return count;
}

TEST_F(ButtonsTest, AStaticTakesTheTextColourAndBrushItsParentAnswersWithAndGreysWhenDisabled) {
    static HBRUSH yellow = nullptr;
    g_ctlColorStatic = [](HDC dc, HWND control) -> LRESULT {
        if (GetDlgCtrlID(control) == 1) {
            SetTextColor(dc, RGB(0, 0, 255));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_STATIC));
        }
        if (!yellow) {
            yellow = CreateSolidBrush(RGB(255, 255, 0));
        }
        return reinterpret_cast<LRESULT>(yellow);
    };
    start([](HWND host) {
        CreateWindowEx(0, u"STATIC", u"Outdoor profile", WS_CHILD | WS_VISIBLE, 10, 10, 150, 20, host,
                       idOf(1), nullptr, nullptr);
        CreateWindowEx(0, u"STATIC", u"Meeting", WS_CHILD | WS_VISIBLE, 10, 40, 150, 20, host, idOf(2),
                       nullptr, nullptr);
    });
    platform::ScreenImage image = machine->screenImage();
    RECT first{10, 10, 160, 30};
    RECT second{10, 40, 160, 60};
    EXPECT_GT(countPixels(image, first, isBlueText), 5);
    EXPECT_EQ(countPixels(image, first, [](std::uint32_t p) { return p == 0xFFFFFF; }) > 100, true);
    EXPECT_EQ(countPixels(image, second, isBlueText), 0);
    EXPECT_GT(countPixels(image, second, isDark), 5);
    EXPECT_EQ(pixel(158, 42), 0xFFFF00u);

    machine->execute([&] { EnableWindow(GetDlgItem(g_host, 2), FALSE); });
    machine->runUntilIdle();
    image = machine->screenImage();
    EXPECT_EQ(countPixels(image, second, isDark), 0);
    EXPECT_GT(countPixels(image, second, [](std::uint32_t p) { return p == 0x808080; }), 0);
    if (yellow) {
        machine->execute([&] { DeleteObject(yellow); });
        yellow = nullptr;
    }
}

TEST_F(ButtonsTest, StaticMessagesFontIconAndClickNotification) {
    start([](HWND host) {
        CreateWindowEx(0, u"STATIC", u"&Name", WS_CHILD | WS_VISIBLE | SS_NOTIFY | WS_BORDER, 10, 10, 100, 20,
                       host, idOf(5), nullptr, nullptr);
        CreateWindowEx(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_ICON, 10, 40, 32, 32, host, idOf(6),
                       nullptr, nullptr);
    });
    HWND label = control(5);
    EXPECT_EQ(send(label, WM_GETFONT), 0);
    EXPECT_EQ(send(label, WM_GETDLGCODE), DLGC_STATIC);
    HFONT bold = nullptr;
    machine->execute([&] {
        LOGFONT font{};
        font.lfHeight = -12;
        font.lfWeight = FW_BOLD;
        bold = CreateFontIndirect(&font);
    });
    send(label, WM_SETFONT, reinterpret_cast<WPARAM>(bold), TRUE);
    EXPECT_EQ(send(label, WM_GETFONT), reinterpret_cast<LRESULT>(bold));
    sendText(label, WM_SETTEXT, 0, u"Profile");
    EXPECT_EQ(text(label), u"Profile");
    // The border is a black frame around the text.
    EXPECT_EQ(pixel(10, 10), kBlackPixel);
    EXPECT_EQ(pixel(109, 29), kBlackPixel);
    tap(label, 20, 10);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"command 5 0"}));

    HWND iconStatic = control(6);
    HICON icon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x1234));
    EXPECT_EQ(send(iconStatic, STM_SETICON, reinterpret_cast<WPARAM>(icon)), 0);
    EXPECT_EQ(send(iconStatic, STM_GETICON), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(send(iconStatic, STM_SETICON, 0), reinterpret_cast<LRESULT>(icon));
    machine->execute([&] { DeleteObject(bold); });
}

// A tap on a push button or a check box takes the keyboard focus from the control that had it,
// and the focused one shows the dotted mark: for a push button a rectangle just inside its frame.
TEST_F(ButtonsTest, ATapGivesAButtonOrCheckBoxTheFocusWhichItShows) {
    start([](HWND host) {
        CreateWindowEx(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 80, 100, 20, host, idOf(5),
                       nullptr, nullptr);
        makeButton(host, IDOK, BS_PUSHBUTTON, u"OK", 10, 10, 60, 24);
        makeButton(host, 7, BS_AUTOCHECKBOX, u"Vibrate", 10, 44);
    });
    HWND button = control(IDOK);
    HWND box = control(7);
    focus(control(5));
    RECT frame = screenRect(button);
    // The row of the mark, two pixels inside the top of the frame, left of the label.
    RECT markRow{frame.left + 2, frame.top + 2, frame.left + 14, frame.top + 3};
    auto markPixels = [&] {
        platform::ScreenImage image = machine->screenImage();
        return countPixels(image, markRow, isDark);
    };
    EXPECT_EQ(markPixels(), 0);

    tap(button, 30, 12);
    machine->execute([&] { EXPECT_EQ(GetFocus(), button); });
    EXPECT_GE(markPixels(), 4);
    EXPECT_LT(markPixels(), 12); // dotted, not a solid line

    tap(box, 5, 10);
    machine->execute([&] { EXPECT_EQ(GetFocus(), box); });
    EXPECT_EQ(markPixels(), 0);
    // The check box's mark is what changes on the screen as the focus comes back to it: a dotted
    // outline a pixel clear of the label, and nothing else.
    focus(control(5));
    platform::ScreenImage unfocused = machine->screenImage();
    focus(box);
    platform::ScreenImage focused = machine->screenImage();
    RECT boxRect = screenRect(box);
    RECT changed{boxRect.right, boxRect.bottom, boxRect.left, boxRect.top};
    auto differs = [&](int x, int y) {
        std::size_t at = static_cast<std::size_t>(y * focused.width + x);
        return focused.pixels[at] != unfocused.pixels[at];
    };
    for (int y = boxRect.top; y < boxRect.bottom; ++y) {
        for (int x = boxRect.left; x < boxRect.right; ++x) {
            if (differs(x, y)) {
                changed = RECT{std::min(changed.left, x), std::min(changed.top, y),
                               std::max(changed.right, x + 1), std::max(changed.bottom, y + 1)};
            }
        }
    }
    SIZE label{};
    machine->execute([&] {
        HDC dc = GetDC(box);
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(box, WM_GETFONT, 0, 0)));
        GetTextExtentPoint32(dc, u"Vibrate", 7, &label);
        ReleaseDC(box, dc);
    });
    ASSERT_LT(changed.left, changed.right);
    EXPECT_GT(changed.left, boxRect.left + 11); // right of the box
    EXPECT_NEAR(changed.right - changed.left, label.cx + 2, 2);
    EXPECT_NEAR(changed.bottom - changed.top, label.cy + 2, 2);
    EXPECT_LT(changed.right, boxRect.right - 20); // not to the button's right edge
    for (int y = changed.top; y < changed.bottom; ++y) {
        for (int x = changed.left; x < changed.right; ++x) {
            bool outline =
                y == changed.top || y == changed.bottom - 1 || x == changed.left || x == changed.right - 1;
            if (!outline) {
                ASSERT_FALSE(differs(x, y)) << "inside the mark at " << x << "," << y;
            } else if (differs(x, y)) {
                // Dotted: never two changed pixels side by side along an edge.
                bool alongTop = (y == changed.top || y == changed.bottom - 1) && x + 1 < changed.right;
                EXPECT_FALSE(alongTop && differs(x + 1, y)) << x << "," << y;
            }
        }
    }
}

// The focus mark inverts every other pixel of its outline, so the same call again takes it away,
// on any background, and a rectangle one pixel high is one row of dots.
TEST_F(ButtonsTest, AFocusRectangleDrawnTwiceLeavesNothing) {
    start([](HWND) {});
    HWND host = g_host;
    machine->execute([&] {
        HDC dc = GetDC(host);
        RECT band{0, 0, 80, 40};
        HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
        FillRect(dc, &band, brush);
        DeleteObject(brush);
        for (RECT mark : {RECT{5, 5, 45, 20}, RECT{5, 30, 45, 31}, RECT{50, 5, 51, 30}}) {
            std::vector<COLORREF> before;
            for (int x = mark.left; x < mark.right; ++x) {
                before.push_back(GetPixel(dc, x, mark.top));
            }
            EXPECT_TRUE(DrawFocusRect(dc, &mark));
            EXPECT_EQ(GetPixel(dc, mark.left, mark.top), RGB(245, 55, 225));
            if (mark.right - mark.left > 1) {
                EXPECT_EQ(GetPixel(dc, mark.left + 1, mark.top), RGB(10, 200, 30));
            }
            EXPECT_TRUE(DrawFocusRect(dc, &mark));
            for (int x = mark.left; x < mark.right; ++x) {
                EXPECT_EQ(GetPixel(dc, x, mark.top), before[static_cast<std::size_t>(x - mark.left)]);
            }
            EXPECT_EQ(GetPixel(dc, mark.left, mark.bottom - 1), RGB(10, 200, 30));
        }
        EXPECT_FALSE(DrawFocusRect(dc, nullptr));
        ReleaseDC(host, dc);
    });
}

// A message box is drawn as the handset draws one: a caption bar with the title across its top,
// the icon its MB_ICON* flag asks for, the text wrapped in a box as tall as it needs, the buttons
// in a row under it; MB_TOPMOST keeps it above other windows.
TEST_F(ButtonsTest, AMessageBoxShowsItsCaptionIconWrappedTextAndButtons) {
    struct Case {
        const char16_t* text;
        UINT type;
        std::uint32_t iconPixel; // 0xFFFFFFFF: no icon
    };
    const Case cases[] = {
        {u"Delete it?", MB_YESNO | MB_ICONQUESTION, 0x0040C0},
        {u"The card is full. Delete some files from it or choose another place to store this one, then "
         u"try again.",
         MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST, 0xF0C800},
        {u"Done.", MB_OK, 0xFFFFFFFF},
    };
    std::vector<int> heights;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + 6));
        g_afterCreate = [&c](HWND host) { MessageBox(host, c.text, u"Files", c.type); };
        start([](HWND) {});
        HWND box = machine->findWindow(u"Dialog", u"Files");
        ASSERT_NE(box, nullptr);
        RECT frame = screenRect(box);
        heights.push_back(frame.bottom - frame.top);
        platform::ScreenImage image = machine->screenImage();
        auto at = [&](int x, int y) { return image.pixels[static_cast<std::size_t>(y * image.width + x)]; };
        // The caption bar, with white title text on it.
        EXPECT_EQ(at(frame.right - 3, frame.top + 3), 0x002880u);
        EXPECT_GT(countPixels(image, RECT{frame.left, frame.top, frame.left + 60, frame.top + 18},
                              [](std::uint32_t p) { return p == 0xFFFFFF; }),
                  10);
        int iconX = frame.left + 8 + 12;
        int iconY = frame.top + 18 + 8 + 3;
        if (c.iconPixel != 0xFFFFFFFF) {
            EXPECT_EQ(at(iconX, iconY), c.iconPixel);
        } else {
            EXPECT_EQ(at(iconX, iconY), 0xFFFFFFu);
        }
        // Every line of the text lies inside the box, above the buttons.
        HWND label = nullptr;
        HWND firstButton = nullptr;
        machine->execute([&] {
            label = GetDlgItem(box, 0xFFFF);
            firstButton = GetDlgItem(box, (c.type & 0x0F) == MB_YESNO ? IDYES : IDOK);
        });
        RECT text = screenRect(label);
        RECT button = screenRect(firstButton);
        EXPECT_LE(text.bottom, button.top);
        EXPECT_LE(button.bottom, frame.bottom);
        LONG_PTR exStyle = 0;
        machine->execute([&] { exStyle = GetWindowLongPtr(box, GWL_EXSTYLE); });
        EXPECT_EQ((exStyle & WS_EX_TOPMOST) != 0, (c.type & MB_TOPMOST) != 0);
        ASSERT_TRUE(machine->clickButton((c.type & 0x0F) == MB_YESNO ? u"No" : u"OK").ok());
        TearDown();
    }
    // The long text takes more lines than the short ones, and the box grows with it.
    EXPECT_GT(heights[1], heights[0]);
}

} // namespace
