// Resource numbers of the resident program, shared by its code and its resource script.
#ifndef NORVPLUS_RESOURCE_H
#define NORVPLUS_RESOURCE_H

// The first of eight consecutive strings each: the default phone profile names, the default divert
// profile names; and of seven: the ring scripts and the ring type names, by ring type.
#define IDS_PHONE_PROFILE_NAME 40004
#define IDS_DIVERT_PROFILE_NAME 40012
#define IDS_RING_SCRIPT 40021
#define IDS_RING_TYPE_NAME 40028
#define IDS_DIVERT_FAILED 40035
// The default shortcuts' link names in Traditional Chinese.
#define IDS_FILE_EXPLORER_LINK 2
#define IDS_CALCULATOR_LINK 3

// Icons: the program's own, the tray indicators' pictures and the main icon's animation.
#define IDI_NORVPLUS 101
#define IDI_ALARM 104
#define IDI_FORWARD 105
#define IDI_DIVERT_PROFILE 106
#define IDI_PHONE_PROFILE 107
#define IDI_GPRS 108
#define IDI_BATTERY_CHARGING 111
#define IDI_BATTERY_FULL 112
#define IDI_BATTERY_THREE_BARS 113
#define IDI_BATTERY_TWO_BARS 114
#define IDI_BATTERY_ONE_BAR 115
#define IDI_BATTERY_EMPTY 116
#define IDI_MEMORY_FULL 117
#define IDI_MEMORY_TWO_BARS 118
#define IDI_MEMORY_ONE_BAR 119
#define IDI_MEMORY_EMPTY 120
#define IDI_MEMORY_THREE_BARS 122
#define IDI_BUSINESS_CARD 124
#define IDI_AERIAL_STEP_1 130
#define IDI_AERIAL_STEP_2 131
#define IDI_AERIAL_STEP_3 132
#define IDI_AERIAL_STEP_4 133
#define IDI_OPTIONS 134
// The state images of the phone profile list: an empty circle, and a filled one for the chosen row.
#define IDI_PROFILE_UNCHOSEN 138
#define IDI_PROFILE_CHOSEN 139

// The phone profile editor and the phone profile list, and their controls.
#define IDD_PHONE_PROFILE_EDITOR 126
#define IDD_PHONE_PROFILE_LIST 137
#define IDC_PROFILE_TITLE 1050
#define IDC_PROFILE_LIST 1051
#define IDC_PROFILE_EDIT 1052
#define IDC_PROFILE_HINT 1059
#define IDC_EDITOR_TITLE 1054
#define IDC_SYSTEM_VOLUME_LABEL 1055
#define IDC_RINGER_VOLUME_LABEL 1056
#define IDC_SYSTEM_VOLUME_LOUD 1057
#define IDC_RINGER_VOLUME_LOUD 1058
#define IDC_SYSTEM_VOLUME 1014
#define IDC_RINGER_VOLUME 1015
#define IDC_RING_TYPE 1064
#define IDC_RING_TONE 1016
#define IDC_RING_TONE_PLAY 1017
#define IDC_VIBRATE_ONLY 1010
#define IDC_RING_TONE_FILES 1023

// The divert profile list and editor, their controls, and the number fields' tap-and-hold menu.
#define IDD_DIVERT_EDITOR 128
#define IDD_DIVERT_LIST 140
#define IDM_NUMBER_EDIT 154
#define IDC_DIVERT_TITLE 1050
#define IDC_DIVERT_LIST 1051
#define IDC_DIVERT_EDIT 1052
#define IDC_DIVERT_HINT 1059
#define IDC_DIVERT_CANCEL_ALL 1070
#define IDC_DIVERT_EDITOR_TITLE 1054
#define IDC_FORWARD_ALL 1065
#define IDC_FORWARD_UNAVAILABLE 1066
#define IDC_FORWARD_NO_ANSWER 1067
#define IDC_FORWARD_BUSY 1068
#define IDC_ALL_CALLS_NUMBER 1021
#define IDC_UNAVAILABLE_NUMBER 1022
#define IDC_NO_ANSWER_NUMBER 1023
#define IDC_BUSY_NUMBER 1024
#define IDM_NUMBER_COPY 40013
#define IDM_NUMBER_CUT 40014
#define IDM_NUMBER_PASTE 40015
// The program's popup menus: popup 0 the task menu, popup 1 the business card menu.
#define IDR_POPUP_MENUS 125
#define TASK_POPUP_INDEX 0
#define CARD_POPUP_INDEX 1
// The business card menu's commands and the add sender dialog with its two name boxes.
#define IDM_CARD_INFRARED 40008
#define IDM_CARD_BLUETOOTH 40009
#define IDD_ADD_SENDER 129
#define IDC_SENDER_FIRST_NAME 1034
#define IDC_SENDER_LAST_NAME 1035

// The quick menu's tap-and-hold task menu's commands.
#define IDM_TASK_CLOSE 40004
#define IDM_TASK_CLOSE_ALL 40005
#define IDM_TASK_ACTIVATE 40006
#define IDM_TASK_REFRESH 40007

// Bitmaps.
#define IDB_QUICK_MENU_BACKGROUND 109

#endif
