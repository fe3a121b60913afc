// Records, constants and calling convention of the file manager's packer plug-in
// interface, written from its published layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/results.h"

// The interface's calling convention: stdcall on Windows.
#ifdef _WIN32
#define WCX_CALL __stdcall
#else
#define WCX_CALL
#endif
#ifdef _WIN32
#define WCX_EXPORT extern "C" __declspec(dllexport)
#else
#define WCX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// ProcessFile operations.
enum : int { PK_SKIP = 0, PK_TEST = 1, PK_EXTRACT = 2 };

// Capability flags.
enum : int {
    PK_CAPS_NEW = 1,
    PK_CAPS_MODIFY = 2,
    PK_CAPS_MULTIPLE = 4,
    PK_CAPS_DELETE = 8,
    PK_CAPS_OPTIONS = 16,
    PK_CAPS_MEMPACK = 32,
    PK_CAPS_BY_CONTENT = 64,
    PK_CAPS_SEARCHTEXT = 128,
    PK_CAPS_HIDE = 256,
};

// PackFiles flags.
enum : int { PK_PACK_MOVE_FILES = 1, PK_PACK_SAVE_PATHS = 2 };

// Tells the host which operations may run in a background thread.
enum : int { BACKGROUND_UNPACK = 1, BACKGROUND_PACK = 2, BACKGROUND_MEMPACK = 4 };

// The interface's wide characters are UTF-16 on every system, the Linux hosts' too.
#ifdef _WIN32
using WcxChar = wchar_t;
#else
using WcxChar = char16_t;
#endif

constexpr int kWcxNameSize = 260;
constexpr int kWcxExNameSize = 1024;

struct tHeaderData {
    char ArcName[kWcxNameSize];
    char FileName[kWcxNameSize];
    std::int32_t Flags;
    std::int32_t PackSize;
    std::int32_t UnpSize;
    std::int32_t HostOS;
    std::int32_t FileCRC;
    std::int32_t FileTime;
    std::int32_t UnpVer;
    std::int32_t Method;
    std::int32_t FileAttr;
    char* CmtBuf;
    std::int32_t CmtBufSize;
    std::int32_t CmtSize;
    std::int32_t CmtState;
};

struct tOpenArchiveData {
    char* ArcName;
    std::int32_t OpenMode;
    std::int32_t OpenResult;
    char* CmtBuf;
    std::int32_t CmtBufSize;
    std::int32_t CmtSize;
    std::int32_t CmtState;
};

struct tOpenArchiveDataW {
    WcxChar* ArcName;
    std::int32_t OpenMode;
    std::int32_t OpenResult;
    WcxChar* CmtBuf;
    std::int32_t CmtBufSize;
    std::int32_t CmtSize;
    std::int32_t CmtState;
};

// The extended records: longer names and 64-bit sizes. The same layout with
// 8-bit or wide names.
template <typename Char>
struct tHeaderDataExOf {
    Char ArcName[kWcxExNameSize];
    Char FileName[kWcxExNameSize];
    std::int32_t Flags;
    std::uint32_t PackSize;
    std::uint32_t PackSizeHigh;
    std::uint32_t UnpSize;
    std::uint32_t UnpSizeHigh;
    std::int32_t HostOS;
    std::int32_t FileCRC;
    std::int32_t FileTime;
    std::int32_t UnpVer;
    std::int32_t Method;
    std::int32_t FileAttr;
    char* CmtBuf;
    std::int32_t CmtBufSize;
    std::int32_t CmtSize;
    std::int32_t CmtState;
    char Reserved[1024];
};
using tHeaderDataEx = tHeaderDataExOf<char>;
using tHeaderDataExW = tHeaderDataExOf<WcxChar>;

// What PackSetDefaultParams hands over once, after loading.
struct PackDefaultParamStruct {
    std::int32_t size;
    std::uint32_t PluginInterfaceVersionLow;
    std::uint32_t PluginInterfaceVersionHi;
    char DefaultIniName[kWcxNameSize];
};

using tChangeVolProc = int(WCX_CALL*)(char* ArcName, int Mode);
// A text and a byte count for the host's progress display; a 0 result asks to cancel.
using tProcessDataProc = int(WCX_CALL*)(char* FileName, int Size);
using tProcessDataProcW = int(WCX_CALL*)(WcxChar* FileName, int Size);
using tChangeVolProcW = int(WCX_CALL*)(WcxChar* ArcName, int Mode);

// Every host agrees on the offsets up to FileAttr. After it, 64-bit hosts differ
// (packed against naturally aligned records), so 64-bit builds hand over only the
// common prefix.
constexpr std::size_t kHeaderCommonSize = offsetof(tHeaderData, FileAttr) + sizeof(std::int32_t);
constexpr std::size_t kHeaderExCommonSize = offsetof(tHeaderDataEx, FileAttr) + sizeof(std::int32_t);
constexpr std::size_t kHeaderExWCommonSize = offsetof(tHeaderDataExW, FileAttr) + sizeof(std::int32_t);

static_assert(offsetof(tHeaderData, FileName) == 260);
static_assert(offsetof(tHeaderData, Flags) == 520);
static_assert(offsetof(tHeaderData, PackSize) == 524);
static_assert(offsetof(tHeaderData, UnpSize) == 528);
static_assert(offsetof(tHeaderData, HostOS) == 532);
static_assert(offsetof(tHeaderData, FileCRC) == 536);
static_assert(offsetof(tHeaderData, FileTime) == 540);
static_assert(offsetof(tHeaderData, UnpVer) == 544);
static_assert(offsetof(tHeaderData, Method) == 548);
static_assert(offsetof(tHeaderData, FileAttr) == 552);
static_assert(kHeaderCommonSize == 556);
static_assert(sizeof(WcxChar) == 2);
static_assert(offsetof(tHeaderDataEx, Flags) == 2048);
static_assert(offsetof(tHeaderDataEx, FileTime) == 2076);
static_assert(kHeaderExCommonSize == 2092);
static_assert(offsetof(tHeaderDataExW, Flags) == 4096);
static_assert(kHeaderExWCommonSize == 4140);
static_assert(offsetof(tOpenArchiveDataW, OpenResult) == sizeof(void*) + 4);
static_assert(offsetof(PackDefaultParamStruct, DefaultIniName) == 12);
static_assert(offsetof(tOpenArchiveData, OpenMode) == sizeof(char*));
static_assert(offsetof(tOpenArchiveData, OpenResult) == sizeof(char*) + 4);
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(tHeaderData) == 572);
static_assert(offsetof(tHeaderData, CmtBuf) == 556);
static_assert(sizeof(tOpenArchiveData) == 28);
static_assert(sizeof(tHeaderDataEx) == 3132);
static_assert(sizeof(tHeaderDataExW) == 5180);
#endif
