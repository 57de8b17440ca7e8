// What the two profile list dialogs share: the rows of their list view, each carrying its profile
// index as item data and the empty or filled circle as its state image, and the program-wide image
// list that holds the two circles.
#pragma once

#include "platform/platform.h"

#define UNCHOSEN_IMAGE 1
#define CHOSEN_IMAGE 2
// The title bar's ok button arrives as command 1 with notification 0x1000; other forms of command
// 1 (the Enter key, say) do not close a list.
#define TITLE_OK_COMMAND 0x10000001

// Set while a list dialog changes row states itself, so that the change reports this causes do not
// mark the rows again.
extern bool markingRows;

int rowCount(HWND list);
void setRowState(HWND list, int row, UINT state, UINT stateMask);
// The profile index a row carries; -1 when the row does not exist.
int rowProfile(HWND list, int row);
int rowStateImage(HWND list, int row);
// Gives the filled circle to one row and the empty one to all others, and makes the row the
// selection mark; select also makes it the selected and focused row.
void markChosenRow(HWND list, int row, bool select);
// A tap on a row: the row becomes the chosen one, selected and focused, and the list repaints.
// Rows outside the list or past rowLimit are ignored.
void chooseTappedRow(HWND list, int row, int rowLimit);
// The focus moving to a row (the cursor keys, say) makes it the chosen one, without a repaint.
void followFocusedRow(HWND list, const NMLISTVIEW* change);
// The row at the selection mark, or -1.
int markedRow(HWND list);
// Starts in-place editing of the name of the row at the selection mark, limited to nameUnits - 1.
void editMarkedRowLabel(HWND list, int nameUnits);
// The label editor may not take more than a profile name holds.
void limitLabelEditor(HWND list, int nameUnits);
// The profile of the first row from the top that carries the filled circle, or fallback.
int chosenRowProfile(HWND list, int rowLimit, int fallback);
// Makes profileImageList afresh with the two circles, destroying a list still held there.
void createStateImages();
// The list lets go of the images first, so that it neither draws nor destroys them afterwards.
void destroyStateImages(HWND list);
// On a settings change (a rotation), resizes the dialog to the screen when its width no longer
// matches.
void resizeDialogOnSettingChange(HWND dialog);
