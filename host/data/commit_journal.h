// Implements the replacement of a data set's files (the CSV file and its sidecar) by their new
// versions as one change, and the recovery of a replacement that a dead process left half done.
//
// A replacement goes:
//   0. each temporary is flushed to the disk (fsync);
//   1. each existing target gets a hard link under a temporary name (its backup);
//   2. the journal `.<first target>.<pid>-<hex>.commit` is written whole and flushed (under a
//      temporary name, then renamed), naming the new versions' temporaries in the order of
//      step 3; the folder is flushed, so that the journal and the names it holds are on disk;
//   3. each temporary is renamed over its target, then the folder is flushed;
//   4. the journal is removed, then the backups.
// Steps 1 to 4 run under the folder's exclusive lock (folder_lock.h), after the replacements
// that dead processes left half done there have been finished: two writers of one data set
// replace its pair one after the other, never interleaved, and a record left by a dead writer
// is never rolled forward over a newer pair.
// A replacement made from the version it read (an update) names that version's identity: when
// the target is another file by the time the lock is held (another run replaced it since), the
// replacement changes nothing and says so, so that the caller can apply its change again to
// the version there now instead of losing that version silently. A replacement that must make
// a new file (a generated name) names no file, and changes nothing when another run has made
// one under that name meanwhile.
// When a rename of step 3 fails, the targets already replaced get their backups back (or are
// removed when there was no previous version), the last replaced first, so the failure leaves
// the previous version. Before a target is given back, its new version takes its temporary's
// name again: when a give-back fails too, the journal, the temporaries and the backups stay,
// and the next recovery of the folder rolls the replacement forward to the whole new pair.
// When the process dies, or the power fails, between 2 and 4, recover_folder() finishes
// step 3 the next time the folder is opened: a journal exists only when every new version is
// whole on the disk. A flush that fails fails the replacement like a failed rename.
//
// Invariants:
//  (1) Whatever moment a process dies, once its folder has been recovered a reader sees either
//      every previous version or every new version of one replacement's files.
//  (2) A failed replacement leaves every target as it was, and says why in `reason`; or, when
//      the previous versions cannot be given back, leaves a journal that the next recovery
//      finishes, and says so.
//  (3) Recovery renames only files named as temporaries of the journal's own process, and only
//      when the journal and those temporaries are plain files of the running user with no other
//      name, and each target is a data set's file (a CSV file or a sidecar) that is missing or
//      a plain file of the running user. Anything else is left with a warning: a record
//      planted in a shared folder by another user never moves a file of ours.
//  (4) Under the folder's exclusive lock every journal is a dead process's, or one this process
//      left to recovery (invariant 2); recovery needs no guess from process ids, which may have
//      been reused. Only where the folder cannot be locked at all (folder_lock.h) does recovery
//      leave the records of processes still running here.
//  (5) A journal is read only when it is a plain file of the running user's own with one name,
//      and only its first few kilobytes: one planted by another user never blocks or floods a
//      reader or a writer of the folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/data/shared_file.h"

namespace qor::data {

struct FileReplacement {
  std::filesystem::path temporary;  // the new version, a temporary beside the target
  std::filesystem::path target;     // the file it replaces (need not exist)
  // When set, the target is replaced only while it is still this file (the version the new
  // one was made from), or, for the default identity, only while there is none.
  std::optional<FileIdentity> made_from = std::nullopt;
};

// Whether `target` could be replaced by a rename: false with `reason` ("<target>: <system's
// reason>") when it is a folder, or is marked immutable or append-only.
bool target_is_replaceable(const std::filesystem::path& target, std::string& reason);

// How a replacement ended.
enum class ReplaceOutcome {
  replaced,         // every target holds its new version
  kept_previous,    // every target is as it was; the temporaries are the caller's to remove
  left_unfinished,  // the journal stands for the temporaries, which the caller must leave:
                    // the folder's next recovery finishes the replacement
  superseded,       // as kept_previous: a target is not (or no longer) what `made_from` says
};

// Replaces every target by its temporary as one change (invariants 1, 2). All files are in
// one folder. `reason` names the file and the system's reason, or the folder when its lock is
// not had in time or it cannot be listed, unless every target was replaced.
ReplaceOutcome replace_as_one(const std::vector<FileReplacement>& files, std::string& reason);

// replace_as_one() when only success matters: true when every target was replaced.
bool replace_files(const std::vector<FileReplacement>& files, std::string& reason);

// Finishes the replacements of dead processes in `folder` and removes their temporaries,
// under the folder's exclusive lock. Gives a warning for each record or temporary left alone
// (invariant 3) or replacement that cannot be completed there (a read-only folder), and when
// the lock is not had or the folder cannot be listed.
std::vector<std::string> recover_folder(const std::filesystem::path& folder);

// The record of an unfinished replacement of `target` in its folder, or an empty path: what a
// reader that finds a torn pair names, when recovery could not complete it.
std::filesystem::path unfinished_replacement(const std::filesystem::path& target);

// For tests: called during replace_files() after the journal is written and after each
// rename, with the number of files replaced so far. A hook that ends the process there shows
// what a kill at that moment leaves.
using ReplaceStepHook = void (*)(size_t files_replaced);
void set_replace_step_hook(ReplaceStepHook hook);

// For tests: called in place of fsync() for every flush of replace_files(), with the open
// descriptor and the path of the file or folder; null restores fsync(). A hook sees the order
// of the flushes and may make one fail (-1 with errno set).
using SyncHook = int (*)(int fd, const std::filesystem::path& what);
void set_sync_hook(SyncHook hook);

}  // namespace qor::data
