#include "nonlinear/nonlinear_analysis.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/index_team.hpp"
#include "common/interruption.hpp"
#include "common/number_text.hpp"
#include "nonlinear/base_input.hpp"
#include "nonlinear/model_layers.hpp"
#include "nonlinear/shear_column.hpp"
#include "nonlinear/sublayer_material.hpp"
#include "nonlinear/tridiagonal.hpp"
#include "result_records/result_summaries.hpp"

namespace dampmatch_site {
namespace {

// The parts of the effective stiffness that change with the step alone:
// 4/dt^2 M + 2/dt alpha M on and beside the diagonal, 2/dt beta K0 per
// sublayer, the base dashpot's 2/dt c, and the base column's right-hand side.
struct StepTerms {
    double dt = 0;  // of the terms below; 0: none yet
    std::vector<double> mass_diagonal{}, mass_coupling{}, damping_stiffness{}, base_column{};
    double base_dashpot = 0;
};

// Everything one run works on, allocated before the first step.
struct Analysis {
    const Profile& profile;
    const ShearColumn& column;
    const ModelLayers& model;
    const BaseInput& input;
    const NonlinearOptions& options;
    double dt_s;  // the step at split depth 0
    RunStatistics& statistics;
    IndexTeam& team;  // over the sublayers: their trials, accepts and discards
    // The model's accept or discard of the last step, made for each
    // sublayer just before its next trial (or at the end of the run): one
    // pass over the sublayers fewer a step, each layer's calls in the order
    // they were.
    enum class Pending { none, accept, discard } pending = Pending::none;
    StressStrainPath* loops = nullptr;
    std::size_t loops_sublayer = 0;
    // The paths of the output depths, and the sublayers they follow.
    std::vector<StressStrainPath*> paths{};
    std::vector<std::size_t> path_sublayers{};
    // The accepted state at the start of the step and the step's iterate,
    // per node (the base node of a within run stays at rest).
    std::vector<double> u{}, v{}, a{}, u_next{}, v_next{}, a_next{};
    std::vector<double> strain{}, stress{};  // per sublayer, of the last trial
    std::vector<SublayerMaterial> materials{};
    // Per sublayer, the stiffness the correction uses (kPa/m), the side of
    // the accepted strain it was taken for, and the strain it reaches there.
    std::vector<double> stiffness{};
    std::vector<char> reversing{};
    std::vector<double> reached{};
    std::vector<char> branch_changed{};  // per sublayer, of the last trial
    std::vector<double> thickness{}, per_thickness{};  // per sublayer, m and 1/m
    StepTerms step_terms{};
    TridiagonalFactors factors{};
    // The effective stiffness's response to its base column: the mass-
    // proportional damping acts on velocities relative to the base, which
    // couples every row to the base node (outcrop runs only).
    std::vector<double> base_response{};
    std::vector<double> residual{}, correction{};  // per unknown node
    std::vector<double> max_strain{}, max_stress{};
};

Analysis make_analysis(const Profile& profile, const ShearColumn& column, const ModelLayers& model,
                       const BaseInput& input, const NonlinearOptions& options, double dt_s,
                       RunStatistics& statistics, IndexTeam& team) {
    const std::size_t count = column.sublayers.size();
    const std::size_t unknowns = static_cast<std::size_t>(column.unknowns);
    Analysis run{profile, column, model, input, options, dt_s, statistics, team};
    for (std::vector<double>* per_node : {&run.u, &run.v, &run.a, &run.u_next, &run.v_next, &run.a_next}) {
        per_node->assign(count + 1, 0.0);
    }
    for (std::vector<double>* per_sublayer :
         {&run.strain, &run.stress, &run.reached, &run.max_strain, &run.max_stress}) {
        per_sublayer->assign(count, 0.0);
    }
    for (std::size_t j = 0; j < count; ++j) {
        run.materials.push_back(material_at_rest(column.sublayers[j].thickness_m, column.stiffness_kpa_m[j]));
    }
    run.stiffness = column.stiffness_kpa_m;
    run.reversing.assign(count, 0);
    run.branch_changed.assign(count, 0);
    for (const Sublayer& sublayer : column.sublayers) {
        run.thickness.push_back(sublayer.thickness_m);
        run.per_thickness.push_back(1 / sublayer.thickness_m);
    }
    for (std::vector<double>* per_unknown : {&run.base_response, &run.residual, &run.correction,
                                             &run.step_terms.mass_diagonal, &run.step_terms.base_column}) {
        per_unknown->assign(unknowns, 0.0);
    }
    run.step_terms.mass_coupling.assign(unknowns - 1, 0.0);
    run.step_terms.damping_stiffness.assign(count, 0.0);
    factor_tridiagonal(std::vector<double>(unknowns, 1.0), std::vector<double>(unknowns - 1, 0.0),
                       run.factors);  // sizes the factors once
    return run;
}

// The effective stiffness's terms that depend on the step alone, for the
// step they were made for (split steps make another).
void make_step_terms(Analysis& run, double dt) {
    const ShearColumn& column = run.column;
    const std::size_t n = static_cast<std::size_t>(column.unknowns);
    const std::size_t count = column.sublayers.size();
    StepTerms& terms = run.step_terms;
    terms.dt = dt;
    const double mass_factor = 4 / (dt * dt) + 2 / dt * column.mass_proportional_1_s;
    const double damping_factor = 2 / dt * column.stiffness_proportional_s;
    terms.base_dashpot = 2 / dt * column.base_dashpot_kpa_s_m;
    for (std::size_t i = 0; i < n; ++i) {
        terms.mass_diagonal[i] = mass_factor * column.node_mass_t_m2[i];
        if (i + 1 < n) terms.mass_coupling[i] = mass_factor * column.coupling_mass_t_m2[i];
    }
    for (std::size_t j = 0; j < count; ++j) terms.damping_stiffness[j] = damping_factor * column.stiffness_kpa_m[j];
    const double base_factor = -2 / dt * column.mass_proportional_1_s;
    for (std::size_t i = 0; i < n; ++i) {
        const double above = i > 0 ? column.coupling_mass_t_m2[i - 1] : 0.0;
        const double below = i < count ? column.coupling_mass_t_m2[i] : 0.0;
        terms.base_column[i] = base_factor * (column.node_mass_t_m2[i] + above + below);
    }
}

// The mass-proportional damping of an outcrop run acts on velocities
// relative to the base node, which ties every row to that node.
bool couples_to_base(const ShearColumn& column) {
    return column.motion_type == MotionType::outcrop && column.mass_proportional_1_s != 0;
}

// Newmark's effective stiffness 4/dt^2 M + 2/dt C + K with the sublayers'
// current stiffness in K; the viscous damping C stays the elastic one's.
// Each row is factored as it is made.
void factor_effective_stiffness(Analysis& run, double dt) {
    const ShearColumn& column = run.column;
    const std::size_t n = static_cast<std::size_t>(column.unknowns);
    const std::size_t count = column.sublayers.size();
    if (run.step_terms.dt != dt) make_step_terms(run, dt);
    const StepTerms& terms = run.step_terms;
    double above = 0.0;  // row i's share of the sublayer above it: row i - 1's below
    factor_tridiagonal_rows(
        n,
        [&](std::size_t i) {
            const double below = i < count ? run.stiffness[i] + terms.damping_stiffness[i] : 0.0;
            TridiagonalRow row{terms.mass_diagonal[i] + above + below, 0.0};
            if (i == count) row.diagonal += terms.base_dashpot;
            if (i + 1 < n) row.off_diagonal = terms.mass_coupling[i] - below;
            above = below;
            return row;
        },
        run.factors);
    if (!couples_to_base(column)) return;
    // Row i's damping holds -alpha (its row of M) v_base: a column at the
    // base node beside the tridiagonal part, solved once per factoring.
    solve_tridiagonal(run.factors, terms.base_column, run.base_response);
}

// The effective stiffness solved against rhs into `solution`: the
// tridiagonal part, then the base column's share by Sherman-Morrison (O(n)).
void solve_effective(const Analysis& run, const std::vector<double>& rhs, std::vector<double>& solution) {
    solve_tridiagonal(run.factors, rhs, solution);
    const ShearColumn& column = run.column;
    if (!couples_to_base(column)) return;
    const std::size_t base = solution.size() - 1;
    const double share = solution[base] / (1 + run.base_response[base]);
    for (std::size_t i = 0; i < solution.size(); ++i) solution[i] -= share * run.base_response[i];
}

// "at t = 3.215 s (step 0.000625 s, split depth 3): sublayer 12 (7.5-9 m, layer 2 'clay')"
std::string place(const Analysis& run, double t, int depth, std::size_t j) {
    const Sublayer& sublayer = run.column.sublayers[j];
    const ProfileLayer& layer = run.profile.layers[static_cast<std::size_t>(sublayer.layer_index)];
    std::string text = "at t = " + number_text(t, 6) + " s (step " + number_text(run.dt_s / (1 << depth), 6) +
                       " s, split depth " + std::to_string(depth) + "): sublayer " + std::to_string(j + 1) + " (" +
                       number_text(sublayer.top_m, 4) + "-" + number_text(sublayer.top_m + sublayer.thickness_m, 4) +
                       " m, layer " + std::to_string(sublayer.layer_index + 1);
    if (!layer.name.empty()) text += " '" + layer.name + "'";
    return text + ")";
}

// Newmark's average acceleration: a and v of the iterate from its u.
void newmark_rates(Analysis& run, double dt) {
    for (int i = 0; i < run.column.unknowns; ++i) {
        run.a_next[i] = 4 / (dt * dt) * (run.u_next[i] - run.u[i]) - 4 / dt * run.v[i] - run.a[i];
        run.v_next[i] = run.v[i] + 0.5 * dt * (run.a[i] + run.a_next[i]);
    }
}

// The accept or discard the sublayer's model layer is owed.
void settle(const Analysis& run, std::size_t j) {
    if (run.pending == Analysis::Pending::accept) {
        dampmatch::accept(run.model.library, run.model.layers[j]);
    } else if (run.pending == Analysis::Pending::discard) {
        dampmatch::discard(run.model.library, run.model.layers[j]);
    }
}

void settle_all(Analysis& run) {
    if (run.pending == Analysis::Pending::none) return;
    auto settle_sublayer = [&run](std::size_t j) { settle(run, j); };
    run.team.run(settle_sublayer);
    run.pending = Analysis::Pending::none;
}

void owe(Analysis& run, Analysis::Pending pending) {
    settle_all(run);
    run.pending = pending;
}

// Every sublayer's strain from the iterate, tried against its accepted
// state; each sublayer's trial writes its own results alone, whichever
// thread of the team makes it.
void try_strains(Analysis& run, double t, int depth) {
    auto try_sublayer = [&run](std::size_t j) {
        settle(run, j);
        run.strain[j] = (run.u_next[j] - run.u_next[j + 1]) / run.thickness[j];
        const dampmatch::TrialResult result = dampmatch::trial(run.model.library, run.model.layers[j], run.strain[j]);
        run.branch_changed[j] = result.branch_changed != 0;
        run.stress[j] = result.stress;
    };
    run.team.run(try_sublayer);
    run.pending = Analysis::Pending::none;
    for (std::size_t j = 0; j < run.materials.size(); ++j) {
        if (std::isfinite(run.stress[j])) continue;
        throw AnalysisError(place(run, t, depth, j) + ": the model library returned the stress " +
                            number_text(run.stress[j], 6) + " kPa at strain " + number_text(run.strain[j] * 100, 6) +
                            " %");
    }
}

struct Unbalance {
    double largest;  // kPa, of the unbalanced forces above the rounding floor
    double scale;    // the largest force in play, kPa
    std::size_t node;
};

// What rounding alone leaves of an unbalanced force made of these terms:
// strains are differences of displacements, so their rounding scales with
// the elastic force of the displacements themselves.
constexpr double rounding_floor = 1024 * 2.220446049250313e-16;

// Unbalanced force at every unknown node at the end of the step, and with
// `judged` how far it is from balance (the predictor needs the forces alone).
// A term shared by two rows (a sublayer's shear below one node is the one
// above the next) is computed once and carried down.
template <bool judged>
Unbalance unbalanced_forces(Analysis& run, const InputAt& input) {
    const ShearColumn& column = run.column;
    const std::size_t count = column.sublayers.size();
    const bool outcrop = column.motion_type == MotionType::outcrop;
    const bool viscous = column.mass_proportional_1_s != 0 || column.stiffness_proportional_s != 0;
    const double base_velocity = outcrop ? run.v_next[count] : 0.0;
    Unbalance unbalance{0, 0, 0};
    // Row i's terms of the sublayer above it, from row i - 1's below.
    double shear_above = 0.0, displacement_above = 0.0;
    double relative_above = 0.0 - base_velocity, relative = run.v_next[0] - base_velocity;
    for (std::size_t i = 0; i < static_cast<std::size_t>(column.unknowns); ++i) {
        const double m = column.lumped_mass_t_m2[i];
        const double stress_below = i < count ? run.stress[i] : 0.0;
        const double stress_above = i > 0 ? run.stress[i - 1] : 0.0;
        double external = outcrop ? 0.0 : -m * input.accel_m_s2;
        // M a and M (v - v_base) along the row; a within run's base node is at rest.
        const double coupled_above = i > 0 ? column.coupling_mass_t_m2[i - 1] : 0.0;
        const double coupled_below = i < count ? column.coupling_mass_t_m2[i] : 0.0;
        const double a_above = i > 0 ? run.a_next[i - 1] : 0.0, a_below = i < count ? run.a_next[i + 1] : 0.0;
        double damping = 0;
        if (viscous) {
            const double shear_below = i < count ? column.stiffness_kpa_m[i] * (run.v_next[i] - run.v_next[i + 1]) : 0.0;
            const double v_below = i < count ? run.v_next[i + 1] : 0.0;
            const double relative_below = v_below - base_velocity;
            const double relative_momentum = column.node_mass_t_m2[i] * relative + coupled_above * relative_above +
                                             coupled_below * relative_below;
            damping = column.mass_proportional_1_s * relative_momentum +
                      column.stiffness_proportional_s * (shear_below - shear_above);
            shear_above = shear_below;
            relative_above = relative;
            relative = relative_below;
        }
        if (i == count) {
            // The incident wave, half the outcrop motion, against the radiation dashpot.
            external = column.base_dashpot_kpa_s_m * input.velocity_m_s;
            damping += column.base_dashpot_kpa_s_m * run.v_next[i];
        }
        const double inertia = column.node_mass_t_m2[i] * run.a_next[i] + coupled_above * a_above + coupled_below * a_below;
        const double internal = stress_below - stress_above;
        const double residual = external - inertia - damping - internal;
        run.residual[i] = residual;
        if constexpr (judged) {
            const double displacement_below =
                i < count ? column.stiffness_kpa_m[i] * (std::fabs(run.u_next[i]) + std::fabs(run.u_next[i + 1])) : 0.0;
            const double displacement_force = displacement_below + displacement_above;
            displacement_above = displacement_below;
            const double rounding = rounding_floor * (std::fabs(external) + std::fabs(inertia) + std::fabs(damping) +
                                                      std::fabs(stress_below) + std::fabs(stress_above) + displacement_force);
            // A force that is not a number never passes for converged.
            const double size = std::isfinite(residual) ? std::max(0.0, std::fabs(residual) - rounding)
                                                        : std::numeric_limits<double>::infinity();
            if (size > unbalance.largest) unbalance = {size, unbalance.scale, i};
            unbalance.scale = std::max({unbalance.scale, std::fabs(external), std::fabs(inertia), std::fabs(stress_below)});
        }
    }
    return unbalance;
}

// Each sublayer's strain once the correction is added to the iterate, into
// `reached`: a node's corrected displacement is the bottom of the sublayer
// above it and the top of the one below.
void take_corrected_strains(Analysis& run) {
    const std::size_t unknowns = run.correction.size();
    double top = run.u_next[0] + run.correction[0];
    for (std::size_t j = 0; j < run.materials.size(); ++j) {
        const double bottom = run.u_next[j + 1] + (j + 1 < unknowns ? run.correction[j + 1] : 0.0);
        run.reached[j] = (top - bottom) * run.per_thickness[j];
        top = bottom;
    }
}

// The step's trials, each added to what its sublayer's material knows.
void record_trials(Analysis& run) {
    for (std::size_t j = 0; j < run.materials.size(); ++j) {
        record_trial(run.materials[j], {run.strain[j], run.stress[j]}, {run.branch_changed[j] != 0, run.max_strain[j]});
    }
}

// Each sublayer's line for a correction that takes its strain to `reached`,
// from what its material knows. Returns whether the lines are those the last
// solve used, to within settled_change.
constexpr double settled_change = 1e-5;

bool take_lines(Analysis& run) {
    bool same = true;
    for (std::size_t j = 0; j < run.materials.size(); ++j) {
        const CorrectionLine line = correction_line(run.materials[j], {run.strain[j], run.stress[j]}, run.reached[j]);
        if (line.reversing != static_cast<bool>(run.reversing[j]) ||
            std::fabs(line.stiffness_kpa_m - run.stiffness[j]) > settled_change * run.stiffness[j]) {
            same = false;
        }
        run.stiffness[j] = line.stiffness_kpa_m;
        run.reversing[j] = line.reversing;
    }
    return same;
}

// A correction's lines depend on where it takes the strains: it is solved
// again from where the first solve took them unless the lines stay (twice at
// most: more passes moved the trials too little to spare an iteration).
constexpr int line_passes = 2;

// One correction of the iterate against the unbalanced forces, with the
// effective stiffness of the sublayers' lines, refactored (O(n)), from the
// strains `reached` guesses.
void correct(Analysis& run, double dt) {
    for (int pass = 1; pass <= line_passes; ++pass) {
        if (take_lines(run) && pass > 1) break;
        factor_effective_stiffness(run, dt);
        solve_effective(run, run.residual, run.correction);
        // Every correction starts from strains set anew: the last pass's go unread.
        if (pass < line_passes) take_corrected_strains(run);
    }
    for (int i = 0; i < run.column.unknowns; ++i) run.u_next[i] += run.correction[i];
    newmark_rates(run, dt);
}

// The predictor: the step solved on the sublayers' curves from the accepted
// state, where every stress is known without a trial. For a material that
// keeps its stiffness it is the whole step; along a smooth branch its trial
// lands within the curve's error of the answer.
void predict(Analysis& run, const InputAt& input, double dt) {
    run.u_next = run.u;
    newmark_rates(run, dt);
    for (std::size_t j = 0; j < run.materials.size(); ++j) {
        run.strain[j] = run.materials[j].accepted.strain;
        run.stress[j] = run.materials[j].accepted.stress;
    }
    unbalanced_forces<false>(run, input);
    // Each strain first guessed to go on as it went in the last step.
    for (std::size_t j = 0; j < run.materials.size(); ++j) run.reached[j] = strain_going_on(run.materials[j]);
    correct(run, dt);
}

// Each sublayer's last trial accepted into what its material knows, with
// the largest strain before it.
void accept_materials(Analysis& run) {
    for (std::size_t j = 0; j < run.materials.size(); ++j) {
        const ModelFacts facts{run.branch_changed[j] != 0, run.max_strain[j]};
        if (accept_point(run.materials[j], {run.strain[j], run.stress[j]}, facts)) ++run.statistics.reversals;
    }
}

void accept_step(Analysis& run, int iterations) {
    owe(run, Analysis::Pending::accept);
    std::swap(run.u, run.u_next);
    std::swap(run.v, run.v_next);
    std::swap(run.a, run.a_next);
    accept_materials(run);
    for (std::size_t j = 0; j < run.strain.size(); ++j) {
        run.max_strain[j] = std::max(run.max_strain[j], std::fabs(run.strain[j]));
        run.max_stress[j] = std::max(run.max_stress[j], std::fabs(run.stress[j]));
    }
    if (run.loops) {
        run.loops->strain_percent.push_back(run.strain[run.loops_sublayer] * 100);
        run.loops->stress_kpa.push_back(run.stress[run.loops_sublayer]);
    }
    for (std::size_t d = 0; d < run.paths.size(); ++d) {
        run.paths[d]->strain_percent.push_back(run.strain[run.path_sublayers[d]] * 100);
        run.paths[d]->stress_kpa.push_back(run.stress[run.path_sublayers[d]]);
    }
    ++run.statistics.steps;
    run.statistics.max_iterations_per_step = std::max(run.statistics.max_iterations_per_step, iterations);
}

// The halves of a step that did not converge start from the elastic
// stiffness, the safe one.
void discard_step(Analysis& run) {
    owe(run, Analysis::Pending::discard);
    for (SublayerMaterial& material : run.materials) restart_at_accepted(material);
}

// One step from t to t + dt at split depth `depth`: predictor, equilibrium
// iterations (each a trial of every sublayer against its accepted state),
// convergence test, then accept, or discard and take the step in two halves.
void advance(Analysis& run, double t, int depth) {
    const double dt = run.dt_s / (1 << depth);
    const InputAt input = input_at(run.input, t + dt);
    predict(run, input, dt);
    Unbalance unbalance{};
    for (int iteration = 1; iteration <= run.options.max_iterations; ++iteration) {
        try_strains(run, t, depth);
        ++run.statistics.newton_iterations;
        unbalance = unbalanced_forces<true>(run, input);
        if (unbalance.largest <= run.options.tolerance * unbalance.scale) return accept_step(run, iteration);
        record_trials(run);
        if (iteration < run.options.max_iterations) {
            run.reached = run.strain;
            correct(run, dt);
        }
    }
    discard_step(run);
    if (depth == run.options.max_split_depth) {
        const std::size_t j = std::min(unbalance.node, run.column.sublayers.size() - 1);
        throw AnalysisError(place(run, t, depth, j) + ": no equilibrium after " +
                            std::to_string(run.options.max_iterations) + " iterations, an unbalanced force of " +
                            number_text(unbalance.largest, 3) + " kPa at its " +
                            (unbalance.node == j ? "top" : "bottom"));
    }
    ++run.statistics.split_steps;
    advance(run, t, depth + 1);
    advance(run, t + dt / 2, depth + 1);
}

// A thread of the team costs each iteration what one core takes to see
// another's writes and back, about a microsecond here, against a few
// hundred nanoseconds a sublayer's trial: fewer sublayers than this a
// thread lose more than they gain.
constexpr std::size_t sublayers_a_thread = 24;

int trial_threads(int threads, std::size_t sublayers) {
    const std::size_t worth = std::max<std::size_t>(1, sublayers / sublayers_a_thread);
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(1, threads)), worth));
}

std::size_t sublayer_at(const std::vector<Sublayer>& sublayers, double depth_m) {
    for (std::size_t j = 0; j < sublayers.size(); ++j) {
        if (depth_m < sublayers[j].top_m + sublayers[j].thickness_m) return j;
    }
    return sublayers.size() - 1;
}

}  // namespace

int substeps_per_motion_step(double motion_dt_s, double max_step_s) {
    const double substeps = std::ceil(motion_dt_s / max_step_s * (1 - 1e-12));
    // check_analysis_bounds keeps inputs far below this.
    if (!(substeps <= static_cast<double>(std::numeric_limits<int>::max()))) {
        throw std::invalid_argument("substeps_per_motion_step: " + std::to_string(motion_dt_s) + " s in steps of " +
                                    std::to_string(max_step_s) + " s");
    }
    return std::max(1, static_cast<int>(substeps));
}

SiteResults run_nonlinear(const Profile& profile, const Motion& motion, const dampmatch::ModelLibrary& library,
                          const NonlinearOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    if (motion.accel_g.size() < 2 || !(motion.dt_s > 0)) {
        throw std::invalid_argument("a motion needs two samples or more at a positive step");
    }
    SiteResults results;
    results.method = "nonlinear";
    results.profile_source = profile.source;
    results.profile_title = profile.title;
    results.motion_name = motion.name;
    results.motion_scale = motion.scale;
    results.motion_type = options.motion_type;
    results.warnings = profile.warnings;

    const int substeps = substeps_per_motion_step(
        motion.dt_s, options.max_step_s.value_or(1 / (10 * profile.discretization.max_frequency_hz)));
    if (options.rigid_base_m && options.motion_type != MotionType::within) {
        throw std::invalid_argument("run_nonlinear: a rigid base at a depth holds a within motion");
    }
    const ShearColumn column = make_shear_column(profile, options.motion_type, motion.dt_s / substeps,
                                                 options.mass_matrix, options.rigid_base_m);
    const BaseInput input = make_base_input(motion, substeps, options.input_interpolation);
    const ModelLayers model(library, column.sublayers);
    const std::size_t count = column.sublayers.size();
    const std::size_t nodes = count + 1;
    const std::size_t samples = motion.accel_g.size();

    RunStatistics& statistics = results.statistics;
    statistics.sublayers = static_cast<int>(count);
    statistics.dt_s = motion.dt_s / substeps;
    IndexTeam team(count, trial_threads(options.threads, count));
    Analysis run = make_analysis(profile, column, model, input, options, statistics.dt_s, statistics, team);
    if (options.loops_at_depth_m) {
        run.loops_sublayer = sublayer_at(column.sublayers, *options.loops_at_depth_m);
        const Sublayer& sublayer = column.sublayers[run.loops_sublayer];
        results.loops = StressStrainPath{sublayer.depth_m, {0.0}, {0.0}};
        results.loops->strain_percent.reserve(samples * static_cast<std::size_t>(substeps) + 1);
        results.loops->stress_kpa.reserve(samples * static_cast<std::size_t>(substeps) + 1);
        run.loops = &*results.loops;
    }

    // At each output depth: the nodes above and below it and the share of the
    // way between them, and the sublayer whose strain and stress it reports.
    struct DepthProbe {
        std::size_t sublayer;
        double below_share;
    };
    std::vector<DepthProbe> probes;
    results.depths.resize(options.output_depths_m.size());
    for (std::size_t d = 0; d < options.output_depths_m.size(); ++d) {
        const double depth_m = options.output_depths_m[d];
        const std::size_t j = sublayer_at(column.sublayers, depth_m);
        const Sublayer& sublayer = column.sublayers[j];
        probes.push_back({j, std::clamp((depth_m - sublayer.top_m) / sublayer.thickness_m, 0.0, 1.0)});
        DepthResult& out = results.depths[d];
        out.depth_m = depth_m;
        out.sublayer_depth_m = sublayer.top_m + 0.5 * sublayer.thickness_m;
        out.path = StressStrainPath{out.sublayer_depth_m, {0.0}, {0.0}};
        out.path.strain_percent.reserve(samples * static_cast<std::size_t>(substeps) + 1);
        out.path.stress_kpa.reserve(samples * static_cast<std::size_t>(substeps) + 1);
        for (std::vector<double>* history : {&out.accel_g, &out.velocity_m_s, &out.displacement_m, &out.strain_percent,
                                             &out.stress_kpa}) {
            history->reserve(samples);
        }
    }
    for (DepthResult& out : results.depths) run.paths.push_back(&out.path);
    for (const DepthProbe& probe : probes) run.path_sublayers.push_back(probe.sublayer);

    // At rest; a within run starts with the base's acceleration.
    const bool within = options.motion_type == MotionType::within;
    if (within) std::fill(run.a.begin(), run.a.begin() + column.unknowns, -accel_at_step(input, 0));

    SurfaceHistories& surface = results.surface;
    surface.dt_s = motion.dt_s;
    for (std::vector<double>* history :
         {&surface.surface_accel_g, &surface.surface_velocity_m_s, &surface.surface_displacement_m}) {
        history->reserve(samples);
    }
    std::vector<double> node_pga_m_s2(nodes, 0.0), node_displacement_m(nodes, 0.0);
    double ground_velocity = 0, ground_displacement = 0;  // of the rigid base, within runs
    const auto record_sample = [&](std::size_t k) {
        const double ground_accel = within ? motion.accel_g[k] * gravity_m_s2 : 0.0;
        if (within && k > 0) {
            const double a_sum = motion.accel_g[k - 1] * gravity_m_s2 + motion.accel_g[k] * gravity_m_s2;
            ground_displacement += motion.dt_s * ground_velocity + motion.dt_s * motion.dt_s / 4 * a_sum;
            ground_velocity += motion.dt_s / 2 * a_sum;
        }
        for (std::size_t i = 0; i < nodes; ++i) {
            node_pga_m_s2[i] = std::max(node_pga_m_s2[i], std::fabs(run.a[i] + ground_accel));
            node_displacement_m[i] = std::max(node_displacement_m[i], std::fabs(run.u[i] - run.u[count]));
        }
        surface.surface_accel_g.push_back((run.a[0] + ground_accel) / gravity_m_s2);
        surface.surface_velocity_m_s.push_back(run.v[0] + ground_velocity);
        surface.surface_displacement_m.push_back(run.u[0] + ground_displacement);
        for (std::size_t d = 0; d < probes.size(); ++d) {
            const std::size_t j = probes[d].sublayer;
            const double below = probes[d].below_share, above = 1 - below;
            DepthResult& out = results.depths[d];
            out.accel_g.push_back((above * run.a[j] + below * run.a[j + 1] + ground_accel) / gravity_m_s2);
            out.velocity_m_s.push_back(above * run.v[j] + below * run.v[j + 1] + ground_velocity);
            out.displacement_m.push_back(above * (run.u[j] - run.u[count]) + below * (run.u[j + 1] - run.u[count]));
            out.strain_percent.push_back(run.strain[j] * 100);
            out.stress_kpa.push_back(run.stress[j]);
        }
    };

    record_sample(0);
    const std::size_t progress_every = std::max<std::size_t>(1, samples / 200);
    for (std::size_t k = 0; k + 1 < samples; ++k) {
        const double t = static_cast<double>(k) * motion.dt_s;
        for (int s = 0; s < substeps; ++s) advance(run, t + s * run.dt_s, 0);
        record_sample(k + 1);
        if ((k + 1) % progress_every == 0) {
            stop_if_requested();
            if (options.progress) options.progress(static_cast<double>(k + 2) / samples);
        }
    }

    settle_all(run);

    for (std::size_t j = 0; j < count; ++j) {
        const Sublayer& sublayer = column.sublayers[j];
        SublayerResult result;
        result.layer_index = sublayer.layer_index;
        result.top_m = sublayer.top_m;
        result.depth_m = sublayer.depth_m;
        result.thickness_m = sublayer.thickness_m;
        result.vs_m_s = sublayer.vs_m_s;
        result.max_strain_percent = run.max_strain[j] * 100;
        result.max_stress_kpa = run.max_stress[j];
        result.pga_g = node_pga_m_s2[j] / gravity_m_s2;
        result.max_displacement_m = node_displacement_m[j];
        describe_sublayer_soil(result, sublayer);
        if (result.max_strain_percent > results.largest_strain_percent) {
            results.largest_strain_percent = result.max_strain_percent;
            results.largest_strain_depth_m = result.depth_m;
        }
        results.sublayers.push_back(result);
    }
    double input_pga = 0, surface_pga = 0;
    for (double a : motion.accel_g) input_pga = std::max(input_pga, std::fabs(a));
    for (double a : surface.surface_accel_g) surface_pga = std::max(surface_pga, std::fabs(a));
    results.input_pga_g = input_pga;
    results.base.pga_g = node_pga_m_s2[count] / gravity_m_s2;
    results.surface_pga_g = surface_pga;
    statistics.mean_iterations_per_step =
        statistics.steps > 0 ? static_cast<double>(statistics.newton_iterations) / statistics.steps : 0.0;
    statistics.run_time_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return results;
}

}  // namespace dampmatch_site
