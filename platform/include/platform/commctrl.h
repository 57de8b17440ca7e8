// Common controls.
#pragma once

#include "platform/types.h"

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_DATE_CLASSES 0x00000100

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};

/// Makes the common control classes named by the flags available to the calling process.
PLATFORM_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
PLATFORM_API void InitCommonControls();

// Image lists.
#define ILC_COLOR 0x0000
#define ILC_MASK 0x0001
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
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
#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon(list, -1, icon)
PLATFORM_API BOOL ImageList_Remove(HIMAGELIST list, int index);
PLATFORM_API BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
PLATFORM_API BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
PLATFORM_API HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
