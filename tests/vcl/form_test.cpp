/*
 * Tests the form and component layer: modal loops that end with a modal result once the close
 * query agrees, other windows disabled during a modal loop, deferred destruction through Release
 * and the Free close action, forms parented to a foreign window, the order in which a form is
 * built from its description, owners freeing their components with removal notices, and exceptions
 * from handlers routed to the message box sink. Each test builds borderless forms through NewForm
 * and drives them with timers or direct window messages on the test thread. The test that swaps
 * the message box sink restores the previous one before it asserts.
 */
#include "vcl/form.h"

#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "tests/controls/window_fixture.h"

namespace {

using sctest::PumpUntil;

// Builds a borderless, unowned form at a fixed place; nothing owns it, so each caller deletes it
// or lets it free itself.
vcl::Form* NewForm() {
    auto* form = new vcl::Form(nullptr);
    form->SetBorderStyle(vcl::BorderStyle::None);
    form->SetBounds(50, 50, 300, 200);
    return form;
}

TEST(Form, ModalLoopEndsWithTheModalResultOnceCloseQueryAgrees) {
    vcl::Form* form = NewForm();
    int queries = 0;
    // Refuses the first close query and agrees to the second, so ShowModal must keep looping after
    // a refused modal result; queries ends at 2.
    form->OnCloseQuery = [&](vcl::Form*, bool& can_close) { can_close = ++queries > 1; };
    vcl::Timer timer(nullptr);
    timer.SetInterval(50);
    // Fires every 50 ms inside the modal loop, and each tick sets the modal result again; the tick
    // after the refusal is what triggers the second query.
    timer.OnTimer = [&](vcl::Timer*) {
        EXPECT_TRUE(::IsWindowVisible(form->Handle()));
        form->SetModalResult(vcl::mrOk);  // the first try is refused
    };
    EXPECT_EQ(form->ShowModal(), vcl::mrOk);
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(::IsWindowVisible(form->Handle()));
    delete form;
}

TEST(Form, ModalFormDisablesTheOtherWindowsOfTheThread) {
    vcl::Form* owner = NewForm();
    // Handle() makes the window exist before it is made visible.
    owner->Handle();
    owner->SetVisible(true);
    vcl::Form* dialog = NewForm();
    bool owner_enabled_inside = true;
    vcl::Timer timer(nullptr);
    timer.SetInterval(50);
    timer.OnTimer = [&](vcl::Timer*) {
        // Sampled from a timer tick, so it records the owner's state while ShowModal is still
        // running; after ShowModal returns, the owner must be enabled again.
        owner_enabled_inside = ::IsWindowEnabled(owner->Handle()) != FALSE;
        ::PostMessageA(dialog->Handle(), WM_CLOSE, 0, 0);
    };
    // WM_CLOSE is posted, not sent, so the modal loop handles it after the timer handler returns.
    EXPECT_EQ(dialog->ShowModal(), vcl::mrCancel);  // closing a modal form cancels it
    EXPECT_FALSE(owner_enabled_inside);
    EXPECT_TRUE(::IsWindowEnabled(owner->Handle()));
    delete dialog;
    delete owner;
}

TEST(Form, ReleaseDestroysAfterTheQueuedMessages) {
    vcl::Form* form = NewForm();
    bool destroyed = false;
    form->OnDestroy = [&](vcl::Form*) { destroyed = true; };
    HWND wnd = form->Handle();
    // Release only queues the destruction: OnDestroy has not run and the window still exists until
    // ProcessMessages handles the queue.
    form->Release();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(::IsWindow(wnd));
    vcl::ProcessMessages();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(::IsWindow(wnd));
}

TEST(Form, CloseWithTheFreeActionReleases) {
    vcl::Form* form = NewForm();
    bool destroyed = false;
    form->OnDestroy = [&](vcl::Form*) { destroyed = true; };
    // The Free action makes a close behave like Release, so the synchronously sent WM_CLOSE does
    // not destroy the form at once, and the test never deletes the form because it frees itself.
    form->OnClose = [](vcl::Form*, vcl::CloseAction& action) { action = vcl::CloseAction::Free; };
    form->Handle();
    form->Show();
    ::SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(PumpUntil([&] { return destroyed; }));
}

TEST(Form, ChildOfAForeignWindow) {
    vcl::Form* host = NewForm();
    HWND host_wnd = host->Handle();
    vcl::Form* form = NewForm();
    // Set before the handle exists, so the window is created with WS_CHILD and the host window as
    // its parent.
    form->SetParentWindow(host_wnd);
    EXPECT_EQ(::GetParent(form->Handle()), host_wnd);
    EXPECT_TRUE(::GetWindowLongPtrA(form->Handle(), GWL_STYLE) & WS_CHILD);
    delete form;
    delete host;
}

// The order of building a window from its description.
struct Recorder : vcl::Component {
    // Logs its Loaded call by name into the vector that the loader's read step assigns to log.
    Recorder(vcl::Component* owner) : vcl::Component(owner) {}
    void Loaded() override {
        vcl::Component::Loaded();
        log->push_back("loaded " + Name());
    }
    std::vector<std::string>* log = nullptr;
};

// The expected log fixes the order: every component is read first, then references are resolved,
// then Loaded runs for each component in the order added, and OnCreate comes last, after the form
// has stopped loading.
TEST(FormLoader, ReadsThenResolvesThenLoadsThenCreates) {
    std::vector<std::string> log;
    vcl::Form* form = NewForm();
    form->OnCreate = [&](vcl::Form* sender) {
        EXPECT_FALSE(sender->Loading());
        log.push_back("create");
    };
    // From construction until Finish, the loader keeps the form, and each component it adds, in
    // the loading state.
    vcl::FormLoader load(*form);
    EXPECT_TRUE(form->Loading());
    for (const char* name : {"First", "Second"}) {
        load.Add<Recorder>(name, [&](Recorder& r) {
            EXPECT_TRUE(r.Loading());
            r.log = &log;
            log.push_back(std::string("read ") + r.Name());
        });
    }
    load.Reference([&] { log.push_back("fixup"); });
    load.Finish();
    EXPECT_EQ(log, (std::vector<std::string>{"read First", "read Second", "fixup", "loaded First", "loaded Second",
                                             "create"}));
    EXPECT_EQ(form->Components().size(), 2u);
    delete form;
}

// Deleting b alone frees it and notifies its remaining siblings, a and c. Deleting the owner then
// frees its components last-created first (c, then a). Each freed component notifies those still
// alive, plus any component registered through FreeNotification, such as outsider, which has no
// owner.
TEST(Component, OwnerFreesLastCreatedFirstAndTellsTheOthers) {
    std::vector<std::string> log;
    struct Probe : vcl::Component {
        Probe(vcl::Component* owner, std::vector<std::string>* log) : vcl::Component(owner), log(log) {}
        ~Probe() override { log->push_back("free " + Name()); }
        void Notification(vcl::Component* c, vcl::Operation op) override {
            vcl::Component::Notification(c, op);
            if (op == vcl::Operation::Remove) log->push_back(Name() + " hears " + c->Name());
        }
        std::vector<std::string>* log;
    };
    auto* owner = new vcl::Component(nullptr);
    auto* a = new Probe(owner, &log);
    a->SetName("a");
    auto* b = new Probe(owner, &log);
    b->SetName("b");
    auto* c = new Probe(owner, &log);
    c->SetName("c");
    delete b;
    EXPECT_EQ(log, (std::vector<std::string>{"free b", "a hears b", "c hears b"}));
    log.clear();
    auto* outsider = new Probe(nullptr, &log);
    outsider->SetName("outsider");
    a->FreeNotification(outsider);
    delete owner;
    EXPECT_EQ(log, (std::vector<std::string>{"free c", "a hears c", "free a", "outsider hears a"}));
    delete outsider;
}

TEST(ShowException, ErrorsInHandlersGoToTheMessageBoxSeam) {
    std::vector<platform::MessageBoxRequest> shown;
    // The sink stands in for the real message box and answers Ok, so the requests are recorded and
    // no window is shown.
    auto old = platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
        shown.push_back(r);
        return platform::MsgResult::Ok;
    });
    vcl::Form* form = NewForm();
    auto* label = new vcl::Label(form);
    label->SetParent(form);
    // The WM_COMMAND below carries STN_CLICKED with the label's handle; the form routes it to this
    // OnClick, and the thrown vcl::Error is caught and shown as a warning titled "Error" with the
    // exception's text.
    label->OnClick = [](vcl::Control*) { throw vcl::Error("Reached EOF"); };
    ::SendMessageA(form->Handle(), WM_COMMAND, MAKEWPARAM(0, STN_CLICKED), reinterpret_cast<LPARAM>(label->Handle()));
    // Restored before the asserts, so a failing ASSERT cannot leave the sink installed.
    platform::SetMessageBoxSink(old);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Reached EOF");
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].icon, platform::MsgIcon::Warning);
    delete form;
}

}  // namespace
