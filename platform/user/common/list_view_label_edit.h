// In-place editing of a list view row's label: an edit control over the label, made before the
// parent hears of the edit (so that it can limit or read it), ended by enter (keeping the text),
// escape (dropping it) or losing the focus (keeping it). The row takes the new text only when the
// parent accepts it.
#pragma once

#include "platform/user.h"

namespace platform::user {

class ListView;

enum class EditEnd { Discard, Keep };

class LabelEditor {
  public:
    explicit LabelEditor(ListView& list) : m_list(list) {}

    bool active() const { return m_edit != nullptr; }
    HWND editWindow() const { return m_edit; }
    int row() const { return m_row; }

    /// Starts editing a row's label; the editor, or null when the row is invalid or the parent
    /// refused. An edit already under way ends first, keeping its text.
    HWND begin(int index);
    /// Ends the edit under way and tells the parent.
    void end(EditEnd how);
    /// Lets go of the editor when the list goes: nobody is told about an edit that cannot finish.
    void abandon();
    /// Keeps the edited row in step with rows inserted and deleted around it.
    void rowInserted(int index);
    void rowErased(int index);

    /// The editor's window procedure while it edits: enter and escape end the edit.
    LRESULT procedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    void release(HWND edit);

    ListView& m_list;
    HWND m_edit = nullptr;
    int m_row = -1;
    WNDPROC m_original = nullptr;
    bool m_ending = false;
};

} // namespace platform::user
