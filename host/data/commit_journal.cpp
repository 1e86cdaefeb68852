// Implements the journaled replacement of a data set's files (see commit_journal.h).
#include "host/data/commit_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "host/data/folder_lock.h"
#include "host/data/temporary_file.h"

namespace qor::data {
namespace {

constexpr char kTemporary[] = ".tmp";
constexpr char kJournal[] = ".commit";

ReplaceStepHook g_step_hook = nullptr;
SyncHook g_sync_hook = nullptr;

void step_done(size_t files_replaced) {
  if (g_step_hook != nullptr) g_step_hook(files_replaced);
}

std::string system_reason(const std::filesystem::path& file, int error_number) {
  return file.string() + ": " + std::strerror(error_number);
}

// Flushes what the open file or folder `fd` holds to the disk; -1 with errno set on failure.
int flush_to_disk(int fd, const std::filesystem::path& what) {
  return g_sync_hook != nullptr ? g_sync_hook(fd, what) : ::fsync(fd);
}

// Flushes the file or folder `what` to the disk, so that what a rename will name survives a
// power loss; false with `reason` naming it and the system's reason.
bool sync_path(const std::filesystem::path& what, int open_flags, std::string& reason) {
  int fd = ::open(what.c_str(), open_flags | O_RDONLY | O_CLOEXEC);
  bool ok = fd >= 0 && flush_to_disk(fd, what) == 0;
  int error_number = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) reason = what.string() + " cannot be flushed to the disk: " + std::strerror(error_number);
  return ok;
}

// The folder of every target (replace_files() keeps them in one folder).
std::filesystem::path folder_of(const std::vector<FileReplacement>& files) {
  std::filesystem::path folder = files.front().target.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Every new version is on the disk before any record or rename names it: a journal must never
// name a temporary that a power loss could leave empty or partial.
bool sync_new_versions(const std::vector<FileReplacement>& files, std::string& reason) {
  for (const FileReplacement& f : files) {
    if (!sync_path(f.temporary, 0, reason)) return false;
  }
  return true;
}

// A file marked so that no process may replace or remove it: its rename would fail.
bool is_marked_unchangeable(const std::filesystem::path& target) {
#if defined(FS_IOC_GETFLAGS)
  int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // what cannot be opened is left to the rename to judge
  int flags = 0;
  bool marked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
  ::close(fd);
  return marked;
#else
  (void)target;
  return false;
#endif
}

// The previous version of one target, kept until the replacement is over.
struct Previous {
  bool existed = false;          // the target existed before
  std::filesystem::path backup;  // a hard link to it, empty when none could be made
};

std::vector<Previous> keep_previous_versions(const std::vector<FileReplacement>& files) {
  std::vector<Previous> previous(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    struct stat st;
    previous[i].existed = ::lstat(files[i].target.c_str(), &st) == 0;
    if (!previous[i].existed || !S_ISREG(st.st_mode)) continue;
    std::filesystem::path backup = temporary_name(files[i].target, kTemporary);
    if (::link(files[i].target.c_str(), backup.c_str()) == 0) previous[i].backup = backup;
  }
  return previous;
}

// Puts back the previous versions of the first `replaced` targets, invariant (2).
void restore_previous_versions(const std::vector<FileReplacement>& files,
                               const std::vector<Previous>& previous, size_t replaced,
                               std::string& reason) {
  for (size_t i = 0; i < replaced; ++i) {
    const char* target = files[i].target.c_str();
    if (!previous[i].backup.empty()) {
      if (::rename(previous[i].backup.c_str(), target) == 0) continue;
    } else if (!previous[i].existed) {
      if (::unlink(target) == 0) continue;
    }
    reason += "; " + files[i].target.string() + " could not be given back its previous version";
  }
}

// Writes the journal naming the temporaries in the order they are renamed. It appears under
// its own name only whole (written under a temporary name, then renamed).
bool write_journal(const std::vector<FileReplacement>& files, std::filesystem::path& journal,
                   std::string& reason) {
  std::string text;
  for (const FileReplacement& f : files) text += f.temporary.filename().string() + "\n";
  const std::filesystem::path& first = files.front().target;
  std::filesystem::path staging;
  int fd = create_temporary(first, kTemporary, staging);
  int error_number = errno;
  bool ok = fd >= 0;
  if (ok) {
    ssize_t written = ::write(fd, text.data(), text.size());
    ok = written == static_cast<ssize_t>(text.size());
    error_number = written < 0 ? errno : ENOSPC;  // a short write means the disk is full
  }
  if (ok && flush_to_disk(fd, staging) != 0) {
    ok = false;
    error_number = errno;
  }
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  std::filesystem::path named = temporary_name(first, kJournal);
  if (ok && ::rename(staging.c_str(), named.c_str()) != 0) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    if (fd >= 0) ::unlink(staging.c_str());
    reason = first.string() + ": the record of the replacement cannot be written: " +
             std::strerror(error_number);
    return false;
  }
  journal = named;
  // The journal's name, and the temporaries' names, reach the disk before any target changes.
  if (!sync_path(folder_of(files), O_DIRECTORY, reason)) {
    ::unlink(journal.c_str());
    journal.clear();
    return false;
  }
  return true;
}

// A name the library gives a data set's files: a CSV file or its sidecar.
bool is_data_set_file_name(const std::string& name) {
  auto ends_with = [&](const std::string& end) {
    return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
  };
  return ends_with(".csv") || ends_with(".csv-metadata.json");
}

// The temporaries a journal of process `owner` names, in order; empty when any line is not
// the name of one of that process's temporaries, invariant (3).
std::vector<std::string> journal_entries(const std::filesystem::path& journal, pid_t owner) {
  std::ifstream in(journal, std::ios::binary);
  std::vector<std::string> entries;
  for (std::string line; std::getline(in, line);) {
    TemporaryName name = parse_temporary(line, kTemporary);
    if (name.target.empty() || name.owner != owner || line.find('/') != std::string::npos ||
        !is_data_set_file_name(name.target)) {
      return {};
    }
    entries.push_back(line);
  }
  return entries;
}

// Why recovery must leave `file` alone (a record, or a temporary it names), or empty when the
// file is a plain file of the running user's own, invariant (3).
std::string not_ours(const std::filesystem::path& file) {
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "it is not a plain file";
  if (st.st_uid != ::geteuid()) return "it belongs to another user";
  if (st.st_nlink != 1) return "it has other names";
  return "";
}

// Why `target` may not be replaced by a recovery, or empty when it may: it is missing, or a
// plain file of the running user's own.
std::string target_not_ours(const std::filesystem::path& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return target.string() + " is not a plain file";
  if (st.st_uid != ::geteuid()) return target.string() + " belongs to another user";
  return "";
}

// Finishes the replacement that a dead process's journal records, when it and every file it
// touches are the running user's own; else leaves it with a warning in `warnings`.
void roll_forward(const std::filesystem::path& folder, const std::filesystem::path& journal,
                  pid_t owner, std::vector<std::string>& warnings) {
  auto leave = [&](const std::string& why) {
    warnings.push_back("The unfinished replacement recorded in " + journal.string() +
                       " is left as it is: " + why + ".");
  };
  if (std::string why = not_ours(journal); !why.empty()) return leave(why);
  std::vector<std::string> entries = journal_entries(journal, owner);
  if (entries.empty()) return leave("it names files other than temporaries of its own process for a data set");
  std::vector<std::filesystem::path> to_rename;
  for (const std::string& entry : entries) {
    std::filesystem::path temporary = folder / entry;
    struct stat st;
    if (::lstat(temporary.c_str(), &st) != 0) continue;  // renamed before the process died
    if (std::string why = not_ours(temporary); !why.empty()) {
      return leave(temporary.string() + ": " + why);
    }
    const std::filesystem::path target = folder / parse_temporary(entry, kTemporary).target;
    if (std::string why = target_not_ours(target); !why.empty()) return leave(why);
    to_rename.push_back(temporary);
  }
  for (const std::filesystem::path& temporary : to_rename) {
    const std::filesystem::path target =
        folder / parse_temporary(temporary.filename().string(), kTemporary).target;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      return leave("it cannot be completed in this folder (" + system_reason(target, errno) + ")");
    }
  }
  ::unlink(journal.c_str());
}

// Finishes every replacement left by a dead process in `folder`. REQUIRES: the folder's lock
// is held exclusively, so that every journal there is a dead process's (invariant 4).
void roll_forward_all(const std::filesystem::path& folder, std::vector<std::string>& warnings) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    TemporaryName name = parse_temporary(entry.path().filename().string(), kJournal);
    if (!name.target.empty()) roll_forward(folder, entry.path(), name.owner, warnings);
  }
}

}  // namespace

bool target_is_replaceable(const std::filesystem::path& target, std::string& reason) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) return true;  // a new file
  if (S_ISDIR(st.st_mode)) {
    reason = system_reason(target, EISDIR);
    return false;
  }
  if (S_ISREG(st.st_mode) && is_marked_unchangeable(target)) {
    reason = system_reason(target, EPERM);
    return false;
  }
  return true;
}

bool replace_files(const std::vector<FileReplacement>& files, std::string& reason) {
  for (const FileReplacement& f : files) {
    if (!target_is_replaceable(f.target, reason)) return false;
  }
  if (!sync_new_versions(files, reason)) return false;
  FolderLock lock;
  if (!lock.acquire(folder_of(files), FolderLock::Mode::exclusive, reason)) return false;
  // A replacement a dead process left half done is finished first, so that its files can
  // never land over these newer ones later. Its warnings were given when the folder was
  // opened.
  std::vector<std::string> ignored;
  roll_forward_all(folder_of(files), ignored);
  std::vector<Previous> previous = keep_previous_versions(files);
  std::filesystem::path journal;
  bool ok = write_journal(files, journal, reason);
  size_t replaced = 0;
  if (ok) step_done(replaced);
  while (ok && replaced < files.size()) {
    const FileReplacement& f = files[replaced];
    if (::rename(f.temporary.c_str(), f.target.c_str()) != 0) {
      reason = system_reason(f.target, errno);
      ok = false;
    } else {
      step_done(++replaced);
    }
  }
  // The renames reach the disk while the journal still stands for them.
  if (ok) ok = sync_path(folder_of(files), O_DIRECTORY, reason);
  if (!ok) restore_previous_versions(files, previous, replaced, reason);
  if (!journal.empty()) ::unlink(journal.c_str());
  for (const Previous& p : previous) {
    if (!p.backup.empty()) ::unlink(p.backup.c_str());  // gone already when it was put back
  }
  return ok;
}

std::vector<std::string> recover_folder(const std::filesystem::path& folder) {
  std::vector<std::string> warnings;
  FolderLock lock;
  std::string reason;
  if (!lock.acquire(folder, FolderLock::Mode::exclusive, reason)) {
    warnings.push_back("Unfinished replacements in " + folder.string() +
                       " are not looked for: " + reason + ".");
    return warnings;
  }
  roll_forward_all(folder, warnings);
  remove_dead_temporaries(folder, warnings);
  return warnings;
}

std::filesystem::path unfinished_replacement(const std::filesystem::path& target) {
  std::error_code ec;
  const std::string name = target.filename().string();
  std::filesystem::path folder = target.parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
    const std::string file_name = entry.path().filename().string();
    TemporaryName journal = parse_temporary(file_name, kJournal);
    if (journal.target.empty()) continue;
    for (const std::string& line : journal_entries(entry.path(), journal.owner)) {
      if (parse_temporary(line, kTemporary).target == name) return entry.path();
    }
  }
  return {};
}

void set_replace_step_hook(ReplaceStepHook hook) { g_step_hook = hook; }

void set_sync_hook(SyncHook hook) { g_sync_hook = hook; }

}  // namespace qor::data
