// The extractor window: load an album archive, tick songs, extract them into a
// folder. Stand-alone (RunExtractorApp) or embedded in the file manager's quick
// viewer, where it shows only the album's information and song list.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/msgthief.h"
#include "controls/setcacmp.h"
#include "engine/reader.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "vcl/actions.h"
#include "vcl/busydlg.h"
#include "vcl/buttons.h"
#include "vcl/listview.h"
#include "vcl/menus.h"

class TExtractForm : public vcl::Form {
public:
    // parent: the window to live in as a child (the quick viewer's); null for a
    // top-level window.
    explicit TExtractForm(vcl::Component* owner, HWND parent = nullptr);
    ~TExtractForm() override;

    // Reads the archive named in ArchiveEdit into the labels and the list; false
    // (list and labels unchanged) when it is no album archive or cannot be opened,
    // the reasons shown in message boxes when ShowError says so.
    bool LoadArchive(bool ShowError);
    // Only the album's information and songs: no frame, menu, edits, buttons,
    // actions or check boxes; keys pressed go to HostWindow as well. One way.
    void SetEmbedded(bool Value);
    bool Embedded() const { return !KeyHooks.empty(); }
    void SetHostWindow(HWND wnd) { HostWindow = wnd; }
    // Whether the user (or Select all, none, invert) ticked the song a row shows.
    bool Ticked(int row) const { return ticked_.at(SongAt(row)) != 0; }

    bool Cancelled = false;
    HWND HostWindow = nullptr;
    std::vector<std::unique_ptr<TSBMsgThief>> KeyHooks;

    vcl::Panel* SrcPanel = nullptr;
    TSBSettingsCaptionOpenFileEdit* ArchiveEdit = nullptr;
    vcl::BitBtn* LoadBtn = nullptr;
    vcl::Panel* MainPanel = nullptr;
    vcl::Panel* Panel2 = nullptr;
    vcl::GroupBox* GroupBox1 = nullptr;
    vcl::Label* Label7 = nullptr;
    vcl::Label* ArtistLabel = nullptr;
    vcl::Label* Album = nullptr;
    vcl::Label* AlbumLabel = nullptr;
    vcl::Label* Label2 = nullptr;
    vcl::Label* WrapperLabel = nullptr;
    vcl::Label* Label3 = nullptr;
    vcl::Label* WrapperIDLabel = nullptr;
    vcl::Label* Label1 = nullptr;
    vcl::Panel* Panel3 = nullptr;
    vcl::Panel* Panel4 = nullptr;
    vcl::ListView* SongsLV = nullptr;
    vcl::Panel* DestPanel = nullptr;
    TSBSettingsCaptionPathEdit* DestEdit = nullptr;
    vcl::BitBtn* ExtractBtn = nullptr;
    vcl::Label* HintLabel = nullptr;
    vcl::BusyDialog* BusyDlg = nullptr;
    vcl::ActionList* ActionList1 = nullptr;
    vcl::Action* LoadAction = nullptr;
    vcl::Action* ExtractAction = nullptr;
    vcl::Action* SelectAllAction = nullptr;
    vcl::Action* SelectNoneAction = nullptr;
    vcl::Action* InvertSelectionAction = nullptr;
    vcl::Action* ReloadAction = nullptr;
    vcl::Action* AboutAction = nullptr;
    vcl::Timer* EnableTimer = nullptr;
    TSBSettings* Settings = nullptr;
    TSBSettingString* ArchiveSetting = nullptr;
    TSBSettingString* DestSetting = nullptr;
    vcl::PopupMenu* PopupMenu1 = nullptr;
    vcl::MainMenu* MainMenu1 = nullptr;
    vcl::MenuItem* ExitItem = nullptr;

protected:
    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

private:
    void BuildMenus(vcl::FormLoader& load);
    void FormCloseQuery(bool& CanClose);
    void FormDestroy();
    void EnableTimerTimer();
    // What is missing before Extract can run, empty when nothing is.
    std::string WhatExtractNeeds();
    void LoadActionExecute();
    void ExtractActionExecute();
    void SelectAllActionExecute();
    void SelectNoneActionExecute();
    void InvertSelectionActionExecute();
    void ReloadActionExecute();
    void BusyDlgCancel();
    void AboutActionExecute();

    void FillSongList(const tunesheaf::TTunesheafExtractor& Reader);
    // The song a row shows: rows may be sorted, the songs stay in the album's order.
    std::size_t SongAt(int row) const { return static_cast<std::size_t>(order_.at(static_cast<std::size_t>(row))); }
    std::string RowText(int row, int column) const;
    void SortRows(int column, bool descending);
    // An album dragged from Explorer or the file manager, loaded as if typed and loaded.
    void DropAlbum(const std::vector<std::string>& files);
    void SetTicks(const std::function<bool(bool)>& tick);  // every row's new tick from its old one
    // The file a song is extracted to, inside the destination folder.
    std::string SongFileName(std::size_t song) const;
    // The ticked songs, in the album's order.
    std::vector<std::size_t> TickedSongs() const;
    bool AnyTicked() const;
    std::int64_t TickedSongsSize() const;
    std::string DestFolder();
    bool CheckFreeSpace();
    bool ConfirmOverwrite();
    // Whether reader, opened on the file named in ArchiveEdit, holds exactly the
    // song table the rows were filled from.
    bool ListsSongsOf(tunesheaf::TTunesheafExtractor& reader);
    // After the archive changed under the rows: lists it again, or, when it no
    // longer reads as an album archive, lists nothing; says which.
    void ReloadChanged();
    void ClearAlbum();
    void SetControlsEnabled(bool on);
    // Whether the run got through every ticked song; the songs it could not write
    // at all go to skipped, each with the reason.
    bool ExtractTickedSongs(tunesheaf::TTunesheafExtractor& Reader, const std::string& DestFolder,
                            std::vector<std::string>& skipped);
    bool ExtractProgress(const std::string& Name, int Size);
    void ForwardKeyMessage(const TSBMessage& Msg);
    void ShowError(const std::string& text);

    // The file whose songs the list shows, its songs and their ticks.
    std::string loaded_name_;
    std::vector<tunesheaf::TSong> songs_;
    std::vector<char> ticked_;
    std::vector<int> order_;  // the songs the rows show, top to bottom
    // Song names and album texts stay in the archive's code page; they become this
    // process's text here, as the packer's exports convert them for the host.
    platform::TextConverter names_;
};
