#include "result_records/method_comparison.hpp"

#include "common/number_text.hpp"
#include "result_records/result_files.hpp"

namespace dampmatch_site {
namespace {

const SiteResults* linear_run(const std::vector<SiteResults>& runs) {
    for (const SiteResults& run : runs) {
        if (!run.amplification.theory.empty()) return &run;
    }
    return nullptr;
}

}  // namespace

std::string column_stem(const std::string& method) {
    std::string stem = method;
    for (char& c : stem) c = c == '-' ? '_' : c;
    return stem;
}

std::string comparison_spectra_csv(const std::vector<SiteResults>& runs) {
    std::string text = "period_s,input_psa_g";
    for (const SiteResults& run : runs) text += "," + column_stem(run_name(run)) + "_psa_g";
    text += '\n';
    const ResponseSpectra& first = runs.front().spectra;
    for (std::size_t i = 0; i < first.period_s.size(); ++i) {
        text += number_text(first.period_s[i]) + "," + number_text(first.input_psa_g[i]);
        for (const SiteResults& run : runs) text += "," + number_text(run.spectra.surface_psa_g[i]);
        text += '\n';
    }
    return text;
}

std::string comparison_amplification_csv(const std::vector<SiteResults>& runs) {
    const SiteResults* linear = linear_run(runs);
    std::string text = "frequency_hz";
    for (const SiteResults& run : runs) text += "," + column_stem(run_name(run)) + "_ratio";
    if (linear != nullptr) text += ",linear_theory";
    text += '\n';
    const Amplification& first = runs.front().amplification;
    for (std::size_t i = 0; i < first.frequency_hz.size(); ++i) {
        text += number_text(first.frequency_hz[i]);
        for (const SiteResults& run : runs) text += "," + number_text(run.amplification.ratio[i]);
        if (linear != nullptr) text += "," + number_text(linear->amplification.theory[i]);
        text += '\n';
    }
    return text;
}

std::string comparison_transfer_csv(const std::vector<SiteResults>& runs) {
    std::string text = "frequency_hz,linear_theory";
    for (const SiteResults& run : runs) {
        if (!run.transfer.strain_compatible.empty()) text += "," + column_stem(run_name(run)) + "_strain_compatible";
    }
    for (const SiteResults& run : runs) text += "," + column_stem(run_name(run)) + "_fourier_ratio";
    text += '\n';
    const TransferResult& first = runs.front().transfer;
    for (std::size_t i = 0; i < first.frequency_hz.size(); ++i) {
        text += number_text(first.frequency_hz[i]) + "," + number_text(first.linear_theory[i]);
        for (const SiteResults& run : runs) {
            if (!run.transfer.strain_compatible.empty()) text += "," + number_text(run.transfer.strain_compatible[i]);
        }
        for (const SiteResults& run : runs) text += "," + number_text(run.transfer.fourier_ratio[i]);
        text += '\n';
    }
    return text;
}

std::string comparison_profile_csv(const std::vector<SiteResults>& runs) {
    std::string text = "depth_m,top_m";
    for (const SiteResults& run : runs) text += "," + column_stem(run_name(run)) + "_max_strain_percent";
    for (const SiteResults& run : runs) text += "," + column_stem(run_name(run)) + "_pga_g";
    text += '\n';
    // A nonlinear column on a rigid base above the profile's base has no
    // rows below it: its cells there are empty.
    const std::vector<SublayerResult>& rows = deepest_run(runs).sublayers;
    const auto cell = [](const SiteResults& run, std::size_t m, double SublayerResult::*value) {
        return m < run.sublayers.size() ? "," + number_text(run.sublayers[m].*value) : std::string(",");
    };
    for (std::size_t m = 0; m < rows.size(); ++m) {
        text += number_text(rows[m].depth_m) + "," + number_text(rows[m].top_m);
        for (const SiteResults& run : runs) text += cell(run, m, &SublayerResult::max_strain_percent);
        for (const SiteResults& run : runs) text += cell(run, m, &SublayerResult::pga_g);
        text += '\n';
    }
    return text;
}

}  // namespace dampmatch_site
