// The compressor application's window: song files collected in a list, album and
// wrapper fields, the archive's name, and the packing run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/enhdlgs.h"
#include "controls/setcacmp.h"
#include "platform/codepage.h"
#include "vcl/actions.h"
#include "vcl/busydlg.h"
#include "vcl/buttons.h"
#include "vcl/listview.h"
#include "vcl/menus.h"

class TCompressForm : public vcl::Form {
public:
    explicit TCompressForm(vcl::Component* owner);

    vcl::Label* Label1 = nullptr;
    vcl::ListView* SongsLV = nullptr;
    vcl::GroupBox* GroupBox1 = nullptr;
    TSBSettingsCaptionEdit* ArtistEdit = nullptr;
    TSBSettingsCaptionEdit* AlbumEdit = nullptr;
    TSBSettingsCaptionEdit* WrapperEdit = nullptr;
    TSBSettingsCaptionSpinEdit* WrapperIDEdit = nullptr;
    TSBSettingsCaptionSaveFileEdit* ArchiveEdit = nullptr;
    vcl::BitBtn* CompressBtn = nullptr;
    vcl::Label* HintLabel = nullptr;
    TSBOpenDialog OpenDlg;
    vcl::BusyDialog* BusyDlg = nullptr;
    vcl::Timer* EnableTimer = nullptr;
    vcl::ActionList* ActionList1 = nullptr;
    vcl::Action* CompressAction = nullptr;
    vcl::Action* AddAction = nullptr;
    vcl::Action* RemoveAction = nullptr;
    vcl::Action* SelectAllAction = nullptr;
    vcl::Action* SelectNoneAction = nullptr;
    vcl::Action* InvertSelectionAction = nullptr;
    vcl::Action* MoveUpAction = nullptr;
    vcl::Action* MoveDownAction = nullptr;
    vcl::Action* SortByNameAction = nullptr;
    vcl::Action* AboutAction = nullptr;
    TSBSettings* Settings = nullptr;
    TSBSettingString* ArchiveSetting = nullptr;
    TSBSettingString* DirectorySetting = nullptr;
    TSBSettingString* WrapperSetting = nullptr;
    TSBSettingString* ArtistSetting = nullptr;
    TSBSettingString* AlbumSetting = nullptr;
    TSBSettingInteger* WrapperIDSetting = nullptr;
    TSBSettings* MSSettings = nullptr;
    vcl::MainMenu* MainMenu1 = nullptr;
    vcl::PopupMenu* PopupMenu1 = nullptr;

    // Set by the progress dialog's Cancel button during a run.
    bool Cancelled = false;

    // A song file to pack: one row of the list, in this order.
    struct TSongFile {
        std::string Name;
        std::int32_t Size;  // -1 for a missing file
    };
    const std::vector<TSongFile>& Songs() const { return songs_; }
    // Appends one row per file.
    void AddSongFiles(const std::vector<std::string>& files);
    // Files the user chose (the open dialog) or dropped on the list: they are
    // added, and their folder is where the open dialog starts next time.
    void AddChosenFiles(const std::vector<std::string>& files);
    // The packing run's progress: one report of the writer.
    bool CompressProgress(const std::string& name, int size);
    bool BetweenKeptBlocks();

    void FormCreate();
    bool FormCloseQuery();
    void EnableTimerTimer();
    void CompressActionExecute();
    void AddActionExecute();
    void RemoveActionExecute();
    void SelectAllActionExecute();
    void SelectNoneActionExecute();
    void InvertSelectionActionExecute();
    void MoveUpActionExecute();
    void MoveDownActionExecute();
    void SortByNameActionExecute();
    void BusyDlgCancel();
    void Exit1Click();
    void AboutActionExecute();

private:
    void DescribeMenus(vcl::FormLoader& load);
    // What is missing before Compress can run, empty when nothing is.
    std::string WhatCompressNeeds();
    // Runs the writer; the text of why it refused, empty when it did not.
    std::string Pack(std::int32_t& result);
    // False once the user cancelled; the progress dialog is gone by then.
    bool GoOn();
    std::string RowText(int row, int column) const;
    // The songs in a new order (order[i]: the row that showed at i), the album's
    // order too; by hand (moved, dragged), no column's sort arrow stays.
    void ReorderSongs(const std::vector<int>& order, bool byHand);
    void SortSongs(int column, bool descending);
    // Selected rows one place up (-1) or down (+1), each past the unselected row beside it.
    void MoveSelected(int step);
    void DropSelected(int before);
    void DropFiles(const std::vector<std::string>& files);

    std::vector<TSongFile> songs_;

    // Song names and album texts go into the archive's code page here, and its
    // reports come back from it, as the packer's exports convert them.
    platform::TextConverter names_;
};
