// The report-style list view (comctl32's SysListView32): columns, rows with a
// caption, sub-items, a data value, a check box and a selection state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/control.h"

namespace vcl {

class ListView;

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
    int ItemCount() const { return static_cast<int>(items_.size()); }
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
    // when every row changed at once.
    std::function<void(ListView*, ListItem*)> OnChange;

protected:
    void CreateParams(vcl::CreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    bool KeyboardMenuPoint(POINT& screen) override;
    LRESULT Notify(NMHDR* header) override;

private:
    friend class ListItem;
    friend class ListColumn;
    void ApplyStyle();
    void ReadStates();  // the window's check and selection states into the items
    void Renumber(int from);

    std::vector<std::unique_ptr<ListColumn>> columns_;
    std::vector<std::unique_ptr<ListItem>> items_;
    int update_count_ = 0;
    bool grid_lines_ = false, row_select_ = false, multi_select_ = true, read_only_ = false,
         check_boxes_ = false;
};

}  // namespace vcl
