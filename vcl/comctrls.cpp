/*
 * Wraps the common tab control and progress bar in controls. PageControl keeps its pages in
 * insertion order along with the active page. Tab indices count only pages whose tab is visible,
 * so PageOfTab and TabOf translate between the two numberings. Any change to a page's caption or
 * tab visibility rebuilds every tab item through UpdateTabs. While no window exists, the state
 * stays in fields and CreateWnd applies it once the window is made. ProgressBar keeps a 64-bit
 * position and maximum and shows their ratio scaled into the window's fixed 0..kSteps range.
 */
#include "vcl/comctrls.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "platform/win32/wide.h"

namespace vcl {

// ---- PageControl

PageControl::PageControl(Component* owner) : Control(owner) {
    // Takes part in dialog Tab navigation; default size until the form sets bounds.
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

PageControl::~PageControl() {
    // Lets pages go rather than freeing them: with their link cleared, a page destroyed later does
    // not call RemovePage on this gone control.
    for (TabSheet* page : pages_) page->page_control_ = nullptr;
}

void PageControl::CreateParams(vcl::CreateParams& params) {
    params.class_name = "SysTabControl32";
    // WS_CLIPCHILDREN keeps the tab control from painting over the sheets; WS_EX_CONTROLPARENT
    // lets dialog keyboard navigation reach the sheets' children.
    params.style = WS_CLIPCHILDREN;
    params.ex_style = WS_EX_CONTROLPARENT;
}

void PageControl::CreateWnd() {
    Control::CreateWnd();
    // Tabs can only be added once the window exists, so pages inserted earlier get their tabs
    // here, then the sheets are fitted to the display area.
    UpdateTabs();
    PlaceSheets();
}

TabSheet* PageControl::PageOfTab(int tab) const {
    // Counts down over visible tabs only, e.g. pages A, B (tab hidden), C: tab 1 skips A, ignores
    // B and returns C.
    for (TabSheet* page : pages_)
        if (page->tab_visible_ && tab-- == 0) return page;
    return nullptr;
}

int PageControl::TabOf(const TabSheet* page) const {
    // Gives -1 for null, for a hidden tab, and for a page not in this control.
    if (!page || !page->tab_visible_) return -1;
    int tab = 0;
    for (TabSheet* p : pages_) {
        if (p == page) return tab;
        if (p->tab_visible_) ++tab;
    }
    return -1;
}

void PageControl::SetActivePage(TabSheet* page) {
    // A page of another control is ignored; null is accepted and hides every page.
    if (page && page->page_control_ != this) return;
    active_ = page;
    for (TabSheet* p : pages_) p->SetVisible(p == page);
    // Keeps the tab row in step; a page with a hidden tab sends -1.
    if (HandleAllocated()) ::SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(TabOf(page)), 0);
}

LRESULT PageControl::Notify(NMHDR* header) {
    if (header->code == TCN_SELCHANGE) {
        // Only a user's tab click reaches here, so OnChange fires for that and not for
        // SetActivePage calls.
        SetActivePage(PageOfTab(static_cast<int>(::SendMessageW(Handle(), TCM_GETCURSEL, 0, 0))));
        if (OnChange) OnChange(this);
    }
    return 0;
}

void PageControl::Resize() { PlaceSheets(); }

void PageControl::InsertPage(TabSheet* page) {
    pages_.push_back(page);
    page->SetParent(this);
    UpdateTabs();
    // The first page inserted becomes active; later ones stay hidden until chosen.
    if (!active_) SetActivePage(page);
    else page->SetVisible(false);
    PlaceSheets();
}

void PageControl::RemovePage(TabSheet* page) {
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    // No other page is made active here; ActivePage stays null until set.
    if (active_ == page) active_ = nullptr;
    UpdateTabs();
}

void PageControl::UpdateTabs() {
    if (!HandleAllocated()) return;
    ::SendMessageW(Handle(), TCM_DELETEALLITEMS, 0, 0);
    int tab = 0;
    for (TabSheet* page : pages_) {
        if (!page->tab_visible_) continue;
        // The wide copy must outlive the insert message, which reads pszText.
        std::wstring caption = platform::WideText(page->Caption());
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = &caption[0];
        ::SendMessageW(Handle(), TCM_INSERTITEMW, static_cast<WPARAM>(tab++), reinterpret_cast<LPARAM>(&item));
    }
    ::SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(TabOf(active_)), 0);
}

void PageControl::PlaceSheets() {
    // TCM_ADJUSTRECT with FALSE turns the window rectangle into the display area below the tabs.
    RECT r{0, 0, Width(), Height()};
    if (HandleAllocated()) {
        ::GetClientRect(Handle(), &r);
        ::SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    } else {
        // No window to ask yet: a rough inset is used until CreateWnd places the sheets again.
        r = {4, 24, Width() - 4, Height() - 4};
    }
    // Every page, hidden ones included, gets the same area, so switching pages needs no layout.
    for (TabSheet* page : pages_) page->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// ---- TabSheet

TabSheet::TabSheet(Component* owner) : Control(owner) { SetVisible(false); }

// Detaches from its control so it leaves no dangling entry in pages_.
TabSheet::~TabSheet() { SetPageControl(nullptr); }

void TabSheet::CreateParams(vcl::CreateParams& params) {
    // The base supplies the library's own window class; only the style is replaced.
    Control::CreateParams(params);
    params.style = WS_CLIPCHILDREN;
    params.ex_style = WS_EX_CONTROLPARENT;
}

void TabSheet::SetPageControl(PageControl* control) {
    if (control == page_control_) return;
    if (page_control_) page_control_->RemovePage(this);
    // Leaves the old control first, then joins the new one, whose InsertPage also sets the sheet's
    // parent.
    page_control_ = control;
    if (control) control->InsertPage(this);
    else SetParent(nullptr);
}

void TabSheet::SetCaption(const std::string& caption) {
    SetText(caption);
    if (page_control_) page_control_->UpdateTabs();
}

void TabSheet::SetTabVisible(bool on) {
    if (on == tab_visible_) return;
    tab_visible_ = on;
    if (page_control_) page_control_->UpdateTabs();
}

int TabSheet::PageIndex() const {
    if (!page_control_) return -1;
    const auto& pages = page_control_->Pages();
    // The index among all pages, hidden tabs included.
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// ---- ProgressBar

ProgressBar::ProgressBar(Component* owner) : Control(owner) { SetBounds(0, 0, 150, 16); }

void ProgressBar::CreateParams(vcl::CreateParams& params) { params.class_name = "msctls_progress32"; }

void ProgressBar::CreateWnd() {
    Control::CreateWnd();
    ::SendMessageW(Handle(), PBM_SETRANGE32, 0, kSteps);
    Apply();
}

void ProgressBar::SetMax(std::int64_t max) {
    // A negative maximum becomes 0, and a position above the new maximum is pulled down to it.
    max_ = std::max<std::int64_t>(max, 0);
    position_ = std::min(position_, max_);
    Apply();
}

void ProgressBar::SetPosition(std::int64_t position) {
    position_ = std::clamp<std::int64_t>(position, 0, max_);
    Apply();
}

// In floating point: position times steps may pass 64 bits near the top of the range.
int ProgressBar::Step() const {
    // Also covers max 0, which would otherwise divide by zero.
    if (max_ <= 0) return 0;
    // E.g. position 1 of max 3: 0.333... × 10000 = 3333.3, rounded to 3333.
    return static_cast<int>(std::lround(static_cast<double>(position_) / static_cast<double>(max_) * kSteps));
}

void ProgressBar::Apply() {
    // Without a window nothing is sent; CreateWnd calls this again once one exists.
    if (HandleAllocated()) ::SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(Step()), 0);
}

}  // namespace vcl
