// The Pocket PC shell: the taskbar's notification icons and icons of program files.
#pragma once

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
