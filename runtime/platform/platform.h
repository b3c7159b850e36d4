// Platform layer: everything the runtime needs from the operating system.
//
// Portable runtime code calls only these functions; the backends are SDL2
// (window, GL context, events, input), POSIX (files, clocks, processes,
// sockets) and OpenAL (sound), in platform_sdl.cpp, platform_posix*.cpp,
// platform_sockets.cpp and platform_openal.cpp. Keyboard keys are
// reported as DIK scan codes (the runtime's key numbering), never as SDL codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qbx::platform {

// ---- Video, window and GL context ------------------------------------------

// Starts the video driver. Fails when no display can be reached; the reason
// goes to *error.
bool VideoInit(std::string* error);

struct WindowRequest {
  const char* title = "";
  int width = 640;
  int height = 480;
  int samples = 0;  // multisample count; 0 for none
};

// Creates the one window with a compatibility GL context (double buffer,
// depth 24, stencil 8) and makes the context current. The window starts
// hidden. A context that already exists is kept and made current on the new
// window, so textures survive a re-creation.
bool CreateGLWindow(const WindowRequest& request, std::string* error);
void DestroyWindow();
// Destroys the GL context; only the end path does this (after the window).
void DestroyGLContext();

void SetWindowTitle(const char* title);
void ShowWindow();
void HideWindow();
void RaiseWindow();
void SetWindowBordered(bool bordered);
void SetWindowPosition(int x, int y);
void SetWindowSize(int width, int height);
void GetWindowSize(int* width, int* height);
// Whether the user may resize the window, and the smallest size allowed.
void SetWindowResizable(bool resizable);
void SetWindowMinimumSize(int width, int height);
// Sizes of the frame the window manager draws around the window; false
// (and zeros) while they are not known.
bool GetWindowBorders(int* top, int* left, int* bottom, int* right);
bool WindowHasFocus();

// The usable part of the display the window is on (without panels).
bool GetWorkArea(int* x, int* y, int* width, int* height);
bool GetDesktopMode(int* width, int* height, int* bits_per_pixel);
// Switches the window to an exclusive full-screen display mode.
bool EnterFullScreen(int width, int height, int bits_per_pixel);
// Makes the window cover the display at the desktop's own mode, without a
// mode change.
bool EnterDesktopFullScreen();
void LeaveFullScreen();

void SwapBuffers();
void* GLProcAddress(const char* name);
// Sets fn to the GL entry point of that name, or to null.
template <typename Fn>
void LoadGLProc(Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(GLProcAddress(name));
}

// Shows or removes the system pointer over the window.
void SetPointerVisible(bool visible);

// Keeps the screen saver and display power-down away while the program runs.
void InhibitScreenSaver();

// ---- Events -----------------------------------------------------------------

enum class EventType {
  kNone,
  kCloseRequest,  // the user closed the window
  kFocusGained,
  kFocusLost,
  kKeyDown,       // key = DIK scan code
  kKeyUp,
  kText,          // text = typed characters, one byte each
  kMouseMotion,
  kMouseButton,
  kMouseWheel,
  kResized,
  kExposed,       // the window's content was lost or shown again
};

struct Event {
  EventType type = EventType::kNone;
  int key = 0;        // DIK scan code for key events
  bool repeat = false;
  std::string text;   // typed text in single bytes
  int x = 0, y = 0;   // pointer position (client pixels)
  int dx = 0, dy = 0; // motion
  int button = 0;     // 1 left, 2 middle, 3 right
  bool pressed = false;
  int wheel = 0;
};

// Takes the next waiting event for the window; false when none is waiting.
bool PollEvent(Event* event);
// Looks at the next waiting event without taking it.
bool PeekEvent(Event* event);
// Waits until an event is waiting or timeout_ms milliseconds have passed,
// without taking it; false on timeout.
bool WaitForEvent(int timeout_ms);

// Takes the system's waiting input into the event queue without handling
// any event: held keys, buttons and the press records below are brought up
// to date.
void PumpInput();

// 256 bytes indexed by DIK scan code, bit 7 set while the key is down.
void ReadKeyboard(uint8_t state[256]);

// Presses are recorded the moment they reach the program, so a key or
// button that goes down and up again between two reads is not lost.
// Sets bit 7 of pressed[k] for every key k that went down since the last
// call (other bits and bytes stay) and forgets those presses.
void TakeKeyPresses(uint8_t pressed[256]);
// Buttons (bit 0 left, 1 right, 2 middle) that went down since the last
// call; forgets them.
int TakeButtonPresses();
// Running counts of key presses (auto-repeat left out) and of button
// presses; they only grow, so a wait compares them with an earlier value.
uint32_t KeyPressCount();
uint32_t ButtonPressCount();

// Pointer position in window pixels and buttons (bit 0 left, 1 right,
// 2 middle), as of the last event pump.
void ReadPointer(int* x, int* y, int* buttons);

// The mouse as a device: relative mode hides the pointer, keeps it in the
// window and reports movement instead of positions.
void SetRelativeMouse(bool on);
bool RelativeMouse();
// Movement and wheel steps since the last read, and the buttons now.
void ReadMouseDevice(int* dx, int* dy, int* wheel, int* buttons);
void WarpPointer(int x, int y);

// Character that a DIK key gives in the current keyboard layout with the
// current shift state; 0 when it gives none.
int KeyToChar(int dik);

// ---- Joysticks --------------------------------------------------------------

struct JoystickState {
  int32_t axes[6] = {};    // X, Y, Z, Rx, Ry, Rz in -32768..32768
  int32_t sliders[2] = {};
  uint32_t pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // centred
  uint8_t buttons[32] = {};  // 128 while pressed
};

// Opens the joysticks attached now; later ones are picked up by the event
// pump. At most 10 are kept.
void InitJoysticks();
void QuitJoysticks();
int JoystickCount();
std::string JoystickName(int index);
// False (and a zeroed state) for an index without a joystick.
bool ReadJoystick(int index, JoystickState* state);
// Rumbles with strengths 0..1 for the given time; false when the device
// cannot.
bool RumbleJoystick(int index, double low, double high, int milliseconds);

// ---- Sound output -------------------------------------------------------------

// The system's default output device. Without one, AudioOpen fails and every
// call below fails quietly (no clip, no voice, nothing plays).
bool AudioOpen(std::string* error);
// Stops everything, frees every clip and closes the device.
void AudioClose();
bool AudioReady();

// Sample data held by the device: one or two interleaved channels of 8-bit
// unsigned or 16-bit signed PCM. Returns a clip id (never 0), 0 on failure.
uint32_t AudioCreateClip(int channels, int bits, int rate, const void* samples, size_t bytes);
// Stops whatever plays the clip, then frees it.
void AudioDeleteClip(uint32_t clip);

// Plays a clip once from its start, the left and right output channels
// scaled by their own gains (0..1): a mono clip feeds both sides, a stereo
// clip its left channel to the left and its right to the right. Returns a
// voice id (never 0) that names this one play, 0 when it cannot play (no
// device, device gone, no free voice).
uint64_t AudioPlay(uint32_t clip, float left_gain, float right_gain);
// True while that play goes on; false once it ended, was stopped, or its
// voice was taken for a later play.
bool AudioVoicePlaying(uint64_t voice);
// Stops that play and rewinds it; false when there is no device.
bool AudioStopVoice(uint64_t voice);

// ---- Media playback (platform_video_mpv.cpp) ---------------------------------

// A video or music file opened by the media player. kProgramWindow draws the
// frames, on request, into the program's GL context; kOwnWindow shows them by
// itself in a borderless window of the player's own, which keeps playing
// while the program runs. Without a sound device the player plays silently.
struct MediaPlayer;
enum class MediaSurface { kProgramWindow, kOwnWindow };

// Opens and loads the file, paused at its start. Null with *reason when the
// file cannot be played (missing, not a media file, no decoder), within a
// few seconds at most.
MediaPlayer* MediaOpen(const std::string& path, MediaSurface surface, std::string* reason);
void MediaClose(MediaPlayer* player);
// The source picture's size; false for a file without pictures.
bool MediaVideoSize(MediaPlayer* player, int* width, int* height);
// Length and position in milliseconds.
double MediaLength(MediaPlayer* player);
double MediaPosition(MediaPlayer* player);
// True once playback stood still at the end of the file.
bool MediaAtEnd(MediaPlayer* player);
void MediaSeekToStart(MediaPlayer* player);
void MediaSetPaused(MediaPlayer* player, bool paused);
// Volume on the scale where 1000 is the file's own loudness and 0 silence.
void MediaSetVolume(MediaPlayer* player, int volume);
// kProgramWindow: draws the newest frame, when one is due, over the whole
// default framebuffer of the current GL context (width x height pixels),
// scaled to fit and centred with black bars. True when it drew.
bool MediaDrawFrame(MediaPlayer* player, int width, int height);
// Tells the player that a drawn frame was presented.
void MediaFramePresented(MediaPlayer* player);

// Gives the keyboard focus to the program's window without raising it over
// other windows.
void FocusProgramWindow();

// ---- File dialogs (platform_dialog.cpp) ----------------------------------------

// The desktop's file chooser as a separate program. filters holds
// description and pattern pairs (patterns separated by ";", as "*.mil;*.txt").
enum class DialogResult { kChosen, kCancelled, kFailed, kUnavailable };
DialogResult ChooseFile(bool open, const std::vector<std::string>& filters, std::string* path,
                        std::string* reason);
// The chooser's command arguments for those filters (exposed for tests).
std::vector<std::string> FileChooserArguments(bool open, const std::vector<std::string>& filters);

// ---- Sockets ------------------------------------------------------------------

// IPv4 TCP and UDP sockets (platform_sockets.cpp). Addresses and ports are in
// host order. Every call below leaves its outcome for SocketError() on the
// calling thread: 0 after success, otherwise a socket error number.
//
// Socket error numbers are the ones programs have always compared against,
// 10000 plus the classic BSD number of the condition: 10035 would block,
// 10036 in progress, 10054 reset by the peer, 10061 refused and so on, and
// 11001 to 11004 for name lookups. A system error without such a number
// keeps its own errno value (28 no space left, say).
using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;

inline constexpr int32_t kSockInvalidArgument = 10022;
inline constexpr int32_t kSockWouldBlock = 10035;
inline constexpr int32_t kSockInProgress = 10036;
inline constexpr int32_t kSockNotSocket = 10038;
inline constexpr int32_t kSockNeedsTarget = 10039;  // destination address required
inline constexpr int32_t kSockTooLong = 10040;      // datagram larger than the room given
inline constexpr int32_t kSockReset = 10054;
inline constexpr int32_t kSockNotConnected = 10057;
inline constexpr int32_t kSockTimedOut = 10060;
inline constexpr int32_t kSockRefused = 10061;
inline constexpr int32_t kSockHostNotFound = 11001;

int32_t SocketError();
// The socket error number of an errno value.
int32_t SocketErrorOf(int error);
// The system's text for a socket error number; empty when it has none.
std::string SocketErrorText(int32_t number);

// Makes room for a full socket table: raises the soft limit on open
// descriptors towards the hard one when it is lower than needed.
void PrepareSockets(int sockets);

// A new TCP or UDP socket, blocking, not inherited by programs we start.
SocketHandle OpenSocket(bool udp);
bool SetSocketBlocking(SocketHandle socket, bool blocking);
bool SetReuseAddress(SocketHandle socket);
bool SetBroadcast(SocketHandle socket);
// Linger off: a close returns at once and the system still delivers what
// was sent.
bool SetLingerOff(SocketHandle socket);
bool BindSocket(SocketHandle socket, uint32_t ip, uint16_t port);
bool SocketLocalAddress(SocketHandle socket, uint32_t* ip, uint16_t* port);
bool ListenSocket(SocketHandle socket, int backlog);
// The next waiting connection, in the listener's blocking mode; kNoSocket
// with 10035 when none waits on a non-blocking listener.
SocketHandle AcceptSocket(SocketHandle listener, uint32_t* ip, uint16_t* port);
// Starts a connect; on a non-blocking socket it fails with 10036 while the
// connection is being made.
bool StartConnect(SocketHandle socket, uint32_t ip, uint16_t port);
enum class ConnectWait { kConnected, kTimedOut, kFailed };
// Waits up to timeout_ms for a started connect to finish; kFailed leaves the
// reason (10061 refused, say) in SocketError().
ConnectWait WaitForConnect(SocketHandle socket, int timeout_ms);
// Waits up to timeout_ms until the socket can be read (data, an end or an
// error waits) or, with for_writing, written. False when the time passed.
bool WaitSocket(SocketHandle socket, bool for_writing, int timeout_ms);
// One socket of a wait on several: it counts as ready when it can be read
// (data, an end or an error waits) or, with for_writing, also when it can
// be written.
struct SocketWatch {
  SocketHandle socket = kNoSocket;
  bool for_writing = false;
};
// Waits up to timeout_ms until one of the sockets is ready. The number of
// ready sockets, 0 when the time passed, -1 on an error.
int WaitSockets(const SocketWatch* watches, size_t count, int timeout_ms);
// Sends on a connected socket without ever raising a signal. Returns the
// bytes taken, or -1.
int64_t SendStream(SocketHandle socket, const void* data, size_t size);
// One datagram to ip and port; the bytes sent, or -1.
int64_t SendDatagram(SocketHandle socket, const void* data, size_t size, uint32_t ip, uint16_t port);
// Receives up to size bytes; 0 when the peer closed, -1 on error.
int64_t ReceiveStream(SocketHandle socket, void* buffer, size_t size);
// Receives one datagram with its sender. A datagram larger than size is
// dropped and fails with 10040, never handed out cut.
int64_t ReceiveDatagram(SocketHandle socket, void* buffer, size_t size, uint32_t* ip, uint16_t* port);
bool ShutdownSocket(SocketHandle socket);
bool CloseSocket(SocketHandle socket);

// The first IPv4 address of a host name or dotted text; fails with 11001
// (or another lookup number) when there is none.
bool ResolveHost(const char* name, uint32_t* ip);
// The IPv4 addresses of this machine's interfaces that are up, in the
// system's order.
std::vector<uint32_t> LocalIpv4Addresses();

// ---- Time -------------------------------------------------------------------

// High-resolution counter; frequency 0 means the counter is unusable.
uint64_t CounterValue();
uint64_t CounterFrequency();
uint32_t TickCount();  // milliseconds since some fixed moment
void SleepMs(int ms);

// ---- Files ------------------------------------------------------------------

// An open file of the platform layer; kNoFile is none.
using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

// Opens an existing file for reading. The open never waits (a named pipe
// with no writer, a device), and anything but a regular file is refused;
// *reason then holds why, in the system's words.
FileHandle OpenForReading(const std::string& path, std::string* reason);
// Opens a file for a write channel, regular files only and without waiting.
// append false replaces the file: the old one is deleted and a new one
// created; append true creates a missing file and writes at its end. A file
// that carries no write permission is refused either way, as it could not
// be deleted or opened for writing on systems with read-only files.
FileHandle OpenForWriting(const std::string& path, bool append, std::string* reason);
// Reads up to size bytes; returns how many came (0 at the end), -1 on error.
int64_t ReadHandle(FileHandle file, void* buffer, size_t size);
// Writes all size bytes or fails with *reason.
bool WriteHandle(FileHandle file, const void* data, size_t size, std::string* reason);
// Moves the file pointer (whence as lseek: SEEK_SET, SEEK_CUR, SEEK_END);
// returns the new offset or -1.
int64_t SeekHandle(FileHandle file, int64_t offset, int whence);
// The file's size, or -1.
int64_t HandleSize(FileHandle file);
// Closes the file; false with *reason when the system reports a failure.
bool CloseHandle(FileHandle file, std::string* reason);

// Replaces the content of path with the given bytes so that a failure at
// any step (a full disk, a file size limit, an I/O error) leaves the old
// content byte for byte and no temporary file behind; *reason then says
// why. The new bytes go to a temporary file beside the target, which is
// written, synced and closed, then renamed over the target, after which the
// folder is synced. The replacement keeps the target's permission bits (and
// its owner where allowed), writes through symbolic links to their target,
// and refuses a target that is not a regular file or that may not be
// written (no write permission for the user, or no write bit at all, which
// holds even for the superuser). A target with more than one hard link is
// updated in place so that every name keeps seeing it; should that fail,
// the old bytes are put back.
bool ReplaceFileSafely(const std::string& path, const void* data, size_t size, std::string* reason);

// The writing functions above first make sure that a file size limit
// (RLIMIT_FSIZE) makes a write fail with "File too large" instead of ending
// the process with SIGXFSZ; a handler the program installed is left alone.

// ---- System -----------------------------------------------------------------

std::string ExecutablePath();  // full path of the running program
std::string TempFolder();      // TMPDIR or /tmp, ending in '/'
// A switch in the environment (QBX_NO_BATCHING=1 and the like): on when the
// variable holds anything but nothing or "0".
bool SwitchedOn(const char* name);
std::string CurrentDirectory();
bool ChangeDirectory(const std::string& path);
bool DeleteFile(const std::string& path);

// True while a debugger (a tracer) is attached to the process.
bool DebuggerAttached();
// Hands a text to the attached debugger's output.
void DebuggerOutput(const char* text);

// Starts a command line as a new process (through the shell), without
// waiting for it. False when it could not be started.
bool StartProcess(const std::string& command_line);

// Makes sure standard input and output reach a console: streams that are
// already open stay as they are; closed ones are bound to the terminal.
void OpenConsole();

// Shows a message box, blocking until it is dismissed, when the process runs
// interactively; otherwise writes the title and text to stderr. Returns true
// when a box was shown.
bool ShowMessageBox(const char* title, const char* text);
void Beep();

// ---- Folders (platform_posix_system.cpp) -----------------------------------

enum class PathKind { kMissing, kFolder, kOther };  // kOther: exists, not a folder
// Follows symbolic links; a path that cannot be examined counts as missing.
PathKind KindOfPath(const std::string& path);

struct FolderEntry {
  std::string name;
  bool is_folder = false;  // a link to a folder counts as a folder
};
// Every entry of the folder, "." and ".." included, in the system's order.
// False when the folder cannot be read.
bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries);

// Creates one folder level; false when it exists or cannot be made.
bool MakeFolder(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// ---- Facts about the machine and the user (platform_posix_system.cpp) -----

struct CalendarTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// The time now, local or universal.
CalendarTime TimeNow(bool universal);

// A 32-bit identifier of the machine, folded from the first machine-id file
// that holds 32 hexadecimal digits (the four 32-bit words exclusive-or'd).
// False when none does.
bool MachineSerial(uint32_t* serial);
bool MachineSerialFrom(const std::vector<std::string>& files, uint32_t* serial);

// Charge of the system's batteries in percent (0 to 100), weighted by their
// capacities when the kernel reports them; -1 without a battery or when the
// charge is unknown. Batteries of devices (a wireless mouse) do not count.
int BatteryPercent();
int BatteryPercentUnder(const std::string& power_supply_folder);

// The user's language setting: LC_ALL, else LC_MESSAGES, else LANG, as
// written ("de_DE.UTF-8"); empty when none is set.
std::string UserLanguage();

// The user's documents folder: XDG_DOCUMENTS_DIR from user-dirs.dirs, else
// ~/Documents when it exists; empty when there is none.
std::string DocumentsFolder();
// The user's data folder: XDG_DATA_HOME, else ~/.local/share; empty without
// a home.
std::string DataFolder();

// ---- Processes and libraries (platform_posix_process.cpp) -----------------

// Starts argv[0] (looked up in PATH when it holds no "/") with the given
// arguments, without a shell and without any of our descriptors besides the
// standard streams. A hidden program gets /dev/null as its standard streams.
// Returns the process id, or -1 with *reason when it could not be started.
int64_t SpawnProcess(const std::vector<std::string>& argv, bool shown, std::string* reason);
// Waits for a started process to end. Its exit code, or 128 + the signal
// that ended it; false when the process cannot be waited for.
bool WaitProcess(int64_t pid, int* exit_code);
// Lets a started process run on its own: nobody waits for it, and its end
// is collected by a later SpawnProcess so that it leaves nothing behind.
void DetachProcess(int64_t pid);

// Loads a shared library. A name without "/" is looked for in the
// executable's folder first, then where the system looks. Loading a file
// that is already loaded gives the same handle (and one more reference).
void* OpenLibrary(const std::string& name, std::string* reason);
// The address of a symbol, or null.
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

}  // namespace qbx::platform
