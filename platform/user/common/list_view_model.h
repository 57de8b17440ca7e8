// What a list view holds, apart from any window: its columns, its rows with their texts, images,
// data and states, and the selection mark. The model keeps the rules that tie the states
// together (one focused row; one selected row in a single-selection list) as plans of changes, so
// that the control can ask its parent about each change before making it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::user {

struct ListColumn {
    int width = 0;
    int format = 0; // LVCFMT_LEFT
    std::u16string text;
};

struct ListRow {
    std::vector<std::u16string> texts; // by sub-item; sub-item 0 is the label
    int image = 0;
    LPARAM param = 0;
    UINT state = 0;

    /// The text of a sub-item, empty for one that was never set.
    const std::u16string& text(int subItem) const;
    /// Sets a sub-item's text; a negative sub-item is ignored.
    void setText(int subItem, std::u16string_view value);
};

enum class Selection { Multiple, Single };
enum class Sorting { None, Ascending, Descending };

/// One row's move to a new state: the bits under mask become bits. Applied to the row's state as
/// it is when the change is made, so that a plan stays right when its parent changes rows on
/// the way.
struct StateChange {
    int row = -1;
    UINT mask = 0;
    UINT bits = 0;
};

/// What a find looks for: a row's data, or its label whole or as a prefix (ignoring case).
struct ListFind {
    enum class Key { Param, Label, LabelPrefix } key = Key::Label;
    std::u16string label;
    LPARAM param = 0;
    bool wrap = false;
};

class ListViewModel {
  public:
    int count() const { return static_cast<int>(m_rows.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    /// The row at a valid index.
    const ListRow& row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }
    ListRow& row(int index) { return m_rows[static_cast<std::size_t>(index)]; }
    const std::vector<ListRow>& rows() const { return m_rows; }

    /// Inserts a row at index (clamped to the rows), or at its place in label order when the list
    /// is sorted; returns where it went. The selection mark moves with the row it marks.
    int insert(ListRow row, int index, Sorting sorting);
    /// Removes a valid row; the selection mark moves with its row, or goes when its row does.
    void erase(int index);
    void clear();

    int selectionMark() const { return m_selectionMark; }
    /// Marks a row (an invalid index clears the mark); returns the previous mark.
    int setSelectionMark(int index);

    int selectedCount() const;
    /// The first row after start (before it, with LVNI_ABOVE) that has every state bit of the
    /// LVNI_SELECTED and LVNI_FOCUSED flags given; -1 when none does.
    int next(int start, UINT flags) const;
    /// The first row after start that matches, wrapping to the top when asked; -1 when none does.
    int find(int start, const ListFind& what) const;

    /// The changes that set a row's state bits under mask (index -1: every row's), keeping one
    /// focused row and, in a single-selection list, one selected row. Other rows lose what the
    /// row gains before the row changes.
    std::vector<StateChange> planSetState(int index, UINT state, UINT mask, Selection selection) const;
    /// The changes that make a row the only selected one, and the focused one.
    std::vector<StateChange> planSelectOnly(int index, Selection selection) const;
    /// The changes that take the selection from every row, keeping the focus where it is.
    std::vector<StateChange> planClearSelection() const;
    /// The state a row would have after the change.
    UINT stateAfter(const StateChange& change) const;
    /// Makes a change at once, for lists nobody has to be asked about.
    void apply(const std::vector<StateChange>& plan);

    /// Gives every row without a state image the first one (a clear check box).
    void giveCheckBoxes();

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    bool validColumn(int index) const { return index >= 0 && index < columnCount(); }
    const ListColumn& column(int index) const { return m_columns[static_cast<std::size_t>(index)]; }
    ListColumn& column(int index) { return m_columns[static_cast<std::size_t>(index)]; }
    const std::vector<ListColumn>& columns() const { return m_columns; }
    /// Inserts a column at index (clamped); returns where it went.
    int insertColumn(ListColumn column, int index);
    /// Removes a valid column and, for every column but the first, its sub-item texts.
    void eraseColumn(int index);
    /// The width of the columns before index.
    int widthBefore(int index) const;

  private:
    std::vector<ListColumn> m_columns;
    std::vector<ListRow> m_rows;
    int m_selectionMark = -1;
};

/// The state with its check box turned over: a ticked box clears, anything else ticks.
UINT toggledCheck(UINT state);

} // namespace platform::user
