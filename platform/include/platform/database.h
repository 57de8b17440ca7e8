// The object store's databases: named databases of records, each record a list of typed
// properties. Kept in a store file of the device image beside the registry, so that a record
// written is there after a crash of the handset and at the next boot.
#pragma once

#include "platform/types.h"

using CEOID = DWORD;
using PCEOID = CEOID*;
using CEPROPID = DWORD;
using PCEPROPID = CEPROPID*;
using LPWORD = WORD*;

/// A property's type is its tag's low word.
#define TypeFromPropID(propid) LOWORD(propid)
#define CEVT_I2 2
#define CEVT_I4 3
#define CEVT_UI2 18
#define CEVT_UI4 19
#define CEVT_LPWSTR 31
#define CEVT_BLOB 65

struct CEBLOB {
    DWORD dwCount;
    LPBYTE lpb;
};

union CEVALUNION {
    SHORT iVal;
    USHORT uiVal;
    LONG lVal;
    ULONG ulVal;
    LPWSTR lpwstr;
    CEBLOB blob;
};

/// One property of a record: its tag (identifier in the high word, type in the low word), the
/// length field, the flags and the value.
struct CEPROPVAL {
    CEPROPID propid;
    WORD wLenData;
    WORD wFlags;
    CEVALUNION val;
};
using PCEPROPVAL = CEPROPVAL*;

/// Set in wFlags by a read for a property the record does not hold.
#define CEDB_PROPNOTFOUND 0x0100
/// Set in wFlags of a write to delete the property.
#define CEDB_PROPDELETE 0x0200

/// CeReadRecordProps: the buffer may be (re)allocated with LocalAlloc; the caller frees it.
#define CEDB_ALLOWREALLOC 0x00000001

/// Seek types of CeSeekDatabase.
#define CEDB_SEEK_CEOID 0x00000001
#define CEDB_SEEK_BEGINNING 0x00000002
#define CEDB_SEEK_END 0x00000004
#define CEDB_SEEK_CURRENT 0x00000008

/// CeOpenDatabase: move the current record forward after each read.
#define CEDB_AUTOINCREMENT 0x00000001

struct SORTORDERSPEC {
    CEPROPID propid;
    DWORD dwFlags;
};

/// Makes a database of that name; its object id, or 0 with ERROR_DUP_NAME when one exists.
PLATFORM_API CEOID CeCreateDatabase(LPWSTR name, DWORD type, WORD sortOrders, SORTORDERSPEC* orders);
/// Opens a database by object id, or by name when *oid is 0 (and then sets *oid). The records are
/// ordered by the property `sortProperty` (0: in the order they were written). INVALID_HANDLE_VALUE
/// with ERROR_FILE_NOT_FOUND when there is no such database. Closed with CloseHandle.
PLATFORM_API HANDLE CeOpenDatabase(PCEOID oid, LPWSTR name, CEPROPID sortProperty, DWORD flags,
                                   HWND notifyWindow);
/// Writes properties into a record: a new record when recordOid is 0. Returns the record's id, or 0
/// with the error (ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER for an unknown type).
PLATFORM_API CEOID CeWriteRecordProps(HANDLE database, CEOID recordOid, WORD count, CEPROPVAL* values);
/// Moves the current record (beginning or end plus an offset, the current one plus an offset, or
/// a record id) and returns its id; 0 when there is no record there. *index gets its position.
PLATFORM_API CEOID CeSeekDatabase(HANDLE database, DWORD seekType, DWORD value, LPDWORD index);
/// Reads the current record: the properties listed (all of them when ids is null) into *buffer, a
/// CEPROPVAL array followed by their data. With CEDB_ALLOWREALLOC the buffer is made or grown by
/// LocalAlloc; without it a buffer too small fails with ERROR_INSUFFICIENT_BUFFER and *size says
/// what is needed. Returns the record's id (and moves on when the database auto-increments), 0 when
/// there is no current record.
PLATFORM_API CEOID CeReadRecordProps(HANDLE database, DWORD flags, LPWORD count, CEPROPID* ids,
                                     LPBYTE* buffer, LPDWORD size);
/// Deletes a record; FALSE when there is no such record.
PLATFORM_API BOOL CeDeleteRecord(HANDLE database, CEOID recordOid);
