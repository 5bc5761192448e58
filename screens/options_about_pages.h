// The options page and the about page.
#pragma once

namespace vx {

void displayOptionsFrame();
void aboutPageFrame();

}  // namespace vx
