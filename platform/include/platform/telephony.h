// The telephony interface: line devices, their capabilities and address status, call forwarding,
// and the cellular extension's operator query. Records are variable-sized: the caller sets
// dwTotalSize, the call fills what fits and reports dwNeededSize, and texts of the variable part
// are found at offsets counted from the start of the record.
//
// Asynchronous requests (lineForward) return a positive request id at once, or a negative error;
// their outcome arrives later as a LINE_REPLY message through the application's callback. With
// LINEINITIALIZEEXOPTION_USEHIDDENWINDOW the callback runs on the thread that initialised the
// application, whenever that thread dispatches its messages.
#pragma once

#include "platform/types.h"

using HLINEAPP = DWORD;
using HLINE = DWORD;
using HCALL = DWORD;
using LPHLINEAPP = HLINEAPP*;
using LPHLINE = HLINE*;
using LPHCALL = HCALL*;

using LINECALLBACK = void (*)(DWORD device, DWORD message, DWORD_PTR callbackInstance, DWORD_PTR param1,
                              DWORD_PTR param2, DWORD_PTR param3);

// Error results.
#define LINEERR_ALLOCATED static_cast<LONG>(0x80000001)
#define LINEERR_BADDEVICEID static_cast<LONG>(0x80000002)
#define LINEERR_INCOMPATIBLEAPIVERSION static_cast<LONG>(0x8000000C)
#define LINEERR_INCOMPATIBLEEXTVERSION static_cast<LONG>(0x8000000D)
#define LINEERR_INVALADDRESSID static_cast<LONG>(0x80000011)
#define LINEERR_INVALAPPHANDLE static_cast<LONG>(0x80000014)
#define LINEERR_INVALAPPNAME static_cast<LONG>(0x80000015)
#define LINEERR_INVALCALLPRIVILEGE static_cast<LONG>(0x8000001A)
#define LINEERR_INVALLINEHANDLE static_cast<LONG>(0x8000002B)
#define LINEERR_INVALMEDIAMODE static_cast<LONG>(0x8000002F)
#define LINEERR_INVALPARAM static_cast<LONG>(0x80000032)
#define LINEERR_INVALPOINTER static_cast<LONG>(0x80000035)
#define LINEERR_NODEVICE static_cast<LONG>(0x80000042)
#define LINEERR_NODRIVER static_cast<LONG>(0x80000043)
#define LINEERR_NOMEM static_cast<LONG>(0x80000044)
#define LINEERR_OPERATIONFAILED static_cast<LONG>(0x80000048)
#define LINEERR_OPERATIONUNAVAIL static_cast<LONG>(0x80000049)
#define LINEERR_RESOURCEUNAVAIL static_cast<LONG>(0x8000004B)
#define LINEERR_STRUCTURETOOSMALL static_cast<LONG>(0x8000004D)
#define LINEERR_UNINITIALIZED static_cast<LONG>(0x80000050)

// Messages to the callback.
#define LINE_ADDRESSSTATE 0
#define LINE_CALLSTATE 2
#define LINE_LINEDEVSTATE 8
#define LINE_REPLY 12
#define LINE_CREATE 19

#define LINEADDRESSSTATE_FORWARD 0x00000080
#define LINEDEVSTATE_INSERVICE 0x00000100
#define LINEDEVSTATE_OUTOFSERVICE 0x00000200

// Call states of LINE_CALLSTATE (its first parameter). Calls carry no handle of their own on this
// device: the message's device is the line.
#define LINECALLSTATE_IDLE 0x00000001
#define LINECALLSTATE_OFFERING 0x00000002
#define LINECALLSTATE_CONNECTED 0x00000100
#define LINECALLSTATE_DISCONNECTED 0x00004000

#define LINEINITIALIZEEXOPTION_USEHIDDENWINDOW 0x00000001
#define LINEINITIALIZEEXOPTION_USEEVENT 0x00000002
#define LINEINITIALIZEEXOPTION_USECOMPLETIONPORT 0x00000003

#define LINECALLPRIVILEGE_NONE 0x00000001
#define LINECALLPRIVILEGE_MONITOR 0x00000002
#define LINECALLPRIVILEGE_OWNER 0x00000004

#define LINEMEDIAMODE_UNKNOWN 0x00000002
#define LINEMEDIAMODE_INTERACTIVEVOICE 0x00000004
#define LINEMEDIAMODE_AUTOMATEDVOICE 0x00000008
#define LINEMEDIAMODE_DATAMODEM 0x00000010

#define STRINGFORMAT_UNICODE 0x00000003

#define LINEFORWARDMODE_UNCOND 0x00000001
#define LINEFORWARDMODE_UNCONDINTERNAL 0x00000002
#define LINEFORWARDMODE_UNCONDEXTERNAL 0x00000004
#define LINEFORWARDMODE_UNCONDSPECIFIC 0x00000008
#define LINEFORWARDMODE_BUSY 0x00000010
#define LINEFORWARDMODE_BUSYINTERNAL 0x00000020
#define LINEFORWARDMODE_BUSYEXTERNAL 0x00000040
#define LINEFORWARDMODE_BUSYSPECIFIC 0x00000080
#define LINEFORWARDMODE_NOANSW 0x00000100
#define LINEFORWARDMODE_NOANSWINTERNAL 0x00000200
#define LINEFORWARDMODE_NOANSWEXTERNAL 0x00000400
#define LINEFORWARDMODE_NOANSWSPECIFIC 0x00000800
#define LINEFORWARDMODE_BUSYNA 0x00001000

// The cellular extension's operator record: which names are valid, and the operator's status.
#define LINEOPFORMAT_NONE 0x00000000
#define LINEOPFORMAT_ALPHASHORT 0x00000001
#define LINEOPFORMAT_ALPHALONG 0x00000002
#define LINEOPFORMAT_NUMERIC 0x00000004
#define LINEOPSTATUS_UNKNOWN 0x00000000
#define LINEOPSTATUS_AVAILABLE 0x00000001
#define LINEOPSTATUS_CURRENT 0x00000002
#define LINEOPSTATUS_FORBIDDEN 0x00000003
#define MAX_LENGTH_OPERATOR_LONG_NAME 32
#define MAX_LENGTH_OPERATOR_SHORT_NAME 16
#define MAX_LENGTH_OPERATOR_NUMERIC_NAME 16

// The event option's handle and the completion port's key are not used by this device, which
// offers the hidden-window option only; both stay 32-bit words so that the record keeps its
// documented 24 bytes.
struct LINEINITIALIZEEXPARAMS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwOptions;
    DWORD hEvent;
    DWORD dwCompletionKey;
};
using LPLINEINITIALIZEEXPARAMS = LINEINITIALIZEEXPARAMS*;

struct LINEEXTENSIONID {
    DWORD dwExtensionID0;
    DWORD dwExtensionID1;
    DWORD dwExtensionID2;
    DWORD dwExtensionID3;
};
using LPLINEEXTENSIONID = LINEEXTENSIONID*;

struct LINEDIALPARAMS {
    DWORD dwDialPause;
    DWORD dwDialSpeed;
    DWORD dwDigitDuration;
    DWORD dwWaitForDialtone;
};

struct PLATFORM_GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

// The line device's capabilities: 292 bytes of fixed part, then the variable part.
struct LINEDEVCAPS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwProviderInfoSize;
    DWORD dwProviderInfoOffset;
    DWORD dwSwitchInfoSize;
    DWORD dwSwitchInfoOffset;
    DWORD dwPermanentLineID;
    DWORD dwLineNameSize;
    DWORD dwLineNameOffset;
    DWORD dwStringFormat;
    DWORD dwAddressModes;
    DWORD dwNumAddresses;
    DWORD dwBearerModes;
    DWORD dwMaxRate;
    DWORD dwMediaModes;
    DWORD dwGenerateToneModes;
    DWORD dwGenerateToneMaxNumFreq;
    DWORD dwGenerateDigitModes;
    DWORD dwMonitorToneMaxNumFreq;
    DWORD dwMonitorToneMaxNumEntries;
    DWORD dwMonitorDigitModes;
    DWORD dwGatherDigitsMinTimeout;
    DWORD dwGatherDigitsMaxTimeout;
    DWORD dwMedCtlDigitMaxListSize;
    DWORD dwMedCtlMediaMaxListSize;
    DWORD dwMedCtlToneMaxListSize;
    DWORD dwMedCtlCallStateMaxListSize;
    DWORD dwDevCapFlags;
    DWORD dwMaxNumActiveCalls;
    DWORD dwAnswerMode;
    DWORD dwRingModes;
    DWORD dwLineStates;
    DWORD dwUUIAcceptSize;
    DWORD dwUUIAnswerSize;
    DWORD dwUUIMakeCallSize;
    DWORD dwUUIDropSize;
    DWORD dwUUISendUserUserInfoSize;
    DWORD dwUUICallInfoSize;
    LINEDIALPARAMS MinDialParams;
    LINEDIALPARAMS MaxDialParams;
    LINEDIALPARAMS DefaultDialParams;
    DWORD dwNumTerminals;
    DWORD dwTerminalCapsSize;
    DWORD dwTerminalCapsOffset;
    DWORD dwTerminalTextEntrySize;
    DWORD dwTerminalTextSize;
    DWORD dwTerminalTextOffset;
    DWORD dwDevSpecificSize;
    DWORD dwDevSpecificOffset;
    DWORD dwLineFeatures;
    DWORD dwSettableDevStatus;
    DWORD dwDeviceClassesSize;
    DWORD dwDeviceClassesOffset;
    PLATFORM_GUID PermanentLineGuid;
    DWORD dwAddressTypes;
    PLATFORM_GUID ProtocolGuid;
    DWORD dwAvailableTracking;
};
using LPLINEDEVCAPS = LINEDEVCAPS*;
static_assert(sizeof(LINEDEVCAPS) == 292);

// The status of one address of a line: 64 bytes of fixed part; the forwarding list (LINEFORWARD
// entries) and its texts lie in the variable part.
struct LINEADDRESSSTATUS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwNumInUse;
    DWORD dwNumActiveCalls;
    DWORD dwNumOnHoldCalls;
    DWORD dwNumOnHoldPendCalls;
    DWORD dwAddressFeatures;
    DWORD dwNumRingsNoAnswer;
    DWORD dwForwardNumEntries;
    DWORD dwForwardSize;
    DWORD dwForwardOffset;
    DWORD dwTerminalModesSize;
    DWORD dwTerminalModesOffset;
    DWORD dwDevSpecificSize;
    DWORD dwDevSpecificOffset;
};
using LPLINEADDRESSSTATUS = LINEADDRESSSTATUS*;
static_assert(sizeof(LINEADDRESSSTATUS) == 64);

// One forwarding instruction. Its address offsets count from the start of the record that holds
// it (the address status, or the forwarding list).
struct LINEFORWARD {
    DWORD dwForwardMode;
    DWORD dwCallerAddressSize;
    DWORD dwCallerAddressOffset;
    DWORD dwDestCountryCode;
    DWORD dwDestAddressSize;
    DWORD dwDestAddressOffset;
};
using LPLINEFORWARD = LINEFORWARD*;
static_assert(sizeof(LINEFORWARD) == 24);

struct LINEFORWARDLIST {
    DWORD dwTotalSize;
    DWORD dwNumEntries;
    LINEFORWARD ForwardList[1];
};
using LPLINEFORWARDLIST = LINEFORWARDLIST*;

// Call parameters are not used by any call this device offers; only null is accepted.
struct LINECALLPARAMS;
using LPLINECALLPARAMS = LINECALLPARAMS*;

// The cellular extension's operator record, 140 bytes.
struct LINEOPERATOR {
    DWORD dwIndex;
    DWORD dwValidFields;
    DWORD dwStatus;
    WCHAR lpszLongName[MAX_LENGTH_OPERATOR_LONG_NAME];
    WCHAR lpszShortName[MAX_LENGTH_OPERATOR_SHORT_NAME];
    WCHAR lpszNumName[MAX_LENGTH_OPERATOR_NUMERIC_NAME];
};
using LPLINEOPERATOR = LINEOPERATOR*;
static_assert(sizeof(LINEOPERATOR) == 140);

/// Registers an application with the telephony service and reports how many line devices there
/// are; the device's API version 0x00020000 is agreed when the caller asks for it or later.
PLATFORM_API LONG lineInitializeEx(LPHLINEAPP lineApp, HINSTANCE instance, LINECALLBACK callback,
                                   LPCWSTR friendlyAppName, LPDWORD deviceCount, LPDWORD apiVersion,
                                   LPLINEINITIALIZEEXPARAMS params);
/// Ends the application's use of telephony: its open lines are closed, pending replies dropped.
PLATFORM_API LONG lineShutdown(HLINEAPP lineApp);
/// Agrees an API version for a device within [apiLow, apiHigh].
PLATFORM_API LONG lineNegotiateAPIVersion(HLINEAPP lineApp, DWORD deviceId, DWORD apiLow, DWORD apiHigh,
                                          LPDWORD apiVersion, LPLINEEXTENSIONID extensionId);
/// Agrees an extension version; only the cellular line has the extension (version 0x00010000).
PLATFORM_API LONG lineNegotiateExtVersion(HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion, DWORD extLow,
                                          DWORD extHigh, LPDWORD extVersion);
/// A device's capabilities; the line name is a UTF-16 text with its terminator in the variable part.
PLATFORM_API LONG lineGetDevCaps(HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion, DWORD extVersion,
                                 LPLINEDEVCAPS devCaps);
/// Opens a line device for the application.
PLATFORM_API LONG lineOpen(HLINEAPP lineApp, DWORD deviceId, LPHLINE line, DWORD apiVersion, DWORD extVersion,
                           DWORD_PTR callbackInstance, DWORD privileges, DWORD mediaModes,
                           LPLINECALLPARAMS callParams);
PLATFORM_API LONG lineClose(HLINE line);
/// The address's status with the forwarding the network holds for it, as it stands now.
PLATFORM_API LONG lineGetAddressStatus(HLINE line, DWORD addressId, LPLINEADDRESSSTATUS addressStatus);
/// Asks the network to replace the forwarding with the list (or, with no list, to cancel all
/// forwarding). Returns a request id; the outcome follows as LINE_REPLY.
PLATFORM_API LONG lineForward(HLINE line, DWORD allAddresses, DWORD addressId,
                              const LINEFORWARDLIST* forwardList, DWORD ringsNoAnswer, LPHCALL consultCall,
                              const LINECALLPARAMS* callParams);
/// The cellular extension: the operator the line is registered with. Fails with
/// LINEERR_OPERATIONUNAVAIL or LINEERR_RESOURCEUNAVAIL when the network cannot be asked, and with
/// another error when the radio is off.
PLATFORM_API LONG lineGetCurrentOperator(HLINE line, LPLINEOPERATOR lineOperator);
