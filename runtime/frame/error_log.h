// The error log: "ErrorLog.txt" in the temporary folder, a plain byte stream
// of the texts that start-up, shutdown and device problems write. Each writer
// supplies its own line feeds.
#pragma once

#include <string>

namespace qbx {

std::string ErrorLogPath();
// Deletes the previous log and writes "Start new log...\n".
void StartErrorLog();
// Appends text; null writes "NULL", empty writes nothing. Failures are silent.
void LogLine(const char* text);
void LogLine(const std::string& text);

}  // namespace qbx
