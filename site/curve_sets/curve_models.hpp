#pragma once
// Published empirical models of modulus reduction and damping, turned into
// curve sets: Darendeli (2001) for fine-grained and sandy soils, Menq (2003)
// for gravelly soils. Both share one form: G/Gmax = 1/(1 + (γ/γr)^a), Masing
// damping of that backbone scaled by b·(G/Gmax)^0.1, plus a small-strain
// damping Dmin. Strains and damping are in percent throughout.
#include <optional>
#include <string>
#include <vector>

#include "curve_sets/curve_set_reading.hpp"

namespace dampmatch_site {

constexpr double atmospheric_pressure_kpa = 101.325;

enum class CurveModelKind { darendeli, menq };

// A soil as a model describes it, checked; the mean effective stress is not
// part of it, since a profile computes it from the layer's depth.
struct CurveModelParameters {
    CurveModelKind kind = CurveModelKind::darendeli;
    double plasticity_index_percent = 0;  // Darendeli
    double ocr = 1;                       // Darendeli
    double frequency_hz = 1;              // Darendeli
    double uniformity = 1;                // Menq: Cu = D60 / D10
    double d50_mm = 1;                    // Menq
    double cycles = 10;
};

// What the user wrote, before it is checked: anything may be missing.
struct CurveModelRequest {
    std::optional<std::string> model;
    std::optional<double> plasticity_index_percent;
    std::optional<double> ocr;
    std::optional<double> frequency_hz;
    std::optional<double> uniformity;
    std::optional<double> d50_mm;
    std::optional<double> cycles;
};

// How the user named each parameter, so that a message names it the same
// way: "--plasticity-index" on the command line, "layer 2: curves.plasticity_index"
// in a profile.
struct CurveModelNames {
    std::string model;
    std::string plasticity_index;
    std::string ocr;
    std::string frequency;
    std::string uniformity;
    std::string d50;
    std::string cycles;
    std::string mean_stress;
};

// The curve of one model at one mean effective stress, in the shared form.
struct CurveModelShape {
    double reference_strain_percent;  // γr
    double curvature;                 // a
    double min_damping_percent;       // Dmin
    double scaling;                   // b
};

// Throws InputError naming the first parameter that is missing, out of range,
// or given for the other model; or the model when it is unknown.
CurveModelParameters check_curve_model(const CurveModelRequest& request, const CurveModelNames& names);

// Throws InputError naming `name` unless the stress is a positive number.
double check_mean_stress(double mean_stress_kpa, const std::string& name);

// Throws InputError naming `name` unless these are 15 increasing positive strains.
void check_model_strains(const std::vector<double>& strains_percent, const std::string& name);

CurveModelShape curve_model_shape(const CurveModelParameters& model, double mean_stress_kpa);

double model_ratio(const CurveModelShape& shape, double strain_percent);
double model_damping_percent(const CurveModelShape& shape, double strain_percent);

// Masing damping (percent) of the hyperbolic backbone G/Gmax = 1/(1 + γ/γr).
double masing_damping_hyperbolic_percent(double strain_percent, double reference_strain_percent);

// Masing damping (percent) of the backbone of curvature a, by the polynomial
// in the hyperbolic value fitted for that purpose.
double masing_damping_percent(double strain_percent, double reference_strain_percent, double curvature);

// The strains of the built-in example curve set.
std::vector<double> default_model_strains();

// The 45 values in input order (strains, G/Gmax, damping) at the given strains.
std::vector<double> model_curve_values(const CurveModelParameters& model, double mean_stress_kpa,
                                       const std::vector<double>& strains_percent);

// "Darendeli: PI 20 %, OCR 1, σm 50 kPa, 1 Hz, N 10", σm the mean effective stress
std::string describe_curve_model(const CurveModelParameters& model, double mean_stress_kpa);

// A curve set as the other commands read it, named by its description.
CurveSetInput model_curve_set(const CurveModelParameters& model, double mean_stress_kpa,
                              const std::vector<double>& strains_percent);

}  // namespace dampmatch_site
