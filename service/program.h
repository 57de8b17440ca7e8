// What every module of the resident program shares: its instance, its names, its hidden main
// window, and the two ways it hands the screen to a window or a program.
#pragma once

#include "platform/platform.h"

// Fixed at start-up and only read afterwards.
extern HINSTANCE programInstance;
// "__NORVPLUS__": the main window's class and the single-instance mutex's name.
extern WCHAR mainClassName[];
// "Norv Plus for Palk": the title of every message box of the program.
extern WCHAR programCaption[];
// The hidden main window that every worker thread and hook posts to.
extern HWND mainWindow;

// Brings a window to the foreground together with the windows it owns.
void bringToForeground(HWND window);
// startProgram, shared with the Today item.
#include "../shortcuts/launch.h"
