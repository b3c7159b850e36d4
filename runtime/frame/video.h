// Video playback: blocking playback inside the program's window, and one
// background video in a borderless window of its own that may loop while
// the program goes on. The frame loop restarts a looping background video
// (RestartDueVideo) and the end path closes it. File names go through the
// path resolver, so a video may also come from the data pack.
#pragma once

#include <cstdint>

namespace qbx {

// Plays the file in the program's window, scaled to fit and centred, until
// it ends or a key or mouse button is pressed (a key or button already down
// when it starts does not count). With loop set it starts over at its end
// and only a key or button ends it. Returns 0, or 3 (with status 3) when the
// file cannot be found or played.
int32_t PlayVideo(const char* file_name, int32_t loop);
int32_t PlayVideoLooped(const char* file_name);
int32_t PlayVideoOnce(const char* file_name);

// Starts the background video, replacing any other. A looping video starts
// over every length of the video, but not more often than every 500 ms.
// Status 3 when the file cannot be found or played.
void StartVideo(const char* file_name, int32_t loop);
void StopVideo();
void RestartVideo();
// 1.0 is the file's own loudness.
void SetVideoVolume(double volume);
// 1 while a background video plays; a looping one always counts as playing.
int32_t VideoPlaying();
// Non-zero pauses the background video, 0 resumes it; a looping video keeps
// the time it had left until its next start.
void PauseVideo(int32_t flag);
// Position of the background video in milliseconds, -1 without one.
double VideoPosition();

// Starts the looping background video over when its time has come; the
// frame loop and the waits call it.
void RestartDueVideo();

}  // namespace qbx
