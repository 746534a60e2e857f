#pragma once

// Background music: one mp3 track at a time, restarted by the main loop's poll when it
// ends. It plays only while the configured music volume is above 49.
int playMusicBy(const char* path);  // 1, or 0 when the stream cannot be set up
void loopMusic();                   // once per main-loop pass
void stopMusic();
// The music has no volume of its own: a percent of 49 or less stops the track, a higher one
// leaves it playing as it is.
void setMusicVolumeBy(int percent);
