/*
 * Wraps the system report-style list view in two modes. In the normal mode the ListView keeps
 * ListColumn and ListItem objects that cache captions, sub-items, ticks, selection and focus.
 * These objects write through to the window while it exists, and the window's state is read back
 * into the cache before it is destroyed, so that a new window gets everything again. In owner-data
 * mode the view holds only a row count and pulls text and ticks through the OnRowText and
 * OnRowChecked callbacks. Both modes share column-click sorting with a header arrow, row
 * drag-and-drop tracked with mouse capture and an insert mark, and OnChange notifications.
 */
#include "vcl/listview.h"

#include <commctrl.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/win32/wide.h"

namespace vcl {

namespace {

// Unknown alignments fall back to left.
int ColumnFormat(Alignment alignment) {
    switch (alignment) {
        case Alignment::Right: return LVCFMT_RIGHT;
        case Alignment::Center: return LVCFMT_CENTER;
        default: return LVCFMT_LEFT;
    }
}

// State image 2 shows a ticked box and 1 an empty one; 0 shows no box.
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2), kUnchecked = INDEXTOSTATEIMAGEMASK(1);

void SetState(HWND wnd, int index, UINT state, UINT mask) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    ::SendMessageW(wnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// The text is converted into a local buffer that lives until SendMessageW returns, which is all
// the window needs.
void SetText(HWND wnd, int index, int column, const std::string& text) {
    std::wstring wide = platform::WideText(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = &wide[0];
    ::SendMessageW(wnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// StrCmpLogicalW compares digit runs by value, so "file2" sorts before "file10".
int CompareNames(const std::string& a, const std::string& b) {
    return ::StrCmpLogicalW(platform::WideText(a).c_str(), platform::WideText(b).c_str());
}

// ---- ListColumn

ListColumn::ListColumn(ListView* view, std::string caption, int width, Alignment alignment)
    : view_(view), caption_(std::move(caption)), width_(width), alignment_(alignment) {}

// Found by a linear scan, so the index stays right after other columns are added; a column not in
// its view gives -1.
int ListColumn::Index() const {
    for (int i = 0; i < view_->ColumnCount(); ++i)
        if (view_->Column(i) == this) return i;
    return -1;
}

void ListColumn::SetCaption(const std::string& caption) {
    caption_ = caption;
    Apply();
}

void ListColumn::SetWidth(int width) {
    width_ = width;
    Apply();
}

void ListColumn::SetAlignment(Alignment alignment) {
    alignment_ = alignment;
    Apply();
}

void ListColumn::Insert(int index) {
    std::wstring caption = platform::WideText(caption_);
    LVCOLUMNW column{};
    // LVCF_SUBITEM ties the column to the sub-item of the same index, so column 1 shows each
    // item's first sub-item.
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = ColumnFormat(alignment_);
    column.cx = width_;
    column.pszText = &caption[0];
    column.iSubItem = index;
    ::SendMessageW(view_->Handle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void ListColumn::Apply() {
    // Without a window the changed field only waits for CreateWnd, which inserts the column with
    // it.
    if (!view_->HandleAllocated()) return;
    std::wstring caption = platform::WideText(caption_);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    // The first column is always left-aligned by the control.
    column.fmt = ColumnFormat(alignment_);
    column.cx = width_;
    column.pszText = &caption[0];
    ::SendMessageW(view_->Handle(), LVM_SETCOLUMNW, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&column));
    // The sort arrow lives in the header item's format, and this call replaced that format, so the
    // arrow is drawn again.
    view_->ShowSortArrow();  // the new format has none
}

// ---- ListItem

HWND ListItem::Window() const { return view_->HandleAllocated() ? view_->Handle() : nullptr; }

void ListItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (HWND wnd = Window()) SetText(wnd, index_, 0, caption_);
}

void ListItem::AddSubItem(const std::string& text) { SetSubItem(static_cast<int>(sub_items_.size()), text); }

void ListItem::SetSubItem(int index, const std::string& text) {
    // Sub-item 0 is the second column, since column 0 shows the caption. Negative indexes are
    // ignored, and setting index 3 on an item with one sub-item adds blank entries for 1 and 2.
    if (index < 0) return;
    if (index >= static_cast<int>(sub_items_.size())) sub_items_.resize(index + 1);
    sub_items_[index] = text;
    if (HWND wnd = Window()) SetText(wnd, index_, index + 1, text);
}

bool ListItem::Checked() const {
    HWND wnd = Window();
    // While the window lacks check boxes or does not exist, the cached tick answers.
    if (!wnd || !view_->CheckBoxes()) return checked_;
    const UINT state = static_cast<UINT>(::SendMessageW(wnd, LVM_GETITEMSTATE, index_, LVIS_STATEIMAGEMASK));
    // The state is masked to the state image, so only the ticked image counts as checked.
    return state == kChecked;
}

void ListItem::SetChecked(bool on) {
    checked_ = on;
    if (HWND wnd = Window(); wnd && view_->CheckBoxes())
        SetState(wnd, index_, on ? kChecked : kUnchecked, LVIS_STATEIMAGEMASK);
}

bool ListItem::Selected() const {
    HWND wnd = Window();
    // The window is asked while it exists, otherwise the cached flag answers.
    return wnd ? ::SendMessageW(wnd, LVM_GETITEMSTATE, index_, LVIS_SELECTED) != 0 : selected_;
}

void ListItem::SetSelected(bool on) {
    selected_ = on;
    if (HWND wnd = Window()) SetState(wnd, index_, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

bool ListItem::Focused() const {
    HWND wnd = Window();
    return wnd ? ::SendMessageW(wnd, LVM_GETITEMSTATE, index_, LVIS_FOCUSED) != 0 : focused_;
}

void ListItem::SetFocused(bool on) {
    focused_ = on;
    if (HWND wnd = Window()) SetState(wnd, index_, on ? LVIS_FOCUSED : 0, LVIS_FOCUSED);
}

void ListItem::MakeVisible() {
    if (HWND wnd = Window()) ::SendMessageW(wnd, LVM_ENSUREVISIBLE, index_, FALSE);
}

// Goes through the view, so the items after this one are renumbered.
void ListItem::Delete() { view_->DeleteItem(index_); }

void ListItem::Insert() {
    HWND wnd = view_->Handle();
    std::wstring caption = platform::WideText(caption_);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_STATE;
    item.iItem = index_;
    item.pszText = &caption[0];
    // Cached selection and focus go in with the item, which restores them after the window is
    // re-made.
    item.state = (selected_ ? LVIS_SELECTED : 0) | (focused_ ? LVIS_FOCUSED : 0);
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(wnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (size_t i = 0; i < sub_items_.size(); ++i) SetText(wnd, index_, static_cast<int>(i) + 1, sub_items_[i]);
    // The tick is set only after insertion, and only when the view shows boxes.
    if (view_->CheckBoxes()) SetState(wnd, index_, checked_ ? kChecked : kUnchecked, LVIS_STATEIMAGEMASK);
}

// ---- ListView

ListView::ListView(Component* owner) : Control(owner) {
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
}

ListView::~ListView() = default;

void ListView::CreateParams(vcl::CreateParams& params) {
    params.class_name = "SysListView32";
    // Multi-select, read-only and owner-data settings become window styles; ApplyStyle later
    // changes the first two on a live window.
    params.style = LVS_REPORT | (multi_select_ ? 0 : LVS_SINGLESEL) | (read_only_ ? 0 : LVS_EDITLABELS) |
                   (owner_data_ ? LVS_OWNERDATA : 0);
    params.ex_style = WS_EX_CLIENTEDGE;
}

void ListView::CreateWnd() {
    Control::CreateWnd();
    // The rows go in without a repaint each; the window paints once they are all in.
    ::SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
    ApplyStyle();
    for (size_t i = 0; i < columns_.size(); ++i) columns_[i]->Insert(static_cast<int>(i));
    ShowSortArrow();
    ::SendMessageW(Handle(), LVM_SETITEMCOUNT, ItemCount(), LVSICF_NOSCROLL);
    for (auto& item : items_) item->Insert();
    // A BeginUpdate still open keeps redrawing off until the matching EndUpdate.
    if (update_count_ == 0) ::SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
}

void ListView::DestroyWnd() {
    // The window's ticks, selection and focus are copied into the items first, so they survive
    // being re-created.
    ReadStates();
    Control::DestroyWnd();
}

void ListView::ReadStates() {
    if (!HandleAllocated()) return;
    for (auto& item : items_) {
        item->checked_ = item->Checked();
        item->selected_ = item->Selected();
        item->focused_ = item->Focused();
    }
}

void ListView::ApplyStyle() {
    if (!HandleAllocated()) return;
    const DWORD mask = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES;
    const DWORD ex_style = (grid_lines_ ? LVS_EX_GRIDLINES : 0) | (row_select_ ? LVS_EX_FULLROWSELECT : 0) |
                           (check_boxes_ ? LVS_EX_CHECKBOXES : 0);
    ::SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, mask, ex_style);
    // Only the single-selection and label-editing bits are rewritten; every other style bit of the
    // window is kept.
    LONG_PTR style = ::GetWindowLongPtrW(Handle(), GWL_STYLE) & ~static_cast<LONG_PTR>(LVS_SINGLESEL | LVS_EDITLABELS);
    style |= (multi_select_ ? 0 : LVS_SINGLESEL) | (read_only_ ? 0 : LVS_EDITLABELS);
    ::SetWindowLongPtrW(Handle(), GWL_STYLE, style);
    // An owner's rows keep their ticks with the owner: the window asks for them.
    if (owner_data_) ::SendMessageW(Handle(), LVM_SETCALLBACKMASK, check_boxes_ ? LVIS_STATEIMAGEMASK : 0, 0);
}

ListColumn* ListView::AddColumn(const std::string& caption, int width, Alignment alignment) {
    columns_.emplace_back(new ListColumn(this, caption, width, alignment));
    if (HandleAllocated()) columns_.back()->Insert(ColumnCount() - 1);
    return columns_.back().get();
}

ListItem* ListView::AddItem(const std::string& caption) {
    // The new item's index is the count before it is added, i.e. it goes at the end.
    items_.emplace_back(new ListItem(this, ItemCount()));
    ListItem* item = items_.back().get();
    item->caption_ = caption;
    if (HandleAllocated()) item->Insert();
    return item;
}

void ListView::DeleteItem(int index) {
    // Out-of-range indexes throw rather than being ignored.
    if (index < 0 || index >= ItemCount()) throw Error("List index out of bounds (" + std::to_string(index) + ")");
    if (HandleAllocated()) ::SendMessageW(Handle(), LVM_DELETEITEM, index, 0);
    items_.erase(items_.begin() + index);
    // Items after the deleted one move up by one, so each of their cached indexes is reset.
    Renumber(index);
}

void ListView::Clear() {
    if (HandleAllocated()) ::SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0);
    items_.clear();
}

void ListView::Renumber(int from) {
    for (int i = from; i < ItemCount(); ++i) items_[i]->index_ = i;
}

void ListView::BeginUpdate() {
    // Only the outermost BeginUpdate turns redrawing off; the calls nest by counting.
    if (update_count_++ == 0 && HandleAllocated()) ::SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
}

void ListView::EndUpdate() {
    // An unmatched EndUpdate at count zero does nothing. Only the last matching call turns
    // redrawing back on and repaints.
    if (update_count_ == 0 || --update_count_ > 0 || !HandleAllocated()) return;
    ::SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

void ListView::SelectAll() {
    if (!multi_select_) return;
    for (auto& item : items_) item->selected_ = true;
    // Index -1 applies the state to every item of the window at once.
    if (HandleAllocated()) SetState(Handle(), -1, LVIS_SELECTED, LVIS_SELECTED);
}

int ListView::SelCount() const {
    if (HWND wnd = Window()) return static_cast<int>(::SendMessageW(wnd, LVM_GETSELECTEDCOUNT, 0, 0));
    int count = 0;
    // Without a window, the cached flags are counted.
    for (auto& item : items_) count += item->Selected() ? 1 : 0;
    return count;
}

ListItem* ListView::Selected() const {
    for (auto& item : items_)
        if (item->Selected()) return item.get();
    return nullptr;
}

ListItem* ListView::ItemFocused() const {
    for (auto& item : items_)
        if (item->Focused()) return item.get();
    return nullptr;
}

void ListView::SetGridLines(bool on) {
    grid_lines_ = on;
    ApplyStyle();
}

void ListView::SetRowSelect(bool on) {
    row_select_ = on;
    ApplyStyle();
}

void ListView::SetMultiSelect(bool on) {
    multi_select_ = on;
    ApplyStyle();
}

void ListView::SetReadOnly(bool on) {
    read_only_ = on;
    ApplyStyle();
}

// The ticks stay with the items while the boxes are off and come back with them.
void ListView::SetCheckBoxes(bool on) {
    if (on == check_boxes_) return;
    // The current ticks are saved into the items before the boxes change, so turning the boxes off
    // and on again shows the same ticks.
    ReadStates();
    check_boxes_ = on;
    ApplyStyle();
    if (owner_data_ && HandleAllocated()) ::InvalidateRect(Handle(), nullptr, TRUE);
    // Without boxes a row shows no state image at all (some systems keep the old one).
    if (HandleAllocated())
        for (auto& item : items_)
            SetState(Handle(), item->index_, on ? (item->checked_ ? kChecked : kUnchecked) : 0, LVIS_STATEIMAGEMASK);
}

bool ListView::KeyboardMenuPoint(POINT& screen) {
    int row = FocusedRow();
    // The focused row is used if it is selected; otherwise the first selected row. With no
    // selection there is no point, and the caller falls back to its own.
    if (row < 0 || !RowSelected(row)) {
        const std::vector<int> selected = SelectedRows();
        row = selected.empty() ? -1 : selected.front();
    }
    if (row < 0) return false;
    RECT r{};
    // LVM_GETITEMRECT takes the kind of rectangle in left.
    r.left = LVIR_LABEL;
    if (!::SendMessageW(Handle(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r))) return false;
    RECT client;
    ::GetClientRect(Handle(), &client);
    // Aims 8 pixels into the label at its vertical middle, clamped into the client area so a row
    // scrolled out of view still gives a point on the list.
    screen = {std::clamp(r.left + 8L, client.left, client.right),
              std::clamp((r.top + r.bottom) / 2, client.top, client.bottom)};
    ::ClientToScreen(Handle(), &screen);
    return true;
}

LRESULT ListView::Notify(NMHDR* header) {
    switch (header->code) {
        case LVN_COLUMNCLICK:
            if (OnSort) {
                const int column = reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem;
                // Clicking the column already sorted ascending sorts it descending; any other
                // click sorts ascending.
                Sort(column, column == sort_column_ && !sort_descending_);
            }
            return 0;
        case LVN_BEGINDRAG:
            // The list follows the mouse itself until the button comes up.
            if (OnRowsDropped && SelCount() > 0) {
                dragging_ = true;
                ::SetCapture(Handle());
            }
            return 0;
        default: break;
    }
    if (owner_data_) {
        switch (header->code) {
            case LVN_GETDISPINFOW: GiveRow(header); break;
            // The result is the matching row, or -1 for none, which the window uses for
            // type-ahead.
            case LVN_ODFINDITEMW: return FindRow(header);
            case LVN_ITEMCHANGED:
            case LVN_ODSTATECHANGED:
                // In owner-data mode changes carry no item, since no ListItem exists for the row.
                if (OnChange) OnChange(this, nullptr);
                break;
        }
        return 0;
    }
    if (header->code != LVN_ITEMCHANGED || !OnChange) return 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    // Only changes to the tick image or to selection are reported; focus-only changes are not.
    if (!(change->uChanged & LVIF_STATE) ||
        !((change->uNewState ^ change->uOldState) & (LVIS_STATEIMAGEMASK | LVIS_SELECTED)))
        return 0;
    // The window may report a row that is not (or no longer) one of ours.
    if (change->iItem >= ItemCount()) return 0;
    // A negative row means a change to every item and is reported without an item.
    OnChange(this, change->iItem < 0 ? nullptr : Item(change->iItem));
    return 0;
}

void ListView::ScaleBy(int multiplier, int divisor) {
    Control::ScaleBy(multiplier, divisor);
    // Column widths scale with the same factor as the control's bounds.
    for (auto& column : columns_) column->SetWidth(::MulDiv(column->Width(), multiplier, divisor));
}

// ---- The owner's rows

void ListView::SetOwnerData(bool on) {
    if (on == owner_data_) return;
    owner_data_ = on;
    // The owner-data style can only be set when the window is made, so the window is rebuilt.
    if (HandleAllocated()) RecreateWnd();
}

void ListView::SetRowCount(int count) {
    row_count_ = count;
    if (HandleAllocated()) ::SendMessageW(Handle(), LVM_SETITEMCOUNT, count, LVSICF_NOSCROLL);
}

void ListView::RowsChanged() {
    if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

void ListView::GiveRow(NMHDR* header) {
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
    // Requests for rows outside the count are left unanswered.
    if (item.iItem < 0 || item.iItem >= row_count_) return;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        // Copied into the window's buffer: nothing of ours needs to outlive the call.
        const std::wstring text = platform::WideText(OnRowText ? OnRowText(item.iItem, item.iSubItem) : std::string());
        // The text is cut to fit the window's buffer with its terminator. Example: a buffer of 5
        // takes "abcdefg" as "abcd".
        const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
        std::copy_n(text.c_str(), length, item.pszText);
        item.pszText[length] = L'\0';
    }
    if ((item.mask & LVIF_STATE) && (item.stateMask & LVIS_STATEIMAGEMASK) && check_boxes_) {
        // Only the state-image bits are replaced; a row with no OnRowChecked shows unticked.
        item.state =
            (item.state & ~LVIS_STATEIMAGEMASK) | (OnRowChecked && OnRowChecked(item.iItem) ? kChecked : kUnchecked);
    }
}

LRESULT ListView::FindRow(NMHDR* header) {
    const auto* find = reinterpret_cast<const NMLVFINDITEMW*>(header);
    // Only string and prefix searches are answered, and only when there is text, a callback and at
    // least one row.
    if (!(find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->lvfi.psz || !OnRowText || row_count_ == 0)
        return -1;
    const std::wstring typed = find->lvfi.psz;
    // The search starts at the window's given row, or at 0 if that row is out of range.
    const int start = find->iStart >= 0 && find->iStart < row_count_ ? find->iStart : 0;
    for (int i = 0; i < row_count_; ++i) {
        const int row = (start + i) % row_count_;
        // Example: with 10 rows and a start of 7, rows 7, 8 and 9 are tried, and without LVFI_WRAP
        // the search stops before going back to 0.
        if (!(find->lvfi.flags & LVFI_WRAP) && row < start) break;
        const std::wstring caption = platform::WideText(OnRowText(row, 0));
        if (caption.size() < typed.size()) continue;
        const bool partial = (find->lvfi.flags & LVFI_PARTIAL) != 0;
        if (!partial && caption.size() != typed.size()) continue;
        // Compares only the first typed.size() characters of the caption, ignoring case. A full
        // match has already required equal lengths, so this decides both the prefix and the
        // whole-string case.
        if (::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, caption.c_str(), static_cast<int>(typed.size()),
                             typed.c_str(), static_cast<int>(typed.size())) == CSTR_EQUAL)
            return row;
    }
    return -1;
}

bool ListView::ToggleTick(int row) {
    if (row < 0 || row >= row_count_) return false;
    // The new value is the opposite of what OnRowChecked reports now; without that callback, rows
    // count as unticked and are set to ticked.
    if (OnRowCheck) OnRowCheck(row, !(OnRowChecked && OnRowChecked(row)));
    ::SendMessageW(Handle(), LVM_REDRAWITEMS, row, row);
    if (OnChange) OnChange(this, nullptr);
    return true;
}

void ListView::Sort(int column, bool descending) {
    sort_column_ = column;
    sort_descending_ = descending;
    ShowSortArrow();
    // The list only records the sort and shows the arrow; OnSort reorders the data.
    if (OnSort) OnSort(this, column, descending);
}

void ListView::ClearSort() {
    if (sort_column_ < 0) return;
    sort_column_ = -1;
    ShowSortArrow();
}

void ListView::ShowSortArrow() {
    if (!HandleAllocated()) return;
    HWND header = reinterpret_cast<HWND>(::SendMessageW(Handle(), LVM_GETHEADER, 0, 0));
    // A header item the call cannot read is skipped; every other one loses any arrow, and only the
    // sorted column gets one.
    for (int i = 0; header && i < ColumnCount(); ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!::SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item))) continue;
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == sort_column_) item.fmt |= sort_descending_ ? HDF_SORTDOWN : HDF_SORTUP;
        ::SendMessageW(header, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}

void ListView::RowsMoved(const std::vector<int>& order) {
    RowsChanged();
    if (!HandleAllocated()) return;
    const int count = static_cast<int>(order.size());
    std::vector<int> position(order.size());
    // order[i] is the old row now at position i, and position inverts it. Example: order {2, 0, 1}
    // gives position {1, 2, 0}, so a selection on old row 0 moves to row 1. at() throws
    // std::out_of_range for an index outside order.
    for (int i = 0; i < count; ++i) position.at(static_cast<std::size_t>(order[i])) = i;
    const std::vector<int> selected = SelectedRows();
    const int focused = FocusedRow();
    // Index -1 clears selection and focus from every row before they are set again at the moved
    // places.
    SetState(Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (int row : selected)
        if (row < count) SetState(Handle(), position[row], LVIS_SELECTED, LVIS_SELECTED);
    if (focused >= 0 && focused < count) {
        SetState(Handle(), position[focused], LVIS_FOCUSED, LVIS_FOCUSED);
        // Shift with a click or an arrow key extends from the moved row.
        ::SendMessageW(Handle(), LVM_SETSELECTIONMARK, 0, position[focused]);
        MakeRowVisible(position[focused]);
    }
}

std::vector<int> ListView::SortedOrder(int count, const std::function<bool(int a, int b)>& less, bool descending) {
    std::vector<int> order(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    // Swapping the arguments for descending keeps stable_sort stable: equal rows stay in their
    // original order either way. A negative count gives an empty order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return descending ? less(b, a) : less(a, b); });
    return order;
}

int ListView::DropPosition(POINT at) const {
    HWND wnd = Window();
    const int count = ItemCount();
    const int top = static_cast<int>(::SendMessageW(wnd, LVM_GETTOPINDEX, 0, 0));
    RECT r{};
    r.left = LVIR_BOUNDS;
    // With no rows, or no rectangle for the top row, the drop goes after the end.
    if (count == 0 || !::SendMessageW(wnd, LVM_GETITEMRECT, top, reinterpret_cast<LPARAM>(&r))) return count;
    const int height = r.bottom - r.top;
    if (height <= 0) return count;
    if (at.y < r.top) return top;
    // The upper half of a row puts the rows before it, the lower half after it.
    const int halves = (at.y - r.top) * 2 / height;
    return std::min(count, top + (halves + 1) / 2);
}

void ListView::MarkDropPosition(int before) {
    LVINSERTMARK mark{};
    mark.cbSize = sizeof mark;
    mark.iItem = before;
    // Dropping at the end marks after the last row, since no row exists to mark before. With -1
    // the mark is removed.
    if (before >= ItemCount()) {
        mark.iItem = ItemCount() - 1;
        mark.dwFlags = LVIM_AFTER;
    }
    ::SendMessageW(Handle(), LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
}

void ListView::EndRowDrag() {
    if (!dragging_) return;
    dragging_ = false;
    MarkDropPosition(-1);
    // The capture is released only if this list still holds it.
    if (::GetCapture() == Handle()) ::ReleaseCapture();
}

LRESULT ListView::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    if (dragging_) {
        const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        switch (msg) {
            case WM_MOUSEMOVE:
                MarkDropPosition(DropPosition(at));
                return 0;
            case WM_LBUTTONUP: {
                // The drop position is taken before the drag state is cleared and the mark
                // removed.
                const int before = DropPosition(at);
                EndRowDrag();
                // The list ends its click first; the rows then move with their selection.
                const LRESULT result = Control::WndProc(msg, wparam, lparam);
                if (OnRowsDropped) OnRowsDropped(this, before);
                return result;
            }
            case WM_GETDLGCODE:
                return DLGC_WANTALLKEYS;  // Escape ends the drag, not the dialog manager
            case WM_KEYDOWN:
                if (wparam != VK_ESCAPE) break;
                EndRowDrag();
                return 0;
            case WM_CAPTURECHANGED:
                // lparam names the window that takes the capture; losing it to another window ends
                // the drag.
                if (reinterpret_cast<HWND>(lparam) != Handle()) EndRowDrag();
                break;
            default: break;
        }
    }
    // A handler that returns true uses up the key, so the list never sees it.
    if (msg == WM_KEYDOWN && OnKeyDown && OnKeyDown(this, static_cast<WORD>(wparam))) return 0;
    if (owner_data_ && check_boxes_) {
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
            LVHITTESTINFO hit{};
            hit.pt = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            ::SendMessageW(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            // In owner-data mode the window cannot change the tick itself, so a click on the box
            // toggles it through the callbacks.
            if ((hit.flags & LVHT_ONITEMSTATEICON) && hit.iItem >= 0) {
                SetFocus();
                ToggleTick(hit.iItem);
                return 0;
            }
        } else if (msg == WM_KEYDOWN && wparam == VK_SPACE && ToggleTick(FocusedRow())) {
            return 0;
        }
    }
    return Control::WndProc(msg, wparam, lparam);
}

bool ListView::RowSelected(int row) const {
    if (HWND wnd = Window()) return ::SendMessageW(wnd, LVM_GETITEMSTATE, row, LVIS_SELECTED) != 0;
    // Without a window, owner-data rows have no stored selection and count as unselected.
    return !owner_data_ && Item(row)->selected_;
}

void ListView::SetRowSelected(int row, bool on) {
    if (!owner_data_) {
        // A negative row means every item, for cached items as well as for the window's -1.
        if (row >= 0) Item(row)->SetSelected(on);
        else
            for (auto& item : items_) item->SetSelected(on);
    } else if (HandleAllocated()) {
        SetState(Handle(), row, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
}

std::vector<int> ListView::SelectedRows() const {
    std::vector<int> rows;
    if (HWND wnd = Window()) {
        // Starting from -1 finds the first selected row, and each result is the start of the next
        // search, until -1 ends the loop.
        for (int row = -1; (row = static_cast<int>(::SendMessageW(wnd, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;)
            rows.push_back(row);
    } else if (!owner_data_) {
        for (auto& item : items_)
            if (item->selected_) rows.push_back(item->index_);
    }
    return rows;
}

int ListView::FocusedRow() const {
    if (HWND wnd = Window())
        return static_cast<int>(::SendMessageW(wnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    // Without a window, cached items are searched for focus; owner-data rows give -1.
    if (ListItem* item = owner_data_ ? nullptr : ItemFocused()) return item->index_;
    return -1;
}

void ListView::MakeRowVisible(int row) {
    if (HandleAllocated()) ::SendMessageW(Handle(), LVM_ENSUREVISIBLE, row, FALSE);
}

}  // namespace vcl
