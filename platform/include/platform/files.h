// Files of the device's file system.
//
// Device paths are absolute, use backslashes ("\Windows\norvplus.exe"), resolve without regard to
// case and never reach above the root of the device image.
#pragma once

#include "platform/errors.h"
#include "platform/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002

// Dispositions are alternatives, not bits to combine: CREATE_NEW fails when the file exists,
// CREATE_ALWAYS empties it, and OPEN_EXISTING and TRUNCATE_EXISTING fail when it is missing.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
// Has every bit set, so compare with it before testing a flag; otherwise a missing path looks like
// a directory.
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

// The size is split in two: 5 GiB gives nFileSizeHigh 1 and nFileSizeLow 0x40000000.
struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    // Holds the bare name, so join it to the searched folder before passing it to another call.
    WCHAR cFileName[MAX_PATH];
};
using LPWIN32_FIND_DATA = WIN32_FIND_DATA*;

// Failure is INVALID_HANDLE_VALUE, not null, so a null test misses it.
PLATFORM_API HANDLE CreateFile(LPCWSTR fileName, DWORD access, DWORD shareMode,
                               LPSECURITY_ATTRIBUTES attributes, DWORD creationDisposition,
                               DWORD flagsAndAttributes, HANDLE templateFile);
// At the end of the file this succeeds with *bytesRead 0, so a read loop must test the count too.
PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                           LPVOID overlapped);
PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                            LPVOID overlapped);
PLATFORM_API DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
PLATFORM_API DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD moveMethod);
// Cuts or extends the file at the current position, so SetFilePointer comes first.
PLATFORM_API BOOL SetEndOfFile(HANDLE file);
PLATFORM_API BOOL FlushFileBuffers(HANDLE file);
PLATFORM_API DWORD GetFileAttributes(LPCWSTR fileName);
PLATFORM_API BOOL SetFileAttributes(LPCWSTR fileName, DWORD attributes);
/// Finds the entries of a folder matching a pattern with * and ? in its last component.
PLATFORM_API HANDLE FindFirstFile(LPCWSTR pattern, LPWIN32_FIND_DATA findData);
// FindFirstFile has already delivered the first entry, so use that one before calling this; FALSE
// ends the loop.
PLATFORM_API BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA findData);
PLATFORM_API BOOL FindClose(HANDLE find);
PLATFORM_API BOOL DeleteFile(LPCWSTR fileName);
PLATFORM_API BOOL CopyFile(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
PLATFORM_API BOOL MoveFile(LPCWSTR existingFileName, LPCWSTR newFileName);
PLATFORM_API BOOL CreateDirectory(LPCWSTR pathName, LPSECURITY_ATTRIBUTES attributes);
// Fails unless the folder is empty, so its entries must be deleted first.
PLATFORM_API BOOL RemoveDirectory(LPCWSTR pathName);
/// Free and total space of the store that holds the folder.
PLATFORM_API BOOL GetDiskFreeSpaceEx(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                                     PULARGE_INTEGER totalNumberOfBytes,
                                     PULARGE_INTEGER totalNumberOfFreeBytes);
