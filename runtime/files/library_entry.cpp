// Library calls (see library_entry.h).
#include "files/library_entry.h"

#include <algorithm>

#include "core/debug_out.h"
#include "platform/platform.h"

namespace qbx {
namespace {

struct Module {
  std::string lowered;                 // the cache key
  std::vector<std::string> spellings;  // every name that found this module
  void* handle = nullptr;
};

std::vector<Module> g_modules;  // in load order
std::vector<const ForeignFunction*> g_declared;
bool g_bound = false;
LibraryLogSink g_log_sink = nullptr;

std::string Lowered(const std::string& name) {
  std::string lowered = name;
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lowered;
}

void Report(const std::string& text) {
  DebugOut(text.c_str());
  if (g_log_sink) g_log_sink((text + "\n").c_str());
}

Module* WithSpelling(const std::string& name) {
  for (Module& module : g_modules) {
    if (std::find(module.spellings.begin(), module.spellings.end(), name) != module.spellings.end()) return &module;
  }
  return nullptr;
}

Module* WithHandle(void* handle) {
  for (Module& module : g_modules) {
    if (module.handle == handle) return &module;
  }
  return nullptr;
}

Module* WithLoweredName(const std::string& lowered) {
  for (Module& module : g_modules) {
    if (module.lowered == lowered) return &module;
  }
  return nullptr;
}

// The module a name stands for, loading it when no loaded module answers.
// A new spelling of a cached name is tried on the disk first: the same file
// (a case-blind file system, a link) gives the loaded module, another file
// becomes a module of its own, and a spelling that names no file at all
// falls back to the cached module as on a case-blind system.
Module* FindModule(const std::string& name) {
  if (Module* known = WithSpelling(name)) return known;
  const std::string lowered = Lowered(name);
  void* handle = platform::OpenLibrary(name, nullptr);
  Module* module = handle ? WithHandle(handle) : WithLoweredName(lowered);
  if (module) {
    if (handle) platform::CloseLibrary(handle);  // the extra reference
    module->spellings.push_back(name);
    return module;
  }
  if (!handle) return nullptr;
  g_modules.push_back(Module{lowered, {name}, handle});
  return &g_modules.back();
}

void Bind(const ForeignFunction* table) {
  for (const ForeignFunction* row = table; row && row->module_name; ++row) {
    void* address = LibraryEntry(row->module_name, row->entry_name);
    if (row->address) *row->address = address;
  }
}

}  // namespace

void SetLibraryLogSink(LibraryLogSink sink) { g_log_sink = sink; }

void* LibraryEntry(const char* module_name, const char* entry_name) {
  const std::string name = module_name ? module_name : "";
  Module* module = FindModule(name);
  if (!module) {
    Report("DECLARE module not found: " + name + "\n");
    return nullptr;
  }
  void* address = platform::LibrarySymbol(module->handle, entry_name);
  if (!address) Report("DECLARE entry not found: " + std::string(entry_name ? entry_name : "") + "\n");
  return address;
}

void DeclareForeignFunctions(const ForeignFunction* table) {
  g_declared.push_back(table);
  if (g_bound) Bind(table);
}

void BindForeignFunctions() {
  g_bound = true;
  for (const ForeignFunction* table : g_declared) Bind(table);
}

void ReleaseLibraries() {
  for (const ForeignFunction* table : g_declared) {
    for (const ForeignFunction* row = table; row && row->module_name; ++row) {
      if (row->address) *row->address = nullptr;
    }
  }
  g_declared.clear();
  g_bound = false;
  for (const Module& module : g_modules) platform::CloseLibrary(module.handle);
  g_modules.clear();
}

std::vector<std::string> LoadedLibraries() {
  std::vector<std::string> names;
  for (const Module& module : g_modules) names.push_back(module.spellings.front());
  return names;
}

}  // namespace qbx
