// Settings that device programs keep in the registry and that the console sets as a user would
// through those programs: the clock's alarms and the messenger's saved sign-in.
//
// Clock alarms. The clock keeps each of its three alarms under
// HKEY_LOCAL_MACHINE\Software\Microsoft\Clock\N (N 0 to 2); the REG_DWORD "AlarmFlags" is 1 while
// the alarm is on and 0 while it is off. A fresh image has the three keys with the alarms off.
// The alarm times and repeat days are not modelled: nothing rings.
//
// Messenger credentials. While the user has had the messenger remember the sign-in,
// HKEY_CURRENT_USER\Software\Microsoft\MessengerService holds the value
// "PasswordMSN Messenger Service". The simulation never holds a secret there: the data is a fixed
// opaque marker (REG_BINARY), and programs may only test whether the value is present.
#pragma once

#include "platform/types.h"

namespace platform::hardware {

inline constexpr int kClockAlarmCount = 3;

/// Turns clock alarm index (0 to 2) on or off, creating its key when missing. Returns
/// ERROR_SUCCESS or the registry's error (ERROR_INVALID_PARAMETER for an index out of range).
PLATFORM_API LONG setClockAlarm(int index, bool on);

/// Writes or removes the messenger's saved credentials; removing absent ones succeeds.
PLATFORM_API LONG setMessengerCredentials(bool saved);

} // namespace platform::hardware
