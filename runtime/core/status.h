// Runtime status: the one process-wide record of the last failure.
//
// Commands report failure by storing a numeric code here and returning a
// neutral value. Fatal failures then hand over to the program-ending routine,
// which lives in the frame subsystem and is installed at start-up through
// SetFatalHandler, so this module depends on nothing above it.
#pragma once

#include <cstdint>

#include "core/str_value.h"

namespace qbx {

struct RuntimeStatus {
  int32_t line = 0;   // source-line marker at the moment the code was set
  uint32_t code = 0;  // last status code; 0 is success
};

// Status codes used across the runtime.
enum StatusCode : uint32_t {
  kStatusSuccess = 0,
  kStatusNoSuchFile = 3,
  kStatusOutOfMemory = 7,
  kStatusPushMultiDim = 8,
  kStatusOutOfBounds = 9,
  kStatusOutOfData = 20,
  kStatusAssertion = 21,
};

const RuntimeStatus& Status();
void SetStatus(uint32_t code);
void ClearStatus();

// The last code and its text as "%.4d %s", e.g. "0003 no such file"; codes
// without a text of their own read "unknown error".
StrValue StatusText();

// Line tracking: generated applications call SetLineMarker; both values are
// logged by the end path when DebugMode is set.
void SetLineMarker(int32_t line, int32_t second);
int32_t LineMarker();
int32_t SecondMarker();

// Fatal hand-over: SetStatus(code) and then the installed handler (normally
// EndProgram). The handler may return when an end is already in progress;
// the caller then goes on with its own neutral result. A fatal failure
// raised while the handler runs returns at once in the same way.
using FatalHandler = void (*)();
void SetFatalHandler(FatalHandler handler);
void FatalEnd(uint32_t code);

}  // namespace qbx
