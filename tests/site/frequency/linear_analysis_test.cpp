// The linear method on whole motions: what the transform must not do (wrap
// the motion's end round), and what mechanics fixes about its histories.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "analysis/site_analysis.hpp"
#include "column_fixtures.hpp"
#include "frequency/column_response.hpp"
#include "frequency/linear_analysis.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "profile/profile_reading.hpp"
#include "test_host.hpp"

namespace dampmatch_site {
namespace {

Motion weak_synthetic_motion(double pga_g) {
    Motion motion = synthetic_motion(PointSource{});
    scale_to_pga(motion, pga_g);
    return motion;
}

double rms(const std::vector<double>& values, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += values[i] * values[i];
    return std::sqrt(sum / (to - from));
}

// A soft, lightly damped column rings long after a pulse; with the pulse at
// the very end of the record, a transform without room for that ringing would
// show it before the pulse.
struct RingingCase {
    const char* name;
    Profile profile;
    MotionType type;
};

Profile soft_over_stiff_over_matched_rock() {
    Profile p;
    p.source = "soft over stiff";
    p.layers = {layer(6.0, 16.0, 100.0, linear_curves(0.5)), layer(24.0, 22.0, 900.0, linear_curves(0.5))};
    p.bedrock = {900.0, 22.0, 0.5};
    return p;
}

TEST(LinearMotion, EndOfTheMotionDoesNotWrapRound) {
    const RingingCase cases[] = {
        {"uniform layer on a rigid base", uniform_profile(0.5), MotionType::within},
        {"three layers over rock", builtin_profile(), MotionType::outcrop},
        {"soft layer trapped over rock of the stiff one's impedance", soft_over_stiff_over_matched_rock(),
         MotionType::outcrop},
    };
    Motion motion{"late pulse", 0.01, std::vector<double>(512, 0.0), 1.0};
    for (std::size_t i = 0; i < motion.accel_g.size(); ++i) {
        const double a = M_PI * 4.0 * (i * motion.dt_s - 4.9);  // a 4 Hz Ricker wavelet at 4.9 s
        motion.accel_g[i] = 0.01 * (1 - 2 * a * a) * std::exp(-a * a);
    }
    for (const RingingCase& c : cases) {
        const SiteResults results = run_linear(c.profile, equal_sublayers(c.profile, 2.0), motion, c.type);
        const auto& surface = results.surface.surface_accel_g;
        double before_pulse = 0;
        for (std::size_t i = 0; i < 400; ++i) before_pulse = std::max(before_pulse, std::abs(surface[i]));
        EXPECT_LT(before_pulse, 1e-3 * results.surface_pga_g) << c.name;
        EXPECT_GT(results.surface_pga_g, results.input_pga_g) << c.name;
    }
}

// Two Ricker wavelets (3 and 5 Hz) in quiet time, smooth enough for central
// differences at 0.005 s.
Motion smooth_pulses() {
    Motion motion{"pulses", 0.005, std::vector<double>(4000, 0.0), 1.0};
    for (std::size_t i = 0; i < motion.accel_g.size(); ++i) {
        const double a = M_PI * 3.0 * (i * motion.dt_s - 3.0), b = M_PI * 5.0 * (i * motion.dt_s - 6.0);
        motion.accel_g[i] = 0.02 * ((1 - 2 * a * a) * std::exp(-a * a) - (1 - 2 * b * b) * std::exp(-b * b));
    }
    return motion;
}

// Velocity and displacement are the acceleration's integrals: their central
// differences give back the acceleration (in m/s2) and the velocity.
TEST(LinearMotion, SurfaceVelocityAndDisplacementIntegrateTheAcceleration) {
    const Profile profile = builtin_profile();
    const Motion motion = smooth_pulses();
    const SiteResults results = run_linear(profile, equal_sublayers(profile, 1.0), motion, MotionType::outcrop);
    const SurfaceHistories& s = results.surface;
    const std::size_t n = s.surface_accel_g.size();
    std::vector<double> accel_m_s2(n), accel_error(n), velocity_error(n);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        accel_m_s2[i] = gravity_m_s2 * s.surface_accel_g[i];
        accel_error[i] = (s.surface_velocity_m_s[i + 1] - s.surface_velocity_m_s[i - 1]) / (2 * motion.dt_s) -
                         accel_m_s2[i];
        velocity_error[i] = (s.surface_displacement_m[i + 1] - s.surface_displacement_m[i - 1]) / (2 * motion.dt_s) -
                            s.surface_velocity_m_s[i];
    }
    EXPECT_LT(rms(accel_error, 1, n - 1), 0.02 * rms(accel_m_s2, 1, n - 1));
    EXPECT_LT(rms(velocity_error, 1, n - 1), 0.02 * rms(s.surface_velocity_m_s, 1, n - 1));
}

// Just below the free surface the shear stress carries the inertia of the soil
// above: tau(z) = rho z a for a thin top sublayer, a the surface acceleration.
TEST(LinearMotion, StressBelowTheSurfaceCarriesTheInertiaAbove) {
    const Profile profile = builtin_profile();
    const Motion motion = weak_synthetic_motion(0.05);
    std::vector<Sublayer> sublayers = equal_sublayers(profile, 1.0);
    const SiteResults results = run_linear(profile, sublayers, motion, MotionType::outcrop);
    const double expected_kpa =
        sublayers[0].density_t_m3 * (0.5 * sublayers[0].thickness_m) * gravity_m_s2 * results.surface_pga_g;
    EXPECT_NEAR(results.sublayers[0].max_stress_kpa, expected_kpa, 0.03 * expected_kpa);
    // and the strain is that stress over the layer's modulus, in percent
    EXPECT_NEAR(results.sublayers[0].max_strain_percent, 100 * expected_kpa / sublayers[0].gmax_kpa,
                0.03 * 100 * expected_kpa / sublayers[0].gmax_kpa);
}

// The smoothed Fourier ratio of a uniform layer peaks at its modes
// (2n - 1) Vs / 4H; the theory beside it is the closed-form surface over
// outcrop magnitude at the reported frequencies, up to the profile's largest.
TEST(LinearAmplification, PeaksAtTheModesBesideTheClosedForm) {
    Profile profile = uniform_profile(2.0, 1.0);
    profile.discretization.max_frequency_hz = 10.0;
    SiteOptions options;
    options.method = "linear";
    const SiteResults results =
        run_site_analysis(profile, weak_synthetic_motion(1e-4), testing_host::library(), options);
    const Amplification& a = results.amplification;
    ASSERT_EQ(a.theory.size(), a.frequency_hz.size());
    EXPECT_DOUBLE_EQ(a.frequency_hz.front(), 0.1);
    EXPECT_DOUBLE_EQ(a.frequency_hz.back(), 10.0);
    const std::complex<double> vs = 200.0 * std::sqrt(std::complex<double>(1.0, 0.04));
    const std::complex<double> rock_vs = 800.0 * std::sqrt(std::complex<double>(1.0, 0.02));
    const std::complex<double> alpha = 18.0 * vs / (22.0 * rock_vs);
    for (std::size_t i = 0; i < a.frequency_hz.size(); ++i) {
        const std::complex<double> kh = 2 * M_PI * a.frequency_hz[i] / vs * 30.0;
        const double exact = 1.0 / std::abs(std::cos(kh) + std::complex<double>(0.0, 1.0) * alpha * std::sin(kh));
        EXPECT_NEAR(a.theory[i], exact, 1e-9 * exact) << a.frequency_hz[i] << " Hz";
    }
    for (int mode = 1; mode <= 2; ++mode) {
        const double f_mode = (2 * mode - 1) * 200.0 / (4 * 30.0);
        std::size_t peak = 0;
        for (std::size_t i = 0; i < a.frequency_hz.size(); ++i) {
            const bool near = std::abs(a.frequency_hz[i] / f_mode - 1) < 0.3;
            if (near && (peak == 0 || a.ratio[i] > a.ratio[peak])) peak = i;
        }
        // The vertex of the parabola through the peak and its neighbours, in log frequency.
        const double left = a.ratio[peak - 1], mid = a.ratio[peak], right = a.ratio[peak + 1];
        const double step = std::log(a.frequency_hz[peak + 1] / a.frequency_hz[peak]);
        const double f_peak = a.frequency_hz[peak] * std::exp(0.5 * step * (left - right) / (left - 2 * mid + right));
        EXPECT_NEAR(f_peak, f_mode, 0.02 * f_mode) << "mode " << mode;
    }
}

}  // namespace
}  // namespace dampmatch_site

namespace dampmatch_site {
namespace {

// A column the reading would refuse (nan in a G/Gmax once made the quiet time
// nan, and its conversion to a sample count a transform of endless length) is
// the program's fault: stopped at once, never a hang or a nan result.
TEST(LinearMotion, NonFiniteColumnIsRefusedBeforeAnyTransform) {
    const Motion motion = weak_synthetic_motion(0.01);
    const HalfSpace rock{22.0 / 9.81, 760.0, 0.01};
    for (const ColumnLayer& layer : {ColumnLayer{5.0, 1.8, std::nan(""), 0.01}, ColumnLayer{5.0, 1.8, 7e4, std::nan("")},
                                     ColumnLayer{std::numeric_limits<double>::infinity(), 1.8, 7e4, 0.01}}) {
        EXPECT_THROW(column_response({layer}, rock, MotionType::outcrop, motion, ResponseDetail::everything),
                     std::invalid_argument);
    }
}

// The results of a column whose strains an iteration has just computed are
// the bits of computing everything afresh, with and without properties that
// change with frequency; asking for them with no such strains is the
// program's fault.
TEST(ColumnResponseWorkspace, StrainsKeptGiveTheBitsOfEverything) {
    const Motion motion = weak_synthetic_motion(0.05);
    const HalfSpace rock{22.0 / 9.81, 760.0, 0.01};
    const std::vector<ColumnLayer> column{{4.0, 1.8, 5e4, 0.02}, {6.0, 1.9, 9e4, 0.015}, {8.0, 2.0, 2e5, 0.01}};
    const LayersAtFrequency softer_upwards = [](double hz, std::vector<ColumnLayer>& layers) {
        for (ColumnLayer& l : layers) l.shear_modulus_kpa *= 1.0 - 0.3 * hz / (hz + 5.0);
    };
    for (const LayersAtFrequency& at_frequency : {LayersAtFrequency{}, softer_upwards}) {
        const ColumnResponse fresh =
            column_response(column, rock, MotionType::outcrop, motion, ResponseDetail::everything, {}, at_frequency);
        ResponseWorkspace workspace;
        column_response(column, rock, MotionType::outcrop, motion, ResponseDetail::strains, {}, workspace,
                        at_frequency);
        const ColumnResponse kept = column_response(column, rock, MotionType::outcrop, motion,
                                                    ResponseDetail::everything_strains_kept, {}, workspace,
                                                    at_frequency);
        EXPECT_EQ(kept.max_strain, fresh.max_strain);
        EXPECT_EQ(kept.max_stress_kpa, fresh.max_stress_kpa);
        EXPECT_EQ(kept.top_pga_g, fresh.top_pga_g);
        EXPECT_EQ(kept.top_max_displacement_m, fresh.top_max_displacement_m);
        EXPECT_EQ(kept.surface_accel_g, fresh.surface_accel_g);
        EXPECT_EQ(kept.surface_displacement_m, fresh.surface_displacement_m);
        EXPECT_EQ(kept.base_pga_g, fresh.base_pga_g);
    }
    ResponseWorkspace empty;
    EXPECT_THROW(column_response(column, rock, MotionType::outcrop, motion, ResponseDetail::everything_strains_kept,
                                 {}, empty),
                 std::logic_error);
}

}  // namespace
}  // namespace dampmatch_site

namespace dampmatch_site {
namespace {

// A response shared among threads is the bits of one thread's: with
// properties that change with frequency, viscous damping, and the motion at
// a depth whose bound acts (where it acted, in the same order), for
// iterations and for everything, the pool kept from one solution to the next.
TEST(ColumnResponseWorkspace, ThreadsGiveTheBitsOfOne) {
    const Motion motion = weak_synthetic_motion(0.05);
    const HalfSpace rock{22.0 / 9.81, 760.0, 0.01};
    const std::vector<ColumnLayer> column{{4.0, 1.8, 5e4, 0.02},  {6.0, 1.9, 9e4, 0.015}, {3.0, 1.9, 1.2e5, 0.02},
                                          {5.0, 2.0, 1.6e5, 0.01}, {8.0, 2.0, 2e5, 0.01}};
    const LayersAtFrequency softer_upwards = [](double hz, std::vector<ColumnLayer>& layers) {
        for (ColumnLayer& l : layers) l.shear_modulus_kpa *= 1.0 - 0.3 * hz / (hz + 5.0);
    };
    struct Case {
        const char* what;
        ViscousDamping viscous;
        LayersAtFrequency at_frequency;
        InputDepth input;
    };
    const std::vector<Case> cases{
        {"constant properties", {}, {}, {}},
        {"properties by frequency", {}, softer_upwards, {}},
        {"viscous damping", {0.2, 0.001}, {}, {}},
        {"within at 9 m, bounded", {}, {}, {9.0, 2.0}},
    };
    for (const Case& c : cases) {
        for (MotionType type : {MotionType::outcrop, MotionType::within}) {
            ResponseWorkspace one, three;
            three.threads = 3;
            for (ResponseDetail detail : {ResponseDetail::strains_and_spectra, ResponseDetail::everything}) {
                const ColumnResponse a =
                    column_response(column, rock, type, motion, detail, c.viscous, one, c.at_frequency, c.input);
                const ColumnResponse b =
                    column_response(column, rock, type, motion, detail, c.viscous, three, c.at_frequency, c.input);
                EXPECT_EQ(a.max_strain, b.max_strain) << c.what;
                EXPECT_EQ(a.strain_amplitude, b.strain_amplitude) << c.what;
                EXPECT_EQ(a.max_stress_kpa, b.max_stress_kpa) << c.what;
                EXPECT_EQ(a.top_pga_g, b.top_pga_g) << c.what;
                EXPECT_EQ(a.top_max_displacement_m, b.top_max_displacement_m) << c.what;
                EXPECT_EQ(a.surface_accel_g, b.surface_accel_g) << c.what;
                EXPECT_EQ(a.base_pga_g, b.base_pga_g) << c.what;
                ASSERT_EQ(a.bounded.size(), b.bounded.size()) << c.what;
                for (std::size_t k = 0; k < a.bounded.size(); ++k) {
                    EXPECT_EQ(a.bounded[k].frequency_hz, b.bounded[k].frequency_hz) << c.what;
                    EXPECT_EQ(a.bounded[k].amplification, b.bounded[k].amplification) << c.what;
                }
            }
            EXPECT_EQ(one.transfer.top, three.transfer.top) << c.what;
            EXPECT_EQ(one.transfer.base, three.transfer.base) << c.what;
            EXPECT_EQ(one.transfer.mid_strain_per_m, three.transfer.mid_strain_per_m) << c.what;
            ASSERT_TRUE(three.pool) << c.what;
            EXPECT_EQ(three.pool->threads(), 3u);
            if (c.input.depth_m && type == MotionType::within) EXPECT_FALSE(one.transfer.bounded.empty()) << c.what;
        }
    }
}

}  // namespace
}  // namespace dampmatch_site
