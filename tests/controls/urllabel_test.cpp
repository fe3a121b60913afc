/*
 * Tests check how URLDisplayText trims an address for display, how a TSBURLLabel's caption follows
 * its URL until the form sets one of its own, the label's link look, and that a click opens the
 * full URL. Opening is observed through SchemeHandler, which registers a scheme whose "open"
 * command runs url_sink. url_sink writes the URL it was given to a temporary file, which the tests
 * poll.
 */
#include "controls/URLLbl.h"

#include <fstream>
#include <sstream>
#include <string>

#include "tests/controls/window_fixture.h"

namespace {

using sctest::FormTest;
using sctest::PumpUntil;

// Everything up to the first colon is dropped, then any leading slashes. "a:b:c" loses only "a:",
// and text with no colon keeps all of it apart from the slashes.
TEST(URLDisplayText, DropsSchemeColonAndLeadingSlashes) {
    struct Case { const char* url; const char* shown; } cases[] = {
        {"http://www.norvalis.example/songcrate", "www.norvalis.example/songcrate"},
        {"mailto:someone@norvalis.example", "someone@norvalis.example"},
        {"www.norvalis.example", "www.norvalis.example"},
        {"//server/share", "server/share"},
        {"a:b:c", "b:c"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(URLDisplayText(c.url), c.shown) << c.url;
}

class URLLabelTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        label = new TSBURLLabel(form);
        // The caption starts equal to the name, as a freshly placed label's does.
        label->SetName("URLLabel1");
        label->SetCaption("URLLabel1");
        label->SetBounds(10, 10, 0, 0);
        label->SetParent(form);
    }
    std::string Shown() {
        char text[128] = "";
        ::GetWindowTextA(label->Handle(), text, sizeof text);
        return text;
    }
    TSBURLLabel* label = nullptr;
};

// The caption is replaced by the new display text while it is empty, equal to the name, or equal
// to the old URL's display text. Any other caption is kept, though the URL still changes.
TEST_F(URLLabelTest, CaptionFollowsTheURLUntilTheFormSetsItsOwn) {
    label->SetURL("http://www.norvalis.example");
    EXPECT_EQ(Shown(), "www.norvalis.example");
    label->SetURL("https://songcrate.example/");  // caption was the old display text
    EXPECT_EQ(Shown(), "songcrate.example/");
    label->SetCaption("Visit us");
    label->SetURL("http://other.example");
    EXPECT_EQ(Shown(), "Visit us");
    EXPECT_EQ(label->URL(), "http://other.example");
    label->SetCaption("");
    label->SetURL("mailto:me@other.example");
    EXPECT_EQ(Shown(), "me@other.example");
}

// The font must be underlined and the text colour blue. Cursor id 7561 must map to the system
// hand. Clearing the cursor first makes sure the hand seen afterwards was set by the label's
// WM_SETCURSOR.
TEST_F(URLLabelTest, LooksLikeALink) {
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(label->Handle(), WM_GETFONT, 0, 0));
    LOGFONTA lf{};
    ASSERT_TRUE(::GetObjectA(font, sizeof lf, &lf));
    EXPECT_TRUE(lf.lfUnderline);
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SendMessageA(form->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(label->Handle()));
    EXPECT_EQ(::GetTextColor(dc), RGB(0, 0, 255));
    ::DeleteDC(dc);
    EXPECT_EQ(label->Cursor(), 7561);
    EXPECT_EQ(vcl::CursorOf(7561), ::LoadCursor(nullptr, IDC_HAND));
    ::SetCursor(nullptr);
    ::SendMessageA(label->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(label->Handle()),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));
}

// A URL scheme of our own in the prefix's registry, whose "open" command writes the
// address it was given to a file (url_sink, built beside the tests).
class SchemeHandler {
public:
    SchemeHandler() {
        char temp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, temp);
        // Any file left from an earlier run is deleted, so that old output is never read as this
        // run's.
        output_ = std::string(temp) + "sctest-url.txt";
        ::DeleteFileA(output_.c_str());
        HKEY key;
        ::RegCreateKeyExA(HKEY_CLASSES_ROOT, "sctestlink", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr);
        ::RegSetValueExA(key, "URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
        ::RegCloseKey(key);
        char self[MAX_PATH];
        ::GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string sink = self;
        // Keeping everything up to and including the last backslash gives the test executable's
        // folder, where url_sink.exe is looked for.
        sink = sink.substr(0, sink.find_last_of('\\') + 1) + "url_sink.exe";
        std::string command = "\"" + sink + "\" \"" + output_ + "\" \"%1\"";
        ::RegCreateKeyExA(HKEY_CLASSES_ROOT, "sctestlink\\shell\\open\\command", 0, nullptr, 0,
                          KEY_ALL_ACCESS, nullptr, &key, nullptr);
        ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>(command.size() + 1));
        ::RegCloseKey(key);
    }
    // Removes the whole scheme tree and the output file.
    ~SchemeHandler() {
        ::RegDeleteTreeA(HKEY_CLASSES_ROOT, "sctestlink");
        ::DeleteFileA(output_.c_str());
    }
    // Reads the entire file and trims trailing newlines and spaces; a file that is not there yet
    // reads as empty.
    std::string Received() const {
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
        return s;
    }

private:
    std::string output_;
};

// A STN_CLICKED notice sent to the form reaches OnClick once. url_sink runs as its own process, so
// the test waits up to 10 seconds for its file.
TEST_F(URLLabelTest, ClickOpensTheFullURL) {
    SchemeHandler handler;
    int clicks = 0;
    label->OnClick = [&](vcl::Control*) { ++clicks; };
    label->SetURL("sctestlink://songs/album");
    EXPECT_EQ(Shown(), "songs/album");
    ::SendMessageA(form->Handle(), WM_COMMAND, MAKEWPARAM(0, STN_CLICKED), reinterpret_cast<LPARAM>(label->Handle()));
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(PumpUntil([&] { return !handler.Received().empty(); }, 10000));
    EXPECT_EQ(handler.Received(), "sctestlink://songs/album");
}

// On a wide, centred label, only the text itself counts as the link. Points at x = 2 and x = 297
// hit-test as HTTRANSPARENT and a click there fires nothing, while x = 150 is a click.
TEST_F(URLLabelTest, OnlyTheTextOfAWideLabelIsTheLink) {
    SchemeHandler handler;
    label->SetAutoSize(false);
    label->SetAlignment(vcl::Alignment::Center);
    label->SetBounds(10, 10, 300, 20);
    label->SetURL("sctestlink://songs");
    int clicks = 0;
    label->OnClick = [&](vcl::Control*) { ++clicks; };
    const struct {
        int x;
        bool link;
    } cases[] = {{2, false}, {150, true}, {297, false}};
    for (const auto& c : cases) {
        POINT at{c.x, 5};
        ::ClientToScreen(label->Handle(), &at);
        const LRESULT hit = ::SendMessageA(label->Handle(), WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
        EXPECT_EQ(hit != HTTRANSPARENT, c.link) << c.x;
        const int before = clicks;
        ::SendMessageA(label->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, 5));
        ::SendMessageA(label->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(c.x, 5));
        EXPECT_EQ(clicks - before, c.link ? 1 : 0) << c.x;
    }
    // Waiting for the sink's output lets the launched process finish before the handler's
    // destructor removes the scheme and the file.
    ASSERT_TRUE(PumpUntil([&] { return !handler.Received().empty(); }, 10000));
}

}  // namespace
