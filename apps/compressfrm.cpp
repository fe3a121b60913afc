/*
 * Runs the compressor window: song files collected in an owner-data list, album and wrapper fields
 * backed by registry settings, and a packing run that hands the list to the archive writer. songs_
 * is the single source of the rows, and every change to it is followed by a row-count or row-move
 * call on SongsLV so the list asks RowText again. A 250 ms timer recomputes which actions are
 * enabled and the hint under the Compress button. Compress disables the window and the timer,
 * shows the progress dialog and runs Pack, whose writer reports back through CompressProgress and
 * BetweenKeptBlocks; afterwards everything is enabled again.
 */
#include "apps/compressfrm.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>

#include "apps/aboutfrm.h"
#include "engine/extract_checks.h"
#include "engine/results.h"
#include "engine/writer.h"
#include "platform/SBUtils.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "vcl/update_lock.h"

namespace {

constexpr vcl::ShortCut kCtrl = vcl::scCtrl;


// Everything up to and including the last "\" or ":".
std::string FolderPart(const std::string& path) {
    // For "C:\Music\a.mp3" this gives "C:\Music\", for "C:a.mp3" it gives "C:", and for a bare
    // "a.mp3" the empty string, which WhatCompressNeeds reports as a missing folder.
    const std::size_t end = path.find_last_of("\\:");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// The part after the last "\" or ":".
std::string NamePart(const std::string& path) {
    const std::size_t end = path.find_last_of("\\:");
    // Without a separator the whole path is the name: "a.mp3" stays "a.mp3".
    return end == std::string::npos ? path : path.substr(end + 1);
}

// Seeded from the clock on each call; the value lies in 0 to 999999 inclusive.
int RandomWrapperID() {
    std::mt19937 generator(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<int>(0, 999999)(generator);
}

// Whether both names lead to one existing file, however each is spelled.
bool SameFile(const std::string& a, const std::string& b) {
    const platform::FileStamp x = platform::StampOf(a), y = platform::StampOf(b);
    // A negative size marks a name whose stamp could not be read, so a missing file matches
    // nothing, not even itself; otherwise volume and file ID decide, so a short and a long
    // spelling of one file count as the same.
    return x.size >= 0 && y.size >= 0 && x.volume == y.volume && x.id == y.id;
}

void ShowError(HWND owner, const std::string& text) {
    platform::ShowMessageBox({owner, text, "Error", platform::MsgIcon::Warning});
}

}  // namespace

// Builds every control, setting, action and menu in code through the loader; the order matters
// wherever a later step uses an earlier member, as the action helper needs ActionList1 and
// DescribeMenus needs the actions.
TCompressForm::TCompressForm(vcl::Component* owner) : vcl::Form(owner) {
    SetName("CompressForm");
    SetText("Songcrate - Compressor");
    SetBorderStyle(vcl::BorderStyle::Single);
    SetBorderIcons(vcl::biSystemMenu | vcl::biMinimize);
    SetPosition(vcl::Position::ScreenCenter);
    SetClientSize(526, 427);
    SetIcon(vcl::LoadModuleIcon("SONGCRATEICON"));

    OpenDlg.Title = "Add files to archive";
    OpenDlg.Filter = "MP3 songs (*.mp3)|*.mp3|All files (*.*)|*.*";
    // Several files can be picked at once; AddActionExecute passes all of them on.
    OpenDlg.Options = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_ENABLESIZING;

    vcl::FormLoader load(*this);
    Settings = load.Add<TSBSettings>("Settings", [](TSBSettings& s) {
        s.Company = "Norvalis";
        s.App = "Songcrate 1.0\\Compressor";
        s.Prefix = "\\SOFTWARE\\";
        // Nothing is written back by itself; FormCloseQuery saves all settings when the window
        // closes.
        s.SetAutoSave(false);
        s.AutoLoad = true;
        s.SetRegRoot(sbrrLocalMachine);
    });
    // Every string setting lives under the same "Settings" key; the second argument is the value's
    // name there.
    auto stringSetting = [&](const char* name, const char* value) {
        return load.AddNested<TSBSettingString>(Settings, name, [value](TSBSettingString& i) {
            i.SetKey("Settings");
            i.SetValue(value);
        });
    };
    ArchiveSetting = stringSetting("ArchiveSetting", "Archive");
    DirectorySetting = stringSetting("DirectorySetting", "Directory");
    WrapperSetting = stringSetting("WrapperSetting", "Wrapper");
    ArtistSetting = stringSetting("ArtistSetting", "Artist");
    AlbumSetting = stringSetting("AlbumSetting", "Album");
    WrapperIDSetting = load.AddNested<TSBSettingInteger>(Settings, "WrapperIDSetting", [](TSBSettingInteger& i) {
        i.SetKey("Settings");
        i.SetValue("WrapperID");
        // -1 means the value was never saved; FormCreate takes it as the first start.
        i.SetDefaultValue(-1);
    });
    // Only read, in FormCreate, for the system's registered owner; its App is switched on NT
    // systems before that read.
    MSSettings = load.Add<TSBSettings>("MSSettings", [](TSBSettings& s) {
        s.Company = "Microsoft";
        s.App = "Windows";
        s.Prefix = "\\SOFTWARE\\";
        s.SetAutoSave(false);
    });

    Label1 = load.Add<vcl::Label>("Label1", [&](vcl::Label& l) {
        l.SetBounds(8, 8, 0, 0);  // sized to its text
        l.SetParent(this);
        l.SetCaption("Select songs to compress");
    });
    SongsLV = load.Add<vcl::ListView>("SongsLV", [&](vcl::ListView& v) {
        v.SetBounds(8, 24, 505, 217);
        v.SetParent(this);
        // Owner data: the list holds no strings and asks RowText for each cell it paints, so
        // songs_ and the row count must change together.
        v.SetOwnerData(true);
        v.OnRowText = [this](int row, int column) { return RowText(row, column); };
        v.AddColumn("Title", 428);
        v.AddColumn("Size (Mb)", 60, vcl::Alignment::Right);
        v.SetGridLines(true);
        v.SetMultiSelect(true);
        v.SetReadOnly(true);
        v.SetRowSelect(true);
        v.SetCheckBoxes(false);
        v.OnSort = [this](vcl::ListView*, int column, bool descending) { SortSongs(column, descending); };
        v.OnRowsDropped = [this](vcl::ListView*, int before) { DropSelected(before); };
        // Delete on the list removes rows; in a text field it stays the field's key.
        v.OnKeyDown = [this](vcl::ListView*, WORD key) {
            if (key != VK_DELETE || vcl::ShortCutOfKey(key) != VK_DELETE) return false;
            RemoveAction->Execute();
            return true;
        };
        v.SetAcceptFiles(true);
        // Files dropped from outside go to DropFiles, which sorts out folders.
        v.OnDropFiles = [this](vcl::Control*, const std::vector<std::string>& files) { DropFiles(files); };
    });
    GroupBox1 = load.Add<vcl::GroupBox>("GroupBox1", [&](vcl::GroupBox& g) {
        g.SetBounds(8, 248, 505, 105);
        g.SetParent(this);
        g.SetText("Album and wrapper information");
    });
    ArtistEdit = load.Add<TSBSettingsCaptionEdit>("ArtistEdit", [&](TSBSettingsCaptionEdit& e) {
        PlaceCaptioned(e, GroupBox1, 8, 32, 225, "Artist");
    });
    AlbumEdit = load.Add<TSBSettingsCaptionEdit>("AlbumEdit", [&](TSBSettingsCaptionEdit& e) {
        PlaceCaptioned(e, GroupBox1, 8, 72, 225, "Album");
    });
    WrapperEdit = load.Add<TSBSettingsCaptionEdit>("WrapperEdit", [&](TSBSettingsCaptionEdit& e) {
        PlaceCaptioned(e, GroupBox1, 264, 32, 225, "Wrapper name (you)");
    });
    WrapperIDEdit = load.Add<TSBSettingsCaptionSpinEdit>("WrapperIDEdit", [&](TSBSettingsCaptionSpinEdit& e) {
        PlaceCaptioned(e, GroupBox1, 264, 72, 225, "Your wrapper ID");
        e.SetBounds(264, 72, 225, 22);
        e.SetMinValue(0);
        e.SetMaxValue(0);  // no limits
    });
    ArchiveEdit = load.Add<TSBSettingsCaptionSaveFileEdit>("ArchiveEdit", [&](TSBSettingsCaptionSaveFileEdit& e) {
        PlaceCaptioned(e, this, 8, 376, 417, "Save archive as");
        e.Btn()->SetWidth(21);
        TCommonDialogOptions& d = *e.DialogOptions();
        d.SetTitle("Select where to save album archive");
        d.SetFilter("Album Archives (*.mp3)|*.mp3");
        d.SetFilterIndex(1);
        // With a default extension, a name typed without one gets ".mp3".
        d.SetDefaultExt("mp3");
        // No "replace it?" question: an existing album gets the songs added.
        d.SetOptions(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING);
        d.SetShowPlacesBar(true);
    });
    CompressBtn = load.Add<vcl::BitBtn>("CompressBtn", [&](vcl::BitBtn& b) {
        b.SetBounds(456, 376, 60, 22);
        b.SetParent(this);
    });
    HintLabel = load.Add<vcl::Label>("HintLabel", [&](vcl::Label& l) {
        l.SetAutoSize(false);
        l.SetBounds(8, 404, 508, 13);
        l.SetParent(this);
        l.SetAlignment(vcl::Alignment::Right);
    });
    BusyDlg = load.Add<vcl::BusyDialog>("BusyDlg", [&](vcl::BusyDialog& d) {
        d.SetCaption("Songcrate Compressor Progress");
        d.SetLine1("Compressing MP3 files");
        d.SetLine2("Please wait...");
        // Once shown, the dialog stays at least a second, so a quick run does not merely flash it.
        d.SetMinDisplayMs(1000);
        d.OnCancel = [this](vcl::BusyDialog*) { BusyDlgCancel(); };
    });
    EnableTimer = load.Add<vcl::Timer>("EnableTimer", [&](vcl::Timer& t) {
        // The actions' enabled states are polled here rather than updated at each change to the
        // list or the fields.
        t.SetInterval(250);
        t.OnTimer = [this](vcl::Timer*) { EnableTimerTimer(); };
    });

    ActionList1 = load.Add<vcl::ActionList>("ActionList1", [](vcl::ActionList&) {});
    // Binds each action to a member function through a pointer-to-member, so its Execute calls
    // that method on this form.
    auto action = [&](const char* name, const char* caption, vcl::ShortCut shortcut, void (TCompressForm::*run)()) {
        return load.AddNested<vcl::Action>(ActionList1, name, [=](vcl::Action& a) {
            a.SetCaption(caption);
            a.SetShortCut(shortcut);
            a.OnExecute = [this, run](vcl::Action*) { (this->*run)(); };
        });
    };
    CompressAction = action("CompressAction", "&Compress", vcl::scNone, &TCompressForm::CompressActionExecute);
    AddAction = action("AddAction", "&Add file(s)", kCtrl | VK_INSERT, &TCompressForm::AddActionExecute);
    RemoveAction = action("RemoveAction", "Remove file(s)", kCtrl | VK_DELETE, &TCompressForm::RemoveActionExecute);
    SelectAllAction = action("SelectAllAction", "Select &all", kCtrl | 'A', &TCompressForm::SelectAllActionExecute);
    SelectNoneAction =
        action("SelectNoneAction", "Select &none", kCtrl | 'N', &TCompressForm::SelectNoneActionExecute);
    InvertSelectionAction = action("InvertSelectionAction", "&Invert selection", kCtrl | 'I',
                                   &TCompressForm::InvertSelectionActionExecute);
    MoveUpAction = action("MoveUpAction", "Move &up", kCtrl | VK_UP, &TCompressForm::MoveUpActionExecute);
    MoveDownAction = action("MoveDownAction", "Move &down", kCtrl | VK_DOWN, &TCompressForm::MoveDownActionExecute);
    SortByNameAction =
        action("SortByNameAction", "&Sort by name", kCtrl | 'T', &TCompressForm::SortByNameActionExecute);
    AboutAction = action("AboutAction", "&About Songcrate Compressor", vcl::scNone,
                         &TCompressForm::AboutActionExecute);
    // The menus come after the actions, since their items show them.
    DescribeMenus(load);

    // The links between components are made in one place, once all of them, menus included, exist.
    load.Reference([this] {
        ArtistEdit->SetSetting(ArtistSetting);
        AlbumEdit->SetSetting(AlbumSetting);
        WrapperEdit->SetSetting(WrapperSetting);
        WrapperIDEdit->SetSetting(WrapperIDSetting);
        ArchiveEdit->SetSetting(ArchiveSetting);
        CompressBtn->SetAction(CompressAction);
        SongsLV->SetPopupMenu(PopupMenu1);
        SetMenu(MainMenu1);
    });
    OnCreate = [this](vcl::Form*) { FormCreate(); };
    // Closing always succeeds; the handler is where the settings get saved.
    OnCloseQuery = [this](vcl::Form*, bool& canClose) { canClose = FormCloseQuery(); };
    load.Finish();
}

// The menus list actions; a separator is an item captioned "-".
void TCompressForm::DescribeMenus(vcl::FormLoader& load) {
    // Separators are named N1, N2 and so on across both menus, so every component name stays
    // unique: the File menu takes N1, the Edit menu N2 to N4 and the popup N5 to N7.
    int separators = 0;
    auto item = [&](vcl::Component* parent, const std::string& name, vcl::Action* shown) {
        return load.AddNested<vcl::MenuItem>(parent, name, [shown](vcl::MenuItem& m) {
            if (shown) m.SetAction(shown);
        });
    };
    auto separator = [&](vcl::Component* parent) {
        load.AddNested<vcl::MenuItem>(parent, "N" + std::to_string(++separators),
                                      [](vcl::MenuItem& m) { m.SetCaption("-"); });
    };
    auto heading = [&](const char* name, const char* caption) {
        return load.AddNested<vcl::MenuItem>(MainMenu1, name, [caption](vcl::MenuItem& m) { m.SetCaption(caption); });
    };
    // The Edit menu and the popup list the same actions; the suffix "1" or "2" keeps their item
    // names apart.
    auto editItems = [&](vcl::Component* parent, const std::string& suffix) {
        item(parent, "Add" + suffix, AddAction);
        item(parent, "Remove" + suffix, RemoveAction);
        separator(parent);
        item(parent, "MoveUp" + suffix, MoveUpAction);
        item(parent, "MoveDown" + suffix, MoveDownAction);
        item(parent, "SortByName" + suffix, SortByNameAction);
        separator(parent);
        item(parent, "SelectAll" + suffix, SelectAllAction);
        item(parent, "SelectNone" + suffix, SelectNoneAction);
        separator(parent);
        item(parent, "InvertSelection" + suffix, InvertSelectionAction);
    };

    MainMenu1 = load.Add<vcl::MainMenu>("MainMenu1", [](vcl::MainMenu&) {});
    vcl::MenuItem* file = heading("File1", "&File");
    item(file, "Compress1", CompressAction);
    separator(file);
    // Exit is a plain item with its own click handler, not an action.
    load.AddNested<vcl::MenuItem>(file, "Exit1", [this](vcl::MenuItem& m) {
        m.SetCaption("&Exit");
        m.SetShortCut(kCtrl | VK_F4);
        m.OnClick = [this](vcl::MenuItem*) { Exit1Click(); };
    });
    editItems(heading("Edit1", "&Edit"), "1");
    item(heading("Help1", "&Help"), "About1", AboutAction);

    PopupMenu1 = load.Add<vcl::PopupMenu>("PopupMenu1", [](vcl::PopupMenu&) {});
    editItems(PopupMenu1, "2");
}

std::string TCompressForm::RowText(int row, int column) const {
    // Column 0 shows the full path as added, column 1 the size in megabytes with the system's
    // decimal separator; at() throws for a row past the end of songs_.
    const TSongFile& song = songs_.at(static_cast<std::size_t>(row));
    return column == 0 ? song.Name : tunesheaf::Megabytes(song.Size, platform::DecimalSeparator());
}

void TCompressForm::FormCreate() {
    // The open dialog starts in the folder files were last added from.
    OpenDlg.SetInitialDir(DirectorySetting->AsString());
    // A saved ID other than -1 means an earlier run left its values, and nothing is overwritten
    // then.
    if (WrapperIDEdit->Value() != -1) return;
    // First start: the system's registered owner and an ID of one's own.
    if (platform::IsWindowsNT()) MSSettings->App = "Windows NT";
    // Falls back to "You" when the registered owner cannot be read.
    WrapperEdit->SetText(MSSettings->ReadString("CurrentVersion", "RegisteredOwner", "You"));
    WrapperIDEdit->SetValue(RandomWrapperID());
}

bool TCompressForm::FormCloseQuery() {
    // Settings do not save themselves, so this is where the edits' values reach the registry, on
    // every close.
    Settings->SaveAll();
    return true;
}

// Checks run in this order and only the first failing one is reported, so the hint names one thing
// at a time.
std::string TCompressForm::WhatCompressNeeds() {
    const std::string archive = ArchiveEdit->FileName();
    const std::string folder = FolderPart(archive);
    if (songs_.empty()) return "Add the songs to pack.";
    if (archive.empty()) return "Name the album archive under \"Save archive as\".";
    if (folder.empty()) return "Give the album archive's folder too.";
    // For "C:\Nope\x.mp3" the folder "C:\Nope\" is tested, and the message then names "C:\Nope".
    if (!platform::IsDirectory(folder)) {
        // Without its trailing separator: a file named with one is never found.
        const std::string bare = folder.substr(0, folder.size() - 1);
        return platform::PathExists(bare) ? "\"" + bare + "\" is a file, not a folder."
                                          : "The folder \"" + bare + "\" does not exist.";
    }
    if (ArtistEdit->Text().empty()) return "Fill in the artist.";
    if (AlbumEdit->Text().empty()) return "Fill in the album.";
    if (WrapperEdit->Text().empty()) return "Fill in your wrapper name.";
    if (WrapperIDEdit->Value() == 0) return "Your wrapper ID must be a whole number other than 0.";
    // The empty string is what enables Compress.
    return "";
}

void TCompressForm::EnableTimerTimer() {
    const bool rows = !songs_.empty();
    // Remove needs a selection; the selection actions only need rows.
    RemoveAction->SetEnabled(SongsLV->SelCount() > 0);
    SelectAllAction->SetEnabled(rows);
    SelectNoneAction->SetEnabled(rows);
    InvertSelectionAction->SetEnabled(rows);
    // A selection moves up while a row above it is not selected, down likewise.
    const std::vector<int> selected = SongsLV->SelectedRows();
    const int count = static_cast<int>(selected.size());
    // With rows listed in ascending order, the last selected index is at least the count exactly
    // when some unselected row lies above a selected one: selected 0 and 2 give 2 >= 2, so it is
    // on; 0 and 1 give 1 < 2, so it is off.
    MoveUpAction->SetEnabled(count > 0 && selected.back() >= count);
    // Down is judged from the other end: of 5 rows, selected 3 and 4 give 3 < 5 - 2 false, so it
    // is off.
    MoveDownAction->SetEnabled(count > 0 && selected.front() < static_cast<int>(songs_.size()) - count);
    SortByNameAction->SetEnabled(songs_.size() > 1);
    // Compress says why it is off where the user looks for it: under the button.
    const std::string needs = WhatCompressNeeds();
    CompressAction->SetEnabled(needs.empty());
    // The caption is only set when it differs, not four times a second.
    if (HintLabel->Text() != needs) HintLabel->SetCaption(needs);
}

void TCompressForm::AddActionExecute() {
    // Only when the dialog returns a choice; a cancelled dialog adds nothing.
    if (OpenDlg.Execute(Handle())) AddChosenFiles(OpenDlg.Files);
}

void TCompressForm::AddChosenFiles(const std::vector<std::string>& files) {
    if (files.empty()) return;
    // The first file's folder becomes the open dialog's start next time.
    DirectorySetting->SetAsString(FolderPart(files.front()));
    AddSongFiles(files);
}

// Songs dragged from Explorer or the file manager; folders are named and left out.
void TCompressForm::DropFiles(const std::vector<std::string>& files) {
    if (!Enabled()) return;  // a packing run reads the list
    std::vector<std::string> songs;
    std::string folders;
    // Each dropped folder gets a line in one message, shown after the files have been added.
    for (const std::string& file : files) {
        if (!platform::IsDirectory(file)) songs.push_back(file);
        else folders += (folders.empty() ? "" : "\r\n") + ("\"" + file + "\" is a folder; only files can be packed.");
    }
    AddChosenFiles(songs);
    if (!folders.empty()) ShowError(Handle(), folders);
}

// The list asks for the rows it paints: adding them is appending to the songs,
// and the last one added is scrolled into view.
void TCompressForm::AddSongFiles(const std::vector<std::string>& files) {
    if (files.empty()) return;
    songs_.reserve(songs_.size() + files.size());
    // Each size is read now, at adding; a missing file is stored as -1.
    for (const std::string& file : files) songs_.push_back({file, platform::FileSizeOf(file)});
    // Setting the count makes the owner-data list fetch the new rows through RowText.
    SongsLV->SetRowCount(static_cast<int>(songs_.size()));
    SongsLV->MakeRowVisible(static_cast<int>(songs_.size()) - 1);
    SongsLV->ClearSort();  // the new rows come last, whatever the order was
}

void TCompressForm::ReorderSongs(const std::vector<int>& order, bool byHand) {
    std::vector<TSongFile> songs;
    songs.reserve(songs_.size());
    // Each song is moved, not copied, out of its old slot, and songs_ is then replaced as a whole.
    for (int row : order) songs.push_back(std::move(songs_.at(static_cast<std::size_t>(row))));
    songs_ = std::move(songs);
    // The list is given the same order, so its rows match songs_ again.
    SongsLV->RowsMoved(order);
    if (byHand) SongsLV->ClearSort();
}

// Names by their file name part, as Explorer orders them; sizes by their bytes.
void TCompressForm::SortSongs(int column, bool descending) {
    // The name parts are computed once before sorting rather than in every comparison.
    std::vector<std::string> names;
    if (column == 0)
        for (const TSongFile& song : songs_) names.push_back(NamePart(song.Name));
    const auto less = [&](int a, int b) {
        if (column == 0)
            return vcl::CompareNames(names[static_cast<std::size_t>(a)], names[static_cast<std::size_t>(b)]) < 0;
        return songs_[static_cast<std::size_t>(a)].Size < songs_[static_cast<std::size_t>(b)].Size;
    };
    // Sorting by a column keeps that column's sort arrow, unlike moving rows by hand.
    ReorderSongs(vcl::ListView::SortedOrder(static_cast<int>(songs_.size()), less, descending), false);
}

void TCompressForm::MoveSelected(int step) {
    const int count = static_cast<int>(songs_.size());
    // With fewer than two songs nothing can move.
    if (count < 2) return;
    std::vector<char> selected(songs_.size(), 0);
    for (int row : SongsLV->SelectedRows()) selected.at(static_cast<std::size_t>(row)) = 1;
    std::vector<int> order(songs_.size());
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    // From the end the rows move towards: a block of selected rows moves as one.
    const int first = step < 0 ? 1 : count - 2, end = step < 0 ? count : -1;
    bool moved = false;
    for (int i = first; i != end; i -= step) {
        int& row = order[static_cast<std::size_t>(i)];
        int& beside = order[static_cast<std::size_t>(i + step)];
        // selected is indexed by song, not by position, so a row already swapped keeps its mark.
        if (selected[static_cast<std::size_t>(row)] && !selected[static_cast<std::size_t>(beside)]) {
            std::swap(row, beside);
            moved = true;
        }
    }
    // Only a real move reorders; a selection already at the edge leaves the list and its sort
    // arrow as they were.
    if (moved) ReorderSongs(order, true);
}

// The selected rows, in their order, go before the row at `before`.
void TCompressForm::DropSelected(int before) {
    std::vector<char> selected(songs_.size(), 0);
    for (int row : SongsLV->SelectedRows()) selected.at(static_cast<std::size_t>(row)) = 1;
    std::vector<int> order, moved;
    // at counts the unselected rows before `before`, which is where the moved block lands among
    // them.
    int at = 0;
    for (int i = 0; i < static_cast<int>(songs_.size()); ++i) {
        if (selected[static_cast<std::size_t>(i)]) moved.push_back(i);
        else order.push_back(i);
        if (i < before && !selected[static_cast<std::size_t>(i)]) ++at;
    }
    // For 5 rows with 1 and 3 selected and before 4, the rest are 0,2,4 and at is 2, so the order
    // becomes 0,2,1,3,4.
    order.insert(order.begin() + at, moved.begin(), moved.end());
    // Dropping a selection where it already stands gives the identity order and changes nothing.
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        if (order[static_cast<std::size_t>(i)] != i) return ReorderSongs(order, true);
}

void TCompressForm::RemoveActionExecute() {
    const std::vector<int> selected = SongsLV->SelectedRows();
    if (selected.empty()) return;
    std::vector<char> removed(songs_.size(), 0);
    for (int row : selected) removed.at(static_cast<std::size_t>(row)) = 1;
    // A song kept in its place is left alone: moving a string onto itself empties it.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < songs_.size(); ++i) {
        if (removed[i]) continue;
        if (kept != i) songs_[kept] = std::move(songs_[i]);
        ++kept;
    }
    songs_.resize(kept);
    // The row after the first removed one takes the selection (or the new last row).
    SongsLV->SetRowCount(0);
    SongsLV->SetRowCount(static_cast<int>(songs_.size()));
    // With 5 rows and rows 1 and 2 removed, 3 remain and row 1, the former row 3, is selected;
    // removing rows 3 and 4 selects the new last row 2; removing all gives -1 and nothing is
    // selected.
    const int index = std::min(selected.front(), static_cast<int>(songs_.size()) - 1);
    if (index >= 0) SongsLV->SetRowSelected(index, true);
}

void TCompressForm::SelectAllActionExecute() { SongsLV->SelectAll(); }

void TCompressForm::SelectNoneActionExecute() {
    // One repaint for the whole flip, not one per row.
    const vcl::UpdateLock lock(*SongsLV);
    for (int i = 0; i < SongsLV->ItemCount(); ++i) SongsLV->SetRowSelected(i, !SongsLV->RowSelected(i));
}

void TCompressForm::InvertSelectionActionExecute() { SongsLV->SetRowSelected(-1, false); }

void TCompressForm::MoveUpActionExecute() { MoveSelected(-1); }

void TCompressForm::MoveDownActionExecute() { MoveSelected(1); }

// Goes through the list's own sort, whose OnSort handler calls SortSongs for column 0 in ascending
// order.
void TCompressForm::SortByNameActionExecute() { SongsLV->Sort(0, false); }

bool TCompressForm::CompressProgress(const std::string& name, int size) {
    // size is the bytes this report covers; the name arrives in the archive's code page and is
    // converted back for display.
    BusyDlg->Advance(size, "Compressing " + NamePart(names_.ToNativeForDisplay(name)));
    // False stops the writer.
    return GoOn();
}

// A song kept from the album reports no bytes between its blocks; the window
// answers its messages there all the same, Cancel among them.
bool TCompressForm::BetweenKeptBlocks() {
    // Lets a click on Cancel reach BusyDlgCancel while a kept song is being copied.
    vcl::ProcessMessages();
    return GoOn();
}

bool TCompressForm::GoOn() {
    // Cancel answers at once: the dialog goes before the writer takes its
    // half-written album away, which may take a while.
    if (Cancelled) BusyDlg->Close();
    return !Cancelled;
}

std::string TCompressForm::Pack(std::int32_t& result) {
    const std::string archive = ArchiveEdit->FileName();
    std::vector<std::string> files;
    for (const TSongFile& song : songs_) files.push_back(song.Name);
    // A folder given as the archive name is refused before the writer is made.
    if (platform::IsDirectory(archive))
        return "\"" + archive + "\" is a folder. Choose a file name for the album archive.";
    // Each song is checked against the archive by file identity, so no spelling of the archive's
    // own name can slip into the list.
    for (const std::string& file : files)
        if (SameFile(file, archive))
            return "\"" + file + "\" is the album archive itself: an album cannot be one of its own songs. "
                   "Take it off the list, or save the album under another name.";
    // This run's reports come here, whatever the host's callback slot holds; the
    // window answers its messages between the blocks of songs kept from the album.
    tunesheaf::TTunesheafCreator writer(
        archive, names_,
        tunesheaf::ProgressSink([this](const std::string& text, int size) { return CompressProgress(text, size); },
                                [this] { return BetweenKeptBlocks(); }),
        tunesheaf::ConfiguredWrapper(tunesheaf::IniFileName));
    try {
        // Artist, album and wrapper name go through names_ into the archive's code page.
        result = writer.AddFiles(files, tunesheaf::ArchiveText(names_, ArtistEdit->Text(), "artist"),
                                 tunesheaf::ArchiveText(names_, AlbumEdit->Text(), "album title"),
                                 tunesheaf::ArchiveText(names_, WrapperEdit->Text(), "wrapper name"),
                                 WrapperIDEdit->Value());
    } catch (const std::exception& error) {
        // -1 marks a run the writer did not finish; the caller then shows the exception's text.
        result = -1;
        return error.what();
    }
    if (result == E_BAD_ARCHIVE)
        return "\"" + archive + "\" is not an album archive, so no songs can be added to it. It was not changed.";
    // For these two results the writer's last recorded failure supplies the text.
    if (result == E_NOT_SUPPORTED || result == E_EREAD) return writer.LastFailure().text;
    // Other results, cancellation among them, refuse nothing; the caller decides from result
    // whether to announce success.
    return "";
}

void TCompressForm::CompressActionExecute() {
    std::int64_t total = 0;
    // The progress range is the sum of the song sizes, the same sizes CompressProgress advances
    // by.
    for (const TSongFile& song : songs_) total += song.Size;
    BusyDlg->SetMax(total);
    BusyDlg->SetPosition(0);
    // Reset for each run, since BusyDlgCancel only ever sets it.
    Cancelled = false;
    // No second run may start from inside this one: the action stays off (its
    // timer too) and the window disabled until the progress dialog has gone.
    EnableTimer->SetEnabled(false);
    CompressAction->SetEnabled(false);
    SetEnabled(false);
    BusyDlg->Show();
    // Stays -1 if Pack throws before the writer returns.
    std::int32_t result = -1;
    std::string refusal;
    try {
        refusal = Pack(result);
    } catch (...) {
        refusal = "The album archive could not be written.";
    }
    // The dialog is closed here whether or not GoOn has already closed it.
    BusyDlg->Close();
    SetEnabled(true);
    EnableTimer->SetEnabled(true);
    // Re-derived at once, so the actions are right before the next tick.
    EnableTimerTimer();
    ::SetForegroundWindow(Handle());
    // A refusal is shown as an error; success is announced only when the writer succeeded and the
    // user did not cancel, so a cancelled run ends silently.
    if (!refusal.empty())
        ShowError(Handle(), refusal);
    else if (result == E_SUCCESS && !Cancelled)
        platform::ShowMessageBox({Handle(), "Compression completed", "Songcrate", platform::MsgIcon::Information});
}

// Only raises the flag; the writer sees it at its next report through GoOn.
void TCompressForm::BusyDlgCancel() { Cancelled = true; }

// Close goes through OnCloseQuery, so Exit saves the settings too.
void TCompressForm::Exit1Click() { Close(); }

void TCompressForm::AboutActionExecute() {
    // Owned here and freed when the modal run returns.
    std::unique_ptr<TAboutForm> about(new TAboutForm(nullptr));
    about->SetAppName("Compressor");
    about->ShowModal();
}
