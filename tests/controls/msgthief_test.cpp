/*
 * Tests TSBMsgThief, which replaces a window's procedure so that a handler sees chosen messages
 * after the window has answered them. The fixture registers one window class whose procedure logs
 * every message into the fixture's Seen through g_seen and answers two private messages with fixed
 * results. It also records the procedure the new window starts with, so each test can tell whether
 * a thief is still hooked. The tests cover the id limit, the order of window and handler, repeated
 * activation, freeing a thief from its own handler, stacked thieves, and controls whose window is
 * created late or made anew.
 */
#include "controls/msgthief.h"

#include <memory>
#include <vector>

#include "tests/controls/window_fixture.h"

namespace {

// Ids above WM_APP are never used by the system; their fixed answers let a test tell the window's
// own result from one a handler wrote.
constexpr UINT kAsk = WM_APP + 1;      // the window answers 1234
constexpr UINT kOther = WM_APP + 2;    // the window answers 77

// Message log filled by PlainProc; it lives in the fixture and is reached only through g_seen.
struct Seen {
    std::vector<UINT> messages;
};
// Null outside a test, so PlainProc records nothing for windows that outlive their fixture.
Seen* g_seen = nullptr;

// Records the message before answering, so a handler can check that the window ran first;
// everything else goes to DefWindowProcA so the window is created and destroyed normally.
LRESULT CALLBACK PlainProc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (g_seen) g_seen->messages.push_back(msg);
    if (msg == kAsk) return 1234;
    if (msg == kOther) return 77;
    return ::DefWindowProcA(wnd, msg, wparam, lparam);
}

class MsgThiefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static initializer registers the class once per process, because RegisterClassA
        // fails for a name already registered; if registration fails, every test fails here.
        static bool registered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = PlainProc;
            wc.hInstance = ::GetModuleHandleA(nullptr);
            wc.lpszClassName = "MsgThiefTestWindow";
            return ::RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        // Set before CreateWindowExA so the creation messages are logged too.
        g_seen = &seen;
        wnd = ::CreateWindowExA(0, "MsgThiefTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(wnd, nullptr);
        // The procedure the window starts with; tests compare Proc() against it to see whether any
        // thief is still in place.
        original = ::GetWindowLongPtrA(wnd, GWLP_WNDPROC);
    }
    void TearDown() override {
        // Some tests destroy the window themselves; IsWindow keeps it from being destroyed twice,
        // and g_seen is cleared only afterwards so destruction messages still reach this test's
        // log.
        if (::IsWindow(wnd)) ::DestroyWindow(wnd);
        g_seen = nullptr;
    }
    LONG_PTR Proc() const { return ::GetWindowLongPtrA(wnd, GWLP_WNDPROC); }

    Seen seen;
    HWND wnd = nullptr;
    LONG_PTR original = 0;
};

// Exactly 100 ids are accepted by an inactive thief; 101 make the constructor throw even with
// activation requested, and the window keeps its procedure.
TEST_F(MsgThiefTest, AcceptsAHundredIdsAndRefusesMore) {
    std::vector<UINT> ids(100, kAsk);
    EXPECT_EQ(TSBMsgThief(wnd, false, ids).MessageCount(), 100);
    ids.push_back(kAsk);
    try {
        TSBMsgThief thief(wnd, true, ids);
        FAIL() << "101 ids were accepted";
    } catch (const vcl::Error& e) {
        EXPECT_STREQ(
            e.what(),
            "You can only watch 100 messages.\r\nCreate additional TSBMsgThief objects or increase MaxMessages");
    }
    EXPECT_EQ(Proc(), original);
}

// The handler is called after PlainProc, so the last logged message is the watched id and
// msg.Result already holds 1234; whatever the handler leaves in Result is what SendMessageA
// returns.
TEST_F(MsgThiefTest, HandlerRunsAfterTheWindowAndSeesItsResult) {
    TSBMsgThief thief(wnd, true, {kAsk});
    bool window_first = false;
    LRESULT seen_result = 0;
    thief.OnMessage = [&](TSBMsgThief* sender, TSBMessage& msg) {
        EXPECT_EQ(sender, &thief);
        window_first = !seen.messages.empty() && seen.messages.back() == kAsk;
        seen_result = msg.Result;
        EXPECT_EQ(msg.WParam, 5u);
        EXPECT_EQ(msg.LParam, 6);
        msg.Result = 4321;
    };
    EXPECT_EQ(::SendMessageA(wnd, kOther, 0, 0), 77);      // not watched: untouched
    // The unwatched message never reached the handler, so window_first is still false.
    EXPECT_FALSE(window_first);
    EXPECT_EQ(::SendMessageA(wnd, kAsk, 5, 6), 4321);      // watched: handler may change the result
    EXPECT_EQ(seen_result, 1234);
    EXPECT_TRUE(window_first);
    // Only the low 16 bits of an id are compared.
    EXPECT_EQ(::SendMessageA(wnd, kAsk + 0x10000u, 5, 6), 4321);
}

// A second SetActive(true) changes nothing: the procedure stays the one installed first, and one
// message gives one call. SetActive(false) restores the original, after which the window answers
// alone.
TEST_F(MsgThiefTest, ActivatingTwiceInstallsOnceAndStoppingRestores) {
    TSBMsgThief thief(wnd, false, {kAsk});
    int calls = 0;
    thief.OnMessage = [&](TSBMsgThief*, TSBMessage&) { ++calls; };
    EXPECT_EQ(Proc(), original);
    thief.SetActive(true);
    LONG_PTR installed = Proc();
    EXPECT_NE(installed, original);
    thief.SetActive(true);
    EXPECT_EQ(Proc(), installed);
    ::SendMessageA(wnd, kAsk, 0, 0);
    EXPECT_EQ(calls, 1);
    thief.SetActive(false);
    EXPECT_EQ(Proc(), original);
    EXPECT_EQ(::SendMessageA(wnd, kAsk, 0, 0), 1234);
    EXPECT_EQ(calls, 1);
}

// The handler unhooks and deletes its own thief while WM_DESTROY is still being handled;
// destruction must still finish, with WM_NCDESTROY, which follows WM_DESTROY, as the last message
// logged.
TEST_F(MsgThiefTest, HandlerMayFreeTheObjectDuringWmDestroy) {
    auto* thief = new TSBMsgThief(wnd, true, {WM_DESTROY});
    bool freed = false;
    thief->OnMessage = [&](TSBMsgThief* sender, TSBMessage&) {
        sender->SetActive(false);
        delete sender;
        freed = true;
    };
    EXPECT_TRUE(::DestroyWindow(wnd));
    EXPECT_TRUE(freed);
    EXPECT_FALSE(::IsWindow(wnd));
    ASSERT_FALSE(seen.messages.empty());
    EXPECT_EQ(seen.messages.back(), static_cast<UINT>(WM_NCDESTROY));
}

// The second thief wraps the first. Removing the later one restores the earlier one's procedure,
// and leaving the block destroys second before first, which brings back the original procedure.
TEST_F(MsgThiefTest, ChainsOfTwoUnwindInEitherOrder) {
    int first_calls = 0, second_calls = 0;
    {
        TSBMsgThief first(wnd, true, {kAsk});
        first.OnMessage = [&](TSBMsgThief*, TSBMessage&) { ++first_calls; };
        LONG_PTR first_proc = Proc();
        TSBMsgThief second(wnd, true, {kAsk});
        second.OnMessage = [&](TSBMsgThief*, TSBMessage&) { ++second_calls; };
        EXPECT_EQ(::SendMessageA(wnd, kAsk, 0, 0), 1234);
        EXPECT_EQ(first_calls, 1);
        EXPECT_EQ(second_calls, 1);
        second.SetActive(false);  // the later one first: the earlier one stays
        EXPECT_EQ(Proc(), first_proc);
        ::SendMessageA(wnd, kAsk, 0, 0);
        EXPECT_EQ(first_calls, 2);
        EXPECT_EQ(second_calls, 1);
    }
    EXPECT_EQ(Proc(), original);

    first_calls = second_calls = 0;
    TSBMsgThief first(wnd, true, {kAsk});
    first.OnMessage = [&](TSBMsgThief*, TSBMessage&) { ++first_calls; };
    TSBMsgThief second(wnd, true, {kAsk});
    second.OnMessage = [&](TSBMsgThief*, TSBMessage&) { ++second_calls; };
    // Removing the earlier thief first restores the window's original procedure, so neither
    // handler is reached any more.
    first.SetActive(false);  // the earlier one first: the later one is cut off too
    EXPECT_EQ(Proc(), original);
    ::SendMessageA(wnd, kAsk, 0, 0);
    EXPECT_EQ(first_calls + second_calls, 0);
    // The later one puts back what it found; that procedure only passes messages on.
    second.SetActive(false);
    EXPECT_EQ(::SendMessageA(wnd, kAsk, 0, 0), 1234);
    EXPECT_EQ(first_calls + second_calls, 0);
}

// Given a control instead of a window, the thief makes the control create its window so that there
// is a handle to hook.
TEST_F(MsgThiefTest, WatchesAControlsWindowCreatingItFirst) {
    vcl::Form form(nullptr);
    EXPECT_FALSE(form.HandleAllocated());
    TSBMsgThief thief(&form, true, {kAsk});
    EXPECT_TRUE(form.HandleAllocated());
    EXPECT_EQ(thief.Wnd(), form.Handle());
}

// When the form's window is made anew, an active thief moves to the new handle and keeps handling;
// a thief that was inactive stays inactive.
TEST_F(MsgThiefTest, FollowsTheControlsWindowWhenItIsMadeAnew) {
    vcl::Form form(nullptr);
    form.SetBorderStyle(vcl::BorderStyle::None);
    int seen = 0;
    TSBMsgThief thief(&form, true, {kAsk});
    thief.OnMessage = [&](TSBMsgThief*, TSBMessage&) { ++seen; };
    const HWND old_wnd = form.Handle();
    form.RecreateWnd();
    EXPECT_NE(form.Handle(), old_wnd);
    EXPECT_EQ(thief.Wnd(), form.Handle());
    EXPECT_TRUE(thief.Active());
    ::SendMessageA(form.Handle(), kAsk, 0, 0);
    EXPECT_EQ(seen, 1);
    // Not watching when the window went: not watching the new one either.
    thief.SetActive(false);
    form.RecreateWnd();
    EXPECT_FALSE(thief.Active());
}

}  // namespace
