// The Pocket PC shell: the taskbar's notification icons and icons of program files.
#pragma once

#include "platform/commctrl.h"
#include "platform/types.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[64];
};
using PNOTIFYICONDATA = NOTIFYICONDATA*;

/// Adds, changes or removes an icon of the taskbar's tray, named by its owner window and id. An
/// icon with a callback message (NIF_MESSAGE) reports a tap as that message sent to its owner, with
/// its id as wParam and WM_LBUTTONDOWN, then WM_LBUTTONUP, as lParam. The shell keeps its own copy
/// of the picture, so the caller may destroy its icon afterwards.
PLATFORM_API BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data);

/// Extracts icons of a program or library: of a module file, from its icon resources in the order
/// of their ids, or of a built-in program. Index -1 with both outputs null returns the count.
/// Returns the number of icons extracted.
PLATFORM_API UINT ExtractIconEx(LPCWSTR file, int index, HICON* large, HICON* small, UINT count);

#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400

struct SHELLEXECUTEINFO {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
using LPSHELLEXECUTEINFO = SHELLEXECUTEINFO*;

/// Opens a file with the program its type names under HKEY_CLASSES_ROOT (the extension's key names
/// a class whose shell\VERB\command holds the command line, "%1" standing for the file), or starts
/// a program file directly.
PLATFORM_API BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);

// Pocket PC dialogs: full-screen initialisation, menu bars, tap-and-hold and the input panel.
#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;

/// Makes a dialog a Pocket PC dialog: SHIDIF_DONEBUTTON puts the ok button in the title bar (its tap
/// sends the dialog WM_COMMAND with wParam 0x10000001: IDOK with notification 0x1000), the size
/// flags make it fill the screen below the taskbar (and above the menu bar), SHIDIF_SIPDOWN puts
/// the input panel down.
PLATFORM_API BOOL SHInitDialog(PSHINITDLGINFO info);

#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    DWORD clrBk;
};
using PSHMENUBARINFO = SHMENUBARINFO*;

/// Creates the menu bar along the bottom of the screen for a window; SHCMBF_EMPTYBAR gives a bar
/// with nothing but the input panel button. The bar's handle is returned in hwndMB.
PLATFORM_API BOOL SHCreateMenuBar(PSHMENUBARINFO info);

#define SHRG_RETURNCMD 0x00000001
#define SHRG_NOTIFYPARENT 0x00000002
#define SHRG_LONGDELAY 0x00000008
#define SHRG_NOANIMATION 0x00000010
#define GN_CONTEXTMENU 1000

struct SHRGINFO {
    DWORD cbSize;
    HWND hwndClient;
    POINT ptDown;
    DWORD dwFlags;
};
using PSHRGINFO = SHRGINFO*;

/// The WM_NOTIFY that SHRG_NOTIFYPARENT sends the client's parent (code GN_CONTEXTMENU); ptAction
/// is in screen coordinates.
struct NMRGINFO {
    NMHDR hdr;
    POINT ptAction;
    DWORD dwItemSpec;
};

/// Called on WM_LBUTTONDOWN: watches the stylus and returns GN_CONTEXTMENU (with SHRG_RETURNCMD)
/// when it stays down, near ptDown, long enough for a tap-and-hold; 0 when it comes up or moves away
/// first.
PLATFORM_API DWORD SHRecognizeGesture(PSHRGINFO info);

#define SIPF_OFF 0x00000000
#define SIPF_ON 0x00000001
#define SIPF_DOCKED 0x00000002
#define SIPF_LOCKED 0x00000004
/// wParam of the WM_SETTINGCHANGE that every top-level window gets when the input panel moves.
#define SPI_SETSIPINFO 0x00E0
#define SPI_GETSIPINFO 0x00E1

struct SIPINFO {
    DWORD cbSize;
    DWORD fdwFlags;
    RECT rcVisibleDesktop;
    RECT rcSipRect;
    DWORD dwImDataSize;
    void* pvImData;
};

/// The soft input panel's state (SIPF_ON, SIPF_DOCKED, SIPF_LOCKED), where it is (or would be when
/// down) and the part of the screen below the taskbar it leaves visible. The panel has no input
/// method data: with dwImDataSize other than 0 the call fails with ERROR_INVALID_PARAMETER.
PLATFORM_API BOOL SipGetInfo(SIPINFO* info);
/// Raises or lowers the input panel (SIPF_ON in fdwFlags) and locks it against the menu bar's
/// button (SIPF_LOCKED); its place and size stay the shell's. Every top-level window then gets
/// WM_SETTINGCHANGE with SPI_SETSIPINFO.
PLATFORM_API BOOL SipSetInfo(SIPINFO* info);

// Special folders of the shell. An item list names a folder; the lists handed out here are the
// shell's own records, valid while the device runs, and are not freed by the caller.
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_STARTUP 0x0007
#define CSIDL_STARTMENU 0x000b

struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

/// The item list of a special folder (CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_PERSONAL,
/// CSIDL_STARTUP) in *list; E_INVALIDARG for any other folder.
PLATFORM_API HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* list);
/// The device path of the folder an item list names, without a trailing backslash, into path (at
/// least MAX_PATH units). FALSE, with an empty path, for an unknown list.
PLATFORM_API BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPWSTR path);

// The Today screen's custom item interface. The Today screen lists its items under
// HKEY_LOCAL_MACHINE\Software\Microsoft\Today\Items, one key each, with the values "DLL" (the
// library's device path), "Enabled", "Order", "Type" (4 for a custom item) and "Options" (1 when
// the item has an options dialog). It loads each enabled custom item's library, calls its
// ordinal 240 with the item's record and the Today screen's window as parent, and stacks the item
// windows by their heights. Every two seconds it sends each item WM_TODAYCUSTOM_QUERYREFRESHCACHE
// with wParam pointing to the record and repaints the items that answer TRUE. A WM_WININICHANGE
// with wParam 0xF2 sent to the Today screen makes it read its item list again.
#define MAX_ITEMNAME 32

enum TODAYLISTITEMTYPE {
    tlitOwnerInfo = 0,
    tlitAppointments,
    tlitMail,
    tlitTasks,
    tlitCustom,
    tlitNil,
};

struct TODAYLISTITEM {
    WCHAR szName[MAX_ITEMNAME];
    TODAYLISTITEMTYPE tlit;
    DWORD dwOrder;
    DWORD cyp; // the item's height in pixels, which the item may change on a refresh query
    BOOL fEnabled;
    BOOL fOptions;
    DWORD grflags;
    WCHAR szDLLPath[MAX_PATH];
    HINSTANCE hinstDLL;
    HWND hwndCustom;
    BOOL fSizeOnDraw;
    BYTE* prgbCachedData;
    DWORD cbCachedData;
};
using LPTODAYLISTITEM = TODAYLISTITEM*;

/// lParam of TODAYM_DRAWWATERMARK: the item's device context, the rectangle to fill (in the item's
/// client coordinates) and the item window.
struct TODAYDRAWWATERMARKINFO {
    HDC hdc;
    RECT rc;
    HWND hwnd;
};

#define ORDINAL_INITIALIZEITEM 240
#define ORDINAL_OPTIONSDIALOGPROC 241
/// The dialog resource of an item's options, run with the procedure of ordinal 241.
#define IDD_TODAY_CUSTOM 500
/// Ordinal 240: creates the item's window as a child of parent; null when the item shows nothing.
using PFNCUSTOMINITIALIZEITEM = HWND (*)(TODAYLISTITEM* item, HWND parent);

/// The item forgets what it cached (sent to the item window).
#define WM_TODAYCUSTOM_CLEARCACHE (WM_USER + 242)
/// wParam: the item's TODAYLISTITEM. The item answers TRUE to be repainted (sent to the item window).
#define WM_TODAYCUSTOM_QUERYREFRESHCACHE (WM_USER + 243)
/// Sent by an item to the Today screen: wParam a TODAYCOLOR_ constant; answers the colour.
#define TODAYM_GETCOLOR (WM_USER + 100)
/// Sent by an item to the Today screen: lParam a TODAYDRAWWATERMARKINFO; the screen fills the
/// rectangle with its background as it lies behind the item. Answers TRUE.
#define TODAYM_DRAWWATERMARK (WM_USER + 101)
#define TODAYCOLOR_TEXT 0x10000004
#define TODAYCOLOR_HIGHLIGHT 0x10000005
#define TODAYCOLOR_HIGHLIGHTEDTEXT 0x10000006
/// wParam of the WM_WININICHANGE that makes the Today screen read its item list again.
#define TODAY_ITEMS_CHANGED 0xF2
