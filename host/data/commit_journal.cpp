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

#include "host/data/folder_lock.h"
#include "host/data/system_calls.h"
#include "host/data/temporary_file.h"

namespace qor::data {
namespace {

constexpr char kTemporary[] = ".tmp";
constexpr char kJournal[] = ".commit";
// A record names two temporaries of at most a file name's length each: anything longer is not
// one of ours, and is not read further.
constexpr size_t kJournalMaxBytes = 4096;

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
  return g_sync_hook != nullptr ? g_sync_hook(fd, what) : sys_fsync(fd);
}

// Flushes the file or folder `what` to the disk, so that what a rename will name survives a
// power loss; false with `reason` naming it and the system's reason.
bool sync_path(const std::filesystem::path& what, int open_flags, std::string& reason) {
  int fd = sys_open(what.c_str(), open_flags | O_RDONLY | O_CLOEXEC);
  bool ok = fd >= 0 && flush_to_disk(fd, what) == 0;
  int error_number = errno;
  if (fd >= 0 && sys_close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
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
  bool marked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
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
  std::filesystem::path backup;  // a hard link to it, empty when it was not a plain file or
                                 // the file system has no hard links
};

void remove_backups(const std::vector<Previous>& previous) {
  for (const Previous& p : previous) {
    if (!p.backup.empty()) sys_unlink(p.backup.c_str());  // gone already when it was put back
  }
}

// The errors of a file system that has no hard links.
bool links_unsupported(int error_number) {
  return error_number == EPERM || error_number == EOPNOTSUPP || error_number == ENOTSUP || error_number == EMLINK;
}

// Keeps each existing target under a backup name, so that a failed rename can give it back.
// False with `reason` (and no backup left) when one cannot be kept: nothing has changed yet.
bool keep_previous_versions(const std::vector<FileReplacement>& files, std::vector<Previous>& previous,
                            std::string& reason) {
  previous.assign(files.size(), Previous{});
  for (size_t i = 0; i < files.size(); ++i) {
    struct stat st;
    previous[i].existed = ::lstat(files[i].target.c_str(), &st) == 0;
    if (!previous[i].existed || !S_ISREG(st.st_mode)) continue;
    std::filesystem::path backup = temporary_name(files[i].target, kTemporary);
    if (sys_link(files[i].target.c_str(), backup.c_str()) == 0) {
      previous[i].backup = backup;
    } else if (!links_unsupported(errno)) {
      reason = files[i].target.string() + ": its previous version cannot be kept: " + std::strerror(errno);
      remove_backups(previous);
      return false;
    }  // else no backup: a failed rename is then finished by recovery, not given back
  }
  return true;
}

// Gives one replaced target its previous version back. Its new version first takes its
// temporary's name again, so that, should the give-back fail, the journal still rolls the
// target forward (invariant 1). False with errno set when the target keeps its new version.
bool give_back(const FileReplacement& f, const Previous& p) {
  if (p.existed && p.backup.empty()) {
    errno = EOPNOTSUPP;  // no plain file was kept (none, or no hard links): none can be put back
    return false;
  }
  if (sys_link(f.target.c_str(), f.temporary.c_str()) != 0) return false;
  const int done = p.existed ? sys_rename(p.backup.c_str(), f.target.c_str()) : sys_unlink(f.target.c_str());
  if (done == 0) return true;
  const int error_number = errno;
  sys_unlink(f.temporary.c_str());  // recovery also takes a second name of the target as done
  errno = error_number;
  return false;
}

// Gives the first `replaced` targets their previous versions back, the last replaced first
// (invariant 2). False, with `reason` saying so, when one cannot be given back: the targets
// not given back by then still hold their new versions and the others are named again by
// their temporaries, so the journal finishes the replacement when the folder is next opened.
bool give_back_all(const std::vector<FileReplacement>& files, const std::vector<Previous>& previous, size_t replaced,
                   std::string& reason) {
  for (size_t i = replaced; i-- > 0;) {
    if (!give_back(files[i], previous[i])) {
      reason += "; " + files[i].target.string() + " could not be given back its previous version (" +
                std::strerror(errno) + "), so the replacement is finished when the folder is next opened";
      return false;
    }
  }
  return true;
}

// Writes the journal naming the temporaries in the order they are renamed. It appears under
// its own name only whole (written under a temporary name, then renamed).
bool write_journal(const std::vector<FileReplacement>& files, std::filesystem::path& journal, std::string& reason) {
  std::string text;
  for (const FileReplacement& f : files) text += f.temporary.filename().string() + "\n";
  const std::filesystem::path& first = files.front().target;
  std::filesystem::path staging;
  int fd = create_temporary(first, kTemporary, staging);
  bool ok = fd >= 0 && sys_write_all(fd, text.data(), text.size()) && flush_to_disk(fd, staging) == 0;
  int error_number = errno;
  if (fd >= 0 && sys_close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  std::filesystem::path named = temporary_name(first, kJournal);
  if (ok && sys_rename(staging.c_str(), named.c_str()) != 0) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    if (fd >= 0) sys_unlink(staging.c_str());
    reason = first.string() + ": the record of the replacement cannot be written: " + std::strerror(error_number);
    return false;
  }
  journal = named;
  // The journal's name, and the temporaries' names, reach the disk before any target changes.
  if (!sync_path(folder_of(files), O_DIRECTORY, reason)) {
    if (sys_unlink(journal.c_str()) == 0) journal.clear();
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

// True when both names are names of one file.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa, sb;
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The temporaries named by record text, one per line, in order; false when a line is not the
// name of a temporary of process `owner` for a data set's file, invariant (3).
bool parse_journal(const std::string& text, pid_t owner, std::vector<std::string>& entries) {
  entries.clear();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    TemporaryName name = parse_temporary(line, kTemporary);
    if (name.target.empty() || name.owner != owner || line.find('/') != std::string::npos ||
        !is_data_set_file_name(name.target)) {
      entries.clear();
      return false;
    }
    entries.push_back(line);
    at = end + 1;
  }
  return !entries.empty();
}

// What became of a record that recovery took up.
enum class Recovery {
  finished,  // its replacement is complete
  refused,   // it is not one recovery may follow (invariant 3): its temporaries are nobody's
  postponed  // the system failed it: a later recovery finishes it, with its temporaries
};

// Reads the record `journal` of process `owner` into the temporaries it names. `refused`, with
// `why`, when recovery may not follow it: it is not a plain file of the running user's own
// with one name, is longer than any record, or names anything else (invariant 3); what another
// user planted (a pipe, a link to a device) is never read, nor waited for. `postponed`, with
// `why`, when it cannot be read.
Recovery read_journal(const std::filesystem::path& journal, pid_t owner, std::vector<std::string>& entries,
                      std::string& why) {
  entries.clear();
  why = not_ours(journal);
  if (!why.empty()) return Recovery::refused;
  const int fd = sys_open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return errno == ELOOP || errno == ENXIO ? Recovery::refused : Recovery::postponed;
  }
  std::string text(kJournalMaxBytes + 1, '\0');
  struct stat st;
  const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
  const ssize_t n = plain ? sys_read_fully(fd, text.data(), text.size(), 0) : -1;
  const int error_number = errno;
  sys_close(fd);
  if (!plain) {
    why = "it is not a plain file of the running user";
    return Recovery::refused;
  }
  if (n < 0) {
    why = std::strerror(error_number);
    return Recovery::postponed;
  }
  if (static_cast<size_t>(n) > kJournalMaxBytes) {
    why = "it is longer than any record";
    return Recovery::refused;
  }
  text.resize(static_cast<size_t>(n));
  if (parse_journal(text, owner, entries)) return Recovery::finished;
  why = "it names files other than temporaries of its own process for a data set";
  return Recovery::refused;
}

// Finishes the replacement that a dead process's journal records, when it and every file it
// touches are the running user's own; else leaves it with a warning in `warnings`.
Recovery roll_forward(const std::filesystem::path& folder, const std::filesystem::path& journal, pid_t owner,
                      std::vector<std::string>& warnings) {
  auto leave = [&](const std::string& why, Recovery outcome = Recovery::refused) {
    warnings.push_back("The unfinished replacement recorded in " + journal.string() + " is left as it is: " + why +
                       ".");
    return outcome;
  };
  std::vector<std::string> entries;
  std::string why;
  if (Recovery read = read_journal(journal, owner, entries, why); read != Recovery::finished) {
    return leave(why, read);
  }
  std::vector<std::filesystem::path> to_rename;
  std::vector<std::filesystem::path> second_names;  // of a target that holds its new version
  for (const std::string& entry : entries) {
    std::filesystem::path temporary = folder / entry;
    struct stat st;
    if (::lstat(temporary.c_str(), &st) != 0) continue;  // renamed before the process died
    const std::filesystem::path target = folder / parse_temporary(entry, kTemporary).target;
    if (same_file(temporary, target)) {  // a give-back that failed half way (give_back())
      second_names.push_back(temporary);
      continue;
    }
    if (std::string why = not_ours(temporary); !why.empty()) {
      return leave(temporary.string() + ": " + why);
    }
    if (std::string why = target_not_ours(target); !why.empty()) return leave(why);
    to_rename.push_back(temporary);
  }
  for (const std::filesystem::path& temporary : to_rename) {
    const std::filesystem::path target = folder / parse_temporary(temporary.filename().string(), kTemporary).target;
    if (sys_rename(temporary.c_str(), target.c_str()) != 0) {
      return leave("it cannot be completed in this folder (" + system_reason(target, errno) + ")", Recovery::postponed);
    }
  }
  for (const std::filesystem::path& name : second_names) sys_unlink(name.c_str());
  sys_unlink(journal.c_str());
  return Recovery::finished;
}

// Finishes every replacement left by a dead process in `folder`. REQUIRES: the folder's lock
// is held exclusively, so that every journal there is a dead process's (invariant 4); where
// locks are not supported (`locked` false), only the journals of this process (whose
// replacements are over) and of processes that no longer run here are taken up. False
// with `reason` naming the folder when it cannot be listed. Adds to `owners_left` the process
// of each journal postponed, whose temporaries it still needs.
bool roll_forward_all(const std::filesystem::path& folder, bool locked, std::vector<std::string>& warnings,
                      std::vector<pid_t>& owners_left, std::string& reason) {
  std::vector<std::string> names;
  if (!sys_list_folder(folder, names)) {
    reason = folder.string() + " cannot be listed: " + std::strerror(errno);
    return false;
  }
  for (const std::string& file_name : names) {
    TemporaryName name = parse_temporary(file_name, kJournal);
    if (!name.target.empty() && !locked && name.owner != ::getpid() && process_is_running(name.owner)) {
      owners_left.push_back(name.owner);
      continue;
    }
    if (!name.target.empty() && roll_forward(folder, folder / file_name, name.owner, warnings) == Recovery::postponed) {
      owners_left.push_back(name.owner);
    }
  }
  return true;
}

// Renames each temporary over its target in order, after the journal is on the disk, and
// flushes the folder; gives the number renamed. False with `reason` on the first failure.
bool rename_in_order(const std::vector<FileReplacement>& files, size_t& replaced, std::string& reason) {
  replaced = 0;
  step_done(replaced);
  for (const FileReplacement& f : files) {
    if (sys_rename(f.temporary.c_str(), f.target.c_str()) != 0) {
      reason = system_reason(f.target, errno);
      return false;
    }
    step_done(++replaced);
  }
  // The renames reach the disk while the journal still stands for them.
  return sync_path(folder_of(files), O_DIRECTORY, reason);
}

// True when a target that names the version it was made from is another file now (another
// run replaced it, or rewrote it in place), or one that must be new exists; `reason` then
// names it.
bool superseded(const std::vector<FileReplacement>& files, std::string& reason) {
  for (const FileReplacement& f : files) {
    if (!f.made_from.has_value()) continue;
    FileIdentity now;
    const bool known = identity_of(f.target, now) || errno == ENOENT;
    if (known && now == *f.made_from) continue;
    reason =
        f.target.string() + (*f.made_from == FileIdentity{} ? " was made by another run meanwhile"
                                                            : " was replaced by another run after this step read it");
    return true;
  }
  return false;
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

ReplaceOutcome replace_as_one(const std::vector<FileReplacement>& files, std::string& reason) {
  for (const FileReplacement& f : files) {
    if (!target_is_replaceable(f.target, reason)) return ReplaceOutcome::kept_previous;
  }
  if (!sync_new_versions(files, reason)) return ReplaceOutcome::kept_previous;
  FolderLock lock;
  if (!lock.acquire(folder_of(files), FolderLock::Mode::exclusive, reason)) return ReplaceOutcome::kept_previous;
  // A replacement a dead process left half done is finished first, so that its files can
  // never land over these newer ones later. Its warnings were given when the folder was
  // opened.
  std::vector<std::string> ignored;
  std::vector<pid_t> owners_left;
  if (!roll_forward_all(folder_of(files), lock.held(), ignored, owners_left, reason))
    return ReplaceOutcome::kept_previous;
  if (superseded(files, reason)) return ReplaceOutcome::superseded;
  std::vector<Previous> previous;
  if (!keep_previous_versions(files, previous, reason)) return ReplaceOutcome::kept_previous;
  std::filesystem::path journal;
  if (!write_journal(files, journal, reason)) {
    if (!journal.empty()) return ReplaceOutcome::left_unfinished;  // it names the untouched temporaries
    remove_backups(previous);
    return ReplaceOutcome::kept_previous;
  }
  size_t replaced = 0;
  const bool renamed = rename_in_order(files, replaced, reason);
  if (!renamed && !give_back_all(files, previous, replaced, reason)) return ReplaceOutcome::left_unfinished;
  // Until the journal is gone, what it names may still be rolled forward: the backups stay.
  if (sys_unlink(journal.c_str()) != 0) {
    if (!renamed) return ReplaceOutcome::left_unfinished;
  }
  remove_backups(previous);
  if (renamed) return ReplaceOutcome::replaced;
  for (size_t i = 0; i < replaced; ++i) sys_unlink(files[i].temporary.c_str());  // named again by give_back()
  return ReplaceOutcome::kept_previous;
}

bool replace_files(const std::vector<FileReplacement>& files, std::string& reason) {
  return replace_as_one(files, reason) == ReplaceOutcome::replaced;
}

std::vector<std::string> recover_folder(const std::filesystem::path& folder) {
  std::vector<std::string> warnings;
  FolderLock lock;
  std::string reason;
  std::vector<pid_t> owners_left;  // of journals left: their temporaries stay with them
  if (!lock.acquire(folder, FolderLock::Mode::exclusive, reason) ||
      !roll_forward_all(folder, lock.held(), warnings, owners_left, reason)) {
    warnings.push_back("Unfinished replacements in " + folder.string() + " are not looked for: " + reason + ".");
    return warnings;
  }
  remove_dead_temporaries(folder, owners_left, warnings);
  return warnings;
}

std::filesystem::path unfinished_replacement(const std::filesystem::path& target) {
  const std::string name = target.filename().string();
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::vector<std::string> names;
  if (!sys_list_folder(folder, names)) return {};  // the reader's own message stands
  for (const std::string& file_name : names) {
    TemporaryName journal = parse_temporary(file_name, kJournal);
    if (journal.target.empty()) continue;
    std::vector<std::string> entries;
    std::string why;
    if (read_journal(folder / file_name, journal.owner, entries, why) != Recovery::finished) continue;
    for (const std::string& line : entries) {
      if (parse_temporary(line, kTemporary).target == name) return folder / file_name;
    }
  }
  return {};
}

void set_replace_step_hook(ReplaceStepHook hook) { g_step_hook = hook; }

void set_sync_hook(SyncHook hook) { g_sync_hook = hook; }

}  // namespace qor::data
