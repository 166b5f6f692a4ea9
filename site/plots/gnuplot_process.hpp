#pragma once
// Running gnuplot as a child process to make a PNG.
#include <string>

namespace dampmatch_site {

// Before any computation: throws InputError unless png_path ends in .png and
// can be written (an existing file is left as it is).
void require_png_target(const std::string& png_path);

// Runs `gnuplot SCRIPT_FILE` (no shell) on a private temporary copy of the
// script, which must send its PNG to standard output, and writes what comes
// back to png_path. The output name never reaches gnuplot, so no file name
// can smuggle commands into it. On Windows gnuplot.exe is looked for in the
// absolute directories of PATH. Throws InputError naming the file or gnuplot.
void render_png(const std::string& script, const std::string& png_path);

}  // namespace dampmatch_site
