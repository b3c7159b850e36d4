// File channels: the eight numbered slots through which programs read and
// write files. A channel holds an open regular file or, for a data-pack
// entry that path resolution unpacked into memory, a share of that memory
// block.
//
// Binary values have fixed little-endian widths on every host; text goes as
// lines ended by "\r\n" and is read up to "\n" (a "\r" before it dropped) in
// pieces of at most 1024 bytes. A failure sets the runtime status; reads
// past the data, writes that do not go through and bad channel numbers end
// the program through the fatal hand-over (should it return, reads deliver
// 0 or the empty text). Writes are gathered in memory for speed; when the
// system then refuses them (a full disk, a file size limit), the failure is
// handed over at the latest by the channel's next write, read, SeekFile or
// CloseFile, or by CloseAllFiles at the end, never dropped. Depends on pack
// (resolution), the platform's files, core status and StrValue.
#pragma once

#include <cstdint>
#include <string>

#include "core/str_value.h"

namespace qbx {

inline constexpr uint32_t kFileChannelCount = 8;

// mode >= 1 reads (through path resolution, pack entries included), 0 writes
// a new file (an old one is deleted first), < 0 appends. Any channel above 7
// sets code 7; a file that cannot be found, created or opened sets code 3.
// Neither ends the program. Only regular files open: a named pipe or device
// is refused without waiting on it, as is a file without write permission
// in the writing modes.
bool OpenFile(uint32_t channel, const char* path, int32_t mode);
// Why the last OpenFile failed, in the system's words ("No such file or
// directory", "not a regular file"); empty after a success.
const std::string& OpenFileFailure();
// Clears the status, hands over what was written and closes the channel.
void CloseFile(uint32_t channel);
// The end path: every channel is closed, its written data handed over.
void CloseAllFiles();

void WriteByte(uint32_t channel, int32_t value);
void WriteUByte(uint32_t channel, int32_t value);
void WriteWord(uint32_t channel, int32_t value);
void WriteUWord(uint32_t channel, int32_t value);
void WriteLong(uint32_t channel, int32_t value);
void WriteULong(uint32_t channel, int32_t value);
void WriteFloat(uint32_t channel, double value);
void WriteDouble(uint32_t channel, double value);
void WriteStr(uint32_t channel, const StrValue& text);
void WriteLine(uint32_t channel, const StrValue& text);

void ReadByte(uint32_t channel, int32_t& value);
void ReadUByte(uint32_t channel, int32_t& value);
void ReadWord(uint32_t channel, int32_t& value);
void ReadUWord(uint32_t channel, int32_t& value);
void ReadLong(uint32_t channel, int32_t& value);
void ReadULong(uint32_t channel, int32_t& value);
void ReadFloat(uint32_t channel, double& value);
void ReadDouble(uint32_t channel, double& value);
// n raw bytes; the text ends at the first zero byte among them.
void ReadStr(uint32_t channel, StrValue& text, int32_t n);
void ReadLine(uint32_t channel, StrValue& text);
void ReadLineNumber(uint32_t channel, double& value);
void ReadLineInt(uint32_t channel, int32_t& value);

bool EndOfFile(uint32_t channel);
int32_t FilePosition(uint32_t channel);
// origin 0: from the start; > 0: from the position; < 0: from the end.
void SeekFile(uint32_t channel, int32_t distance, int32_t origin);
// The lowest channel that holds nothing, or -1.
int32_t FreeChannel();

}  // namespace qbx
