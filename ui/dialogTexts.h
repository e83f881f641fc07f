/* The texts of corvane's dialogs and menu, the one home that both the resource compiler
   (resources/corvane.rc) and C++ (ui/texts.h) read. Only plain string-literal macros and the
   version header belong here: the resource compiler understands no more than that. */
#ifndef CORVANE_DIALOG_TEXTS_H
#define CORVANE_DIALOG_TEXTS_H

#include "corvane_version.h"

#define TEXT_programTitle "Corvane"
#define TEXT_aboutTitle "About Corvane"

/* The main window's group boxes and the labels of the info panel's fields. */
#define TEXT_availableGroup "Available BIOS:"
#define TEXT_infoGroup "Info on:"
#define TEXT_versionGroup "Version:"
#define TEXT_dateGroup "Date:"
#define TEXT_statusGroup "Status:"
#define TEXT_buildLabel "Build #:"
#define TEXT_regionLabel "Region:"
#define TEXT_machineLabel "Machine:"
#define TEXT_yearLabel "Year:"
#define TEXT_monthLabel "Month:"
#define TEXT_dayLabel "Day:"
#define TEXT_filesizeLabel "Filesize:"
#define TEXT_integrityLabel "Integrity:"

/* The main window's menu; "&" marks the access key of the letter after it. */
#define TEXT_actionMenu "&Action"
#define TEXT_setBiosDirItem "Set &BIOS dir..."
#define TEXT_decomposeItem "&Decompose BIOS"
#define TEXT_findDuplicatesItem "&Find Duplicates"
#define TEXT_exitItem "E&xit"
#define TEXT_editMenu "&Edit"
#define TEXT_splashDisableItem "Splash &Disable"
#define TEXT_refreshItem "&Refresh"
#define TEXT_saveLogItem "&Save LOG"
#define TEXT_helpMenu "&Help"
#define TEXT_aboutItem "&About Corvane"

#define TEXT_splashDisableText "Splash disable"
#define TEXT_creditsGroup "Credits:"
/* The four credit lines of the About window; each fits its label there (the second is the
   narrowest, 61 dialog units). The last names the program's version. */
#define TEXT_credits_0 "By the Corvane team"
#define TEXT_credits_1 "Thanks, testers!"
#define TEXT_credits_2 "Hosted by example.org"
#define TEXT_credits_3 "Corvane " CORVANE_VERSION
#define TEXT_okText "OK"

#endif
