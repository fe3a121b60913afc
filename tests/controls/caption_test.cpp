/*
 * Checks, for both TSBCaptionEdit and TSBCaptionSpinEdit, that a field's caption label is placed
 * next to the field by placement and margin, follows the field when it moves, mirrors its enabled
 * and visible state, and keeps watching the field across window recreation. SetUp gives each test
 * a fresh field at (8, 56, 200, 24) on the form, captioned "&Album". Positions are read in form
 * coordinates through RectIn. Colours are read by asking the form to colour the label, as it would
 * when painting.
 */
#include "controls/captcmp.h"

#include <string>

#include "tests/controls/window_fixture.h"

namespace {

using sctest::FormTest;
using sctest::RectIn;

template <class FieldType>
class CaptionTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        field = new FieldType(form);
        field->SetBounds(8, 56, 200, 24);
        field->SetParent(form);
        field->Caption()->SetCaption("&Album");
    }
    HWND LabelWnd() { return field->Caption()->Label()->Handle(); }
    RECT Label() { return RectIn(LabelWnd()); }
    RECT FieldRect() { return RectIn(field->Handle()); }
    // The text colour the form gives the label when it paints it.
    COLORREF PaintedColor() {
        // A screen-compatible memory DC receives whatever text colour the form's WM_CTLCOLORSTATIC
        // handler sets; the colour is read back before the DC is deleted.
        HDC dc = ::CreateCompatibleDC(nullptr);
        ::SendMessageA(form->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(LabelWnd()));
        COLORREF color = ::GetTextColor(dc);
        ::DeleteDC(dc);
        return color;
    }
    FieldType* field = nullptr;
};

using Fields = ::testing::Types<TSBCaptionEdit, TSBCaptionSpinEdit>;
TYPED_TEST_SUITE(CaptionTest, Fields);

TYPED_TEST(CaptionTest, PlacementsFollowTheArithmetic) {
    TSBCaption* caption = this->field->Caption();
    EXPECT_EQ(caption->CaptionPlacement(), sbcpAbove);
    EXPECT_EQ(caption->CaptionMargin(), 2);
    char text[32] = "";
    ::GetWindowTextA(this->LabelWnd(), text, sizeof text);
    EXPECT_STREQ(text, "&Album");
    EXPECT_EQ(::GetParent(this->LabelWnd()), this->form->Handle());

    // Each row sets placement, margin and caption width, then moves the field; the expected label
    // corner is computed from the label size actually measured.
    struct Case {
        TSBCaptionPlacement placement;
        int margin, width;                  // width -1: the label sizes itself
        int left, top, height;              // the field
    } cases[] = {
        {sbcpAbove, 2, -1, 8, 56, 24},
        {sbcpLeftCentered, 2, 40, 100, 20, 24},
        {sbcpLeftCentered, 2, 40, 100, 22, 30},   // odd difference truncates
        {sbcpLeftTop, 5, 60, 120, 70, 24},
        {sbcpAbove, 0, 50, 30, 90, 24},
    };
    for (const Case& c : cases) {
        caption->SetCaptionPlacement(c.placement);
        caption->SetCaptionMargin(c.margin);
        caption->SetCaptionWidth(c.width);
        ::SetWindowPos(this->field->Handle(), nullptr, c.left, c.top, 200, c.height, SWP_NOZORDER);
        RECT f = this->FieldRect(), l = this->Label();
        int w = l.right - l.left, h = l.bottom - l.top, fh = f.bottom - f.top;
        if (c.width != -1) {
            EXPECT_EQ(w, c.width);
        }
        // Above aligns the left edges; both left placements end the label margin pixels before the
        // field, e.g. case 1: 100 - 40 - 2 = 58.
        int left = c.placement == sbcpAbove ? f.left : f.left - w - c.margin;
        // Centred uses integer division, so with a 30-pixel field and a 13-pixel label the top is
        // 22 + 17 / 2 = 30; the fraction is dropped.
        int top = c.placement == sbcpAbove ? f.top - h - c.margin
                  : c.placement == sbcpLeftCentered ? f.top + (fh - h) / 2
                                                    : f.top;
        // The pointer difference gives the index of the failing row.
        EXPECT_EQ(l.left, left) << "case " << (&c - cases);
        EXPECT_EQ(l.top, top) << "case " << (&c - cases);
    }
}

TYPED_TEST(CaptionTest, AFieldAt8By56With13PixelLabelPutsItAt41) {
    TSBCaption* caption = this->field->Caption();
    caption->SetCaptionWidth(50);
    RECT l = this->Label();
    // Forcing the label to 13 pixels makes the expected numbers exact: 56 - 13 - 2 = 41.
    caption->Label()->SetBounds(l.left, l.top, 50, 13);
    // Moved there, so that the label follows whatever height the font gave it first.
    ::SetWindowPos(this->field->Handle(), nullptr, 0, 0, 200, 21, SWP_NOZORDER);
    ::SetWindowPos(this->field->Handle(), nullptr, 8, 56, 200, 21, SWP_NOZORDER);
    EXPECT_EQ(this->Label().left, 8);
    EXPECT_EQ(this->Label().top, 41);
    caption->SetCaptionPlacement(sbcpLeftCentered);
    ::SetWindowPos(this->field->Handle(), nullptr, 100, 20, 200, 22, SWP_NOZORDER);
    caption->SetCaptionWidth(40);
    // Centred at (100, 20) with width 40: left 100 - 40 - 2 = 58, top 20 + (22 - 13) / 2 = 24;
    // skipped if the field would not take a 22-pixel height.
    if (this->FieldRect().bottom - this->FieldRect().top == 22) {  // a spin edit may need more height
        EXPECT_EQ(this->Label().left, 58);
        EXPECT_EQ(this->Label().top, 24);
    }
}

// A size-only change leaves the label where it was; a move to (50, 150) puts its bottom at 148,
// two margin pixels above the field.
TYPED_TEST(CaptionTest, MovingMovesTheLabelResizingDoesNot) {
    RECT before = this->Label();
    ::SetWindowPos(this->field->Handle(), nullptr, 0, 0, 300, 60, SWP_NOZORDER | SWP_NOMOVE);
    RECT after = this->Label();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    ::SetWindowPos(this->field->Handle(), nullptr, 50, 150, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    EXPECT_EQ(this->Label().left, 50);
    EXPECT_EQ(this->Label().bottom + 2, 150);
}

// A disabled colour set while enabled waits until the field is disabled, but applies at once when
// it is already disabled; with ShowEnabled off the watcher stays attached but the label keeps the
// normal text colour.
TYPED_TEST(CaptionTest, DisablingGreysTheLabelWhenShowEnabled) {
    EXPECT_EQ(this->PaintedColor(), ::GetSysColor(COLOR_WINDOWTEXT));
    this->field->SetEnabled(false);
    EXPECT_FALSE(::IsWindowEnabled(this->field->Handle()));
    EXPECT_EQ(this->PaintedColor(), ::GetSysColor(COLOR_GRAYTEXT));
    this->field->SetEnabled(true);
    EXPECT_EQ(this->PaintedColor(), ::GetSysColor(COLOR_WINDOWTEXT));

    this->field->Caption()->SetColorDisabled(RGB(200, 0, 0));  // enabled: not shown yet
    EXPECT_EQ(this->PaintedColor(), ::GetSysColor(COLOR_WINDOWTEXT));
    this->field->SetEnabled(false);
    EXPECT_EQ(this->PaintedColor(), RGB(200, 0, 0));
    this->field->Caption()->SetColorDisabled(RGB(0, 200, 0));  // disabled: at once
    EXPECT_EQ(this->PaintedColor(), RGB(0, 200, 0));

    this->field->SetEnabled(true);
    this->field->Caption()->SetShowEnabled(false);
    ASSERT_NE(this->field->Caption()->Watcher(), nullptr);  // re-attached
    this->field->SetEnabled(false);
    EXPECT_EQ(this->PaintedColor(), ::GetSysColor(COLOR_WINDOWTEXT));
}

// Re-setting the current enabled and visible state leaves the label's own font colour in place;
// only a real change to disabled switches to grey.
TYPED_TEST(CaptionTest, WritingTheCurrentStateDoesNothing) {
    this->field->Caption()->Label()->GetFont().SetColor(RGB(1, 2, 3));
    this->field->SetEnabled(true);
    this->field->SetVisible(true);
    EXPECT_EQ(this->PaintedColor(), RGB(1, 2, 3));
    this->field->SetEnabled(false);
    EXPECT_EQ(this->PaintedColor(), ::GetSysColor(COLOR_GRAYTEXT));
}

TYPED_TEST(CaptionTest, HidingTheFieldHidesTheLabel) {
    EXPECT_TRUE(::IsWindowVisible(this->LabelWnd()));
    this->field->SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(this->field->Handle()));
    EXPECT_FALSE(::IsWindowVisible(this->LabelWnd()));
    this->field->SetVisible(true);
    EXPECT_TRUE(::IsWindowVisible(this->LabelWnd()));
}

// Destroying the handle directly detaches the watcher; the next Handle() call makes a new window,
// and moving it moving the label shows the watcher hooked onto it.
TYPED_TEST(CaptionTest, DestroyedWindowStopsWatchingAndANewOneWatchesAgain) {
    HWND old = this->field->Handle();
    ASSERT_NE(this->field->Caption()->Watcher(), nullptr);
    EXPECT_TRUE(::DestroyWindow(old));
    EXPECT_EQ(this->field->Caption()->Watcher(), nullptr);
    EXPECT_FALSE(this->field->HandleAllocated());
    HWND renewed = this->field->Handle();
    ASSERT_NE(this->field->Caption()->Watcher(), nullptr);
    EXPECT_EQ(this->field->Caption()->Watcher()->Wnd(), renewed);
    ::SetWindowPos(renewed, nullptr, 70, 200, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    EXPECT_EQ(this->Label().left, 70);

    this->field->RecreateWnd();  // through the field's own steps
    ASSERT_NE(this->field->Caption()->Watcher(), nullptr);
    EXPECT_EQ(this->field->Caption()->Watcher()->Wnd(), this->field->Handle());
}

// Bit 29 of lParam marks Alt as held, so 'a' matches the "&Album" mnemonic and IsDialogMessage
// passes focus from the label to the field.
TYPED_TEST(CaptionTest, TheLabelsAcceleratorFocusesTheField) {
    auto* other = new vcl::Edit(this->form);
    other->SetBounds(300, 56, 100, 21);
    other->SetParent(this->form);
    ::SetFocus(other->Handle());
    MSG msg{other->Handle(), WM_SYSCHAR, 'a', static_cast<LPARAM>(1u << 29), 0, {0, 0}};
    EXPECT_TRUE(::IsDialogMessageA(this->form->Handle(), &msg));
    EXPECT_EQ(::GetFocus(), this->field->Handle());
}

// With left-top placement a longer caption widens the label while its right edge stays two pixels
// short of the field.
TYPED_TEST(CaptionTest, ChangingTheTextRepositions) {
    TSBCaption* caption = this->field->Caption();
    caption->SetCaptionPlacement(sbcpLeftTop);
    RECT before = this->Label();
    caption->SetCaption("A much longer caption");
    RECT after = this->Label();
    EXPECT_GT(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.right + 2, this->FieldRect().left);
}

}  // namespace
