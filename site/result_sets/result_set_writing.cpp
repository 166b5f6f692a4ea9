#include "result_sets/result_set_writing.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <system_error>
#include <vector>

#include "common/index_team.hpp"
#include "common/interruption.hpp"
#include "plots/gnuplot_process.hpp"
#include "reading/input_error.hpp"
#include "result_sets/disk_files.hpp"
#include "result_sets/finite_values.hpp"

namespace dampmatch_site {
namespace {

namespace fs = std::filesystem;

// Temporaries beside a target are named ".NAME.dampmatch-new-HOST-PID-RANDOM"
// (a set being built) or "...-old-..." (the previous set, moved aside where
// directories cannot be swapped in one step): hidden, never taken for
// results, and removed by a later run once the process that made them is gone.
constexpr const char* temporary_tag = ".dampmatch-";

std::string u8(const fs::path& path) { return path.u8string(); }

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The machine's name as it may stand in a file name.
std::string host_tag() {
    std::string host;
    for (char c : host_name()) host += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ? c : '_';
    return host;
}

std::string temporary_name(const std::string& name, const char* kind) {
    static std::atomic<unsigned> counter{0};
    const std::string host = host_tag();
    std::random_device device;
    const unsigned long noise = device() ^ static_cast<unsigned long>(
                                              std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                ++counter;
    char random[20];
    std::snprintf(random, sizeof random, "%08lx", noise & 0xffffffffUL);
    return "." + name + temporary_tag + kind + "-" + host + "-" + std::to_string(process_id()) + "-" + random;
}

// Removes what a failed run made; says nothing when it cannot.
struct RemovedUnlessKept {
    fs::path path;
    bool kept = false;
    ~RemovedUnlessKept() {
        std::error_code ignored;
        if (!kept && !path.empty()) fs::remove_all(path, ignored);
    }
};

bool is_method_folder(const std::string& name) {
    return name == "nonlinear" || name == "linear" || name == "equivalent-linear" || name == "frequency-dependent";
}

// The marker's first line, then the line before the set's files, one a line.
constexpr const char* marker_text = "A result set of dampmatch. The next run given this directory replaces all of it.\n";
constexpr const char* listing_line = "Its files, and nothing else, are the run's:";

std::string marker_with_listing(const ResultSet& set) {
    std::vector<std::string> paths;
    for (const ResultFile& file : set.files) paths.push_back(file.path);
    std::sort(paths.begin(), paths.end());
    std::string text = std::string(marker_text) + listing_line + "\n";
    for (const std::string& path : paths) text += path + "\n";
    return text;
}

// What a file manager leaves in any folder it shows: caches, nobody's work.
bool is_file_manager_cache(const std::string& name) { return name == ".DS_Store" || name == "Thumbs.db"; }

// "a, b, c and 4 more"
std::string some_of(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < 3; ++i) text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > 3) text += " and " + std::to_string(names.size() - 3) + " more";
    return text;
}

// The entries under a marked set that it did not write: not the marker, not
// listed in it (a marker without a listing, of an earlier version: not of
// the kinds a set holds) and not a link, which goes with the set, its target
// untouched. Empty when the whole directory is the set's.
std::vector<std::string> entries_not_written(const fs::path& directory) {
    std::vector<std::string> foreign;
    std::ifstream marker(directory / result_set_marker, std::ios::binary);
    std::string line;
    std::set<std::string> listed, folders;
    bool listing = false;
    while (std::getline(marker, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (listing && !line.empty()) {
            listed.insert(line);
            for (std::size_t slash = line.find('/'); slash != std::string::npos; slash = line.find('/', slash + 1)) {
                folders.insert(line.substr(0, slash));
            }
        }
        listing = listing || line == listing_line;
    }
    std::error_code failed;
    fs::recursive_directory_iterator entry(directory, failed), end;
    for (; !failed && entry != end; entry.increment(failed)) {
        const std::string name = entry->path().lexically_relative(directory).generic_u8string();
        const fs::file_status status = entry->symlink_status(failed);
        if (failed) break;
        if (fs::is_symlink(status) || name == result_set_marker || is_file_manager_cache(u8(entry->path().filename()))) {
            continue;
        }
        if (fs::is_directory(status)) {
            if (!listing || folders.count(name)) continue;
            entry.disable_recursion_pending();
            foreign.push_back(name + "/");
        } else if (listing ? !listed.count(name)
                           : !(fs::is_regular_file(status) && (ends_with(name, ".csv") || ends_with(name, ".json") ||
                                                               ends_with(name, ".png") || ends_with(name, ".html")))) {
            foreign.push_back(name);
        }
    }
    std::sort(foreign.begin(), foreign.end());
    if (failed) foreign.push_back("entries that cannot be read (" + failed.message() + ")");
    return foreign;
}

// A directory without the marker, written before sets had one, counts as a
// set when it holds only what sets held: CSV, JSON and PNG files and the
// methods' folders, with summary.json or comparison_spectra.csv. Returns what
// else it holds, or "" when it is a set.
std::string foreign_entry(const fs::path& directory, bool top) {
    bool marked = false;
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, failed)) {
        const std::string name = u8(entry.path().filename());
        const fs::file_status status = entry.symlink_status(failed);
        if (top && (name == "summary.json" || name == "comparison_spectra.csv") && fs::is_regular_file(status)) marked = true;
        if (top && is_method_folder(name) && fs::is_directory(status)) {
            const std::string inside = foreign_entry(entry.path(), false);
            if (!inside.empty()) return name + "/" + inside;
            continue;
        }
        const bool file = fs::is_regular_file(status) || fs::is_symlink(status);
        if (!file || !(ends_with(name, ".csv") || ends_with(name, ".json") || ends_with(name, ".png"))) return name;
    }
    if (failed) return "entries that cannot be read (" + failed.message() + ")";
    return top && !marked ? "no summary.json" : "";
}

bool is_empty_directory(const fs::path& directory) {
    std::error_code failed;
    return fs::directory_iterator(directory, failed) == fs::directory_iterator() && !failed;
}

bool holds(const fs::path& outer, const fs::path& inner) {
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *o != *i) return false;
    }
    return true;
}

struct Target {
    fs::path path;  // absolute, a link resolved
    std::string shown;
};

// Where the set goes, and whether a set may go there.
Target resolve_target(const std::string& directory) {
    if (directory.empty()) throw InputError("--out: an empty name is not a directory");
    std::error_code failed;
    fs::path path = fs::absolute(fs::u8path(directory), failed).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    if (failed || !path.has_filename() || path.filename() == "." || path.filename() == "..") {
        throw InputError(located_message(directory, 0, "is not a directory a result set can be put in (--out)"));
    }
    const fs::file_status link = fs::symlink_status(path, failed);
    if (fs::is_symlink(link)) {
        path = fs::canonical(path, failed);
        if (failed) throw InputError(located_message(directory, 0, "is a link that leads nowhere (--out)"));
    }
    const fs::file_status status = fs::status(path, failed);
    if (!fs::exists(status)) return {path, directory};
    if (!fs::is_directory(status)) {
        throw InputError(located_message(directory, 0, "is not a directory: --out names the directory of the results"));
    }
    const fs::path here = fs::weakly_canonical(fs::current_path(failed), failed);
    if (!failed && holds(fs::weakly_canonical(path, failed), here)) {
        throw InputError(located_message(directory, 0, "is the current directory or holds it: --out replaces the whole "
                                                       "directory, so give it one of its own"));
    }
    if (is_mount_point(u8(path), u8(path.parent_path()))) {
        throw InputError(located_message(directory, 0, "is a mount point, which a finished set cannot be renamed "
                                                       "into: give --out a directory inside it"));
    }
    std::error_code marker_failed;
    if (fs::is_regular_file(fs::symlink_status(path / result_set_marker, marker_failed))) {
        const std::vector<std::string> foreign = entries_not_written(path);
        if (!foreign.empty()) {
            throw InputError(located_message(directory, 0, "holds files its result set does not list (" +
                                                               some_of(foreign) + "); --out replaces the whole "
                                                               "directory, so move them out or give a new or empty one"));
        }
        return {path, directory};
    }
    if (is_empty_directory(path)) return {path, directory};
    const std::string foreign = foreign_entry(path, true);
    if (!foreign.empty()) {
        throw InputError(located_message(directory, 0, "is a directory that does not hold a dampmatch result set (" +
                                                           foreign + "); --out replaces the whole directory, so give "
                                                                     "a new or empty one"));
    }
    return {path, directory};
}

// Temporaries of runs on this machine that are no longer running. A previous
// set that was moved aside and not yet replaced goes back into place.
void remove_stale_temporaries(const fs::path& parent, const std::string& name) {
    const std::string prefix = "." + name + temporary_tag;
    std::error_code failed;
    const std::string host = host_tag();
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, failed)) {
        const std::string entry_name = u8(entry.path().filename());
        if (entry_name.compare(0, prefix.size(), prefix) != 0) continue;
        // KIND-HOST-PID-RANDOM
        const std::string rest = entry_name.substr(prefix.size());
        const std::size_t random = rest.rfind('-');
        const std::size_t pid = random == std::string::npos || random == 0 ? std::string::npos : rest.rfind('-', random - 1);
        if (pid == std::string::npos || pid < 4 || rest.substr(4, pid - 4) != host) continue;
        const long id = std::strtol(rest.substr(pid + 1, random - pid - 1).c_str(), nullptr, 10);
        if (id == process_id() || process_alive(id)) continue;
        stale.push_back(entry.path());
    }
    for (const fs::path& path : stale) {
        std::error_code ignored;
        const bool old_set = u8(path.filename()).compare(prefix.size(), 4, "old-") == 0;
        if (old_set && !fs::exists(fs::symlink_status(parent / fs::u8path(name), ignored))) {
            fs::rename(path, parent / fs::u8path(name), ignored);
            if (!ignored) continue;
        }
        fs::remove_all(path, ignored);
    }
}

void make_parent_directories(const fs::path& parent, const std::string& shown) {
    std::error_code failed;
    fs::create_directories(parent, failed);
    if (failed || !fs::is_directory(parent, failed)) {
        throw InputError(located_message(shown, 0, "cannot create the directory " + u8(parent) + " (--out): " +
                                                       (failed ? failed.message() : "not a directory")));
    }
}

// The file's folders inside the set, made once each.
void make_folders(const fs::path& root, const std::string& relative, std::set<std::string>& made) {
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
        const std::string folder = relative.substr(0, slash);
        if (!made.insert(folder).second) continue;
        make_directory(u8(root / fs::u8path(folder)));
    }
}

// The set's file names are the program's own; refuse anything that could leave the set.
void check_relative_path(const std::string& relative) {
    const fs::path path = fs::u8path(relative);
    bool plain = !relative.empty() && path.is_relative() && relative.find('\\') == std::string::npos;
    for (const fs::path& part : path) plain = plain && part != ".." && part != "." && !part.empty();
    if (!plain || relative == result_set_marker) throw std::logic_error("result set file name " + relative);
}

// Files of a set written at once.
constexpr std::size_t files_at_once = 8;

// A table formatted a few thousand rows at a time, each piece's numbers
// checked before it is written: a few pieces formatted side by side, at most
// that few ever held as text.
constexpr std::size_t rows_a_piece = 4096;
constexpr std::size_t pieces_at_once = 4;

void write_table(const std::string& path, const ResultFile& file) {
    const TableRows& table = file.table;
    const std::size_t pieces = (table.rows + rows_a_piece - 1) / rows_a_piece;
    std::vector<std::string> window(std::min(pieces, pieces_at_once));
    std::size_t first_piece = 0;  // of the window
    std::size_t next_piece = 0;   // to be written
    auto format_piece = [&](std::size_t w) {
        const std::size_t first = (first_piece + w) * rows_a_piece;
        std::string& piece = window[w];
        piece.clear();
        if (first >= table.rows) return;
        const std::size_t end = std::min(table.rows, first + rows_a_piece);
        for (std::size_t row = first; row < end; ++row) table.append_row(row, piece);
        check_finite_rows(file, table.header, piece, first);
    };
    IndexTeam formatters(window.size(), static_cast<int>(window.size()));
    bool header_given = false;
    write_new_file(path, [&]() -> std::string_view {
        if (!header_given) {
            header_given = true;
            return table.header;
        }
        if (next_piece >= pieces) return {};
        if (next_piece == first_piece + window.size() || next_piece == 0) {
            first_piece = next_piece;
            formatters.run(format_piece);
        }
        return window[next_piece++ - first_piece];
    });
}

// A page's "<!--picture N-->" replaced by the SVG drawn for it, from its
// <svg> element on (the XML prolog has no place inside HTML).
std::string page_with_pictures(const ResultFile& file, const std::vector<std::string>& pictures, std::size_t& next) {
    std::string page;
    std::size_t at = 0;
    for (std::size_t n = 0; n < file.svg_scripts.size(); ++n) {
        const std::string mark = "<!--picture " + std::to_string(n) + "-->";
        const std::size_t found = file.bytes.find(mark, at);
        if (found == std::string::npos) throw std::logic_error(file.path + " lacks " + mark);
        const std::string& svg = pictures[next++];
        const std::size_t start = svg.find("<svg");
        page.append(file.bytes, at, found - at);
        page.append(svg, start == std::string::npos ? svg.size() : start, std::string::npos);
        at = found + mark.size();
    }
    page.append(file.bytes, at, std::string::npos);
    return page;
}

}  // namespace

void add_file(ResultSet& set, const std::string& path, std::string bytes, const std::string& origin) {
    set.files.push_back({path, std::move(bytes), {}, origin, {}, {}});
}

void add_picture(ResultSet& set, const std::string& path, std::string plot_script, const std::string& origin) {
    set.files.push_back({path, {}, std::move(plot_script), origin, {}, {}});
}

void add_table(ResultSet& set, const std::string& path, TableRows table, const std::string& origin) {
    set.files.push_back({path, {}, {}, origin, std::move(table), {}});
}

void add_page(ResultSet& set, const std::string& path, std::string html, std::vector<std::string> svg_scripts,
              const std::string& origin) {
    set.files.push_back({path, std::move(html), {}, origin, {}, std::move(svg_scripts)});
}

std::vector<std::string> file_names_in(const ResultSet& set, const std::string& folder) {
    std::vector<std::string> names;
    for (const ResultFile& file : set.files) {
        if (file.path.compare(0, folder.size(), folder) != 0) continue;
        const std::string name = file.path.substr(folder.size());
        if (name.find('/') == std::string::npos) names.push_back(name);
    }
    return names;
}

std::string file_text(const ResultFile& file) {
    if (!file.table.append_row) return file.bytes;
    std::string text = file.table.header;
    for (std::size_t row = 0; row < file.table.rows; ++row) file.table.append_row(row, text);
    return text;
}

void check_inputs_outside(const std::string& directory, const std::vector<std::string>& inputs) {
    std::error_code failed;
    const fs::path target = fs::weakly_canonical(fs::absolute(fs::u8path(directory), failed), failed);
    if (failed || directory.empty() || !fs::is_directory(target, failed)) return;
    for (const std::string& input : inputs) {
        if (input.empty()) continue;
        std::error_code ignored;
        const fs::path given = fs::absolute(fs::u8path(input), ignored).lexically_normal();
        // As written and as resolved: either way the file would go with the set.
        for (const fs::path& path : {given, fs::weakly_canonical(given, ignored)}) {
            for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
                std::error_code differs;
                if (fs::equivalent(folder, target, differs)) {
                    throw InputError(located_message(directory, 0, "holds " + input + ", a file this run reads: --out "
                                                                   "replaces the whole directory, so keep the run's "
                                                                   "inputs outside it"));
                }
                if (folder == folder.parent_path()) break;
            }
        }
    }
}

void check_result_set_target(const std::string& directory, const std::vector<std::string>& inputs) {
    check_inputs_outside(directory, inputs);
    resolve_target(directory);
}

void write_result_set(const ResultSet& set, const std::string& directory, StaleTemporaries stale,
                      FileWriters file_writers) {
    stop_if_requested();
    for (const ResultFile& file : set.files) {
        check_relative_path(file.path);
        check_finite_values(file);
        for (const std::string& script : file.svg_scripts) check_finite_values({file.path, {}, script, file.origin, {}, {}});
    }
    check_inputs_outside(directory, set.inputs);
    const Target target = resolve_target(directory);
    std::vector<const std::string*> scripts;
    for (const ResultFile& file : set.files) {
        if (!file.plot_script.empty()) scripts.push_back(&file.plot_script);
        for (const std::string& script : file.svg_scripts) scripts.push_back(&script);
    }
    // Drawn at once, in the files' order: each picture, then each page's.
    const std::vector<std::string> pictures = render_pngs(scripts);
    stop_if_requested();

    const fs::path parent = target.path.parent_path();
    const std::string name = u8(target.path.filename());
    make_parent_directories(parent, target.shown);
    if (stale == StaleTemporaries::removed_here) remove_stale_temporaries(parent, name);
    RemovedUnlessKept building;
    for (int attempt = 0;; ++attempt) {
        building.path = parent / fs::u8path(temporary_name(name, "new"));
        bool taken = false;
        try {
            make_directory(u8(building.path), &taken);
            break;
        } catch (const DiskError& error) {
            if (!taken || attempt == 100) {
                building.path.clear();
                throw InputError(located_message(target.shown, 0, "cannot create a directory beside it for the results: " +
                                                                      std::string(error.what())));
            }
        }
    }

    std::string writing = result_set_marker;
    try {
        std::set<std::string> folders;
        for (const ResultFile& file : set.files) {
            writing = file.path;
            make_folders(building.path, file.path, folders);
        }
        // The files, and the marker last in the list, written side by side:
        // most of a small set's time is each file's wait for the disk. A
        // failure is the one of the first file in the list that failed.
        std::vector<std::size_t> first_picture(set.files.size());
        std::size_t pictures_before = 0;
        for (std::size_t f = 0; f < set.files.size(); ++f) {
            first_picture[f] = pictures_before;
            const ResultFile& file = set.files[f];
            pictures_before += !file.svg_scripts.empty() ? file.svg_scripts.size() : !file.plot_script.empty() ? 1 : 0;
        }
        std::vector<std::string> failures(set.files.size() + 1);
        auto write_one = [&](std::size_t f) {
            stop_if_requested();
            try {
                if (f == set.files.size()) {
                    write_new_file(u8(building.path / result_set_marker), marker_with_listing(set));
                    return;
                }
                const ResultFile& file = set.files[f];
                const std::string path = u8(building.path / fs::u8path(file.path));
                std::size_t picture = first_picture[f];
                if (file.table.append_row) {
                    write_table(path, file);
                } else if (!file.svg_scripts.empty()) {
                    write_new_file(path, page_with_pictures(file, pictures, picture));
                } else {
                    write_new_file(path, file.plot_script.empty() ? file.bytes : pictures[picture]);
                }
            } catch (const DiskError& error) {
                failures[f] = error.what();
            }
        };
        const std::size_t threads = file_writers == FileWriters::side_by_side ? files_at_once : 1;
        IndexTeam writers(failures.size(), static_cast<int>(std::min<std::size_t>(failures.size(), threads)));
        writers.run(write_one);
        for (std::size_t f = 0; f < failures.size(); ++f) {
            if (failures[f].empty()) continue;
            writing = f < set.files.size() ? set.files[f].path : result_set_marker;
            throw DiskError(failures[f]);
        }
        writing = "the directory";
        for (const std::string& folder : folders) sync_directory(u8(building.path / fs::u8path(folder)));
        sync_directory(u8(building.path));
    } catch (const DiskError& error) {
        throw InputError(located_message(target.shown, 0, "cannot write the results file " + writing + ": " +
                                                              error.what() + " (nothing was replaced)"));
    }

    // The last moment a stop leaves the previous set; `building` goes.
    stop_if_requested();
    // Put in place: swapped in one step where the file system can, else the
    // previous set is renamed aside first and put back if the new one fails.
    try {
        std::error_code failed;
        const bool previous = fs::exists(fs::symlink_status(target.path, failed));
        if (!previous) {
            rename_path(u8(building.path), u8(target.path));
            building.kept = true;
        } else if (exchange_directories(u8(building.path), u8(target.path))) {
            // `building` now holds the previous set, and goes.
        } else {
            const fs::path aside = parent / fs::u8path(temporary_name(name, "old"));
            rename_path(u8(target.path), u8(aside));
            try {
                rename_path(u8(building.path), u8(target.path));
            } catch (const DiskError&) {
                rename_path(u8(aside), u8(target.path));
                throw;
            }
            building.path = aside;
        }
        sync_directory(u8(parent));
    } catch (const DiskError& error) {
        throw InputError(located_message(target.shown, 0, "cannot put the results in place: " + std::string(error.what()) +
                                                              " (nothing was replaced)"));
    }
}

void replace_file(const std::string& path, const std::string& bytes) {
    const fs::path target = fs::u8path(path);
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = u8(target.filename());
    remove_stale_temporaries(parent, name);
    RemovedUnlessKept written{parent / fs::u8path(temporary_name(name, "new"))};
    try {
        write_new_file(u8(written.path), bytes);
        stop_if_requested();
        rename_path(u8(written.path), path);
        written.kept = true;
        sync_directory(u8(parent));
    } catch (const DiskError& error) {
        if (written.kept) return;  // in place; only its name's durability is in doubt
        throw InputError(located_message(path, 0, std::string("cannot be written: ") + error.what()));
    }
}

}  // namespace dampmatch_site
