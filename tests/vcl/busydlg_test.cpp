// The progress dialog of long runs: shown modeless above its owner at once, texts
// and progress changed while it shows, cancelled by a user, closed no earlier than
// its minimum display time.
#include "vcl/busydlg.h"

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstdint>
#include <string>

#include "tests/controls/window_fixture.h"
#include "tests/support/dialog_driver.h"

namespace {

using fixtures::User;
using fixtures::UserScript;
using sctest::PumpUntil;

constexpr char kCaption[] = "Songcrate Extractor Progress";

class BusyDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = new vcl::Form(nullptr);
        owner->SetText("Busy owner");
        owner->SetBounds(100, 100, 500, 400);
        owner->Show();
        busy = new vcl::BusyDialog(owner);
        busy->SetCaption(kCaption);
        busy->SetLine1("Extracting MP3 files");
        busy->SetLine2("Please wait...");
        busy->OnCancel = [this](vcl::BusyDialog* sender) {
            EXPECT_EQ(sender, busy);
            ++cancels;
        };
    }
    void TearDown() override {
        delete owner;  // frees the dialog it owns (null when a test freed it)
        vcl::ProcessMessages();
    }
    static long long MsSince(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
    HWND Bar() { return User().Child(busy->Handle(), PROGRESS_CLASSA); }

    vcl::Form* owner = nullptr;
    vcl::BusyDialog* busy = nullptr;
    int cancels = 0;
};

TEST_F(BusyDialogTest, ShowsAtOnceOnTopOfItsOwnerWithTextsThatChangeWhileItShows) {
    const auto start = std::chrono::steady_clock::now();
    busy->Show();
    EXPECT_LT(MsSince(start), 500) << "Show returns at once";
    HWND dlg = busy->Handle();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(busy->Showing());
    EXPECT_TRUE(::IsWindowVisible(dlg));
    EXPECT_EQ(::GetWindow(dlg, GW_OWNER), owner->Handle());
    EXPECT_TRUE(::GetWindowLongPtrA(dlg, GWL_EXSTYLE) & WS_EX_TOPMOST);
    bool owner_below = false;
    for (HWND w = ::GetWindow(dlg, GW_HWNDNEXT); w; w = ::GetWindow(w, GW_HWNDNEXT)) owner_below |= w == owner->Handle();
    EXPECT_TRUE(owner_below) << "the dialog lies above its owner";

    User u;
    EXPECT_EQ(u.Text(dlg), kCaption);
    EXPECT_EQ(u.Text(u.Child(dlg, "Static", "", 0)), "Extracting MP3 files");
    EXPECT_EQ(u.Text(u.Child(dlg, "Static", "", 1)), "Please wait...");
    EXPECT_NO_THROW(u.Child(dlg, "Button", "Cancel"));
    busy->SetCaption("Songcrate Compressor Progress");
    busy->SetLine1("Extracting 01 Intro.mp3");
    busy->SetLine2("3 of 12");
    EXPECT_EQ(u.Text(dlg), "Songcrate Compressor Progress");
    EXPECT_EQ(u.Text(u.Child(dlg, "Static", "", 0)), "Extracting 01 Intro.mp3");
    EXPECT_EQ(u.Text(u.Child(dlg, "Static", "", 1)), "3 of 12");
    // Centred on its owner.
    RECT mine, its;
    ::GetWindowRect(dlg, &mine);
    ::GetWindowRect(owner->Handle(), &its);
    EXPECT_LE(std::abs((mine.left + mine.right) - (its.left + its.right)), 2);
    EXPECT_LE(std::abs((mine.top + mine.bottom) - (its.top + its.bottom)), 2);
    busy->SetMinDisplayMs(0);
    busy->Close();
    EXPECT_FALSE(busy->Showing());
    EXPECT_FALSE(::IsWindowVisible(dlg));
}

TEST_F(BusyDialogTest, TheAnimationMovesWhileTheDialogShows) {
    busy->Show();
    HWND dlg = busy->Handle();
    // The system's file-copy animation where shell32 has it, else our own.
    HWND animation = ::FindWindowExA(dlg, nullptr, ANIMATE_CLASSA, nullptr);
    if (!animation) animation = ::FindWindowExA(dlg, nullptr, vcl::OwnWindowClass(), nullptr);
    ASSERT_NE(animation, nullptr);
    RECT r;
    ::GetClientRect(animation, &r);
    EXPECT_GE(r.right, 200);
    EXPECT_GE(r.bottom, 40);
    PumpUntil([] { return false; }, 100);
    const std::vector<DWORD> first = sctest::Snapshot(animation);
    std::vector<DWORD> later;
    EXPECT_TRUE(PumpUntil([&] { return (later = sctest::Snapshot(animation)) != first; }, 2000));
    // Something is drawn: not one colour all over.
    bool varied = false;
    for (DWORD pixel : later) varied |= pixel != later.front();
    EXPECT_TRUE(varied);
    busy->SetMinDisplayMs(0);
    busy->Close();
}

TEST_F(BusyDialogTest, TheProgressBarScalesAnyMaximumIntoItsRange) {
    constexpr std::int64_t kFourGiB = std::int64_t{1} << 32;
    const struct {
        std::int64_t max, position;
        std::int64_t kept;  // the position the dialog keeps
        int shown;          // in the bar's range of ProgressBar::kSteps
    } cases[] = {
        {100, 50, 50, 5000},
        {kFourGiB * 3, kFourGiB * 3 / 4, kFourGiB * 3 / 4, 2500},
        {kFourGiB * 3, kFourGiB * 3, kFourGiB * 3, 10000},
        {INT64_MAX, INT64_MAX / 10, INT64_MAX / 10, 1000},
        {kFourGiB + 1, kFourGiB * 2, kFourGiB + 1, 10000},  // past the end: at the end
        {kFourGiB, -5, 0, 0},
        {0, 10, 0, 0},
    };
    busy->Show();
    HWND bar = Bar();
    EXPECT_EQ(::SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 10000);
    for (const auto& c : cases) {
        busy->SetMax(c.max);
        busy->SetPosition(c.position);
        EXPECT_EQ(busy->Position(), c.kept) << c.max << " " << c.position;
        EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), c.shown) << c.max << " " << c.position;
    }
    // A smaller maximum takes the position with it.
    busy->SetMax(kFourGiB * 8);
    busy->SetPosition(kFourGiB * 6);
    busy->SetMax(kFourGiB * 2);
    EXPECT_EQ(busy->Position(), kFourGiB * 2);
    EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 10000);
    // Set before the window exists, shown when it comes.
    vcl::BusyDialog fresh(nullptr);
    fresh.SetMax(kFourGiB * 5);
    fresh.SetPosition(kFourGiB);
    fresh.Show();
    EXPECT_EQ(::SendMessageA(User().Child(fresh.Handle(), PROGRESS_CLASSA), PBM_GETPOS, 0, 0), 2000);
    fresh.SetMinDisplayMs(0);
    fresh.Close();
    busy->SetMinDisplayMs(0);
    busy->Close();
}

TEST_F(BusyDialogTest, CancelRaisesOnCancelWhateverWayTheUserAsksAndTheDialogStays) {
    const struct {
        const char* what;
        std::function<void(User&, HWND)> act;
    } cases[] = {
        {"a click on Cancel", [](User& u, HWND dlg) { u.Click(u.Child(dlg, "Button", "Cancel")); }},
        {"Escape", [](User& u, HWND) { u.Key(VK_ESCAPE); }},
        {"closing the window", [](User& u, HWND dlg) { u.CloseBox(dlg); }},
    };
    // As in a run: the owner disabled, only the dialog takes input.
    owner->SetEnabled(false);
    for (const auto& c : cases) {
        cancels = 0;
        busy->Show();
        UserScript user([&](User& u) {
            HWND dlg = u.WaitWindow(kCaption);
            c.act(u, dlg);
        });
        EXPECT_TRUE(PumpUntil([&] { return cancels > 0 && user.Done(); }, 5000)) << c.what;
        EXPECT_EQ(user.Finish(), "") << c.what;
        EXPECT_EQ(cancels, 1) << c.what;
        EXPECT_TRUE(busy->Showing()) << c.what << ": closing is the program's business";
        busy->SetMinDisplayMs(0);
        busy->Close();
        busy->SetMinDisplayMs(1000);
    }
    owner->SetEnabled(true);
}

TEST_F(BusyDialogTest, AFormInsideAnotherProgramsWindowLendsThatWindowAsOwner) {
    // As in the quick viewer: the form is a child of the host's window.
    auto* embedded = new vcl::Form(nullptr);
    embedded->SetParentWindow(owner->Handle());
    embedded->SetBounds(0, 0, 200, 100);
    embedded->Show();
    auto* inside = new vcl::BusyDialog(embedded);
    inside->Show();
    EXPECT_EQ(::GetWindow(inside->Handle(), GW_OWNER), owner->Handle());
    EXPECT_TRUE(::IsWindowVisible(inside->Handle()));
    inside->SetMinDisplayMs(0);
    inside->Close();
    delete embedded;  // and the dialog it owns
}

TEST_F(BusyDialogTest, FreeingTheOwnerWhileTheDialogShowsTakesTheDialogWithIt) {
    busy->Show();
    HWND dlg = busy->Handle();
    ASSERT_TRUE(::IsWindowVisible(dlg));
    delete owner;
    owner = nullptr;
    EXPECT_FALSE(::IsWindow(dlg));
    vcl::ProcessMessages();
}

// Hiding a window may wait for a window manager; the moment it goes out of sight
// is seen from outside.
class HideWatch {
public:
    explicit HideWatch(HWND wnd)
        : script_([this, wnd](User& u) {
              if (u.WaitFor([&] { return !::IsWindowVisible(wnd); }, 8000)) hidden_ = std::chrono::steady_clock::now();
          }) {}
    // Milliseconds from start until the window was hidden; -1 when it stayed.
    long long MsAfter(std::chrono::steady_clock::time_point start) {
        script_.Finish();
        if (hidden_ == std::chrono::steady_clock::time_point{}) return -1;
        return std::chrono::duration_cast<std::chrono::milliseconds>(hidden_ - start).count();
    }

private:
    std::chrono::steady_clock::time_point hidden_{};
    UserScript script_;
};

TEST_F(BusyDialogTest, CloseWaitsForTheMinimumDisplayTimeHandlingMessages) {
    // At once after Show: the dialog stays for the rest of the second, and the
    // Cancel button works meanwhile.
    auto start = std::chrono::steady_clock::now();
    busy->Show();
    {
        HideWatch watch(busy->Handle());
        UserScript user([&](User& u) { u.Click(u.Child(u.WaitWindow(kCaption), "Button", "Cancel")); });
        busy->Close();
        EXPECT_FALSE(busy->Showing());
        const long long hidden = watch.MsAfter(start);
        EXPECT_GE(hidden, 990);
        EXPECT_LT(hidden, 1400);
        EXPECT_EQ(user.Finish(), "");
        EXPECT_EQ(cancels, 1) << "the click was handled while Close waited";
    }
    // Shown long enough already: it goes at once.
    busy->Show();
    PumpUntil([] { return false; }, 1100);
    {
        HideWatch watch(busy->Handle());
        start = std::chrono::steady_clock::now();
        busy->Close();
        const long long hidden = watch.MsAfter(start);
        EXPECT_GE(hidden, 0);
        EXPECT_LT(hidden, 150);
    }
    // Each show counts afresh; a shorter minimum is honoured too.
    busy->SetMinDisplayMs(300);
    start = std::chrono::steady_clock::now();
    busy->Show();
    {
        HideWatch watch(busy->Handle());
        busy->Close();
        const long long hidden = watch.MsAfter(start);
        EXPECT_GE(hidden, 290);
        EXPECT_LT(hidden, 700);
    }
    busy->Close();  // closing a closed dialog does nothing
    EXPECT_FALSE(busy->Showing());
}

}  // namespace

// A run reports every 32 KB chunk: the dialog moves its bar a few times a second
// (each repaint costs more than a chunk) and at the end, shows each new line at
// once, and Cancel still answers within 100 ms while the run goes on.
TEST_F(BusyDialogTest, StepsOfARunMoveTheBarAFewTimesASecondAndCancelAnswersWithinATenthOfASecond) {
    constexpr std::int64_t kSteps = 1000000;  // the bar's 10,000 places: one every 100 steps
    busy->SetMax(kSteps);
    busy->SetPosition(0);
    busy->Show();
    HWND bar = Bar();
    std::atomic<long long> clicked_at{-1};
    const auto start = std::chrono::steady_clock::now();
    UserScript user([&](User& u) {
        HWND dlg = u.WaitWindow(kCaption);
        HWND cancel = u.Child(dlg, "Button", "Cancel");
        // Well into the run, and with the bar moved, as the user sees it.
        if (!u.WaitFor([&] { return ::SendMessageA(bar, PBM_GETPOS, 0, 0) > 0 && MsSince(start) > 500; }))
            throw fixtures::DriverError("the bar never moved");
        clicked_at = MsSince(start);
        u.Click(cancel);
    });
    int moves = 0;
    LRESULT shown = 0;
    std::int64_t steps = 0;
    std::string line;
    long long cancelled_at = -1;
    while (steps < kSteps && MsSince(start) < 10000) {
        const auto step_start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - step_start < std::chrono::microseconds(20)) {
        }
        const bool new_song = steps % 2000 == 0;
        if (new_song) line = "Song " + std::to_string(steps / 2000);
        busy->Advance(1, line);
        ++steps;
        const LRESULT now = ::SendMessageA(bar, PBM_GETPOS, 0, 0);
        moves += now != shown;
        shown = now;
        if (new_song) {
            EXPECT_EQ(User().Text(User().Child(busy->Handle(), "Static", "", 0)), line) << "shown at once";
        }
        if (cancels > 0) {
            cancelled_at = MsSince(start);
            break;
        }
    }
    const long long ran_ms = MsSince(start);
    EXPECT_TRUE(PumpUntil([&] { return user.Done(); }, 5000));
    EXPECT_EQ(user.Finish(), "");
    ASSERT_GE(clicked_at.load(), 0);
    ASSERT_GE(cancelled_at, 0) << "Cancel never reached the run";
    EXPECT_LT(cancelled_at - clicked_at.load(), 100) << "Cancel answered late";
    EXPECT_GT(steps / 100, 3 * moves) << steps << " steps, the bar moved " << moves << " times";
    EXPECT_LE(moves, ran_ms / 100 + 2) << "moved more often than a few times a second";
    EXPECT_EQ(busy->Position(), steps);
    // The end always shows.
    busy->SetMax(steps + 10);
    busy->Advance(10, line);
    EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 10000);
    busy->SetMinDisplayMs(0);
    busy->Close();
}
