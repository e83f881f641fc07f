// corvane for Linux and macOS, the Qt 6 front end: the start-up sequence and the glue between
// the windows and the portable core (ui/commands.h). Every rule and text comes from the core;
// these windows only show it.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "ui/commands.h"

class QWidget;
class QMainWindow;

// The program-wide state of this run.
extern Session session;

// The start-up steps of ui/commands.h, each shown as it comes. Returns the shown main window
// (deleted when it is closed), or nullptr when the user cancelled the folder browser and the
// program is to end.
QMainWindow* startCorvane();

// The folder browser titled "Select PS2 BIOS dir": 0 and the folder (with one trailing
// separator) in `path`, or -1 when the user cancels, leaving `path` as it was.
int chooseBiosDir(QWidget* owner, std::string& path);
// The folder browser's answer as the commands take it: none when cancelled.
std::optional<std::string> askBiosDir(QWidget* owner, const std::string& start);

// A "Notice!" box with the warning icon and one OK button; waits until it is dismissed.
void showNotice(QWidget* owner, const std::string& text);
// Each notice in order, those of the window owned by `owner`.
void showNotices(QWidget* owner, const std::vector<Notice>& notices);

// Gives a window its natural size and puts it in the middle of its screen.
void centreOnScreen(QWidget* window);

// Texts of the core (8-bit, the platform's own form) as Qt shows them, and back for paths.
QString qText(const std::string& text);
std::string pathBytes(const QString& path);
