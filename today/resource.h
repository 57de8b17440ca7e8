// Resource numbers of the Today item, shared by its code and its resource script.
#ifndef PALKTODAY_RESOURCE_H
#define PALKTODAY_RESOURCE_H

// The default shortcuts' link names in Traditional Chinese.
#define IDS_FILE_EXPLORER_LINK 1
#define IDS_CALCULATOR_LINK 2

// The options dialog, which closes itself as it opens.
#define IDD_TODAY_OPTIONS 500

// The strip's own pictures.
#define IDI_DIVERT_ACTIVE 102
#define IDI_ALARM_SET 103
#define IDI_CHARGING 124
#define IDI_ITEM 126
#define IDI_BATTERY_SYMBOL 127
#define IDI_MEMORY_SYMBOL 128
#define IDI_ALARM_NOT_SET 129
#define IDI_SCROLL_UP 131
#define IDI_SCROLL_DOWN 132
#define IDI_ROTATION 134
#define IDI_PHONE 144
#define IDI_DIVERT_PROFILE 146
#define IDI_DIVERT_GIVEN_UP 148

// The shortcut row's pictures.
#define IDI_CARD_EXCHANGE 115
#define IDI_DEFAULT_PROGRAM 133
#define IDI_BEAM 138
#define IDI_CONNECTIONS 139
#define IDI_REGIONAL 140
#define IDI_REMOVE_PROGRAMS 141
#define IDI_SCREEN 142
#define IDI_TODAY 143
#define IDI_BUTTON_LOCK 145
#define IDI_SHELL_FOLDER 147

// The gauges and the digit glyphs.
#define IDB_GAUGE_FRAME 111
#define IDB_GAUGE_HIGH 112
#define IDB_GAUGE_MIDDLE 113
#define IDB_GAUGE_LOW 114
#define IDB_DIGITS 123

#endif
