#pragma once
// The files of a run, each made from the results record alone.
#include <string>

#include "results/site_results.hpp"

namespace dampmatch_site {

// time_s, input and surface acceleration (g), surface velocity and displacement.
std::string surface_csv(const SiteResults& results);
// period_s, input and surface PSA (g), their ratio.
std::string spectra_csv(const SiteResults& results);
// frequency_hz, the smoothed surface / input Fourier amplitude, and the
// theory where the method has one.
std::string amplification_csv(const SiteResults& results);
// One row per sublayer, top down; the columns a method has no values for are left out.
std::string profile_csv(const SiteResults& results);
// The inputs, the peaks and how the run went.
std::string summary_json(const SiteResults& results);

// Writes surface.csv, spectra.csv, amplification.csv, profile.csv and summary.json into
// `directory`, created when missing; files already there are replaced.
// Throws InputError naming the directory or file that cannot be written.
void write_result_files(const SiteResults& results, const std::string& directory);

// Creates the directory and those above it where missing; throws InputError
// naming it when it cannot be made or is not a directory.
void create_results_directory(const std::string& directory);

// `name` inside `directory`.
std::string result_path(const std::string& directory, const std::string& name);

// Writes `text` to `path`, replacing it; throws InputError naming the file.
void write_text_file(const std::string& path, const std::string& text);

const char* motion_type_name(MotionType type);

}  // namespace dampmatch_site
