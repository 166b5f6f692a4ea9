#pragma once
// A run's result set: every file it writes, held whole before any of it
// reaches the disk, so that the set is checked once and put in place at once.
#include <stdexcept>
#include <string>
#include <vector>

namespace dampmatch_site {

struct ResultFile {
    std::string path;         // inside the set, '/' between folders: "nonlinear/surface.csv"
    std::string bytes;        // a picture's are drawn from plot_script by the writer
    std::string plot_script;  // a picture: the gnuplot script that sends its PNG to standard output
    std::string origin;       // what produced it, for messages: "the nonlinear method"
};

struct ResultSet {
    std::vector<ResultFile> files;
};

void add_file(ResultSet& set, const std::string& path, std::string bytes, const std::string& origin);
void add_picture(ResultSet& set, const std::string& path, std::string plot_script, const std::string& origin);

// A value of a result that is not a finite number: one line naming the file,
// the column or key, the row and what produced it. Nothing is written.
struct NonFiniteResult : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace dampmatch_site
