// The resident program's settings and the status it publishes, both mirrored in the main key
// HKEY_CURRENT_USER\Software\Norv\NorvPlus.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

// Text values of the main key are read into buffers of this many UTF-16 units.
#define TEXT_BUFFER_UNITS 256

struct AppSettings {
    // The sixteen on/off options, in the character order of the stored "Settings" text.
    bool showAlarm = false;
    bool showGprs = false;
    bool showForward = false;
    bool shortcutDivertProfile = false;
    bool shortcutPhoneProfile = false;
    bool showBattery = false;
    bool showMemory = false;
    bool shortcutExplorer = false;
    bool shortcutCardExchange = false;
    bool vibrateOnAnswer = false;
    bool shortcutCalculator = false;
    bool saveSmsSender = false;
    bool messengerAfterCall = false;
    bool divertProfilesEnabled = false;
    bool showMessenger = false;
    bool messengerOnGprs = false;

    bool largeIcons = true;
    bool showDate = false;
    std::int32_t phoneProfile = 0;
    // The line monitor, the divert worker and the phone window hook change these two from their own
    // threads while the user-interface thread reads and saves them.
    std::atomic<std::int32_t> divertProfile{-1};
    std::atomic<bool> divertInProgress{false};
};

struct StatusRecord {
    // Set by the phone window hook on the phone application's thread.
    std::atomic<bool> divertActive{false};
    bool alarmSet = false;
    bool gprsConnected = false;
    bool charging = false;
    std::int32_t batteryPercent = 100;
    std::int32_t memoryFreePercent = 100;
    std::int32_t freeBytes = 134217728;
    // Written by the line refresh worker, read when the status is published. The device runs one
    // thread at a time, so a publication never sees half a name.
    WCHAR operatorName[TEXT_BUFFER_UNITS] = {};
};

extern AppSettings appSettings;
extern StatusRecord statusRecord;

// Reads AppSettings from the main key; fields whose value is missing or unreadable keep their
// defaults. Called once at start-up.
void loadSettings();
// Writes the six settings values, creating the key path, and asks the Today screen to repaint.
void saveSettings();
// Writes the five status values, updates the tray indicators and asks the Today screen to repaint.
void publishStatus();
// Invalidates the whole Today screen window, if there is one, so that it repaints its items.
void repaintTodayScreen();
