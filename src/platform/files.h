// Portable POSIX file helpers shared by every back end (desktop, the web's virtual file system,
// headless): whole-file reads, crash-safe whole-file writes, folder creation.
#pragma once

#include <cstddef>
#include <string>

namespace plat::files {

// Reads the whole file at path into out (bytes as they are). False, with out empty, when the
// file is missing, is a folder or cannot be read.
bool ReadFile(const std::string& path, std::string& out);

// Replaces the file at path with data so that a crash leaves either the old or the new file,
// never a cut one: writes a temporary file in the same folder, syncs it to disk, then renames
// it over path. On failure the temporary file is removed, the old file is left as it was,
// false is returned and *error (when error is not null) says what failed, naming the path.
// After a success the platform's dataWritten callback runs, if one is installed.
bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error);

// Creates the folder at path and any missing parents (mode 0755 less the umask). True when
// the folder exists afterwards; false for an empty path or when something is in the way.
bool MakeDirs(const std::string& path);

// True when something other than a folder exists at path.
bool FileExists(const std::string& path);

namespace testing {

// Makes the next WriteFileAtomic stop after writing this many bytes of its temporary file and
// fail as a full disk or a power cut would (one use; the data may be shorter than bytes).
void FailNextWriteAfter(size_t bytes);
// Cancels a FailNextWriteAfter that has not been used yet.
void ClearFailure();

}  // namespace testing

}  // namespace plat::files
