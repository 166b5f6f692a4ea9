#pragma once
// Running gnuplot as a child process to make a PNG.
#include <string>
#include <vector>

namespace dampmatch_site {

// Before any computation: throws InputError unless png_path ends in .png and
// can be written (an existing file is left as it is).
void require_png_target(const std::string& png_path);

// Before any computation when pictures are asked for: throws InputError
// unless gnuplot is found on PATH.
void require_gnuplot();

// Runs `gnuplot SCRIPT_FILE` (no shell) on a private temporary copy of the
// script, which must send its PNG to standard output, and returns what comes
// back. No output name ever reaches gnuplot, so no file name can smuggle
// commands into it. On Windows gnuplot.exe is looked for in the absolute
// directories of PATH. Throws InputError naming gnuplot.
std::string render_png(const std::string& script);

// Several pictures at once: a gnuplot process for every few of them, as many
// at a time as the machine has processors; the PNGs (or SVGs, of scripts with
// gnuplot's svg terminal) in the order of the scripts. When some fail, the first failing process's InputError is thrown,
// once all are done.
std::vector<std::string> render_pngs(const std::vector<const std::string*>& scripts);

}  // namespace dampmatch_site
