// The console's drawing, kept apart from its logic (core/console.h) because
// it reaches the renderer front end, the fonts and the textures.
#pragma once

// Start-up, after CONSOLE_Construct: finds "console_background.png" among
// the loaded textures; fatal when it is missing.
void CONSOLE_FindBackground();
// The frame's console: the notify lines, and while it shows, the background
// sliding down, the prompt with the input line and its cursor, and the log
// lines of the view level.
void CONSOLE_Draw();
