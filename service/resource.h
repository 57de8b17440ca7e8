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
// The default shortcuts' link names in Traditional Chinese, and the games folder's name there.
#define IDS_GAMES_FOLDER 1
#define IDS_FILE_EXPLORER_LINK 2
#define IDS_CALCULATOR_LINK 3
// The text of the Options dialog's About page.
#define IDS_ABOUT 40020

// Icons: the program's own, the tray indicators' pictures and the main icon's animation.
#define IDI_NORVPLUS 101
// The icon of a shortcut whose own icon cannot be found.
#define IDI_DEFAULT_SHORTCUT 103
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
// The icons of the folders and built-in items of the shortcut pages.
#define IDI_FOLDER 136
#define IDI_SCREEN 141
#define IDI_REMOVE_PROGRAMS 142
#define IDI_TODAY 143
#define IDI_REGIONAL_SETTINGS 144
#define IDI_BEAM 147
#define IDI_CONNECTIONS 148
#define IDI_ADD_RINGTONE 150
#define IDI_BUTTON_LOCK 151
#define IDI_SHELL_SUBSTITUTE 153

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

// The Options dialog and its controls, page by page.
#define IDD_OPTIONS 110
#define IDC_OPTIONS_TITLE 1041
#define IDC_OPTIONS_SEPARATOR 1042
#define IDC_OPTIONS_TABS 1038
#define IDC_INDICATORS_HINT 1037
#define IDC_SHOW_ALARM 1000
#define IDC_SHOW_GPRS 1001
#define IDC_SHOW_FORWARD 1002
#define IDC_SHOW_BATTERY 1005
#define IDC_SHOW_MEMORY 1006
#define IDC_SHOW_MESSENGER 1028
#define IDC_SHORTCUTS_HINT 1036
#define IDC_SHORTCUT_CARD_EXCHANGE 1007
#define IDC_SHORTCUT_EXPLORER 1008
#define IDC_SHORTCUT_CALCULATOR 1009
#define IDC_SHORTCUT_DIVERT_PROFILE 1003
#define IDC_SHORTCUT_PHONE_PROFILE 1004
#define IDC_OTHERS_TITLE 1039
#define IDC_VIBRATE_ON_ANSWER 1010
#define IDC_SHOW_DATE 1012
#define IDC_DIVERT_PROFILES_ENABLED 1020
#define IDC_SAVE_SMS_SENDER 1011
#define IDC_MESSENGER_AFTER_CALL 1013
#define IDC_MESSENGER_ON_GPRS 1029
#define IDC_APPLICATIONS_HINT 1048
#define IDC_APPLICATION_LIST 1043
#define IDC_LARGE_ICONS 1044
#define IDC_ADD_APPLICATION 1045
#define IDC_DELETE_APPLICATION 1046
#define IDC_ABOUT_ICON 1069
#define IDC_ABOUT_TEXT 1063
// The Add Application Shortcut dialog: a tree of what can be added.
#define IDD_ADD_SHORTCUT 135
#define IDC_SHORTCUT_TREE 1049
#define IDC_ADD_SHORTCUT_TITLE 1050

// Bitmaps.
#define IDB_QUICK_MENU_BACKGROUND 109

#endif
