// The prompt in the bottom-right corner of a screen that waits for a key
// ("ENTER: Continue"): placed, sized and faded alike on every such screen.
#pragma once

// The text (the game pad's key while the pad is in use) over the screen's
// rectangle, at three quarters of the alpha given.
void PROMPT_DrawContinue(const char* keyboardText, const char* gamepadText, float alpha = 1.0f);
