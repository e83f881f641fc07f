// How a test driver in another process reads corvane's menu state: menus are private to their
// process under Wine, so the main window answers this registered message with the state bits.
#pragma once

#define CORVANE_MENU_STATE_MESSAGE "corvane.menuState"
#define CORVANE_MENU_DECOMPOSE_ENABLED 1  // item 113 is not greyed
#define CORVANE_MENU_SPLASH_CHECKED 2     // item 111 carries its check mark
