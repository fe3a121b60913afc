/*
 * Shows an album archive's information and songs and extracts the ticked songs into a folder. The
 * constructor builds every control through a FormLoader. LoadArchive reads the archive named in
 * ArchiveEdit, and FillSongList resets songs_, ticked_ and order_ together. The owner-data list
 * view gets each row's text and tick back through RowText, Ticked and SongAt, so sorting only
 * reorders order_. EnableTimer polls the state to switch actions on and off. ExtractActionExecute
 * reopens the archive, checks that it still matches the rows, checks free space and overwrites,
 * then runs ExtractTickedSongs behind BusyDlg, which Cancel stops through the shared Cancelled
 * flag.
 */
#include "apps/extractfrm.h"

#include <algorithm>
#include <stdexcept>

#include "apps/aboutfrm.h"
#include "engine/extract_checks.h"
#include "engine/extract_song.h"
#include "engine/format.h"
#include "platform/SBUtils.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/text.h"

using tunesheaf::TSong;
using tunesheaf::TTunesheafExtractor;

namespace {

// Shown only when the reader's failure is NotAnAlbum; other read failures have already shown their
// own box.
constexpr char kNotAnArchive[] = "This is not a valid album archive!";

// Both path edits share the 417-pixel width and a 21-pixel button; only their parent and position
// differ.
template <class Edit>
void PlaceEdit(Edit& edit, vcl::Control* parent, int left, int top, const char* caption) {
    PlaceCaptioned(edit, parent, left, top, 417, caption);
    edit.Btn()->SetWidth(21);
}

// Fixed widths (0: sized to the text): a caption never covers the value beside it.
void PlaceLabel(vcl::Label& label, vcl::Control* parent, int left, int top, int width, const char* caption = "") {
    // Height is always 13; width 0 lets the label size itself, as for Label1's prompt, while the
    // value labels keep their fixed 417.
    label.SetAutoSize(width == 0);
    label.SetBounds(left, top, width, 13);
    label.SetParent(parent);
    label.SetCaption(caption);
}

// Bounds come first, then parent, then alignment, so the fixed size along the aligned edge comes
// from width or height, e.g. the 8-wide side panels Panel3 and Panel4.
void PlaceAligned(vcl::Control& control, vcl::Control* parent, vcl::Align align, int width, int height) {
    control.SetBounds(0, 0, width, height);
    control.SetParent(parent);
    control.SetAlign(align);
}

bool FileExists(const std::string& name) {
    // An empty name fails before any disk query, and a directory of that name is no file, so Load
    // stays off for it.
    return !name.empty() && platform::PathExists(name) && !platform::IsDirectory(name);
}

// An empty path counts as missing; WhatExtractNeeds reports that case on its own before calling
// this.
bool FolderExists(const std::string& path) { return !path.empty() && platform::IsDirectory(path); }

// Why a song cannot be written at all, empty when it can: a damaged record has no
// data to give, and a device's name no file can carry.
std::string WhyNotWritable(const TSong& song, const platform::TextConverter& names) {
    // The display form is used only in the messages; the name check below gets the stored plain
    // name.
    const std::string name = names.ToNativeForDisplay(tunesheaf::PlainFileName(song.Name));
    // A negative size or position marks the damaged record, e.g. size -1 and offset 4096 give
    // "...is damaged (size -1, position 4096)."
    if (song.Size < 0 || song.Offset < 0)
        return "\"" + name + "\": its record in the album is damaged (size " + std::to_string(song.Size) +
               ", position " + std::to_string(song.Offset) + ").";
    // Any fault text is put after the quoted name, and that song is then skipped rather than
    // written.
    const std::string fault = tunesheaf::DestinationNameFault(tunesheaf::PlainFileName(song.Name));
    if (!fault.empty()) return "\"" + name + "\": " + fault + ".";
    return "";
}

// Every byte sum, space check and overwrite list filters with this, so unwritable songs count
// toward none of them.
bool Writable(const TSong& song, const platform::TextConverter& names) { return WhyNotWritable(song, names).empty(); }

}  // namespace

// parent, when given, makes the form a child window of it. Components are added in order; the
// cross-links in Reference use the menus that BuildMenus creates before it runs.
TExtractForm::TExtractForm(vcl::Component* owner, HWND parent) : vcl::Form(owner) {
    if (parent) SetParentWindow(parent);
    SetName("ExtractForm");
    SetText("Songcrate Extractor");
    SetBorderStyle(vcl::BorderStyle::Single);
    SetBorderIcons(vcl::biSystemMenu | vcl::biMinimize);
    SetPosition(vcl::Position::ScreenCenter);
    SetIcon(vcl::LoadModuleIcon("SONGCRATEICON"));
    SetClientSize(524, 507);

    vcl::FormLoader load(*this);
    // The heights stack to the client height: top panel 41 + main panel 407 + bottom panel 59 =
    // 507.
    SrcPanel =
        load.Add<vcl::Panel>("SrcPanel", [&](vcl::Panel& p) { PlaceAligned(p, this, vcl::Align::Top, 524, 41); });
    ArchiveEdit = load.Add<TSBSettingsCaptionOpenFileEdit>("ArchiveEdit", [&](TSBSettingsCaptionOpenFileEdit& e) {
        PlaceEdit(e, SrcPanel, 8, 20, "Packed album file");
        TCommonDialogOptions& dialog = *e.DialogOptions();
        dialog.SetTitle("Select album archive");
        dialog.SetFilter("Album Archives (*.mp3)|*.mp3");
        dialog.SetFilterIndex(1);
        dialog.SetDefaultExt("mp3");
        // The open dialog accepts only files that exist and hides the read-only box.
        dialog.SetOptions(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLESIZING);
        dialog.SetShowPlacesBar(true);
    });
    LoadBtn = load.Add<vcl::BitBtn>("LoadBtn", [&](vcl::BitBtn& b) {
        b.SetBounds(456, 19, 60, 22);
        b.SetParent(SrcPanel);
    });
    MainPanel =
        load.Add<vcl::Panel>("MainPanel", [&](vcl::Panel& p) { PlaceAligned(p, this, vcl::Align::Client, 524, 407); });
    Panel2 =
        load.Add<vcl::Panel>("Panel2", [&](vcl::Panel& p) { PlaceAligned(p, MainPanel, vcl::Align::Top, 524, 113); });
    GroupBox1 = load.Add<vcl::GroupBox>("GroupBox1", [&](vcl::GroupBox& g) {
        g.SetBounds(8, 0, 505, 89);
        g.SetParent(Panel2);
    });
    Label7 = load.Add<vcl::Label>("Label7", [&](vcl::Label& l) { PlaceLabel(l, GroupBox1, 8, 16, 70, "Artist"); });
    ArtistLabel = load.Add<vcl::Label>("ArtistLabel", [&](vcl::Label& l) { PlaceLabel(l, GroupBox1, 80, 16, 417); });
    Album = load.Add<vcl::Label>("Album", [&](vcl::Label& l) { PlaceLabel(l, GroupBox1, 8, 32, 70, "Album"); });
    AlbumLabel = load.Add<vcl::Label>("AlbumLabel", [&](vcl::Label& l) { PlaceLabel(l, GroupBox1, 80, 32, 417); });
    Label2 = load.Add<vcl::Label>("Label2", [&](vcl::Label& l) { PlaceLabel(l, GroupBox1, 8, 48, 70, "Wrapped by:"); });
    WrapperLabel = load.Add<vcl::Label>("WrapperLabel", [&](vcl::Label& l) { PlaceLabel(l, GroupBox1, 80, 48, 417); });
    Label3 = load.Add<vcl::Label>("Label3", [&](vcl::Label& l) { PlaceLabel(l, GroupBox1, 8, 64, 70, "Wrapper ID:"); });
    WrapperIDLabel =
        load.Add<vcl::Label>("WrapperIDLabel", [&](vcl::Label& l) { PlaceLabel(l, GroupBox1, 80, 64, 417); });
    Label1 = load.Add<vcl::Label>("Label1",
                                  [&](vcl::Label& l) { PlaceLabel(l, Panel2, 8, 96, 0, "Select songs to extract"); });
    Panel3 =
        load.Add<vcl::Panel>("Panel3", [&](vcl::Panel& p) { PlaceAligned(p, MainPanel, vcl::Align::Left, 8, 294); });
    Panel4 =
        load.Add<vcl::Panel>("Panel4", [&](vcl::Panel& p) { PlaceAligned(p, MainPanel, vcl::Align::Right, 8, 294); });
    // The rows hold no data. The view asks RowText and Ticked for what it paints, and a click
    // writes ticked_ through SongAt, so a tick stays with its song however the rows are sorted.
    SongsLV = load.Add<vcl::ListView>("SongsLV", [&](vcl::ListView& v) {
        PlaceAligned(v, MainPanel, vcl::Align::Client, 508, 294);
        v.SetOwnerData(true);
        v.OnRowText = [this](int row, int column) { return RowText(row, column); };
        v.OnRowChecked = [this](int row) { return Ticked(row); };
        v.OnRowCheck = [this](int row, bool on) { ticked_.at(SongAt(row)) = on; };
        v.OnSort = [this](vcl::ListView*, int column, bool descending) { SortRows(column, descending); };
        v.SetCheckBoxes(true);
        v.SetGridLines(true);
        v.SetReadOnly(true);
        v.SetRowSelect(true);
        v.SetMultiSelect(false);
        v.AddColumn("Title", 428);
        v.AddColumn("Size (Mb)", 60, vcl::Alignment::Right);
        v.SetTabStop(true);
    });
    DestPanel =
        load.Add<vcl::Panel>("DestPanel", [&](vcl::Panel& p) { PlaceAligned(p, this, vcl::Align::Bottom, 524, 59); });
    DestEdit = load.Add<TSBSettingsCaptionPathEdit>("DestEdit", [&](TSBSettingsCaptionPathEdit& e) {
        PlaceEdit(e, DestPanel, 8, 16, "Destination directory to extract to");
        TPathDialogOptions& dialog = *e.DialogOptions();
        dialog.SetCaption("Select directory");
        dialog.SetTitle("Select where to save your extracted songs");
        dialog.SetCenter(true);
        dialog.SetEnableOKButton(true);
        dialog.SetFitStatusText(true);
        dialog.SetOptions(vcl::bfDirectoriesOnly);
        dialog.SetRoot(CSIDL_DESKTOP);
        dialog.SetShowSelectionInStatus(false);
    });
    ExtractBtn = load.Add<vcl::BitBtn>("ExtractBtn", [&](vcl::BitBtn& b) {
        b.SetBounds(456, 16, 60, 22);
        b.SetParent(DestPanel);
    });
    // EnableTimerTimer fills this right-aligned label with whatever Extract still needs.
    HintLabel = load.Add<vcl::Label>("HintLabel", [&](vcl::Label& l) {
        l.SetAutoSize(false);
        l.SetBounds(8, 42, 508, 13);
        l.SetParent(DestPanel);
        l.SetAlignment(vcl::Alignment::Right);
    });
    // Cancel only sets Cancelled; the run sees it at its next progress call.
    BusyDlg = load.Add<vcl::BusyDialog>("BusyDlg", [&](vcl::BusyDialog& d) {
        d.SetCaption("Songcrate Extractor Progress");
        d.SetLine1("Extracting MP3 files");
        d.SetLine2("Please wait...");
        d.SetMinDisplayMs(1000);
        d.OnCancel = [this](vcl::BusyDialog*) { BusyDlgCancel(); };
    });
    ActionList1 = load.Add<vcl::ActionList>("ActionList1", [](vcl::ActionList&) {});
    // Each action is nested in ActionList1, so deleting the list in SetEmbedded removes all of
    // them. The member-function pointer is called on this form.
    auto action = [&](const char* name, const char* caption, vcl::ShortCut shortcut, void (TExtractForm::*handler)()) {
        return load.AddNested<vcl::Action>(ActionList1, name, [&](vcl::Action& a) {
            a.SetCaption(caption);
            a.SetShortCut(shortcut);
            a.OnExecute = [this, handler](vcl::Action*) { (this->*handler)(); };
        });
    };
    LoadAction = action("LoadAction", "&Load", vcl::scNone, &TExtractForm::LoadActionExecute);
    ExtractAction = action("ExtractAction", "&Extract", vcl::scNone, &TExtractForm::ExtractActionExecute);
    // Extract stays off until a timer tick finds nothing missing.
    ExtractAction->SetEnabled(false);
    SelectAllAction =
        action("SelectAllAction", "Select &all", vcl::scCtrl | 'A', &TExtractForm::SelectAllActionExecute);
    SelectNoneAction =
        action("SelectNoneAction", "Select &none", vcl::scCtrl | 'N', &TExtractForm::SelectNoneActionExecute);
    InvertSelectionAction = action("InvertSelectionAction", "&Invert selection", vcl::scCtrl | 'I',
                                   &TExtractForm::InvertSelectionActionExecute);
    ReloadAction = action("ReloadAction", "&Reload", VK_F5, &TExtractForm::ReloadActionExecute);
    ReloadAction->SetEnabled(false);  // until an album is loaded
    AboutAction = action("AboutAction", "&About...", vcl::scNone, &TExtractForm::AboutActionExecute);
    // Enabling is polled every 250 ms, not tied to each edit; ExtractActionExecute also calls the
    // handler directly after a run.
    EnableTimer = load.Add<vcl::Timer>("EnableTimer", [&](vcl::Timer& t) {
        t.SetInterval(250);
        t.OnTimer = [this](vcl::Timer*) { EnableTimerTimer(); };
    });
    // Autosave is off, so the two paths reach the registry only through SaveAll in FormCloseQuery.
    Settings = load.Add<TSBSettings>("Settings", [](TSBSettings& s) {
        s.Company = "Norvalis";
        s.App = "Songcrate 1.0\\Extractor";
        s.Prefix = "\\SOFTWARE\\";
        s.SetAutoSave(false);
        s.SetRegRoot(sbrrLocalMachine);
    });
    // Both settings share the key "Settings" and differ only in their value name.
    ArchiveSetting = load.AddNested<TSBSettingString>(Settings, "ArchiveSetting", [](TSBSettingString& i) {
        i.SetKey("Settings");
        i.SetValue("Archive");
    });
    DestSetting = load.AddNested<TSBSettingString>(Settings, "DestSetting", [](TSBSettingString& i) {
        i.SetKey("Settings");
        i.SetValue("Destination");
    });
    // The menu items take their captions and shortcuts from the actions, so they must be built
    // after them.
    BuildMenus(load);
    load.Reference([this] {
        ArchiveEdit->SetSetting(ArchiveSetting);
        DestEdit->SetSetting(DestSetting);
        LoadBtn->SetAction(LoadAction);
        ExtractBtn->SetAction(ExtractAction);
        SongsLV->SetPopupMenu(PopupMenu1);
        SetMenu(MainMenu1);
    });
    // An album dropped anywhere on the window, or on the quick viewer it fills.
    SetAcceptFiles(true);
    // Only the first dropped file is loaded.
    OnDropFiles = [this](vcl::Control*, const std::vector<std::string>& files) { DropAlbum(files); };
    OnCloseQuery = [this](vcl::Form*, bool& can_close) { FormCloseQuery(can_close); };
    load.Finish();
}

void TExtractForm::BuildMenus(vcl::FormLoader& load) {
    // An item with an action takes its caption from it; the others get caption, where "-" makes a
    // separator.
    auto item = [&](vcl::Component* parent, const char* name, vcl::Action* action, const char* caption = "") {
        return load.AddNested<vcl::MenuItem>(parent, name, [&](vcl::MenuItem& i) {
            if (action) i.SetAction(action);
            else i.SetCaption(caption);
        });
    };
    PopupMenu1 = load.Add<vcl::PopupMenu>("PopupMenu1", [](vcl::PopupMenu&) {});
    item(PopupMenu1, "Selectall1", SelectAllAction);
    item(PopupMenu1, "Selectnone1", SelectNoneAction);
    item(PopupMenu1, "N1", nullptr, "-");
    item(PopupMenu1, "Invertselection1", InvertSelectionAction);
    item(PopupMenu1, "N4", nullptr, "-");
    item(PopupMenu1, "Reload1", ReloadAction);

    MainMenu1 = load.Add<vcl::MainMenu>("MainMenu1", [](vcl::MainMenu&) {});
    vcl::MenuItem* file = item(MainMenu1, "File1", nullptr, "&File");
    item(file, "Extract1", ExtractAction);
    item(file, "Reload2", ReloadAction);
    item(file, "N2", nullptr, "-");
    // Exit has no action, so it stays available whatever the timer enables.
    ExitItem = item(file, "Exit1", nullptr, "&Exit");
    ExitItem->SetShortCut(vcl::scCtrl | VK_F4);
    ExitItem->OnClick = [this](vcl::MenuItem*) { Close(); };
    vcl::MenuItem* edit = item(MainMenu1, "Edit1", nullptr, "&Edit");
    item(edit, "Selectall2", SelectAllAction);
    item(edit, "Selectnone2", SelectNoneAction);
    item(edit, "N3", nullptr, "-");
    item(edit, "Invertselection2", InvertSelectionAction);
    vcl::MenuItem* help = item(MainMenu1, "Help1", nullptr, "&Help");
    item(help, "About1", AboutAction);
}

// The key hooks are dropped before the base form is torn down, so none forwards a message from a
// half-destroyed window.
TExtractForm::~TExtractForm() { FormDestroy(); }

LRESULT TExtractForm::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    // Enter in the archive's field (the dialog manager's IDOK) loads it, as the
    // button beside the field does.
    if (msg == WM_COMMAND && lparam == 0 && LOWORD(wparam) == IDOK && ArchiveEdit->Focused()) {
        // Returning 0 keeps the base form from handling this IDOK as well.
        LoadArchive(true);
        return 0;
    }
    return vcl::Form::WndProc(msg, wparam, lparam);
}

// ---- Event handlers

void TExtractForm::FormCloseQuery(bool& CanClose) {
    // An embedded window never writes the registry. Closing is always allowed.
    if (!Embedded()) Settings->SaveAll();
    CanClose = true;
}

void TExtractForm::FormDestroy() { KeyHooks.clear(); }

void TExtractForm::EnableTimerTimer() {
    // After SetEmbedded the actions are deleted and their pointers null, so the tick does nothing.
    if (!ActionList1) return;
    const bool rows = !songs_.empty();
    LoadAction->SetEnabled(FileExists(ArchiveEdit->FileName()));
    // Extract says why it is off where the user looks for it: under the button.
    const std::string needs = WhatExtractNeeds();
    ExtractAction->SetEnabled(needs.empty());
    // The caption is set only when the text changed, not four times a second.
    if (HintLabel->Text() != needs) HintLabel->SetCaption(needs);
    SelectAllAction->SetEnabled(rows);
    SelectNoneAction->SetEnabled(rows);
    InvertSelectionAction->SetEnabled(rows);
    // Reload needs only a loaded file name, so an album with no songs can still be reloaded.
    ReloadAction->SetEnabled(!loaded_name_.empty());
}

std::string TExtractForm::WhatExtractNeeds() {
    // The first unmet need wins, e.g. with no ticks and no destination only "Tick the songs to
    // extract." shows.
    if (songs_.empty()) return "Load an album archive that holds songs.";
    if (!AnyTicked()) return "Tick the songs to extract.";
    const std::string dest = DestEdit->Path();
    if (dest.empty()) return "Choose the destination folder.";
    // Tells a file that has the destination's name apart from a path that does not exist.
    if (!FolderExists(dest))
        return platform::PathExists(dest) ? "\"" + dest + "\" is a file, not a folder."
                                          : "The folder \"" + dest + "\" does not exist.";
    return "";
}

void TExtractForm::LoadActionExecute() { LoadArchive(true); }

// The album on show read again, as Load reads it, whatever the field holds now.
void TExtractForm::ReloadActionExecute() {
    // LoadArchive reads only the field, so the loaded name is put back into it first.
    ArchiveEdit->SetFileName(loaded_name_);
    LoadArchive(true);
}

void TExtractForm::SetTicks(const std::function<bool(bool)>& tick) {
    // tick maps each old state to the new one and stores it as 0 or 1.
    for (char& ticked : ticked_) ticked = tick(ticked != 0);
    // Owner-data rows keep no tick of their own, so the view must be told to repaint.
    SongsLV->RowsChanged();
}

void TExtractForm::SelectAllActionExecute() {
    SetTicks([](bool) { return true; });
}

void TExtractForm::SelectNoneActionExecute() {
    SetTicks([](bool) { return false; });
}

void TExtractForm::InvertSelectionActionExecute() {
    SetTicks([](bool ticked) { return !ticked; });
}

// Nothing stops here; ExtractProgress returns false on its next call.
void TExtractForm::BusyDlgCancel() { Cancelled = true; }

void TExtractForm::AboutActionExecute() {
    TAboutForm about(nullptr);
    about.SetAppName("Extractor");
    about.ShowModal();
}

// ---- Loading

bool TExtractForm::LoadArchive(bool ShowError) {
    // Read once, so loaded_name_ records exactly the file that was parsed.
    const std::string name = ArchiveEdit->FileName();
    try {
        // Opening may throw (missing or locked file); the catch below turns that into false.
        TTunesheafExtractor reader(name);
        reader.ShowFailuresWith(platform::ShowOpenError);
        // On failure nothing below runs, so the list, labels and loaded_name_ keep the previous
        // album.
        if (!reader.ReadArchive(ShowError)) {
            // A file that could not be read is not called a foreign one: its box said why.
            if (ShowError && reader.LastFailure().kind == tunesheaf::FailureKind::NotAnAlbum)
                this->ShowError(kNotAnArchive);
            return false;
        }
        // The list is filled before the labels, and loaded_name_ is set only after both.
        FillSongList(reader);
        AlbumLabel->SetCaption(names_.ToNativeForDisplay(reader.Album));
        ArtistLabel->SetCaption(names_.ToNativeForDisplay(reader.Artist));
        WrapperLabel->SetCaption(names_.ToNativeForDisplay(reader.Wrapper));
        WrapperIDLabel->SetCaption(std::to_string(reader.WrapperID));
        loaded_name_ = name;
        // Where the user goes next: ticking songs, with the keys too.
        SetActiveControl(SongsLV);
        return true;
    } catch (const std::exception& error) {
        // Missing, locked or unreadable: callers learn it from the result.
        if (ShowError) this->ShowError(error.what());
        return false;
    }
}

// The rows are the songs themselves: the list asks for the texts of those it paints.
// A new album shows in its own order.
void TExtractForm::FillSongList(const TTunesheafExtractor& Reader) {
    // The window keeps its own copy of the song table; ListsSongsOf later compares it with a fresh
    // read.
    songs_ = Reader.Songs;
    // A new album starts with nothing ticked.
    ticked_.assign(songs_.size(), 0);
    order_.resize(songs_.size());
    // Identity order: row i shows song i until the user sorts.
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
    // Drops the sort state from the last album, since the rows are back in album order.
    SongsLV->ClearSort();
    SongsLV->SetRowCount(0);  // no selection or focus stays from the last album
    SongsLV->SetRowCount(static_cast<int>(songs_.size()));
}

std::string TExtractForm::RowText(int row, int column) const {
    const TSong& song = songs_.at(SongAt(row));
    if (column == 0) return tunesheaf::SongCaption(names_.ToNativeForDisplay(tunesheaf::PlainFileName(song.Name)));
    // A damaged record shows "damaged" instead of a size, matching the WhyNotWritable test.
    return song.Size < 0 || song.Offset < 0 ? "damaged" : tunesheaf::Megabytes(song.Size, platform::DecimalSeparator());
}

std::string TExtractForm::SongFileName(std::size_t song) const {
    // The native name used for the file on disk, unlike the display form used in captions and
    // messages.
    return names_.ToNative(tunesheaf::PlainFileName(songs_.at(song).Name));
}

std::vector<std::size_t> TExtractForm::TickedSongs() const {
    // Walks ticked_, which is indexed by song, so the result follows the album's order, not the
    // rows'.
    std::vector<std::size_t> songs;
    for (std::size_t i = 0; i < ticked_.size(); ++i)
        if (ticked_[i]) songs.push_back(i);
    return songs;
}

// Ticks are stored only as 0 or 1, so searching for 1 finds any tick.
bool TExtractForm::AnyTicked() const { return std::find(ticked_.begin(), ticked_.end(), 1) != ticked_.end(); }

std::int64_t TExtractForm::TickedSongsSize() const {
    // 64-bit sum, because many 32-bit song sizes can add up past that range; it becomes BusyDlg's
    // maximum.
    std::int64_t size = 0;
    for (std::size_t song : TickedSongs())
        if (Writable(songs_[song], names_)) size += songs_[song].Size;
    return size;
}

// Titles as Explorer orders names, sizes by their bytes (a damaged record's below all).
void TExtractForm::SortRows(int column, bool descending) {
    const int count = static_cast<int>(order_.size());
    std::vector<std::string> titles;
    // Titles are built once per row before sorting, indexed by row, not by song.
    if (column == 0)
        for (int row = 0; row < count; ++row) titles.push_back(RowText(row, 0));
    const auto less = [&](int a, int b) {
        if (column == 0)
            return vcl::CompareNames(titles[static_cast<std::size_t>(a)], titles[static_cast<std::size_t>(b)]) < 0;
        // Damaged records carry negative sizes, so they sort below every readable one, e.g. -1 <
        // 0.
        return songs_[SongAt(a)].Size < songs_[SongAt(b)].Size;
    };
    const std::vector<int> order = vcl::ListView::SortedOrder(count, less, descending);
    std::vector<int> songs;
    // order[k] is the old row now shown at position k, so the new order_[k] is that row's song.
    for (int row : order) songs.push_back(order_[static_cast<std::size_t>(row)]);
    order_ = std::move(songs);
    // The view gets the same old-row mapping the songs just followed.
    SongsLV->RowsMoved(order);
}

void TExtractForm::DropAlbum(const std::vector<std::string>& files) {
    // While an extraction runs (its controls are off) the rows stay what they are.
    if (!ArchiveEdit->Enabled()) return;
    // Only the first dropped file is used.
    ArchiveEdit->SetFileName(files.front());
    LoadArchive(true);
}

void TExtractForm::ClearAlbum() {
    songs_.clear();
    ticked_.clear();
    order_.clear();
    SongsLV->SetRowCount(0);
    for (vcl::Label* label : {AlbumLabel, ArtistLabel, WrapperLabel, WrapperIDLabel}) label->SetCaption("");
    // With no loaded name, the next tick switches Reload off.
    loaded_name_.clear();
}

// ---- Extraction

std::string TExtractForm::DestFolder() { return platform::AddTrailingBackslash(DestEdit->Path()); }

bool TExtractForm::CheckFreeSpace() {
    const platform::FolderSpace space = platform::SpaceOfFolder(DestFolder());
    std::vector<std::int32_t> sizes;
    for (std::size_t song : TickedSongs())
        if (Writable(songs_[song], names_)) sizes.push_back(songs_[song].Size);
    // The required space is worked out from the song sizes and the destination's cluster size.
    const std::int64_t required = tunesheaf::RequiredSpace(sizes, space.clusterSize);
    if (space.available >= required) return true;
    ShowError(tunesheaf::NotEnoughSpaceText(required, space.available, platform::DecimalSeparator()));
    return false;
}

bool TExtractForm::ConfirmOverwrite() {
    const std::string folder = DestFolder();
    std::vector<std::string> names;
    for (std::size_t song : TickedSongs())
        if (Writable(songs_[song], names_)) names.push_back(SongFileName(song));
    // The question is empty when none of the names already exists in the folder, and then nothing
    // is asked.
    const std::string question = tunesheaf::OverwriteQuestion(
        names, [&](const std::string& name) { return platform::PathExists(folder + name); });
    if (question.empty()) return true;
    // Only Yes continues the extraction.
    return platform::ShowMessageBox({Handle(), question, "Confirm overwrite", platform::MsgIcon::Question,
                                     platform::MsgButtons::YesNo, 1}) == platform::MsgResult::Yes;
}

bool TExtractForm::ListsSongsOf(TTunesheafExtractor& reader) {
    // A different file name or an archive that no longer reads both count as changed.
    if (reader.FileName != loaded_name_ || !reader.ReadArchive(false)) return false;
    // The four-iterator std::equal also requires the same number of songs; name, size and offset
    // must match for each one.
    return std::equal(songs_.begin(), songs_.end(), reader.Songs.begin(), reader.Songs.end(),
                      [](const TSong& listed, const TSong& stored) {
                          return listed.Name == stored.Name && listed.Size == stored.Size &&
                                 listed.Offset == stored.Offset;
                      });
}

void TExtractForm::ReloadChanged() {
    const std::string changed = "The album archive has changed since its songs were listed.\r\n\r\n";
    // Reloaded silently; success means the ticks were cleared, which the message says.
    if (LoadArchive(false)) {
        ShowError(changed + "It is loaded again: tick the songs to extract once more.");
        return;
    }
    // When the file no longer reads, the rows are emptied so they cannot point into it.
    ClearAlbum();
    ShowError(changed + "\"" + ArchiveEdit->FileName() +
              "\" no longer reads as an album archive, so no songs are listed and nothing was extracted.");
}

void TExtractForm::SetControlsEnabled(bool on) {
    if (!on) {
        // Only switching off touches the actions; switching on leaves them to EnableTimerTimer.
        for (vcl::Action* a :
             {ExtractAction, LoadAction, SelectAllAction, SelectNoneAction, InvertSelectionAction, ReloadAction})
            a->SetEnabled(false);
    }
    ArchiveEdit->SetEnabled(on);
    DestEdit->SetEnabled(on);
}

void TExtractForm::ExtractActionExecute() {
    // Rows stand for songs by position: the archive must hold the song table they
    // were filled from, and stays open (writers wait) until the run has ended.
    std::unique_ptr<TTunesheafExtractor> reader;
    try {
        // Uses the field's current name, which may differ from the loaded one; ListsSongsOf then
        // fails and ReloadChanged loads the field's file.
        reader = std::make_unique<TTunesheafExtractor>(ArchiveEdit->FileName());
    } catch (const std::exception& error) {
        ShowError(error.what());
        return;
    }
    if (!ListsSongsOf(*reader)) {
        // The reader is closed before ReloadChanged opens the archive again.
        reader.reset();
        ReloadChanged();
        return;
    }
    // Both checks run before anything is disabled, so declining leaves the window as it was.
    if (!CheckFreeSpace()) return;
    if (!ConfirmOverwrite()) return;
    // With the timer stopped, no tick can turn the actions back on during the run.
    EnableTimer->SetEnabled(false);
    SetControlsEnabled(false);
    bool completed = false;
    std::string failure;
    std::vector<std::string> skipped;
    try {
        // Progress goes to this window through its own reader: the library's slot
        // keeps the callback the file manager set for its own calls.
        reader->SetProgress([this](const std::string& name, int size) { return ExtractProgress(name, size); });
        // Both flags start clear so a previous Cancel does not end this run.
        Cancelled = false;
        reader->Cancelled = false;
        BusyDlg->SetPosition(0);
        // The maximum is the byte total of the writable ticked songs, the same bytes the run
        // reports.
        BusyDlg->SetMax(TickedSongsSize());
        BusyDlg->Show();
        completed = ExtractTickedSongs(*reader, DestFolder(), skipped);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // The archive is released before any message box waits for the user.
    reader.reset();
    BusyDlg->Close();
    EnableTimer->SetEnabled(true);
    EnableTimerTimer();
    SetControlsEnabled(true);
    ::SetForegroundWindow(Handle());
    // An exception's text comes first, then the skipped list, then success. After a Cancel only an
    // exception is reported.
    if (!failure.empty()) {
        ShowError(failure);
    } else if (!skipped.empty() && !Cancelled) {
        std::string text = "These songs were not extracted:\r\n";
        for (const std::string& why : skipped) text += "\r\n" + why;
        ShowError(text);
    } else if (completed && !Cancelled) {
        platform::ShowMessageBox({Handle(), "Extraction completed", "Songcrate", platform::MsgIcon::Information});
    }
}

bool TExtractForm::ExtractTickedSongs(TTunesheafExtractor& Reader, const std::string& DestFolder,
                                      std::vector<std::string>& skipped) {
    // The run object wraps the reader for this batch; Finish below ends it.
    tunesheaf::TExtractionRun run(Reader);
    bool whole = true;
    // Songs are addressed by their place in the album, whatever order the rows show.
    for (std::size_t song : TickedSongs()) {
        // An empty song reports no bytes: each song answers the window, Cancel among it.
        if (!ExtractProgress(songs_[song].Name, 0)) break;
        const std::string why = WhyNotWritable(songs_[song], names_);
        if (!why.empty()) {
            // An unwritable song is recorded with its reason, and the loop moves on to the next
            // one.
            skipped.push_back(why);
            continue;
        }
        const std::string name = SongFileName(song);
        try {
            // Extract returning false ends the batch, and the result then reports it as not whole.
            if (!run.Extract(static_cast<int>(song), DestFolder + name)) {
                whole = false;
                break;
            }
        } catch (const std::exception& error) {
            // Adds the file name to the library's message; ExtractActionExecute shows it.
            throw std::runtime_error("\"" + name + "\" could not be extracted.\r\n\r\n" + error.what());
        }
    }
    // Cancelled or not, the songs written are on the disk before the run ends.
    run.Finish();
    // A cancelled run counts as incomplete even when every song was written.
    return whole && !Cancelled;
}

bool TExtractForm::ExtractProgress(const std::string& Name, int Size) {
    // The name the song is written under, not the one stored with its folders.
    BusyDlg->Advance(Size, "Extracting " + names_.ToNativeForDisplay(tunesheaf::PlainFileName(Name)));
    // Cancel answers at once: the dialog goes before the run tidies up and syncs.
    if (Cancelled) BusyDlg->Close();
    // false tells the reader to stop.
    return !Cancelled;
}

// ---- Embedded mode

void TExtractForm::SetEmbedded(bool Value) {
    // One way: turning it off, or a second call after the hooks exist, does nothing.
    if (!Value || Embedded()) return;
    SetBorderStyle(vcl::BorderStyle::None);
    SetBorderIcons(0);
    SetText("");
    SetMenu(nullptr);
    SetPosition(vcl::Position::Designed);
    SetIcon(nullptr);
    SrcPanel->SetVisible(false);
    DestPanel->SetVisible(false);
    SongsLV->SetPopupMenu(nullptr);
    SongsLV->SetCheckBoxes(false);
    delete ActionList1;  // its actions with it: no shortcut works, the buttons are inert
    ActionList1 = nullptr;
    // Nulling these makes EnableTimerTimer return early and keeps the deleted actions from being
    // touched.
    LoadAction = ExtractAction = SelectAllAction = SelectNoneAction = InvertSelectionAction = ReloadAction =
        AboutAction = nullptr;
    EnableTimer->SetEnabled(false);
    // Only a top-level window that already has a handle is rebuilt; a child window keeps its
    // handle.
    if (HandleAllocated() && !ParentWindow()) RecreateWnd();  // the frame goes
    AlignControls();
    for (vcl::Control* watched : {static_cast<vcl::Control*>(this), static_cast<vcl::Control*>(SongsLV)}) {
        // Key presses in the form or the list are forwarded to the host; creating these hooks is
        // also what makes Embedded() true.
        KeyHooks.push_back(std::make_unique<TSBMsgThief>(watched, true, std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
        KeyHooks.back()->OnMessage = [this](TSBMsgThief*, TSBMessage& msg) { ForwardKeyMessage(msg); };
    }
}

void TExtractForm::ForwardKeyMessage(const TSBMessage& Msg) {
    // Posted, not sent, so the host handles the key on its own queue; without a host window the
    // key goes nowhere.
    if (HostWindow) ::PostMessageW(HostWindow, Msg.Msg, Msg.WParam, Msg.LParam);
}

void TExtractForm::ShowError(const std::string& text) {
    // The box is owned by this window and uses the warning icon for every error text.
    platform::ShowMessageBox({Handle(), text, "Error", platform::MsgIcon::Warning});
}
