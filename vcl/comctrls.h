// The page control: tab sheets shown one at a time under a row of tabs. The
// progress bar.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "vcl/control.h"

namespace vcl {

class TabSheet;

class PageControl : public Control {
public:
    explicit PageControl(Component* owner);
    ~PageControl() override;

    // In order of insertion, hidden tabs included.
    const std::vector<TabSheet*>& Pages() const { return pages_; }
    TabSheet* ActivePage() const { return active_; }
    void SetActivePage(TabSheet* page);
    // Which page the tab at index shows (tabs of hidden pages do not count).
    TabSheet* PageOfTab(int tab) const;
    int TabOf(const TabSheet* page) const;  // -1 when its tab is hidden

    std::function<void(PageControl*)> OnChange;

protected:
    void CreateParams(vcl::CreateParams& params) override;
    void CreateWnd() override;
    LRESULT Notify(NMHDR* header) override;
    void Resize() override;

private:
    friend class TabSheet;
    void InsertPage(TabSheet* page);
    void RemovePage(TabSheet* page);
    void UpdateTabs();
    void PlaceSheets();

    std::vector<TabSheet*> pages_;
    TabSheet* active_ = nullptr;
};

class TabSheet : public Control {
public:
    explicit TabSheet(Component* owner);
    ~TabSheet() override;

    PageControl* GetPageControl() const { return page_control_; }
    void SetPageControl(PageControl* control);
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption);
    bool TabVisible() const { return tab_visible_; }
    void SetTabVisible(bool on);
    int PageIndex() const;

protected:
    void CreateParams(vcl::CreateParams& params) override;

private:
    friend class PageControl;
    PageControl* page_control_ = nullptr;
    bool tab_visible_ = true;
};

// A progress bar whose range may exceed 32 bits: the window shows the position
// scaled into a fixed range of its own.
class ProgressBar : public Control {
public:
    static constexpr int kSteps = 10000;  // the window's range

    explicit ProgressBar(Component* owner);
    std::int64_t Max() const { return max_; }
    void SetMax(std::int64_t max);  // the position follows a smaller maximum
    std::int64_t Position() const { return position_; }
    void SetPosition(std::int64_t position);  // kept within 0..Max
    // The position as the window shows it, 0..kSteps.
    int Step() const;

protected:
    void CreateParams(vcl::CreateParams& params) override;
    void CreateWnd() override;

private:
    void Apply();

    std::int64_t max_ = 100, position_ = 0;
};

}  // namespace vcl
