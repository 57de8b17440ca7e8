// Start-up of the resident program: the single instance, the window classes, the hidden main
// window and the message loop.
#pragma once

#include "program.h"

MODULE_EXPORT int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
