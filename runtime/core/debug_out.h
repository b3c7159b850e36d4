// Debug output: detail texts of failures for an attached debugger.
//
// The sink that actually reaches a debugger is platform work; the frame
// subsystem installs it at start-up. Without a sink the texts are dropped,
// as they are when no debugger is attached.
#pragma once

namespace qbx {

using DebugSink = void (*)(const char* text);
void SetDebugSink(DebugSink sink);

// Sends "TX" followed by text to the attached debugger, if any.
void DebugOut(const char* text);

}  // namespace qbx
