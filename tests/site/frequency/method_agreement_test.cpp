// The nonlinear time-domain analysis through the model library against the
// frequency-domain methods, where mechanics says they must agree: a linear
// material under a weak motion, and a weak motion on real curves; and where
// they must part, a strong one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/site_analysis.hpp"
#include "column_comparison.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "profile/profile_reading.hpp"
#include "test_host.hpp"

namespace dampmatch_site {
namespace {

SiteResults run(const Profile& profile, const Motion& motion, const char* method,
                const dampmatch::ModelLibrary& library = testing_host::library()) {
    SiteOptions options;
    options.method = method;
    return run_site_analysis(profile, motion, library, options);
}

// The shear beam itself, with a model library that is elastic (no damping
// but the radiation into the base): the exact solution of the same column up
// to the dispersion of mesh and step, which the blend of lumped and
// consistent mass cancels to leading order, so that 2 % holds to 10 Hz (the
// lumped mass alone lowered the modes near 10 Hz by some 2 %).
TEST(NonlinearAgainstLinear, ShearBeamWithAnElasticModelIsTheExactSolution) {
    const dampmatch::ModelLibrary elastic = dampmatch::load_model_library(ELASTIC_MODEL_PATH);
    const Profile profile = five_linear_layers(std::nullopt, 0.0);
    const Motion motion = synthetic_at(1e-3);
    const SiteResults beam = run(profile, motion, "nonlinear", elastic);
    const SiteResults exact = run(profile, motion, "linear");
    const Ratios psa = ratios(exact.spectra.period_s, beam.spectra.surface_psa_g, exact.spectra.surface_psa_g, 0.1, 2.0);
    const Ratios fourier = ratios(exact.amplification.frequency_hz, beam.amplification.ratio,
                                  exact.amplification.ratio, 0.1, 10.0);
    std::printf("elastic beam / exact: PSA 0.1-2 s %.4f to %.4f; Fourier ratio to 10 Hz %.4f to %.4f\n", psa.lowest,
                psa.highest, fourier.lowest, fourier.highest);
    EXPECT_GT(psa.lowest, 0.98);
    EXPECT_LT(psa.highest, 1.02);
    EXPECT_GT(fourier.lowest, 0.98);
    EXPECT_LT(fourier.highest, 1.02);
}

// With the model's loops for the damping: the response spectra agree as
// closely, and so do the Fourier ratios up to the second mode. Above it
// the model's branches, stiffer than Gmax just after each reversal, move the
// peaks of the small cycles riding on larger ones a few percent up in
// frequency, which the elastic model above shows is not the beam's doing.
TEST(NonlinearAgainstLinear, AgreeOnALinearMaterialUnderAWeakMotion) {
    const Profile profile = five_linear_layers();
    const Motion motion = synthetic_at(1e-3);
    const SiteResults nonlinear = run(profile, motion, "nonlinear");
    const SiteResults linear = run(profile, motion, "linear");
    const Ratios psa = ratios(linear.spectra.period_s, nonlinear.spectra.surface_psa_g, linear.spectra.surface_psa_g,
                              0.1, 2.0);
    std::printf("surface PSA nonlinear / linear over 0.1-2 s: median %.4f, %.4f to %.4f\n", psa.median, psa.lowest,
                psa.highest);
    EXPECT_NEAR(psa.median, 1.0, 0.05);
    EXPECT_GT(psa.lowest, 0.9);
    EXPECT_LT(psa.highest, 1.1);
    const auto fourier = [&](double lo, double hi) {
        return ratios(linear.amplification.frequency_hz, nonlinear.amplification.ratio, linear.amplification.ratio, lo,
                      hi);
    };
    const Ratios to_second_mode = fourier(0.1, 5.0), above = fourier(5.0, 10.0);
    std::printf("smoothed Fourier ratio nonlinear / linear: 0.1-5 Hz %.4f to %.4f, 5-10 Hz %.4f to %.4f\n",
                to_second_mode.lowest, to_second_mode.highest, above.lowest, above.highest);
    EXPECT_NEAR(to_second_mode.median, 1.0, 0.02);
    EXPECT_GT(to_second_mode.lowest, 0.9);
    EXPECT_LT(to_second_mode.highest, 1.1);
    EXPECT_NEAR(above.median, 1.0, 0.1);
}

// Below 0.1 s the time domain runs higher: every reversal of the model's
// branches leaves a kink in the stress, whose content lies above about 18 Hz.
// A small viscous term takes part of it away.
TEST(NonlinearAgainstLinear, RunHigherAtShortPeriodsUnlessViscousDampingRemovesIt) {
    const Motion motion = synthetic_at(1e-3);
    const SiteResults linear = run(five_linear_layers(), motion, "linear");
    const auto short_periods = [&](const SiteResults& nonlinear) {
        return ratios(linear.spectra.period_s, nonlinear.spectra.surface_psa_g, linear.spectra.surface_psa_g, 0.03,
                      0.1);
    };
    const SiteResults plain = run(five_linear_layers(), motion, "nonlinear");
    const Ratios excess = short_periods(plain);
    std::printf("PSA nonlinear / linear over 0.03-0.1 s: median %.4f, highest %.4f; PGA %.4f\n", excess.median,
                excess.highest, plain.surface_pga_g / linear.surface_pga_g);
    EXPECT_GT(excess.highest, 1.0);
    for (double damping : {0.2, 0.5}) {
        const SiteResults viscous = run(five_linear_layers(RayleighDamping{damping, 1.0, 10.0}), motion, "nonlinear");
        const Ratios reduced = short_periods(viscous);
        std::printf("  with %.1f %% Rayleigh damping at 1 and 10 Hz: median %.4f, highest %.4f; PGA %.4f\n", damping,
                    reduced.median, reduced.highest, viscous.surface_pga_g / linear.surface_pga_g);
        EXPECT_LT(reduced.highest, excess.highest) << damping << " %";
    }
}

// The smoothed Fourier ratio at frequency f (the nearest of the results').
double ratio_near(const SiteResults& results, double f_hz) {
    const Amplification& a = results.amplification;
    std::size_t best = 0;
    for (std::size_t i = 0; i < a.frequency_hz.size(); ++i) {
        if (std::fabs(std::log(a.frequency_hz[i] / f_hz)) < std::fabs(std::log(a.frequency_hz[best] / f_hz))) best = i;
    }
    return a.ratio[best];
}

// Under a distant source's motion, which carries little above 15 Hz, a
// nonlinear run on clay at a moderate motion stands far above the linear
// method near the mesh's limit: the content of the kinks the model's
// branches leave at every reversal, which an elastic model library, whose
// stress has none, does not make. The high-frequency term damps it, at a
// small price in PGA.
TEST(NonlinearAgainstLinear, HighFrequenciesAreTheModelsAndTheHighFrequencyTermDampsThem) {
    Profile clay = read_profile_text(R"(
[[layer]]
thickness = 20.0
unit_weight = 18.0
vs = 200.0
curves = { model = "darendeli", plasticity_index = 20 }
[bedrock]
vs = 760.0
unit_weight = 22.0
)", "20 m of clay", "");
    Motion motion = synthetic_motion(PointSource{7.5, 100.0, 1});
    scale_to_pga(motion, 0.05);
    const dampmatch::ModelLibrary elastic = dampmatch::load_model_library(ELASTIC_MODEL_PATH);
    const SiteResults linear = run(clay, motion, "linear");
    const SiteResults model = run(clay, motion, "nonlinear");
    const SiteResults elastic_run = run(clay, motion, "nonlinear", elastic);
    clay.high_frequency_damping_percent = 1.0;
    const SiteResults damped = run(clay, motion, "nonlinear");
    std::printf("ratio at 24 Hz: linear %.3g, nonlinear %.3g, elastic library %.3g, with high_frequency = 1 %% %.3g "
                "(PGA %.4f of the plain run's)\n",
                ratio_near(linear, 24), ratio_near(model, 24), ratio_near(elastic_run, 24), ratio_near(damped, 24),
                damped.surface_pga_g / model.surface_pga_g);
    EXPECT_GT(ratio_near(model, 24), 2 * ratio_near(linear, 24));
    EXPECT_LT(ratio_near(elastic_run, 24), 1.5 * ratio_near(linear, 24));
    EXPECT_LT(ratio_near(damped, 24), 0.8 * ratio_near(model, 24));
    EXPECT_NEAR(damped.surface_pga_g / model.surface_pga_g, 1.0, 0.04);
}

TEST(NonlinearAgainstEquivalentLinear, AgreeOnTheExampleUnderAWeakMotion) {
    const Profile profile = builtin_profile();
    const Motion motion = synthetic_at(0.01);
    const SiteResults nonlinear = run(profile, motion, "nonlinear");
    const SiteResults eql = run(profile, motion, "equivalent-linear");
    const Ratios psa =
        ratios(eql.spectra.period_s, nonlinear.spectra.surface_psa_g, eql.spectra.surface_psa_g, 0.05, 2.0);
    std::printf("surface PSA nonlinear / equivalent-linear over 0.05-2 s at 0.01 g: median %.4f, %.4f to %.4f\n",
                psa.median, psa.lowest, psa.highest);
    EXPECT_NEAR(psa.median, 1.0, 0.1);
}

// At 0.5 g both methods run; the equivalent-linear method reads its
// properties at a fraction of the largest strain, which the nonlinear run's
// largest strain in the top layer passes.
TEST(NonlinearAgainstEquivalentLinear, BothRunOnTheExampleAtAStrongMotion) {
    const Profile profile = builtin_profile();
    const Motion motion = synthetic_at(0.5);
    const SiteResults nonlinear = run(profile, motion, "nonlinear");
    const SiteResults eql = run(profile, motion, "equivalent-linear");
    double nonlinear_peak = 0, effective_peak = 0, eql_peak = 0;
    for (std::size_t m = 0; m < eql.sublayers.size(); ++m) {
        if (eql.sublayers[m].layer_index != 0) continue;
        nonlinear_peak = std::max(nonlinear_peak, nonlinear.sublayers[m].max_strain_percent);
        eql_peak = std::max(eql_peak, eql.sublayers[m].max_strain_percent);
        effective_peak = std::max(effective_peak, *eql.sublayers[m].effective_strain_percent);
    }
    std::printf("top layer at 0.5 g: nonlinear largest strain %.4g %%, equivalent-linear largest %.4g %% and "
                "effective %.4g %% (%d iterations); surface PGA %.3f g and %.3f g\n",
                nonlinear_peak, eql_peak, effective_peak, eql.statistics.equivalent_linear_iterations,
                nonlinear.surface_pga_g, eql.surface_pga_g);
    EXPECT_TRUE(eql.warnings.empty());
    EXPECT_GT(nonlinear_peak, effective_peak);
}

}  // namespace
}  // namespace dampmatch_site
