// Dialog templates written and read through one layout: whatever the writer stores, the reader
// gives back field for field, and what does not fit the stored widths is refused, not cut.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/commctrl.h"
#include "platform/user.h"
#include "resources/dialog_template.h"

namespace {

using platform::resources::DialogControlTemplate;
using platform::resources::DialogRect;
using platform::resources::DialogTemplate;
using platform::resources::parseDialogTemplate;
using platform::resources::writeDialogTemplate;

// Every control made here gets WS_CHILD and WS_VISIBLE on top of the style passed in, so a case
// that needs a bare style has to overwrite the field afterwards. The extended style and the text's
// resource id keep their defaults and are likewise set by the caller.
DialogControlTemplate control(std::u16string className, std::u16string text, UINT id, DWORD style,
                              DialogRect rect) {
    DialogControlTemplate made;
    made.className = std::move(className);
    made.text = std::move(text);
    made.id = id;
    made.style = WS_CHILD | WS_VISIBLE | style;
    made.rect = rect;
    return made;
}

struct Case {
    const char* name;
    DialogTemplate dialog;
};

// The order matters: the refusal test below takes the entry at index 1 as its valid starting point
// and spoils the controls at 0 and 3, so that entry must stay second and keep at least four
// controls.
std::vector<Case> templates() {
    std::vector<Case> cases;

    cases.push_back({"an empty classic dialog", {}});

    // Nearly every field gets a value of its own here, so one that the writer drops or the reader
    // puts in the wrong place makes the final comparison fail.
    DialogTemplate extended;
    extended.extended = true;
    extended.rect = {0, 0, 160, 200};
    extended.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    extended.exStyle = WS_EX_CAPTIONOKBTN | WS_EX_CONTROLPARENT;
    extended.caption = u"Settings";
    extended.fontSize = 8;
    extended.fontFace = u"Tahoma";
    extended.fontWeight = 700;
    extended.fontItalic = true;
    extended.className = u"NorvDialog";
    extended.menuName = u"#120";
    extended.controls = {
        control(u"Static", u"&Name:", static_cast<UINT>(IDC_STATIC), SS_RIGHT | WS_GROUP, {4, 6, 40, 10}),
        control(u"Edit", u"", 1001, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {48, 4, 100, 12}),
        control(u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, {10, 180, 50, 14}),
        control(u"Button", u"Vibrate", 1002, BS_AUTOCHECKBOX | WS_TABSTOP, {4, 24, 80, 10}),
        control(u"Button", u"Group", 1003, BS_GROUPBOX, {2, 40, 156, 60}),
        control(u"ListBox", u"", 1004, LBS_NOTIFY | WS_VSCROLL, {4, 50, 150, 40}),
        control(u"ComboBox", u"", 1005, CBS_DROPDOWNLIST | WS_VSCROLL, {4, 104, 150, 60}),
        control(WC_LISTVIEW, u"", 1006, LVS_REPORT | LVS_SINGLESEL, {4, 120, 150, 50}),
        control(TRACKBAR_CLASS, u"", 1007, TBS_AUTOTICKS, {4, 172, 100, 12}),
        control(u"NorvCustomClass", u"custom \u4E2D\u6587 text", 1008, 0, {0, 0, 1, 1}),
    };
    // Only one control has an extended style, so a value carried over to its neighbours would
    // show.
    extended.controls[1].exStyle = WS_EX_CLIENTEDGE;
    // This control names its text by a resource id and leaves the string empty, the other way a
    // control's text can be given.
    DialogControlTemplate icon = control(u"Static", u"", 1009, SS_ICON, {4, 4, 0, 0});
    icon.textResourceId = 101;
    extended.controls.push_back(icon);
    cases.push_back({"a DIALOGEX with a font and every control class", extended});

    // These numbers sit on the edges of what is accepted: coordinates from -32768 to 32767, font
    // size and weight up to 65535, styles and ids using all 32 bits. The refusal test goes past
    // several of the same edges.
    DialogTemplate odd;
    odd.rect = {-32768, 32767, 0, -1};
    odd.style = 0xFFFFFFFF;
    odd.exStyle = 0x80000001;
    odd.fontSize = 65535;
    odd.fontFace = u"F";
    odd.fontWeight = 65535;
    DialogControlTemplate extreme = control(u"B", u"", 0xFFFFFFFF, 0, {32767, -32768, -1, 32767});
    // Clears the child and visible bits that the helper added, so that a style of zero is covered
    // too.
    extreme.style = 0;
    extreme.textResourceId = 0;
    odd.controls = {extreme, extreme};
    // Changed after the list is built, so only the second copy differs. It carries both a string
    // and an id, and both must come back: neither may replace the other.
    odd.controls[1].textResourceId = 65535;
    odd.controls[1].text = u"text and an id";
    cases.push_back({"extreme sizes, styles and ids", odd});

    // 65535 characters is the most a text may have; the refusal test shows that 65536 is too many.
    DialogTemplate longTexts;
    longTexts.caption = std::u16string(65535, u'c');
    longTexts.controls = {control(u"Static", std::u16string(65535, u't'), 1, 0, {0, 0, 10, 10})};
    cases.push_back({"texts of the longest length", longTexts});

    // 300 is more than one byte can count. The labels run from one to seven characters, so the
    // controls take different amounts of space and a reader that loses its place in one misreads
    // those after it. The last, i = 299, has a "b" and five "x", at {299, 299, 49, 0}.
    DialogTemplate many;
    for (int i = 0; i < 300; ++i) {
        many.controls.push_back(control(u"Button",
                                        u"b" + std::u16string(static_cast<std::size_t>(i % 7), u'x'),
                                        static_cast<UINT>(i), BS_PUSHBUTTON, {i, i, i % 50, i % 13}));
    }
    cases.push_back({"hundreds of controls", many});
    return cases;
}

TEST(DialogTemplateLayout, WhatIsWrittenReadsBackEqual) {
    for (const Case& c : templates()) {
        auto data = writeDialogTemplate(c.dialog);
        ASSERT_TRUE(data) << c.name;
        auto parsed = parseDialogTemplate(*data);
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(*parsed, c.dialog) << c.name;
        // A template cut anywhere is refused whole.
        for (std::size_t cut : {std::size_t{0}, std::size_t{31}, data->size() / 2, data->size() - 1}) {
            // Each template must take more than 31 bytes when written: with fewer, first(31) would
            // reach past the data, and with exactly 31 that cut would be the whole template.
            // Cutting a single byte off the end must be enough for a refusal.
            EXPECT_FALSE(parseDialogTemplate(std::span(*data).first(cut))) << c.name << " cut at " << cut;
        }
    }
}

TEST(DialogTemplateLayout, FieldsThatDoNotFitTheirWidthAreRefused) {
    // Copied out because the vector is a temporary that is gone after this statement.
    const DialogTemplate fits = templates()[1].dialog;
    struct Misfit {
        const char* name;
        void (*spoil)(DialogTemplate&);
    };
    // Each entry spoils one field, so a refusal can only come from that field. Stored in 16 bits
    // without a check, a width of 40000 would turn into -25536, a font size of -1 into 65535 and a
    // count of 65536 controls into 0. The width is spoilt in the fourth control, so checking the
    // first alone is not enough.
    const Misfit misfits[] = {
        {"dialog x", [](DialogTemplate& d) { d.rect.x = 32768; }},
        {"dialog height", [](DialogTemplate& d) { d.rect.cy = -32769; }},
        {"font size", [](DialogTemplate& d) { d.fontSize = 65536; }},
        {"negative font size", [](DialogTemplate& d) { d.fontSize = -1; }},
        {"font weight", [](DialogTemplate& d) { d.fontWeight = 70000; }},
        {"control width", [](DialogTemplate& d) { d.controls[3].rect.cx = 40000; }},
        {"caption", [](DialogTemplate& d) { d.caption.assign(65536, u'c'); }},
        {"face", [](DialogTemplate& d) { d.fontFace.assign(65536, u'f'); }},
        {"control text", [](DialogTemplate& d) { d.controls[0].text.assign(65536, u't'); }},
        {"control class", [](DialogTemplate& d) { d.controls[0].className.assign(65536, u'k'); }},
        {"control count", [](DialogTemplate& d) { d.controls.resize(65536, d.controls[0]); }},
    };
    // Without this the refusals below would prove nothing, since a template that can't be written
    // at all would pass them too.
    ASSERT_TRUE(writeDialogTemplate(fits));
    for (const Misfit& misfit : misfits) {
        // A fresh copy each time keeps one misfit from leaking into the next.
        DialogTemplate spoilt = fits;
        misfit.spoil(spoilt);
        EXPECT_FALSE(writeDialogTemplate(spoilt)) << misfit.name;
    }
}

} // namespace
