// The game's page text goes straight to the shared renderer.
#include "platform/common/ttf_text.h"
#include "platform/platform.h"

namespace plat {

void beginText(Surface* target, int cellHeight, int cellWidth) { ttfBeginText(target, cellHeight, cellWidth); }
void setTextColour(uint8_t red, uint8_t green, uint8_t blue) { ttfSetTextColour(red, green, blue); }
void textOut(int x, int y, const char* text, int count) { ttfTextOut(x, y, text, count); }
void endText() { ttfEndText(); }

}  // namespace plat
