#pragma once
// The one door through which result sets reach the disk.
//
// A set is built whole in a new directory beside its target, every file
// written, flushed and closed, and then put in place in one step; the
// previous set is moved aside and removed after. A run that fails, is killed
// or meets a full disk leaves the previous set as it was. Only a directory
// that is missing, empty or a result set (it holds the marker file, or only
// the files an earlier version wrote) is ever replaced.
#include <string>
#include <vector>

#include "result_sets/result_set.hpp"

namespace dampmatch_site {

// The file in every set that says what the directory is.
inline constexpr const char* result_set_marker = ".dampmatch-results";

// Before any computation: throws InputError when `directory` could not take
// a result set (a file, a directory of something else, the current
// directory, a set holding files it did not write or one of `inputs`).
void check_result_set_target(const std::string& directory, const std::vector<std::string>& inputs = {});

// Throws InputError naming the first of `inputs` (paths of files a run
// reads) that lies inside `directory`, which the run would replace: through
// links, "..", and on Windows whatever the case of its letters.
void check_inputs_outside(const std::string& directory, const std::vector<std::string>& inputs);

// Who removes what earlier writers left beside the target when they were
// killed mid-write: this writer, looking through the target's parent each
// time, or its caller, which holds the parent for itself and cleaned it once
// (a batch writing thousands of sets into one directory).
enum class StaleTemporaries { removed_here, removed_by_caller };

// Who writes the set's files: a few threads of its own side by side (a small
// set's time is each file's wait for the disk), or the caller's thread alone,
// which writes many sets at once from threads of its own (a batch: threads
// of every set's own would only contend).
enum class FileWriters { side_by_side, caller_only };

// Checks every number of the set (NonFiniteResult), draws its pictures, and
// puts the set in place at `directory` (InputError with the reason, the
// previous set left as it was). A `directory` that is a link to a directory
// has the set replaced where it leads; the link stays. A stop requested
// before the set is put in place throws RunInterrupted, the set being built
// removed and the previous one left as it was; replace_file likewise.
void write_result_set(const ResultSet& set, const std::string& directory,
                      StaleTemporaries stale = StaleTemporaries::removed_here,
                      FileWriters writers = FileWriters::side_by_side);

// One file replaced whole, as a plot or a curve set the command writes: the
// bytes go to a new file beside it, which is renamed over it. A link in its
// place is replaced, not followed. Throws InputError with the reason.
void replace_file(const std::string& path, const std::string& bytes);

}  // namespace dampmatch_site
