// What the resident program's dialogs share: the full-screen Pocket PC look (headings drawn bold
// and blue, the line under the title, the resize on a screen rotation), the image list handle of
// the profile list dialogs and the index a list dialog hands to its editor.
#pragma once

#include "platform/platform.h"

// Flags in a static control's user-data word.
#define STATIC_BOLD 1
#define STATIC_BLUE 2
#define STATIC_HEADING (STATIC_BOLD | STATIC_BLUE)

// The profile a list dialog has asked its editor to edit.
extern int editedProfileIndex;
// The state images of the profile list that is open; a list still held here is destroyed before
// a new one is made.
extern HIMAGELIST profileImageList;

// Makes the dialog a Pocket PC dialog by the shell's initialisation flags (full screen with the ok
// button in its title bar and the input panel lowered, unless told otherwise) and gives it an
// empty menu bar; false when the dialog could not be initialised.
bool initDialogLook(HWND dialog,
                    DWORD initFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN);
// Sets a control's look flags (STATIC_BOLD, STATIC_BLUE).
void markStatic(HWND dialog, int controlId, LONG_PTR flags);
// Answers WM_CTLCOLORSTATIC: the static background brush, blue text and a bold font as the
// control's flags ask.
INT_PTR onCtlColorStatic(HDC dc, HWND control);
// Draws the one-pixel line across the client area under the title.
void onPaintDialog(HWND dialog);
// Resizes the dialog to the screen's width by its height less the menu and task bars, in place.
void resizeDialogToScreen(HWND dialog);
// Destroys the bold fonts made for the dialog's statics.
void releaseDialogLook(HWND dialog);
