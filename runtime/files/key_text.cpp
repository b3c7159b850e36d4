// Section and key text (see key_text.h).
#include "files/key_text.h"

#include <cstring>

#include "files/text_lines.h"

namespace qbx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// ']' does not end a name, so the closing bracket of a section header is removed separately below.
bool EndsName(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '='; }

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

size_t FindOrAddSection(std::vector<KeySection>& sections, const char* name) {
  for (size_t i = 0; i < sections.size(); ++i) {
    if (SameKeyName(sections[i].name.Text(), name)) return i;
  }
  sections.push_back(KeySection{name, {}});
  return sections.size() - 1;
}

constexpr size_t kNoSection = static_cast<size_t>(-1);

// Leading blanks and line breaks are skipped; empty lines and lines starting with ';' carry
// nothing.
void ParseLine(const char* p, std::vector<KeySection>& sections, size_t* current) {
  while (IsBlank(*p) || *p == '\r' || *p == '\n') ++p;
  if (*p == 0 || *p == ';') return;
  if (*p == '[') {
    p = SkipBlanks(p + 1);
    size_t length = 0;
    while (!EndsName(p[length])) ++length;
    // "[Main]" scans as "Main]" and drops the ']'; "[ Main ]" stops at the blank and gives "Main";
    // anything after the name is ignored.
    if (length > 0 && p[length - 1] == ']') --length;
    *current = FindOrAddSection(sections, std::string(p, length).c_str());
    return;
  }
  size_t length = 0;
  while (!EndsName(p[length])) ++length;
  const std::string key(p, length);
  p = SkipBlanks(p + length);
  // A line with an empty key or with no '=' after the key is dropped without notice.
  if (*p != '=' || key.empty()) return;
  const char* value = SkipBlanks(p + 1);
  // Pairs that come before any header go to a section named "", which is made on the first such
  // pair.
  if (*current == kNoSection) *current = FindOrAddSection(sections, "");
  std::vector<KeyPair>& pairs = sections[*current].pairs;
  // A key repeated within a section keeps the first pair's place and takes the later value.
  for (KeyPair& pair : pairs) {
    if (SameKeyName(pair.key.Text(), key.c_str())) {
      pair.value = value;
      return;
    }
  }
  pairs.push_back(KeyPair{key.c_str(), value});
}

}  // namespace

// Folds only ASCII A to Z and compares up to the terminating zero, so "Path" and "PATH" match but
// "Path" and "Paths" do not.
bool SameKeyName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
    if (x == 0) return true;
  }
}

std::vector<KeySection> ParseKeyText(const char* data, size_t size) {
  std::vector<KeySection> sections;
  size_t current = kNoSection;
  char line[kLinePieceLength + 1];
  while (size > 0) {
    // TakeLine never sees more than kLinePieceLength bytes at once, so a longer line cannot be
    // taken as one.
    const int32_t remaining = size > static_cast<size_t>(kLinePieceLength)
                                  ? kLinePieceLength
                                  : static_cast<int32_t>(size);
    int32_t consumed = 0;
    const int32_t length = TakeLine(data, remaining, line, &consumed);
    line[length] = 0;  // as a channel's text, the line ends at a zero byte
    ParseLine(line, sections, &current);
    data += consumed;
    size -= static_cast<size_t>(consumed);
  }
  return sections;
}

// Every section gets a header, even one named "": "[]" reads back as an empty name because the
// scan takes "]" and then drops it.
std::string KeyText(const std::vector<KeySection>& sections) {
  std::string text;
  for (const KeySection& section : sections) {
    text += "[";
    text.append(section.name.Text(), section.name.Length());
    text += "]\r\n";
    for (const KeyPair& pair : section.pairs) {
      text.append(pair.key.Text(), pair.key.Length());
      text += "=";
      text.append(pair.value.Text(), pair.value.Length());
      text += "\r\n";
    }
  }
  return text;
}

bool KeyEntryWritable(const char* section, const char* key, const char* value) {
  for (const char* p = section; *p; ++p) {
    if (EndsName(*p)) return false;
  }
  for (const char* p = key; *p; ++p) {
    if (EndsName(*p)) return false;
  }
  // On reading, a key starting with ';' would make a comment line and one starting with '[' a
  // section header.
  if (*key == ';' || *key == '[') return false;
  // A leading blank would be skipped when the value is read back, and a line feed would split the
  // value across two lines.
  if (IsBlank(*value) || std::strchr(value, '\n')) return false;
  // Each written line, with its "\r\n", must fit one line read.
  const size_t section_line = std::strlen(section) + 2;
  // With "\r\n" added, a key of 10 bytes and a value of 1011 need 10 + 1 + 1011 + 2 = 1024 bytes,
  // which fits when kLinePieceLength is 1024.
  const size_t pair_line = std::strlen(key) + 1 + std::strlen(value);
  return section_line + 2 <= kLinePieceLength && pair_line + 2 <= kLinePieceLength;
}

}  // namespace qbx
