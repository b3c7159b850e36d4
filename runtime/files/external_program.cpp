// External programs (see external_program.h).
#include "files/external_program.h"

#include "core/debug_out.h"
#include "platform/platform.h"

namespace qbx {
namespace {

// Window steps that RunProgram calls around each start; either may be null, and then that step is
// skipped.
ProgramWindowSteps g_window_steps;

// Room the command line gets, as callers that hand it to the system expect.
constexpr size_t kCommandLineRoom = 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

void SetProgramWindowSteps(const ProgramWindowSteps& steps) { g_window_steps = steps; }

// One pass over the line builds the current word. For a 'b c' the words are "a" and "b c", and ''
// alone gives one empty word.
bool SplitCommandLine(const char* line, std::vector<std::string>* words, std::string* reason) {
  words->clear();
  if (!line) return true;
  std::string word;
  bool in_word = false;  // an empty pair of quotes still makes a word
  for (const char* p = line; *p; ++p) {
    if (IsBlank(*p)) {
      if (in_word) words->push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    // Outside quotes a backslash and line feed vanish without ending or starting a word, so
    // "a\<line feed>b" gives "ab".
    if (*p == '\\' && p[1] == '\n') {
      ++p;  // a line continuation joins the two lines
      continue;
    }
    in_word = true;
    // A backslash takes the next character as it is; a backslash at the very end stays as itself.
    if (*p == '\\') {
      if (p[1]) {
        word += *++p;
      } else {
        word += '\\';
      }
    } else if (*p == '\'') {
      const char* close = p + 1;
      while (*close && *close != '\'') ++close;
      if (!*close) {
        *reason = "unclosed single quote";
        return false;
      }
      word.append(p + 1, close);
      p = close;
    } else if (*p == '"') {
      for (++p; *p && *p != '"'; ++p) {
        // Inside double quotes only $, `, ", backslash and line feed are escaped (a backslash and
        // line feed drop out); any other backslash is kept, so "a\x" gives a\x.
        if (*p == '\\' && (p[1] == '$' || p[1] == '`' || p[1] == '"' || p[1] == '\\' || p[1] == '\n')) {
          if (*++p != '\n') word += *p;
        } else {
          word += *p;
        }
      }
      if (!*p) {
        *reason = "unclosed double quote";
        return false;
      }
    } else {
      word += *p;
    }
  }
  if (in_word) words->push_back(word);
  return true;
}

int32_t RunProgram(StrValue& command_line, double wait, double show, double& exit_code) {
  command_line.Reserve(kCommandLineRoom, true);
  exit_code = 0;
  const bool was_full_screen = g_window_steps.leave && g_window_steps.leave();

  std::vector<std::string> words;
  std::string reason;
  int64_t pid = -1;
  if (SplitCommandLine(command_line.Text(), &words, &reason)) {
    // A split that fails or finds no words leaves pid at -1, so nothing starts and reason says
    // why.
    pid = words.empty() ? -1 : platform::SpawnProcess(words, show != 0, &reason);
    if (words.empty()) reason = "empty command line";
  }
  if (pid < 0) {
    DebugOut(("RunProgram: cannot start '" + std::string(command_line.Text()) + "': " + reason + "\n").c_str());
  } else if (wait != 0) {
    int code = 0;
    // exit_code changes only when the wait succeeds; otherwise it stays 0.
    if (platform::WaitProcess(pid, &code)) exit_code = code;
  } else {
    platform::DetachProcess(pid);
  }

  command_line.SyncLength();
  // Runs on every path, failed starts included, so the window always comes back.
  if (g_window_steps.come_back) g_window_steps.come_back(was_full_screen);
  return pid < 0 ? 0 : 1;
}

}  // namespace qbx
