// The one way out of the program. Every end — the application's own, the
// quit keys, a closed window, a fatal runtime error — runs EndProgram, which
// releases the runtime in a fixed order and ends the process.
#pragma once

namespace qbx {

// The release sequence, in the order it runs. Each subsystem installs its
// step when it is created; a step that nothing installed is skipped.
enum class ReleaseStep {
  kStopVideo,
  kRestoreDirectory,
  kFileChannels,
  kNetSession,
  kNetworking,
  kInput,
  kSound,
  kRenderer,  // the 2D renderer and the 3D scene
  kPacks,
  kWindow,
  kLibraries,  // shared libraries of foreign functions, in load order
  kCount
};

using ReleaseFn = void (*)();
void SetReleaseStep(ReleaseStep step, ReleaseFn fn);

// Marks that the renderer exists; without it the release stops after the
// quit callback.
void SetRendererAlive(bool alive);

// Ends the program. Returns only when an end is already in progress.
void EndProgram();

// The fatal hand-over installed into the runtime status: EndProgram with a
// non-zero exit code and one line on stderr naming the status.
void FatalEndProgram();

// Ends the program after start-up could not make a window; the reason has
// already been logged and written to stderr. Exits with code 1.
[[noreturn]] void EndAfterFailedStart();

// True once EndProgram has started.
bool Ending();

// Exit code of the end in progress: 0 for an orderly end, the status code
// for a fatal one.
int EndExitCode();

// Runs the release sequence without ending the process (EndAndRun uses it).
void ReleaseRuntime();

// Releases the runtime as EndProgram does, starts command_line as a new
// process and ends this one with exit code 0.
[[noreturn]] void EndAndRun(const char* command_line);

}  // namespace qbx
