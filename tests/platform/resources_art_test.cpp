// The pictures, menus and dialog templates that rc compiled from tests/fixtures/resources/art.rc,
// read back through the platform's readers, and the readers' defence against damaged data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/dialog_template.h"
#include "resources/image_resource.h"
#include "resources/menu_resource.h"
#include "resources/resource_format.h"
#include "resources/resource_table.h"

// Checks that resources compiled into the test binary decode to known values, and that damaged
// bytes yield an empty result. The tests take a resource's bytes by type and id from one shared
// table, hand them to a reader for icons, bitmaps, menus or dialogs, and compare what comes back.
// Pictures and menus are first turned into short strings, so one comparison covers a whole image
// or tree and a failure shows what differs. Damage tests copy the bytes into a vector before
// cutting or changing them, which leaves the shared data as it was for the tests that follow.
extern "C" const unsigned char ArtResources[];
extern "C" const unsigned long ArtResources_size;

namespace {

using namespace platform::resources;
namespace fmt = resource_format;

// The table is built from a pointer and a length over the linked-in array, which lasts as long as
// the program.
ResourceTable artTable() {
    return ResourceTable({ArtResources, ArtResources_size});
}

std::span<const std::uint8_t> resource(std::uint16_t type, std::uint16_t id) {
    // Built on the first call and kept until the program ends, so a span returned from here stays
    // usable after the call whether it points into the table or into the array.
    static ResourceTable table = artTable();
    auto index = table.find(ResourceRef{type, {}}, ResourceRef{id, {}});
    // A missing resource is recorded as a failure without stopping the test. The empty span
    // returned below then makes the caller's own check fail as well.
    EXPECT_TRUE(index) << "type " << type << " id " << id;
    return index ? table.data(*index) : std::span<const std::uint8_t>{};
}

// The pixels as text: the palette letter of each pixel, '.' for a transparent one, rows by '/'.
std::string picture(const Picture& p) {
    std::string out;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // The mask has to be asked first: transparent pixels are stored as black, so the
            // switch would show them as 'k'.
            if (p.isTransparent(x, y)) {
                out += '.';
                continue;
            }
            // Colours are 0xRRGGBB, so 0xFF0000 is red. Blue gets a capital 'B' because 'b'
            // already stands for 0x405060.
            switch (p.pixel(x, y)) {
            case 0x102030:
                out += 'a';
                break;
            case 0x405060:
                out += 'b';
                break;
            case 0x708090:
                out += 'c';
                break;
            case 0xFF00FF:
                out += 'm';
                break;
            case 0x000000:
                out += 'k';
                break;
            case 0xFFFFFF:
                out += 'w';
                break;
            case 0xFF0000:
                out += 'r';
                break;
            case 0x0000FF:
                out += 'B';
                break;
            default:
                // A colour outside the list shows up as '?' in the compared text instead of being
                // dropped, which would shift the pixels after it.
                out += '?';
            }
        }
        // The last row gets its '/' too, so a row takes width + 1 characters. The several-sizes
        // test relies on this to find a pixel by its position in the text.
        out += '/';
    }
    return out;
}

TEST(ResourcesArt, IconPixelsPaletteAndTransparencyComeBackAsDrawn) {
    // A size of 0 by 0 asks for the image at its own size, so these pixels are compared without
    // scaling.
    auto small = iconPicture(resource(fmt::kTypeGroupIcon, 3), 0, 0);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 4);
    EXPECT_EQ(small->height, 3);
    EXPECT_EQ(picture(*small), "a..b/.cc./bbba/");
    // Transparent pixels are black in the colour picture and set in the mask, rows of 16 bits.
    EXPECT_EQ(small->pixel(1, 0), 0u);
    // The leftmost pixel is the highest bit. Row "a..b" gives 0110, so 0x60, and ".cc." gives
    // 1001, so 0x90; the second byte of a row is padding. The last row has no transparent pixel
    // and is all zero.
    EXPECT_EQ(small->maskRows(), (std::vector<std::uint8_t>{0x60, 0x00, 0x90, 0x00, 0x00, 0x00}));

    // A lookup by name passes 0 as the id. Only whether something was found is tested, so the
    // temporary table may go away at the end of the statement.
    auto named = ResourceTable({ArtResources, ArtResources_size})
                     .find(ResourceRef{fmt::kTypeGroupIcon, {}}, ResourceRef{0, u"namedicon"});
    EXPECT_TRUE(named) << "an icon named by a word that is not defined";
}

TEST(ResourcesArt, AnIconOfSeveralSizesGivesTheOneAskedForOrScalesTheNearest) {
    auto data = resource(fmt::kTypeGroupIcon, 7);
    auto sizes = iconSizes(data);
    ASSERT_TRUE(sizes);
    // The order matters beyond this test: a request for 0 by 0 gets the first image, and the
    // damage test aims at the second one.
    ASSERT_EQ(sizes->size(), 2u);
    EXPECT_EQ((*sizes)[0].width, 16);
    EXPECT_EQ((*sizes)[1].width, 32);

    struct Case {
        int width, height;
        int expectedWidth;
        char colour;         // red is the 16 x 16 image, blue the 32 x 32 one
        int transparentSide; // the transparent corner, scaled with the picture
    };
    // The corner is 2 pixels wide at 16 and 4 at 32. Scaling 16 to 20 gives 2 * 20 / 16 = 2.5,
    // seen as 3 whole columns; 32 to 28 gives 3.5, seen as 4; 32 to 24 gives exactly 3. For 20 the
    // distances are 4 and 12, for 28 they are 12 and 4, and for 24 both are 8.
    const Case cases[] = {
        {16, 16, 16, 'r', 2}, {32, 32, 32, 'B', 4}, {0, 0, 16, 'r', 2}, {20, 20, 20, 'r', 3}, // nearer to 16
        {28, 28, 28, 'B', 4},                                                                 // nearer to 32
        {24, 24, 24, 'B', 3}, // as near to both: the larger is scaled down
        {8, 8, 8, 'r', 1},    {64, 64, 64, 'B', 8},
    };
    for (const Case& c : cases) {
        auto p = iconPicture(data, c.width, c.height);
        ASSERT_TRUE(p) << c.width;
        EXPECT_EQ(p->width, c.expectedWidth) << c.width;
        // The requests and both images are square, so one expected number serves for width and
        // height.
        EXPECT_EQ(p->height, c.expectedWidth) << c.width;
        std::string text = picture(*p);
        // This is the first pixel of the bottom row, clear of the transparent corner at the top
        // left. For 16 x 16 it is character 17 * 15 = 255.
        EXPECT_EQ(text[static_cast<std::size_t>((p->width + 1) * (p->height - 1))], c.colour) << c.width;
        int side = 0;
        // The width test comes first, so a top row that is wholly transparent ends the loop before
        // a pixel outside the picture is asked for.
        while (side < p->width && p->isTransparent(side, 0)) {
            ++side;
        }
        EXPECT_EQ(side, c.transparentSide) << c.width;
        EXPECT_FALSE(p->isTransparent(p->width - 1, p->height - 1)) << c.width;
    }
    // Zero means the image's own size, but a negative size is refused.
    EXPECT_FALSE(iconPicture(data, -1, 16));
}

TEST(ResourcesArt, BitmapsOfFewColoursKeepEightBitIndicesIntoTheirPalette) {
    auto bytes = resource(fmt::kTypeBitmap, 123);
    // Bytes 2 and 12 are read directly below, so a shorter resource must stop the test here.
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes[2], 8) << "three colours fit a palette";
    EXPECT_EQ(bytes[12], 3) << "the palette holds the colours the picture uses";
    auto bitmap = bitmapPicture(bytes);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(picture(*bitmap), "mkw/wkm/");
    // A bitmap has no mask, and the picture says so with an empty vector.
    EXPECT_TRUE(bitmap->transparent.empty());
    auto stretched = bitmapPicture(resource(fmt::kTypeBitmap, 123), 6, 2);
    ASSERT_TRUE(stretched);
    // Going from 3 to 6 columns doubles each pixel, "mkw" becoming "mmkkww", while the two rows
    // stay as they are. Colours are repeated, not blended, or '?' would appear.
    EXPECT_EQ(picture(*stretched), "mmkkww/wwkkmm/");
}

TEST(ResourcesArt, DamagedImagesAreRefusedNotRead) {
    auto icon = resource(fmt::kTypeGroupIcon, 7);
    std::vector<std::uint8_t> bytes(icon.begin(), icon.end());
    // Cut anywhere, the data no longer holds its pixels.
    for (std::size_t cut : {0ul, 4ul, 8ul, 19ul, 40ul, bytes.size() - 1}) {
        EXPECT_FALSE(iconPicture(std::span(bytes).first(cut), 16, 16)) << cut;
    }
    auto damaged = bytes;
    damaged[12] = 0xFF; // the second image's colour offset points far past the end
    damaged[13] = 0xFF;
    damaged[14] = 0xFF;
    // The request is for 32 x 32 so that the reader has to follow the damaged offset of the second
    // image.
    EXPECT_FALSE(iconPicture(damaged, 32, 32));
    // Starting again from the intact bytes keeps the two kinds of damage apart, so the refusal
    // below can only come from the zero width.
    damaged = bytes;
    damaged[8] = 0; // a width of 0
    damaged[9] = 0;
    EXPECT_FALSE(iconSizes(damaged));

    auto bitmap = resource(fmt::kTypeBitmap, 123);
    std::vector<std::uint8_t> bitmapBytes(bitmap.begin(), bitmap.end());
    EXPECT_FALSE(bitmapPicture(std::span(bitmapBytes).first(bitmapBytes.size() - 1)));
    auto badIndex = bitmapBytes;
    // Three colours allow the indices 0 to 2, so 3 is the smallest bad one. It shows that indices
    // are held against the palette's own count and not against the 256 a byte could reach.
    badIndex.back() = 3; // an index past the three colours
    EXPECT_FALSE(bitmapPicture(badIndex));
    auto noColours = bitmapBytes;
    // With a palette of no colours, no pixel index can be valid.
    noColours[12] = 0;
    EXPECT_FALSE(bitmapPicture(noColours));
    // The vector itself is changed here, which is fine only because no later step needs the intact
    // bytes.
    bitmapBytes[2] = 1; // 1 bit per pixel: not a layout bitmaps are stored in
    EXPECT_FALSE(bitmapPicture(bitmapBytes));
}

TEST(ResourcesArt, ThirtyTwoBitBitmapsAreReadPixelByPixel) {
    // Two pixels, 0x00123456 and 0xCCDDEEFF, right after the header.
    std::vector<std::uint8_t> data = {12, 0, 32,   0,    2,    0, 1,    0,    12,   0,
                                      0,  0, 0x56, 0x34, 0x12, 0, 0xFF, 0xEE, 0xDD, 0xCC};
    auto bitmap = bitmapPicture(data);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pixel(0, 0), 0x123456u);
    EXPECT_EQ(bitmap->pixel(1, 0), 0xDDEEFFu) << "the top byte is not colour";
}

// Writes an item as "[text id flags]" and puts the items of a popup inside its brackets by calling
// itself. Text is narrowed character by character, which suits the plain ASCII of these menus.
std::string describe(const std::vector<MenuResourceItem>& items) {
    std::string out;
    for (const auto& item : items) {
        out += "[" + std::string(item.text.begin(), item.text.end()) + " " + std::to_string(item.id) + " " +
               std::to_string(item.flags);
        if (!item.children.empty()) {
            out += " " + describe(item.children);
        }
        out += "]";
    }
    return out;
}

TEST(ResourcesArt, MenusKeepTheirItemsStatesAndPopups) {
    // Flags add up in the expected text: Paste is 2 + 8 = 10, disabled and checked, and More is 16
    // + 1 = 17, a grayed popup. A popup or separator has the id 0, and a popup without items
    // prints no inner part.
    auto items = parseMenuResource(resource(fmt::kTypeMenu, 154));
    ASSERT_TRUE(items);
    // MF_GRAYED 1, MF_DISABLED 2, MF_CHECKED 8, MF_POPUP 0x10 (16), MF_SEPARATOR 0x800 (2048).
    EXPECT_EQ(describe(*items), "[Edit 0 16 [Cu&t 40014 0][&Copy 40013 1][ 0 2048][Paste 40015 10]"
                                "[More 0 17 [Deep 7 0]][Empty 0 16]][Done 1 0]");

    auto data = resource(fmt::kTypeMenu, 154);
    std::vector<std::uint8_t> bytes(data.begin(), data.end());
    // Steps of 7 make the cuts fall at varying places within the fields. The full length is not
    // reached, so every cut must be refused.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        EXPECT_FALSE(parseMenuResource(std::span(bytes).first(cut))) << cut;
    }
    bytes[fmt::kMenuHeaderSize + 8] = 0xFF; // the popup claims 255 items
    EXPECT_FALSE(parseMenuResource(bytes));
}

TEST(ResourcesArt, DialogTemplatesComeBackFieldByField) {
    auto dialog = parseDialogTemplate(resource(fmt::kTypeDialog, 140));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rect, (DialogRect{0, 0, 119, 124}));
    // DS_SETFONT | WS_POPUP | WS_SYSMENU | WS_VISIBLE, and WS_CAPTION for the caption.
    EXPECT_EQ(dialog->style, 0x00000040u | 0x80000000u | 0x00080000u | 0x10000000u | 0x00C00000u);
    EXPECT_EQ(dialog->exStyle, 0x80000000u); // WS_EX_CAPTIONOKBTN
    EXPECT_EQ(dialog->caption, u"Divert Profile");
    EXPECT_EQ(dialog->fontSize, 8);
    EXPECT_EQ(dialog->fontFace, u"Tahoma");
    EXPECT_EQ(dialog->fontWeight, 700);
    EXPECT_TRUE(dialog->fontItalic);
    EXPECT_TRUE(dialog->extended);
    EXPECT_TRUE(dialog->className.empty());
    EXPECT_TRUE(dialog->menuName.empty());

    // The style bits shared by all the controls below; a row adds just what its kind of control or
    // its statement brings.
    constexpr DWORD kChild = 0x50000000; // WS_CHILD | WS_VISIBLE
    struct Expected {
        std::u16string className;
        std::u16string text;
        UINT id;
        DWORD style;
        DWORD exStyle;
        DialogRect rect;
    };
    // Rows are matched to controls by position, so they must stay in the template's order. The OK
    // button, for example, comes to 0x50000000 | 0x1 | 0x00010000 = 0x50010001.
    const Expected expected[] = {
        {u"Static", u"Profiles:", 1050, kChild | 0x00020000, 0, {4, 4, 100, 8}},
        // LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS | WS_BORDER | WS_TABSTOP
        {u"SysListView32",
         u"List1",
         1051,
         kChild | 0x1 | 0x4 | 0x8 | 0x200 | 0x00800000 | 0x00010000,
         0,
         {4, 32, 106, 68}},
        // NOT WS_TABSTOP takes the push button's default tab stop away.
        {u"Button", u"Cancel All Diverts", 1052, kChild | 0x08000000, 0, {4, 104, 70, 14}},
        {u"Button", u"Vibrate only", 1010, kChild | 0x3 | 0x00010000, 0, {5, 95, 131, 10}},
        // ES_AUTOHSCROLL | ES_NUMBER beside the defaults WS_BORDER | WS_TABSTOP.
        {u"Edit", u"", 1021, kChild | 0x80 | 0x2000 | 0x00800000 | 0x00010000, 0, {4, 20, 50, 12}},
        // CBS_DROPDOWNLIST | WS_VSCROLL over the default CBS_SIMPLE.
        {u"ComboBox", u"", 1064, kChild | 0x3 | 0x00200000 | 0x00010000, 0, {51, 65, 99, 65}},
        {u"msctls_trackbar32", u"Slider1", 1014, kChild | 0x1 | 0x00010000, 0, {33, 24, 98, 13}},
        {u"Static", u"", 1053, kChild | 0x3, 0, {90, 4, 16, 16}},
        // SS_RIGHT | WS_GROUP | SS_NOPREFIX, WS_EX_STATICEDGE, a negative y and IDC_STATIC.
        {u"Static", u"-1", 0xFFFFFFFFu, kChild | 0x2 | 0x00020000 | 0x80, 0x00020000, {0, -2, 10, 8}},
        {u"SysTreeView32", u"", 1049, kChild | 0x507 | 0x00010000, 0, {6, 15, 102, 94}},
        // TCS_BOTTOM | TCS_FLATBUTTONS | TCS_FOCUSNEVER
        {u"SysTabControl32", u"Tab1", 1038, kChild | 0x2 | 0x8 | 0x8000, 0, {0, 126, 153, 14}},
        {u"Button", u"Group", 1060, kChild | 0x7, 0, {1, 2, 3, 4}},
        {u"Static", u"Centre", 1061, kChild | 0x1 | 0x00020000, 0, {1, 2, 3, 4}},
        {u"Button", u"OK", 1, kChild | 0x1 | 0x00010000, 0, {1, 2, 3, 4}},
        {u"Button", u"Box", 1062, kChild | 0x2 | 0x00010000, 0, {1, 2, 3, 4}},
        {u"ListBox", u"", 1063, kChild | 0x1 | 0x00800000, 0, {1, 2, 3, 4}},
    };
    // This has to stop the test on a mismatch, because the loop indexes both lists with the same
    // counter.
    ASSERT_EQ(dialog->controls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& control = dialog->controls[i];
        const Expected& e = expected[i];
        EXPECT_EQ(control.className, e.className) << i;
        EXPECT_EQ(control.text, e.text) << i;
        EXPECT_EQ(control.id, e.id) << i;
        EXPECT_EQ(control.style, e.style) << i;
        EXPECT_EQ(control.exStyle, e.exStyle) << i;
        EXPECT_EQ(control.rect, e.rect) << i;
        // Row 7 is the one static control whose content is a resource number. Its text is
        // therefore empty and the number, 3, is checked after the loop.
        EXPECT_EQ(control.textResourceId.has_value(), i == 7) << i;
    }
    EXPECT_EQ(dialog->controls[7].textResourceId, std::optional<std::uint16_t>(3));

    // A classic dialog without STYLE: WS_POPUP | WS_BORDER | WS_SYSMENU, with WS_CAPTION.
    auto classic = parseDialogTemplate(resource(fmt::kTypeDialog, 141));
    ASSERT_TRUE(classic);
    // The two parts share the border bit 0x00800000, so they are joined with | and give
    // 0x80C80000; adding them would carry into other bits.
    EXPECT_EQ(classic->style, 0x80880000u | 0x00C00000u);
    EXPECT_EQ(classic->rect, (DialogRect{10, 20, 30, 40}));
    // A size of 0 is how a template without a font is reported.
    EXPECT_EQ(classic->fontSize, 0);
    EXPECT_FALSE(classic->extended);
    ASSERT_EQ(classic->controls.size(), 1u);
    EXPECT_EQ(classic->controls[0].className, u"Button");
    EXPECT_EQ(classic->controls[0].style, kChild);
}

TEST(ResourcesArt, DamagedDialogTemplatesAreRefused) {
    auto data = resource(fmt::kTypeDialog, 140);
    std::vector<std::uint8_t> bytes(data.begin(), data.end());
    for (std::size_t cut = 0; cut < bytes.size(); cut += 5) {
        EXPECT_FALSE(parseDialogTemplate(std::span(bytes).first(cut))) << cut;
    }
    bytes[fmt::kDialogHeaderSize] = 0xFF; // the caption's length runs past the end
    bytes[fmt::kDialogHeaderSize + 1] = 0xFF;
    EXPECT_FALSE(parseDialogTemplate(bytes));
}

TEST(ResourcesArt, ReadersSkipFieldsAddedByANewerWriter) {
    // A menu whose header and items are each four bytes longer than this version writes.
    std::vector<std::uint8_t> menu = {12, 0, 16, 0, 1, 0, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA, 8,   0, 0,   0,
                                      42, 0, 0,  0, 0, 0, 2, 0, 0xBB, 0xBB, 0xBB, 0xBB, 'O', 0, 'k', 0};
    auto items = parseMenuResource(menu);
    ASSERT_TRUE(items);
    EXPECT_EQ(describe(*items), "[Ok 42 8]");
}

} // namespace
