// A program on the runtime for the video and file dialog tests. It prints
// what it sees, one line at a time, so the test can follow it:
//   play FILE      "playing", PlayVideo once, "played RESULT STATUS"
//   held FILE      waits until key A is down ("held"), then as play
//   loop FILE MS   a looping background video for MS milliseconds of
//                  ShowScreen: "started STATUS", "restart T" whenever it
//                  starts over (T in ms since the start), "stopped T" if
//                  VideoPlaying ever reads 0
//   pause FILE     as loop for 5.5 s, paused from 0.6 s to 3.6 s
//                  ("paused T", "resumed T")
//   wait FILE      a looping background video over WaitKey ("waiting"),
//                  then "position P E": its position and the time since
//                  it started
//   once FILE      a background video without loop: "started STATUS",
//                  "playing 1", and "playing 0 T" once it ended
//   missing        "play R S", "start S P" for a file that is not there
//   request OPEN FILTER [twice]   "ready", a key, "dialog CWD",
//                  FileRequest, "result NAME CWD", then ten frames and
//                  "shown" (FILTER "-" stands for the empty filter; "twice"
//                  asks twice at once, without waiting for keys); a
//                  second key ends a single request
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/status.h"
#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/file_request.h"
#include "frame/frame_loop.h"
#include "frame/settings.h"
#include "frame/startup.h"
#include "frame/video.h"
#include "input/input.h"
#include "platform/platform.h"

namespace {

void Say(const char* format, auto... args) {
  std::printf(format, args...);
  std::fflush(stdout);
}

std::vector<std::string> Words() {
  std::istringstream in(qbx::ArgumentText());
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

int Status() { return static_cast<int>(qbx::Status().code); }

// Follows the background video for ms milliseconds of frames. A start over
// shows as the position falling back.
struct Follower {
  double start = qbx::TimerMs();
  double last_position = -1;
  bool stopped = false;
  void Frame() {
    const double now = qbx::TimerMs() - start;
    const double position = qbx::VideoPosition();
    if (last_position >= 0 && position + 40 < last_position) Say("restart %.0f\n", now);
    last_position = position;
    if (!stopped && !qbx::VideoPlaying()) {
      stopped = true;
      Say("stopped %.0f\n", now);
    }
  }
  void Run(double until_ms) {
    while (qbx::TimerMs() - start < until_ms) {
      qbx::ShowScreen();
      Frame();
    }
  }
};

void Play(const std::string& file) {
  Say("playing\n");
  const int result = qbx::PlayVideoOnce(file.c_str());
  Say("played %d %d\n", result, Status());
}

void Held(const std::string& file) {
  while (!qbx::KeyState(30)) qbx::ShowScreen();
  Say("held\n");
  Play(file);
}

void Loop(const std::string& file, double ms) {
  qbx::StartVideo(file.c_str(), 1);
  Say("started %d\n", Status());
  Follower f;
  f.Run(ms);
}

void Pause(const std::string& file) {
  qbx::StartVideo(file.c_str(), 1);
  Say("started %d\n", Status());
  Follower f;
  f.Run(600);
  qbx::PauseVideo(1);
  Say("paused %.0f\n", qbx::TimerMs() - f.start);
  f.Run(3600);
  qbx::PauseVideo(0);
  Say("resumed %.0f\n", qbx::TimerMs() - f.start);
  f.Run(5500);
}

void Wait(const std::string& file) {
  qbx::StartVideo(file.c_str(), 1);
  const double start = qbx::TimerMs();
  Say("waiting\n");
  qbx::WaitKey();
  Say("position %.0f %.0f\n", qbx::VideoPosition(), qbx::TimerMs() - start);
}

void Once(const std::string& file) {
  qbx::StartVideo(file.c_str(), 0);
  Say("started %d\n", Status());
  Say("playing %d\n", qbx::VideoPlaying());
  const double start = qbx::TimerMs();
  while (qbx::VideoPlaying() && qbx::TimerMs() - start < 20000) qbx::ShowScreen();
  Say("playing %d %.0f\n", qbx::VideoPlaying(), qbx::TimerMs() - start);
  qbx::StopVideo();
  Say("after stop %d %.0f\n", qbx::VideoPlaying(), qbx::VideoPosition());
}

void Missing() {
  const int result = qbx::PlayVideo("not-there.mp4", 0);
  Say("play %d %d\n", result, Status());
  qbx::ClearStatus();
  qbx::StartVideo("not-there.mp4", 1);
  Say("start %d %d\n", Status(), qbx::VideoPlaying());
}

void Request(int open, const std::string& filter) {
  Say("dialog %s\n", qbx::platform::CurrentDirectory().c_str());
  qbx::StrValue chosen = qbx::FileRequest(open, qbx::StrValue(filter == "-" ? "" : filter.c_str()));
  Say("result %s %s\n", chosen.Text(), qbx::platform::CurrentDirectory().c_str());
  for (int i = 0; i < 10; ++i) qbx::ShowScreen();
  Say("shown\n");
}

void App() {
  const std::vector<std::string> w = Words();
  const std::string mode = w.empty() ? "" : w[0];
  const std::string arg = w.size() > 1 ? w[1] : "";
  if (mode == "play") Play(arg);
  if (mode == "held") Held(arg);
  if (mode == "loop") Loop(arg, w.size() > 2 ? std::atof(w[2].c_str()) : 3000);
  if (mode == "pause") Pause(arg);
  if (mode == "wait") Wait(arg);
  if (mode == "once") Once(arg);
  if (mode == "missing") Missing();
  if (mode == "request") {
    if (w.size() <= 3) {
      // Shown first, so that the test finds the window it then sees hidden.
      Say("ready\n");
      qbx::WaitKey();
    }
    Request(std::atoi(arg.c_str()), w.size() > 2 ? w[2] : "-");
    if (w.size() > 3) {
      Request(std::atoi(arg.c_str()), w[2]);
    } else {
      qbx::WaitKey();  // the window stays until the test has seen it
    }
  }
  Say("end\n");
  qbx::EndProgram();
}

}  // namespace

int main(int argc, char** argv) { qbx::RunApplication(argc, argv, App); }
