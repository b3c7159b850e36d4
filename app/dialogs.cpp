// Bottom-bar questions (see dialogs.h). Depends on the runtime's prompt,
// quit requests, screen grabs and typed characters.
#include "dialogs.h"

#include "frame/frame_loop.h"
#include "frame/prompt.h"
#include "frame/quit_request.h"
#include "gfx2d/background.h"
#include "gfx2d/font.h"
#include "gfx2d/primitives.h"
#include "gfx2d/screen_grab.h"
#include "input/input.h"
#include "keys.h"

namespace zandrel {
namespace {
// The prompt keeps its frozen picture in background image 3; questions use
// another one.
constexpr int kQuestionImage = 4;
constexpr int kInputX = 300, kLineY = 450;
constexpr int kNumberLabelX = 200;
constexpr int kQuestionX = 142;
constexpr size_t kQuestionChars = 49;  // up to the NEW button

// Characters typed before a question belong to no one.
void DropTypedKeys() {
  while (qbx::KeyWaiting()) {
  }
}

// A black plate behind the bottom bar's question line, over what the frame
// showed there.
void DrawPlate(int x, int width) { qbx::DrawRect(x - 3, kLineY - 4, width + 6, 16, 0); }
}  // namespace

std::string FitText(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  if (max <= 3) return text.substr(0, max);
  const size_t head = (max - 3) / 2, tail = max - 3 - head;
  return text.substr(0, head) + "..." + text.substr(text.size() - tail);
}

bool AskText(const char* label, qbx::StrValue& text, int label_x) {
  DropTypedKeys();
  DrawPlate(label_x, 540 - label_x);
  qbx::PrintText(qbx::StrValue(label), label_x, kLineY, 0);
  const bool entered = qbx::InputPromptCancelable(text, kInputX, kLineY, 0) != 0;
  DropTypedKeys();
  ForgetKeys();
  return entered;
}

bool AskNumber(const char* label, double& value, bool start_empty) {
  qbx::StrValue text = start_empty ? qbx::StrValue() : qbx::StrValue(value);
  if (!AskText(label, text, kNumberLabelX)) return false;
  value = text.ToDouble();
  return true;
}

Answer AskYesNo(const std::string& question) {
  DropTypedKeys();
  const std::string shown = FitText(question, kQuestionChars);
  DrawPlate(kQuestionX, static_cast<int>(kQuestionChars) * 8);
  qbx::PrintText(qbx::StrValue(shown.c_str()), kQuestionX, kLineY, 0);
  qbx::GrabBackground(kQuestionImage);
  Answer answer = Answer::kCancel;
  for (bool asked = true; asked;) {
    qbx::DrawBackground(kQuestionImage);
    qbx::ShowScreen();
    const int32_t request = qbx::TakeQuitRequest();
    if (request != qbx::kQuitNone) {
      // Escape is the answer; closing the window is for the editor to ask
      // about once this question is gone.
      if (request != qbx::kQuitEscape) qbx::RequestQuit(request);
      break;
    }
    for (std::string c = qbx::InKey(); !c.empty() && asked; c = qbx::InKey()) {
      if (c == "y" || c == "Y") {
        answer = Answer::kYes;
        asked = false;
      } else if (c == "n" || c == "N") {
        answer = Answer::kNo;
        asked = false;
      }
    }
  }
  qbx::ReleaseBackground(kQuestionImage);
  DropTypedKeys();
  ForgetKeys();
  return answer;
}

}  // namespace zandrel
