// File helpers of every back end: whole-file reads, crash-safe whole-file writes, folder
// creation. files.cpp is the POSIX one (desktop, headless); the browser has its own over an
// in-memory tree (web/web_files.cpp), where there are no links, FIFOs or permissions to meet.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace plat::files {

// Reads the whole file at path into out (bytes as they are). False, with out empty, when the
// file is missing, is a folder or cannot be read.
bool ReadFile(const std::string& path, std::string& out);

// What ReadRegularFile found at a path.
enum class ReadOutcome {
  Read,        // a regular file (or a link to one), read whole
  Missing,     // nothing there; a link that leads nowhere counts as nothing
  NotRegular,  // a FIFO, a device, a socket or a folder: never read, so never waited on
  LinkLoop,    // symbolic links that lead round in a circle (or too many deep to follow)
  Unreadable,  // a file that is there but cannot be opened or read (permissions, I/O errors)
};

// Reads the whole regular file at path into out, following symbolic links, without ever
// blocking: anything that is not a regular file is refused before it is opened, and the open
// itself does not wait for a FIFO's writer. Every outcome but Read leaves out empty and, when
// why is not null, sets *why to a short reason ("no read permission", "a FIFO").
ReadOutcome ReadRegularFile(const std::string& path, std::string& out, std::string* why);

// The file that a write to path lands on: path itself, or where its chain of symbolic links
// ends (which need not exist yet). False for a loop or a chain too long to follow, with *why.
bool ResolveLinks(const std::string& path, std::string& target, std::string* why);

// Replaces the file at path with data so that a crash leaves either the old or the new file,
// never a cut one: writes a temporary file "." + name + ".tmp-XXXXXX" in the same folder, syncs
// it to disk, then renames it over path. When path is a symbolic link the file it leads to is
// replaced in its own folder, so the link stays a link. A path that leads to something other
// than a regular file (a FIFO, a folder, a device) or into a loop of links is never written.
// On failure the temporary file is removed, the old file is left as it was, false is returned
// and *error (when error is not null) says what failed, naming the path. After a success the
// platform's dataWritten callback runs, if one is installed.
bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error);
// The same with the file's bytes given in pieces, written one after another: a large buffer is
// written where it lies instead of being copied behind a header first.
bool WriteFileAtomic(const std::string& path, std::initializer_list<std::string_view> pieces, std::string* error);
// WriteFileAtomic without the syncs: as long as the system runs, a reader finds the old file or
// the new one whole (the rename still replaces it at once), but the call does not wait for the
// disk, so a crash of the system or a power cut may leave the new file empty, cut short or with
// runs of zeros. Only for files whose reader checks them and makes them again when the check
// fails (the kept pictures and clips): never for a player's data.
bool WriteFileAtomicUnsynced(const std::string& path, std::initializer_list<std::string_view> pieces, std::string* error);

// Removes the temporary files of WriteFileAtomic(path) that a crash or a kill during the write
// left behind: regular files named "." + name + ".tmp-" and six letters or digits, beside path
// and beside the file its links lead to, last modified at least minAgeSeconds ago (a younger
// one may be a save in progress in another process). Returns how many were removed.
int RemoveStaleTemporaries(const std::string& path, double minAgeSeconds);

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
