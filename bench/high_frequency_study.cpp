// The nonlinear run's smoothed Fourier ratio from 15 to 25 Hz against the
// frequency-domain methods', taken apart: the built library against the
// linear elastic one (the model's kinks at reversals), a finer mesh (its
// cut-off), a finer step, and a small viscous damping. Prints a table
// (bench/README.md).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/site_analysis.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "profile/profile_reading.hpp"
#include "spectra/response_spectrum.hpp"
#include "test_host.hpp"

namespace {

using namespace dampmatch_site;

const dampmatch::ModelLibrary& elastic() {
    static const dampmatch::ModelLibrary library = dampmatch::load_model_library(ELASTIC_MODEL_PATH);
    return library;
}

Profile clay_20_m() {
    return read_profile_text(R"(
title = "20 m of clay"
[[layer]]
thickness = 20.0
unit_weight = 18.0
vs = 200.0
curves = { model = "darendeli", plasticity_index = 20 }
[bedrock]
vs = 760.0
unit_weight = 22.0
)", "20 m of clay", ".");
}

Profile profile_100_m() {
    std::string text = "title = \"100 m in 10 m layers\"\nwater_table = 5.0\n";
    for (int i = 0; i < 10; ++i) {
        text += "[[layer]]\nthickness = 10.0\nunit_weight = 19.0\nvs = " + std::to_string(200 + 30 * i) +
                "\ncurves = { model = \"darendeli\", plasticity_index = 15 }\n";
    }
    text += "[bedrock]\nvs = 1000.0\nunit_weight = 22.0\n";
    return read_profile_text(text, "100 m in 10 m layers", ".");
}

// The smoothed Fourier ratio at the amplification frequency nearest f.
double ratio_at(const SiteResults& results, double f_hz) {
    const Amplification& a = results.amplification;
    std::size_t best = 0;
    for (std::size_t i = 0; i < a.frequency_hz.size(); ++i) {
        if (std::fabs(std::log(a.frequency_hz[i] / f_hz)) < std::fabs(std::log(a.frequency_hz[best] / f_hz))) best = i;
    }
    return a.ratio[best];
}

SiteResults run(const Profile& profile, const Motion& motion, const char* method,
                const dampmatch::ModelLibrary& library = testing_host::library()) {
    SiteOptions options;
    options.method = method;
    return run_site_analysis(profile, motion, library, options);
}

struct Row {
    const char* name;
    Profile profile;
    const dampmatch::ModelLibrary* library = &testing_host::library();
};

void report(const char* title, const Profile& base, double pga_g, const char* reference_method) {
    // A distant source, whose motion carries little above 15 Hz: what the
    // column adds there shows.
    Motion motion = synthetic_motion({7.5, 100.0, 1});
    scale_to_pga(motion, pga_g);
    const SiteResults reference = run(base, motion, reference_method);
    std::printf("%s at %.2f g (M 7.5 at 100 km): %s ratio %.3g at 16 Hz, %.3g at 20 Hz, %.3g at 24 Hz; PGA %.3f g\n",
                title, pga_g, reference_method, ratio_at(reference, 16), ratio_at(reference, 20),
                ratio_at(reference, 24), reference.surface_pga_g);
    std::vector<Row> rows;
    rows.push_back({"nonlinear, as built", base});
    rows.push_back({"  elastic model library", base, &elastic()});
    Profile fine = base;
    fine.discretization.max_frequency_hz = 50;
    rows.push_back({"  max_frequency 50 Hz (sublayers and step / 2)", fine});
    Profile thin = base;
    thin.discretization.wavelength_fraction /= 2;
    rows.push_back({"  sublayers / 2", thin});
    for (double percent : {0.5, 1.0, 2.0}) {
        Profile damped = base;
        damped.high_frequency_damping_percent = percent;
        static char names[3][64];
        char* name = names[percent < 0.75 ? 0 : percent < 1.5 ? 1 : 2];
        std::snprintf(name, 64, "  high_frequency = %.1f %%", percent);
        rows.push_back({name, damped});
    }
    const SiteResults plain = run(base, motion, "nonlinear");
    std::printf("  %-48s %-7s %-7s %-7s %-8s %-10s %s\n", "", "16 Hz", "20 Hz", "24 Hz", "PGA g", "PSA 0.1-2",
                "PSA 0.03-0.1 s, over the plain run");
    for (const Row& row : rows) {
        const SiteResults r = row.library == &elastic() ? run(row.profile, motion, "nonlinear", elastic())
                                                        : run(row.profile, motion, "nonlinear");
        // PSA against the plain run: the median over 0.1-2 s, and the extremes over 0.03-0.1 s.
        std::vector<double> mid, shorter;
        for (std::size_t i = 0; i < r.spectra.period_s.size(); ++i) {
            const double q = r.spectra.surface_psa_g[i] / plain.spectra.surface_psa_g[i];
            if (r.spectra.period_s[i] >= 0.1 && r.spectra.period_s[i] <= 2) mid.push_back(q);
            if (r.spectra.period_s[i] >= 0.03 && r.spectra.period_s[i] < 0.1) shorter.push_back(q);
        }
        std::sort(mid.begin(), mid.end());
        std::sort(shorter.begin(), shorter.end());
        std::printf("  %-48s %-7.3g %-7.3g %-7.3g %-8.4f %-10.4f %.3f..%.3f\n", row.name, ratio_at(r, 16),
                    ratio_at(r, 20), ratio_at(r, 24), r.surface_pga_g, mid[mid.size() / 2], shorter.front(),
                    shorter.back());
    }
}

}  // namespace

int main() {
    report("20 m of clay", clay_20_m(), 0.05, "linear");
    report("100 m in 10 m layers", profile_100_m(), 0.6, "equivalent-linear");
}
