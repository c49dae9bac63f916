// The readers of outside input, each driven by one input and checked for what must hold of any
// input: the libFuzzer targets call these, and so does the replay test of the normal build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The settings file text: loading never fails, and what a flush writes loads back to the
// same table and writes the same text again. Returns what went wrong, or "" when all held.
std::string CheckSettingsText(const uint8_t* data, size_t size);

// The saved-game record: a text that reads as a record writes out as JSON that reads back as
// the same record; a text refused has a reason. Returns what went wrong, or "".
std::string CheckGameDataText(const uint8_t* data, size_t size);

// The JSON reader: a text is refused with an error naming a byte, or read as the value the
// reference library reads from it, written as that library writes it, and read back as the
// same value from there; only nesting deeper than the reader's limit may be refused where the
// library reads it. Returns what went wrong, or "".
std::string CheckJsonText(const uint8_t* data, size_t size);

// The --script parser: a script either parses into events with frames from 1 and finite
// coordinates, or fails with a one-line error naming its line and no events; the frame count
// of a headless run is past every event. Returns what went wrong, or "".
std::string CheckScriptText(const uint8_t* data, size_t size);

}  // namespace fuzz
