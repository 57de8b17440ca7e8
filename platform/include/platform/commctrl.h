// Common controls.
#pragma once

#include "platform/types.h"
#include "platform/user.h"

// Gives application code the vocabulary for talking to list views, tab controls, tree views and
// trackbars: styles, message numbers, mask bits, the structures passed with messages, and the
// image list calls. Requests go from the inline wrappers through SendMessage to the control's
// window; the wrappers keep no state, so what a control knows lives behind its window handle.
// Answers come back as the message result or through the structure passed in. Events travel the
// other way as notification structures headed by NMHDR. Item structures share one pattern: a mask
// says which members count, and a state mask says which state bits count.
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_DATE_CLASSES 0x00000100

struct INITCOMMONCONTROLSEX {
    // Size of this structure in bytes, filled in by the caller before InitCommonControlsEx, as is
    // usual for Windows structures that carry their own size.
    DWORD dwSize;
    // ICC_ flags joined with OR; list views and tree views together are 0x00000001 | 0x00000002 =
    // 0x00000003.
    DWORD dwICC;
};

/// Makes the common control classes named by the flags available to the calling process.
PLATFORM_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
PLATFORM_API void InitCommonControls();

// Image lists.
#define ILC_COLOR 0x0000
// A separate bit to be joined with a colour flag, not a format of its own: ILC_COLOR32 | ILC_MASK
// is 0x0021.
#define ILC_MASK 0x0001
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
// CLR_NONE and CLR_DEFAULT have a non-zero top byte, so neither can be mistaken for an ordinary
// colour value, which uses the low three bytes.
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

/// A list of same-sized images with optional masks.
PLATFORM_API HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
PLATFORM_API BOOL ImageList_Destroy(HIMAGELIST list);
PLATFORM_API int ImageList_GetImageCount(HIMAGELIST list);
/// Adds the images of a bitmap strip (width a multiple of the list's), with an optional mask.
PLATFORM_API int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
/// Adds images whose pixels of the mask colour are transparent.
PLATFORM_API int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, DWORD maskColor);
/// Replaces image index with an icon, or adds it when index is -1; returns the index.
PLATFORM_API int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
// The index -1 selects the adding branch of ImageList_ReplaceIcon, so the result is the new
// image's index.
#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon(list, -1, icon)
PLATFORM_API BOOL ImageList_Remove(HIMAGELIST list, int index);
PLATFORM_API BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
PLATFORM_API BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
PLATFORM_API HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);

// Notifications from controls.
struct NMHDR {
    // The larger notification structures below start with an NMHDR named hdr. A handler can
    // therefore read code through an LPNMHDR first and then cast the same pointer to the structure
    // that code calls for; moving hdr from first place would break that cast.
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

// Notification codes count down from an unsigned zero and wrap: NM_CLICK is 0xFFFFFFFE. The u
// suffix keeps the subtraction well defined and gives the codes the same type as NMHDR::code.
#define NM_FIRST 0u
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

// List views.
#define WC_LISTVIEW u"SysListView32"
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The four view types are values of a two-bit field, not separate flags. Mask first and then
// compare: LVS_LIST (3) contains the bit of LVS_REPORT (1), so testing that bit alone would take a
// list for a report.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_EDITLABELS 0x0200
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
// Extended styles are a separate number space sent with LVM_SETEXTENDEDLISTVIEWSTYLE. They must
// not be mixed into the window style: LVS_EX_CHECKBOXES has the same value as LVS_SINGLESEL.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020

// List view messages are offsets from this base, for example LVM_GETNEXTITEM is 0x100C. Tree views
// start at 0x1100 and tab controls at 0x1300, so the messages defined here for the three controls
// do not overlap.
#define LVM_FIRST 0x1000
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_GETITEM (LVM_FIRST + 75)
#define LVM_SETITEM (LVM_FIRST + 76)
#define LVM_INSERTITEM (LVM_FIRST + 77)
#define LVM_FINDITEM (LVM_FIRST + 83)
#define LVM_GETCOLUMN (LVM_FIRST + 95)
#define LVM_SETCOLUMN (LVM_FIRST + 96)
#define LVM_INSERTCOLUMN (LVM_FIRST + 97)
#define LVM_GETITEMTEXT (LVM_FIRST + 115)
#define LVM_SETITEMTEXT (LVM_FIRST + 116)
#define LVM_EDITLABEL (LVM_FIRST + 118)

// The LVIF_ bits go into LVITEM::mask and say which members are meant. They differ from the tab
// control's bits: LVIF_PARAM is 0x0004 but TCIF_PARAM is 0x0008.
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
// Bits 12 to 15 of the state hold a number rather than flags: the one-based index of a state
// image, with 0 for no image.
#define LVIS_STATEIMAGEMASK 0xF000
// Moves an index into the state image bits, so 2 becomes 0x2000. The field has room for 0 to 15;
// 16 would give 0x10000, outside LVIS_STATEIMAGEMASK.
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// Special values passed in place of a width in pixels. They are negative so that no real width can
// equal them; ListView_SetColumnWidth sends them cut to 16 bits.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
// Covers a hit on the icon, the label or the state icon: 0x0002 | 0x0004 | 0x0008 = 0x000E. Test
// it with a bitwise AND, since a hit reports a single part.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// The LVIR_ codes are values, not flags. They reach the control in the left member of the
// rectangle that will receive the answer.
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

struct LVITEM {
    // LVIF_ bits for the members that count. A member whose bit is clear is ignored when setting
    // and not asked for when getting, so a forgotten bit loses the value without an error.
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    // Chooses which bits of state are meant. A bit set here but clear in state is switched off; a
    // bit clear here is left as it is.
    UINT stateMask;
    // Points to the new text when setting, and to a buffer owned by the caller when getting.
    LPWSTR pszText;
    // Size of the pszText buffer in characters, not bytes, with room for the terminating zero; it
    // matters when text is being read.
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LPLVITEM = LVITEM*;

struct LVCOLUMN {
    // LVCF_ bits, which play the same part for a column as the LVIF_ bits do for an item.
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
};
using LPLVCOLUMN = LVCOLUMN*;

struct LVHITTESTINFO {
    POINT pt;
    // Filled in by the hit test with LVHT_ bits; the caller supplies pt, in the list's client
    // coordinates.
    UINT flags;
    int iItem;
    int iSubItem;
};

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008
#define LVFI_WRAP 0x0020
struct LVFINDINFO {
    // LVFI_ bits choose what is compared: lParam with LVFI_PARAM, or the text psz with
    // LVFI_STRING.
    UINT flags;
    LPCWSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
};

// List view codes count down from -100 as an unsigned number, 0xFFFFFF9C, so LVN_ITEMCHANGED is
// 0xFFFFFF9B. Tree views begin at -400 and tabs at -550, which keeps the codes defined here apart.
#define LVN_FIRST (0u - 100u)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_BEGINLABELEDIT (LVN_FIRST - 75)
#define LVN_ENDLABELEDIT (LVN_FIRST - 76)

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    // Compare uNewState with uOldState to find what changed: an item has just been selected when
    // LVIS_SELECTED is set in the new state and clear in the old one.
    UINT uNewState;
    UINT uOldState;
    // LVIF_ bits for the kind of change; the two states are worth comparing when LVIF_STATE is
    // among them.
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;

struct NMLVDISPINFO {
    NMHDR hdr;
    // When label editing ends, item.pszText is null if the user cancelled, so a handler must test
    // it before reading the text.
    LVITEM item;
};

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

struct NMITEMACTIVATE {
    // The members up to lParam repeat NMLISTVIEW in the same order, with uKeyFlags added at the
    // end; keep the two in step.
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

// Messages every common control answers.
#define CCM_FIRST 0x2000
#define CCM_SETVERSION (CCM_FIRST + 0x7)
#define CCM_GETVERSION (CCM_FIRST + 0x8)

// Tab controls.
#define WC_TABCONTROL u"SysTabControl32"
#define TCS_SCROLLOPPOSITE 0x0001
// TCS_BOTTOM and TCS_RIGHT are one bit. TCS_VERTICAL decides the meaning: bottom edge without it,
// right edge with it.
#define TCS_BOTTOM 0x0002
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
// A zero style names the default and cannot be tested with AND. TCS_TABS means that TCS_BUTTONS is
// absent, just as TCS_SINGLELINE means that TCS_MULTILINE is absent.
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_RIGHTJUSTIFY 0x0000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_RAGGEDRIGHT 0x0800
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000
#define TCS_EX_FLATSEPARATORS 0x00000001
#define TCS_EX_REGISTERDROP 0x00000002

#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_SETEXTENDEDSTYLE (TCM_FIRST + 52)
#define TCM_GETEXTENDEDSTYLE (TCM_FIRST + 53)
#define TCM_GETITEM (TCM_FIRST + 60)
#define TCM_SETITEM (TCM_FIRST + 61)
#define TCM_INSERTITEM (TCM_FIRST + 62)

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010
#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002
#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

struct TCITEM {
    // TCIF_ bits for the members that count. The structure has no index member, so the tab's
    // position travels beside it as the message's wParam.
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using LPTCITEM = TCITEM*;

struct TCHITTESTINFO {
    POINT pt;
    // Receives TCHT_ bits. The tab's index is not stored here but is the result of TCM_HITTEST,
    // with -1 for no tab.
    UINT flags;
};

// Tab codes count down from 0xFFFFFDDA, so TCN_SELCHANGE is 0xFFFFFDD9.
#define TCN_FIRST (0u - 550u)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Sent before the selection moves; a handler that returns TRUE keeps the current tab.
// TCN_SELCHANGE follows once the move is done.
#define TCN_SELCHANGING (TCN_FIRST - 2)

// Tree views.
#define WC_TREEVIEW u"SysTreeView32"
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_RTLREADING 0x0040
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_INFOTIP 0x0800
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NONEVENHEIGHT 0x4000

#define TV_FIRST 0x1100
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_SETBKCOLOR (TV_FIRST + 29)
#define TVM_SETTEXTCOLOR (TV_FIRST + 30)
#define TVM_GETBKCOLOR (TV_FIRST + 31)
#define TVM_GETTEXTCOLOR (TV_FIRST + 32)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
#define TVM_INSERTITEM (TV_FIRST + 50)
#define TVM_GETITEM (TV_FIRST + 62)
#define TVM_SETITEM (TV_FIRST + 63)

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_OVERLAYMASK 0x0F00
// The same bits as TVIS_USERMASK: bits 12 to 15 hold the state image index, next to the overlay
// index in bits 8 to 11.
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000
// Used in TVITEM::cChildren when the owner works out on demand whether an item has children; the
// tree then asks through TVN_GETDISPINFO.
#define I_CHILDRENCALLBACK (-1)

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// An action number, not a pair of flags: although 3 is 1 | 2, it means the opposite of the current
// state. Compare the low two bits as a whole.
#define TVE_TOGGLE 0x0003
// Joined with TVE_COLLAPSE, giving 0x8001, to remove the child items as well as hide them.
#define TVE_COLLAPSERESET 0x8000

// These are values, so pass one at a time. TVM_GETNEXTITEM takes them as the relation to follow,
// and TVM_SELECTITEM takes TVGN_CARET, TVGN_DROPHILITE or TVGN_FIRSTVISIBLE as the thing to set.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
// 0x0002 | 0x0004 | 0x0040 = 0x0046. The expand button, the indent and the space right of the
// label are left out, so a click there does not count as on the item.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

/// An item of a tree view; its handle stays valid until the item is deleted.
PLATFORM_DECLARE_HANDLE(HTREEITEM);

// Marker values in place of real handles: TVI_ROOT serves as a parent, the other three as an
// insertion place. Going through std::intptr_t widens the negative number to pointer size first,
// so the upper bits are set on a 64-bit build too.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFD)))

struct TVITEM {
    // TVIF_ bits for the members that count.
    UINT mask;
    // The item to read or change; TVIF_HANDLE marks it as valid. An item has no index, so this
    // handle is its identity.
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    // Non-zero makes the tree show an expand button even before any child is inserted, which
    // allows children to be added when the item is first expanded.
    int cChildren;
    LPARAM lParam;
};
using LPTVITEM = TVITEM*;

struct TVINSERTSTRUCT {
    HTREEITEM hParent;
    // A sibling to insert after, or TVI_FIRST, TVI_LAST or TVI_SORT.
    HTREEITEM hInsertAfter;
    TVITEM item;
};
using LPTVINSERTSTRUCT = TVINSERTSTRUCT*;

struct TVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};

// Tree view codes count down from 0xFFFFFE70.
#define TVN_FIRST (0u - 400u)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_SELCHANGING (TVN_FIRST - 50)
#define TVN_SELCHANGED (TVN_FIRST - 51)
#define TVN_GETDISPINFO (TVN_FIRST - 52)
#define TVN_SETDISPINFO (TVN_FIRST - 53)
#define TVN_ITEMEXPANDING (TVN_FIRST - 54)
#define TVN_ITEMEXPANDED (TVN_FIRST - 55)
#define TVN_BEGINDRAG (TVN_FIRST - 56)
#define TVN_DELETEITEM (TVN_FIRST - 58)

struct NMTREEVIEW {
    NMHDR hdr;
    // Its meaning depends on hdr.code: a TVC_ cause for selection changes, a TVE_ action for
    // expanding and collapsing.
    UINT action;
    // For a selection change, itemOld is the item losing the selection and itemNew the one gaining
    // it. Expanding and dragging concern one item, given in itemNew.
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
using LPNMTREEVIEW = NMTREEVIEW*;

struct NMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

// Trackbars.
#define TRACKBAR_CLASS u"msctls_trackbar32"
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
// Zero, like TBS_BOTTOM: horizontal is the absence of TBS_VERT and cannot be tested with AND.
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
// Trackbar messages start at WM_USER, a range whose meaning belongs to the window class. Sent to
// another kind of window, the same number may mean something else.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)
#define TBM_GETNUMTICS (WM_USER + 16)
// These codes arrive in the low word of wParam with WM_HSCROLL or WM_VSCROLL, not as WM_NOTIFY
// codes.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// Message wrappers of the list view, as the platform names them.
inline int ListView_GetItemCount(HWND list) {
    // SendMessage returns after the window has handled the message, so its result can be used at
    // once. The wrappers below depend on this when they pass the address of a local structure.
    return static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
}
inline int ListView_InsertItem(HWND list, const LVITEM* item) {
    // The position wanted is in item->iItem, but a sorting list may choose another, so use the
    // returned index afterwards; -1 means failure.
    return static_cast<int>(SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_DeleteItem(HWND list, int index) {
    return static_cast<BOOL>(SendMessage(list, LVM_DELETEITEM, static_cast<WPARAM>(index), 0));
}
inline BOOL ListView_DeleteAllItems(HWND list) {
    return static_cast<BOOL>(SendMessage(list, LVM_DELETEALLITEMS, 0, 0));
}
inline BOOL ListView_GetItem(HWND list, LVITEM* item) {
    return static_cast<BOOL>(SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_SetItem(HWND list, const LVITEM* item) {
    return static_cast<BOOL>(SendMessage(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline void ListView_SetItemState(HWND list, int index, UINT state, UINT mask) {
    // The item's mask member stays zero because this message goes by stateMask alone. With state
    // LVIS_SELECTED and mask LVIS_SELECTED | LVIS_FOCUSED, the item is selected and loses the
    // focus.
    LVITEM item{};
    item.state = state;
    item.stateMask = mask;
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
inline UINT ListView_GetItemState(HWND list, int index, UINT mask) {
    return static_cast<UINT>(
        SendMessage(list, LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
}
inline void ListView_GetItemText(HWND list, int index, int subItem, LPWSTR text, int maxCount) {
    // The row goes in wParam, so iItem stays zero. The message result is dropped: the caller is
    // not told how many characters were copied.
    LVITEM item{};
    item.iSubItem = subItem;
    item.pszText = text;
    item.cchTextMax = maxCount;
    SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
inline void ListView_SetItemText(HWND list, int index, int subItem, LPCWSTR text) {
    LVITEM item{};
    item.iSubItem = subItem;
    // LVITEM has one writable text pointer for both reading and setting. The cast merely fits that
    // type; the handler of LVM_SETITEMTEXT must not write through it.
    item.pszText = const_cast<LPWSTR>(text);
    SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
inline int ListView_GetNextItem(HWND list, int start, UINT flags) {
    // The search begins after start, so -1 covers the list from its first item. To visit the
    // selected items, pass LVNI_SELECTED and feed each result back as start until -1 comes back.
    return static_cast<int>(
        SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(start), static_cast<LPARAM>(flags)));
}
inline UINT ListView_GetSelectedCount(HWND list) {
    return static_cast<UINT>(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0));
}
inline int ListView_GetSelectionMark(HWND list) {
    return static_cast<int>(SendMessage(list, LVM_GETSELECTIONMARK, 0, 0));
}
inline int ListView_SetSelectionMark(HWND list, int index) {
    return static_cast<int>(SendMessage(list, LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(index)));
}
inline HIMAGELIST ListView_SetImageList(HWND list, HIMAGELIST images, int which) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(list, LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
}
inline HIMAGELIST ListView_GetImageList(HWND list, int which) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(list, LVM_GETIMAGELIST, static_cast<WPARAM>(which), 0));
}
inline int ListView_InsertColumn(HWND list, int index, const LVCOLUMN* column) {
    return static_cast<int>(
        SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
}
inline BOOL ListView_SetColumnWidth(HWND list, int column, int width) {
    // MAKELPARAM keeps the low 16 bits of the width: LVSCW_AUTOSIZE (-1) travels as 0xFFFF and
    // LVSCW_AUTOSIZE_USEHEADER (-2) as 0xFFFE, so the receiver has to read that word as signed.
    return static_cast<BOOL>(
        SendMessage(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0)));
}
inline int ListView_GetColumnWidth(HWND list, int column) {
    return static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}
inline HWND ListView_EditLabel(HWND list, int index) {
    return reinterpret_cast<HWND>(SendMessage(list, LVM_EDITLABEL, static_cast<WPARAM>(index), 0));
}
inline HWND ListView_GetEditControl(HWND list) {
    return reinterpret_cast<HWND>(SendMessage(list, LVM_GETEDITCONTROL, 0, 0));
}
inline BOOL ListView_GetItemRect(HWND list, int index, RECT* rect, int code) {
    // The rectangle is input as well as output: left carries the LVIR_ code, for example 2 for the
    // label, until the control overwrites it. The check protects this write alone; the message is
    // sent even for a null rect.
    if (rect) {
        rect->left = code;
    }
    return static_cast<BOOL>(
        SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
inline int ListView_HitTest(HWND list, LVHITTESTINFO* info) {
    return static_cast<int>(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
inline int ListView_FindItem(HWND list, int start, const LVFINDINFO* find) {
    return static_cast<int>(
        SendMessage(list, LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find)));
}
inline BOOL ListView_EnsureVisible(HWND list, int index, BOOL partialOk) {
    return static_cast<BOOL>(SendMessage(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk));
}
inline int ListView_GetTopIndex(HWND list) {
    return static_cast<int>(SendMessage(list, LVM_GETTOPINDEX, 0, 0));
}
inline DWORD ListView_SetExtendedListViewStyle(HWND list, DWORD style) {
    // A zero wParam means no mask, so style replaces the whole extended set. Passing just
    // LVS_EX_CHECKBOXES switches grid lines off; to add a style, read the current set and join it
    // with OR.
    return static_cast<DWORD>(SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}
inline BOOL ListView_GetCheckState(HWND list, int index) {
    // State image 2 is ticked and 1 is unticked. 0x2000 >> 12 is 2, less 1 is 1, hence TRUE;
    // 0x1000 gives 0, hence FALSE. With no state image, the unsigned 0 - 1 wraps to 0xFFFFFFFF,
    // which is also FALSE.
    return static_cast<BOOL>(((ListView_GetItemState(list, index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1);
}
inline void ListView_SetCheckState(HWND list, int index, BOOL checked) {
    // Sends 0x2000 for ticked or 0x1000 for unticked. The mask limits the change to the state
    // image bits, so selection and focus stay as they were.
    ListView_SetItemState(list, index, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// Message wrappers of the tab control, as the platform names them.
inline int TabCtrl_GetItemCount(HWND tab) {
    return static_cast<int>(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0));
}
inline int TabCtrl_InsertItem(HWND tab, int index, const TCITEM* item) {
    return static_cast<int>(
        SendMessage(tab, TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
inline BOOL TabCtrl_GetItem(HWND tab, int index, TCITEM* item) {
    return static_cast<BOOL>(
        SendMessage(tab, TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
inline BOOL TabCtrl_SetItem(HWND tab, int index, const TCITEM* item) {
    return static_cast<BOOL>(
        SendMessage(tab, TCM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
inline BOOL TabCtrl_DeleteItem(HWND tab, int index) {
    return static_cast<BOOL>(SendMessage(tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0));
}
inline BOOL TabCtrl_DeleteAllItems(HWND tab) {
    return static_cast<BOOL>(SendMessage(tab, TCM_DELETEALLITEMS, 0, 0));
}
inline int TabCtrl_GetCurSel(HWND tab) {
    return static_cast<int>(SendMessage(tab, TCM_GETCURSEL, 0, 0));
}
inline int TabCtrl_SetCurSel(HWND tab, int index) {
    // Returns the previously selected index. A change made this way does not raise TCN_SELCHANGE,
    // so the caller has to switch the visible page itself.
    return static_cast<int>(SendMessage(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0));
}
inline BOOL TabCtrl_GetItemRect(HWND tab, int index, RECT* rect) {
    return static_cast<BOOL>(
        SendMessage(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
inline void TabCtrl_AdjustRect(HWND tab, BOOL larger, RECT* rect) {
    // Works in place. With larger TRUE, rect holds a display area and becomes the window rectangle
    // needed around it; with FALSE, a window rectangle becomes the area left for the page.
    SendMessage(tab, TCM_ADJUSTRECT, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(rect));
}
inline int TabCtrl_HitTest(HWND tab, TCHITTESTINFO* info) {
    return static_cast<int>(SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
inline DWORD TabCtrl_SetExtendedStyle(HWND tab, DWORD style) {
    return static_cast<DWORD>(SendMessage(tab, TCM_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(style)));
}
inline DWORD TabCtrl_GetExtendedStyle(HWND tab) {
    return static_cast<DWORD>(SendMessage(tab, TCM_GETEXTENDEDSTYLE, 0, 0));
}

// Message wrappers of the tree view, as the platform names them.
inline HTREEITEM TreeView_InsertItem(HWND tree, const TVINSERTSTRUCT* insert) {
    return reinterpret_cast<HTREEITEM>(
        SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(insert)));
}
inline BOOL TreeView_DeleteItem(HWND tree, HTREEITEM item) {
    // The item's children go with it, and their handles must not be used afterwards.
    return static_cast<BOOL>(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_DeleteAllItems(HWND tree) {
    return TreeView_DeleteItem(tree, TVI_ROOT);
}
inline BOOL TreeView_Expand(HWND tree, HTREEITEM item, UINT code) {
    return static_cast<BOOL>(
        SendMessage(tree, TVM_EXPAND, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(item)));
}
/// The rectangle of an item's row, or of its text alone when textOnly is TRUE.
inline BOOL TreeView_GetItemRect(HWND tree, HTREEITEM item, RECT* rect, BOOL textOnly) {
    // wParam is taken by textOnly, so the item's handle travels in the first bytes of the
    // rectangle. The control must read it before storing its answer there.
    if (rect) {
        *reinterpret_cast<HTREEITEM*>(rect) = item;
    }
    return static_cast<BOOL>(
        SendMessage(tree, TVM_GETITEMRECT, static_cast<WPARAM>(textOnly), reinterpret_cast<LPARAM>(rect)));
}
inline UINT TreeView_GetCount(HWND tree) {
    return static_cast<UINT>(SendMessage(tree, TVM_GETCOUNT, 0, 0));
}
inline UINT TreeView_GetVisibleCount(HWND tree) {
    return static_cast<UINT>(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0));
}
inline HIMAGELIST TreeView_SetImageList(HWND tree, HIMAGELIST images, int which) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(tree, TVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
}
inline HIMAGELIST TreeView_GetImageList(HWND tree, int which) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(tree, TVM_GETIMAGELIST, static_cast<WPARAM>(which), 0));
}
inline HTREEITEM TreeView_GetNextItem(HWND tree, HTREEITEM item, UINT code) {
    // The relation goes in wParam and the starting item in lParam; null comes back when there is
    // no such item.
    return reinterpret_cast<HTREEITEM>(
        SendMessage(tree, TVM_GETNEXTITEM, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(item)));
}
inline HTREEITEM TreeView_GetRoot(HWND tree) {
    // The root is found without a starting item, hence the null; the selection and the first
    // visible item are asked for in the same way.
    return TreeView_GetNextItem(tree, nullptr, TVGN_ROOT);
}
inline HTREEITEM TreeView_GetChild(HWND tree, HTREEITEM item) {
    // Walks a branch together with TreeView_GetNextSibling: take the first child, then its
    // siblings until null.
    return TreeView_GetNextItem(tree, item, TVGN_CHILD);
}
inline HTREEITEM TreeView_GetNextSibling(HWND tree, HTREEITEM item) {
    return TreeView_GetNextItem(tree, item, TVGN_NEXT);
}
inline HTREEITEM TreeView_GetPrevSibling(HWND tree, HTREEITEM item) {
    return TreeView_GetNextItem(tree, item, TVGN_PREVIOUS);
}
inline HTREEITEM TreeView_GetParent(HWND tree, HTREEITEM item) {
    return TreeView_GetNextItem(tree, item, TVGN_PARENT);
}
inline HTREEITEM TreeView_GetSelection(HWND tree) {
    return TreeView_GetNextItem(tree, nullptr, TVGN_CARET);
}
inline HTREEITEM TreeView_GetFirstVisible(HWND tree) {
    return TreeView_GetNextItem(tree, nullptr, TVGN_FIRSTVISIBLE);
}
inline HTREEITEM TreeView_GetNextVisible(HWND tree, HTREEITEM item) {
    return TreeView_GetNextItem(tree, item, TVGN_NEXTVISIBLE);
}
inline HTREEITEM TreeView_GetPrevVisible(HWND tree, HTREEITEM item) {
    return TreeView_GetNextItem(tree, item, TVGN_PREVIOUSVISIBLE);
}
inline BOOL TreeView_Select(HWND tree, HTREEITEM item, UINT code) {
    return static_cast<BOOL>(
        SendMessage(tree, TVM_SELECTITEM, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_SelectItem(HWND tree, HTREEITEM item) {
    return TreeView_Select(tree, item, TVGN_CARET);
}
inline BOOL TreeView_SelectSetFirstVisible(HWND tree, HTREEITEM item) {
    // Scrolls the item towards the top of the window and leaves the selection alone, unlike
    // TreeView_SelectItem, which differs just in the code passed.
    return TreeView_Select(tree, item, TVGN_FIRSTVISIBLE);
}
inline BOOL TreeView_GetItem(HWND tree, TVITEM* item) {
    // The caller prepares item first: hItem and mask, plus pszText and cchTextMax when TVIF_TEXT
    // is asked for.
    return static_cast<BOOL>(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_SetItem(HWND tree, const TVITEM* item) {
    return static_cast<BOOL>(SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline UINT TreeView_GetItemState(HWND tree, HTREEITEM item, UINT mask) {
    return static_cast<UINT>(
        SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
}
inline HTREEITEM TreeView_HitTest(HWND tree, TVHITTESTINFO* info) {
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
inline BOOL TreeView_EnsureVisible(HWND tree, HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}
inline int TreeView_GetItemHeight(HWND tree) {
    return static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
}
/// TRUE when the item's check box (state image 2) is ticked.
inline BOOL TreeView_GetCheckState(HWND tree, HTREEITEM item) {
    return static_cast<BOOL>(((TreeView_GetItemState(tree, item, TVIS_STATEIMAGEMASK) >> 12) - 1) == 1);
}
inline BOOL TreeView_SetCheckState(HWND tree, HTREEITEM item, BOOL checked) {
    TVITEM change{};
    // TVIF_HANDLE makes hItem count and TVIF_STATE the two state members. Text, images and lParam
    // stay zero in change but are not applied, because their bits are clear.
    change.mask = TVIF_HANDLE | TVIF_STATE;
    change.hItem = item;
    change.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    // Without this limit, writing 0x2000 or 0x1000 could also clear bits such as TVIS_EXPANDED or
    // TVIS_BOLD.
    change.stateMask = TVIS_STATEIMAGEMASK;
    return TreeView_SetItem(tree, &change);
}
