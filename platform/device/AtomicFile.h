#pragma once
// Whole-file reads and crash-safe writes for everything the game stores in its data directory.
//
// WriteFileAtomic writes the new bytes to "<path>.tmp-<pid>" in the same folder (created
// exclusively, never through a symbolic link, mode 0600), flushes them to
// disk (fsync), then renames the temporary file over `path`. A reader therefore sees either the
// old content or the new content, never a half-written file; on any failure the old file is left
// as it was and the temporary file is removed. Writes are serialised inside the process, so two
// threads saving the same file cannot interleave their temporary files.
//
// SetAside moves a file that cannot be read out of the way ("<path>.bad-<UTC timestamp>", with a
// "-<n>" suffix when that name is taken) so that a fresh file can be written without destroying
// the unreadable one. It never replaces an existing file.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Returns false (and describes the failure in `err`, when given) if the file could not be
// written; the previous content of `path` is then untouched.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* err = nullptr);

// The whole content of a regular file of at most `maxBytes` bytes, or nullopt when it is missing,
// cannot be read, is not a regular file (a folder, a FIFO, a device: refused without blocking),
// is larger (its size is checked before anything is read) or does not fit in memory. `error`,
// when given, receives the reason.
std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes, std::string* error = nullptr);

// Renames `path` aside; returns false when it does not exist or could not be moved.
// `movedTo` receives the new name on success.
bool SetAside(const std::string& path, std::string* movedTo = nullptr);
// The same name, but the file stays at `path` too (a hard link), so it never disappears before
// a new file is renamed over it; where links are not possible it is set aside by renaming.
bool KeepAside(const std::string& path, std::string* keptAs = nullptr);

// Renames `from` to `to` only when `to` does not exist yet (atomic where the file system allows).
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace eng
