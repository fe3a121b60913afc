// The report-style list view (comctl32's SysListView32): columns, rows with a
// caption, sub-items, a data value, a check box and a selection state; or rows
// its owner keeps, asked for when they are painted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/control.h"

namespace vcl {

class ListView;

// Names in the order Explorer lists files: letter case aside, runs of digits by
// their value ("Track 2" before "Track 10"); below, equal or above 0 as a < b.
int CompareNames(const std::string& a, const std::string& b);

class ListColumn {
public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int Width() const { return width_; }
    void SetWidth(int width);
    Alignment GetAlignment() const { return alignment_; }
    void SetAlignment(Alignment alignment);
    int Index() const;

private:
    friend class ListView;
    ListColumn(ListView* view, std::string caption, int width, Alignment alignment);
    void Insert(int index);  // into the view's window
    void Apply();

    ListView* view_;
    std::string caption_;
    int width_;
    Alignment alignment_;
};

// A row. Pointers stay valid until the row is deleted (Delete, Clear, the view freed).
class ListItem {
public:
    ListView* GetListView() const { return view_; }
    int Index() const { return index_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // The texts of the columns after the first.
    const std::vector<std::string>& SubItems() const { return sub_items_; }
    void AddSubItem(const std::string& text);
    void SetSubItem(int index, const std::string& text);
    // Whatever the window keeps for the row; the view never frees it.
    void* Data() const { return data_; }
    void SetData(void* data) { data_ = data; }
    bool Checked() const;
    void SetChecked(bool on);
    bool Selected() const;
    void SetSelected(bool on);
    bool Focused() const;
    void SetFocused(bool on);
    // Scrolls the row wholly into view.
    void MakeVisible();
    void Delete();

private:
    friend class ListView;
    ListItem(ListView* view, int index) : view_(view), index_(index) {}
    void Insert();  // into the view's window
    HWND Window() const;

    ListView* view_;
    int index_;
    std::string caption_;
    std::vector<std::string> sub_items_;
    void* data_ = nullptr;
    bool checked_ = false, selected_ = false, focused_ = false;
};

class ListView : public Control {
public:
    explicit ListView(Component* owner);
    ~ListView() override;

    ListColumn* AddColumn(const std::string& caption, int width, Alignment alignment = Alignment::Left);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    ListColumn* Column(int index) const { return columns_.at(index).get(); }

    ListItem* AddItem(const std::string& caption);
    // The rows, the view's own or its owner's.
    int ItemCount() const { return owner_data_ ? row_count_ : static_cast<int>(items_.size()); }
    ListItem* Item(int index) const { return items_.at(index).get(); }
    void DeleteItem(int index);
    void Clear();

    // Painting waits until the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return update_count_ > 0; }

    void SelectAll();  // with multiple selection
    int SelCount() const;
    ListItem* Selected() const;  // the first selected row, or null
    ListItem* ItemFocused() const;

    bool GridLines() const { return grid_lines_; }
    void SetGridLines(bool on);
    bool RowSelect() const { return row_select_; }  // the whole row shows the selection
    void SetRowSelect(bool on);
    bool MultiSelect() const { return multi_select_; }
    void SetMultiSelect(bool on);
    bool ReadOnly() const { return read_only_; }  // captions cannot be edited in place
    void SetReadOnly(bool on);
    bool CheckBoxes() const { return check_boxes_; }  // may be switched at any time
    void SetCheckBoxes(bool on);
    void ScaleBy(int multiplier, int divisor) override;  // the columns' widths too

    // A row's tick or selection changed, by the user or in code; the row is null
    // when every row changed at once, or the rows are the owner's.
    std::function<void(ListView*, ListItem*)> OnChange;

    // Rows the owner keeps (a virtual list): the view holds only how many there
    // are and asks for a row's texts and tick when it paints it, so a long list
    // costs no more than the rows in sight. Rows are positions in the owner's
    // data; nothing is copied and the view frees nothing. Switch it on before
    // rows exist; items (AddItem) are not used then.
    bool OwnerData() const { return owner_data_; }
    void SetOwnerData(bool on);
    // The owner's rows changed in number: selection and focus stay on the rows
    // that remain, and the window paints anew.
    void SetRowCount(int count);
    // The owner changed texts or ticks of rows already shown.
    void RowsChanged();
    // The text of a row's column (0: the caption).
    std::function<std::string(int row, int column)> OnRowText;
    // A row's tick as the owner keeps it, and the user's (or the keyboard's) change of it.
    std::function<bool(int row)> OnRowChecked;
    std::function<void(int row, bool on)> OnRowCheck;

    // Selection and focus by position, for either kind of row (window shown).
    bool RowSelected(int row) const;
    void SetRowSelected(int row, bool on);  // row -1: every row
    std::vector<int> SelectedRows() const;
    int FocusedRow() const;  // -1 when none
    void MakeRowVisible(int row);
    // The owner put its rows in a new order: order[i] is the row that position i
    // showed before. Selection and focus go with the rows.
    void RowsMoved(const std::vector<int>& order);
    // The order that sorts count rows by less, keeping rows that compare equal
    // as they were; descending turns less round.
    static std::vector<int> SortedOrder(int count, const std::function<bool(int a, int b)>& less, bool descending);

    // A key pressed while the list has the focus; true when the owner used it up.
    std::function<bool(ListView*, WORD key)> OnKeyDown;

    // Sorting by a column: a click on its header sorts by it, a second click the
    // other way round; the header shows the arrow. The owner puts its rows in order.
    std::function<void(ListView*, int column, bool descending)> OnSort;
    void Sort(int column, bool descending);
    // The rows are no longer in a column's order (moved by hand): no arrow.
    void ClearSort();
    int SortColumn() const { return sort_column_; }
    bool SortDescending() const { return sort_descending_; }

    // Rows dragged with the mouse inside the list: an insertion mark follows the
    // pointer, and the drop hands the owner the position the selected rows go
    // before (0 to the row count). Escape, or the mouse taken away, drops nothing.
    std::function<void(ListView*, int before)> OnRowsDropped;
    bool DraggingRows() const { return dragging_; }

protected:
    void CreateParams(vcl::CreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    bool KeyboardMenuPoint(POINT& screen) override;
    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
    LRESULT Notify(NMHDR* header) override;

private:
    friend class ListItem;
    friend class ListColumn;
    void ApplyStyle();
    void ReadStates();  // the window's check and selection states into the items
    void Renumber(int from);
    // The window when it exists (asking for it never creates it), else null.
    HWND Window() const { return HandleAllocated() ? const_cast<ListView*>(this)->Handle() : nullptr; }
    LRESULT FindRow(NMHDR* header);  // the row whose caption begins with what the user typed
    void GiveRow(NMHDR* header);  // an owner's row to the window (LVN_GETDISPINFO)
    // An owner's tick the user switched, with the mouse on its box or the space bar:
    // the window keeps no ticks of such rows, so the view switches it with the owner.
    bool ToggleTick(int row);
    void ShowSortArrow();
    // Where dropped rows would go for a point in the window, and the mark showing it.
    int DropPosition(POINT at) const;
    void MarkDropPosition(int before);
    void EndRowDrag();

    std::vector<std::unique_ptr<ListColumn>> columns_;
    std::vector<std::unique_ptr<ListItem>> items_;
    int update_count_ = 0;
    int row_count_ = 0;  // the owner's rows
    bool owner_data_ = false;
    int sort_column_ = -1;
    bool sort_descending_ = false;
    bool dragging_ = false;
    bool grid_lines_ = false, row_select_ = false, multi_select_ = true, read_only_ = false,
         check_boxes_ = false;
};

}  // namespace vcl
