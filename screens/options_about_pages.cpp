/*
 * Draws the options page and the about page, one frame per call, and acts on LastKeyDown after
 * drawing. The options page highlights the current splitScreenMode and lets F1 and F2 set it; on
 * both pages Escape sets GameScreen to SCREEN_RESET.
 */
#include "screens/options_about_pages.h"

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "platform/platform.h"
#include "screens/page_text.h"

namespace vx {

void displayOptionsFrame() {
    beginPage(true);
    pageText(110, 120, "Screen options for two player game.");
    pageText(130, 200, "Press one of the following Keys:");
    static const char kAutomatic[] = "F1 : automatic";
    static const char kAlwaysSplit[] = "F2 : always split screen";
    if (splitScreenMode == 0)
        highlightText(160, 230, kAutomatic, sizeof kAutomatic - 1);
    else
        pageText(160, 230, kAutomatic);
    if (splitScreenMode == 1)
        highlightText(160, 260, kAlwaysSplit, sizeof kAlwaysSplit - 1);
    else
        pageText(160, 260, kAlwaysSplit);
    pageText(200, 440, "ESCAPE to continue...");
    endPage();

    if (LastKeyDown == plat::VK_ESCAPE) GameScreen = SCREEN_RESET;
    // The page is already drawn, so a new choice is highlighted from the next frame. Seeing the
    // same key again only sets the same value.
    if (LastKeyDown == plat::VK_F1) splitScreenMode = 0;
    if (LastKeyDown == plat::VK_F2) splitScreenMode = 1;
}

void aboutPageFrame() {
    beginPage(true);
    pageText(280, 120, "V 1.0");
    pageText(270, 240, "Contact:");
    pageText(120, 270, "EMail: vrillox@example.org");
    pageText(200, 440, "ESCAPE to continue...");
    endPage();

    if (LastKeyDown == plat::VK_ESCAPE) GameScreen = SCREEN_RESET;
}

}  // namespace vx
