// Fuzz target for the key-file parser: any bytes as a settings file. The
// parse must stay inside the bytes, and what the store writes from the
// result must parse back to the same sections and pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/key_text.h"

namespace {

bool SameStore(const std::vector<qbx::KeySection>& a, const std::vector<qbx::KeySection>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::strcmp(a[i].name.Text(), b[i].name.Text()) != 0 || a[i].pairs.size() != b[i].pairs.size()) {
      return false;
    }
    for (size_t j = 0; j < a[i].pairs.size(); ++j) {
      if (std::strcmp(a[i].pairs[j].key.Text(), b[i].pairs[j].key.Text()) != 0 ||
          std::strcmp(a[i].pairs[j].value.Text(), b[i].pairs[j].value.Text()) != 0) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto sections = qbx::ParseKeyText(reinterpret_cast<const char*>(data), size);
  // Only stores whose every entry the file form can carry must come back.
  for (const auto& section : sections) {
    for (const auto& pair : section.pairs) {
      if (!qbx::KeyEntryWritable(section.name.Text(), pair.key.Text(), pair.value.Text())) return 0;
    }
  }
  const std::string text = qbx::KeyText(sections);
  if (!SameStore(sections, qbx::ParseKeyText(text.data(), text.size()))) std::abort();
  return 0;
}
