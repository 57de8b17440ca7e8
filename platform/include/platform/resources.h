// Resources compiled into program and library modules.
#pragma once

#include "platform/types.h"

#define RT_ICON MAKEINTRESOURCE(3)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

/// Finds a resource by name (or MAKEINTRESOURCE id) and type; custom types are names such as
/// u"BINARY".
PLATFORM_API HRSRC FindResource(HMODULE module, LPCWSTR name, LPCWSTR type);
PLATFORM_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
PLATFORM_API LPVOID LockResource(HGLOBAL data);
PLATFORM_API DWORD SizeofResource(HMODULE module, HRSRC resource);

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define LR_DEFAULTCOLOR 0x0000
#define LR_DEFAULTSIZE 0x0040

/// Loads an icon resource at its first image's size (the system's standard icon ids are not
/// provided); null when there is none.
PLATFORM_API HICON LoadIcon(HINSTANCE instance, LPCWSTR name);
/// Loads an icon (IMAGE_ICON) or bitmap (IMAGE_BITMAP) resource; an icon is taken at the image of
/// the requested size, or scaled to it. Size 0 means the resource's own size.
PLATFORM_API HANDLE LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
PLATFORM_API HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name);
/// Builds a menu from a menu resource.
PLATFORM_API HMENU LoadMenu(HINSTANCE instance, LPCWSTR name);
