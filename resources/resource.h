/* Numeric ids of corvane's resources, controls and commands; used by corvane.rc and the code. */
#ifndef CORVANE_RESOURCE_H
#define CORVANE_RESOURCE_H

#define IDD_SPLASH 101
#define IDB_PICTURE 102
#define IDD_MAIN 103
#define IDR_MENU 104
#define IDD_ABOUT 114
#define IDI_CORVANE 115

#define IDC_BIOS_LIST 50
#define IDC_SPLASH_DISABLE 1001
#define IDC_BUILD 1003
#define IDC_REGION 1004
#define IDC_YEAR 1005
#define IDC_MONTH 1006
#define IDC_DAY 1007
#define IDC_MACHINE 1008
#define IDC_FILESIZE 1009
#define IDC_INTEGRITY 1010
/* Same number as IDC_REGION. Control ids need to differ only within one dialog, so these two must
   not share one. */
#define IDC_ABOUT_OK 1004

/* Menu commands and control notifications both arrive as WM_COMMAND, so these must differ from
   control ids in the same window. */
#define IDM_SET_BIOS_DIR 105
#define IDM_FIND_DUPLICATES 106
#define IDM_EXIT 107
#define IDM_ABOUT 108
#define IDM_REFRESH 109
#define IDM_SAVE_LOG 110
#define IDM_SPLASH_DISABLE 111
#define IDM_DECOMPOSE 113

#define IDT_SPLASH 1

#endif
