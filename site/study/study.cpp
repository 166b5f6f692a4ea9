#include "study/study.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "analysis/run_memory.hpp"
#include "common/interruption.hpp"
#include "common/usable_cores.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/sublayers.hpp"
#include "reading/input_error.hpp"
#include "study/profile_realization.hpp"

namespace dampmatch_site {
namespace {

// Travel-time average over the top 30 m, the bedrock's velocity below the layers.
double vs30_m_s(const Profile& profile) {
    double depth_m = 0, time_s = 0;
    for (const ProfileLayer& layer : profile.layers) {
        const double used_m = std::min(layer.thickness_m, 30 - depth_m);
        if (used_m <= 0) break;
        time_s += used_m / layer.vs_m_s;
        depth_m += used_m;
    }
    if (depth_m < 30) time_s += (30 - depth_m) / profile.bedrock.vs_m_s;
    return 30 / time_s;
}

const char* site_class_of(double vs30) {
    if (vs30 > 750) return "usgs-a";
    if (vs30 > 360) return "usgs-b";
    if (vs30 > 180) return "usgs-c";
    return "usgs-d";
}

double column_depth_m(const Profile& profile) {
    double depth_m = 0;
    for (const ProfileLayer& layer : profile.layers) depth_m += layer.thickness_m;
    return depth_m;
}

// What a realization keeps of its runs for the statistics: not the histories.
void keep_for_statistics(SiteResults& run) {
    run.surface = {};
    run.loops.reset();
}

void add_spread(SpreadCurve& curve, std::vector<double> values) {
    const Spread spread = spread_of(std::move(values));
    curve.median.push_back(spread.median);
    curve.log_sd.push_back(spread.log_sd);
    curve.p16.push_back(spread.p16);
    curve.p84.push_back(spread.p84);
}

// The spread at each point of an axis every realization shares.
template <typename Values>
SpreadCurve spread_along(const std::vector<const RealizationResult*>& realizations, std::size_t method,
                         std::size_t points, Values values_of) {
    SpreadCurve curve;
    std::vector<double> values(realizations.size());
    for (std::size_t i = 0; i < points; ++i) {
        for (std::size_t r = 0; r < realizations.size(); ++r) {
            const std::vector<double>& all = values_of(realizations[r]->runs[method]);
            if (all.size() != points) throw std::invalid_argument("method_statistics: realizations differ in their axes");
            values[r] = all[i];
        }
        add_spread(curve, values);
    }
    return curve;
}

const SublayerResult* sublayer_at(const std::vector<SublayerResult>& sublayers, double depth_m) {
    for (const SublayerResult& sublayer : sublayers) {
        const double top_m = sublayer.depth_m - sublayer.thickness_m / 2;
        if (depth_m >= top_m && depth_m < top_m + sublayer.thickness_m) return &sublayer;
    }
    return nullptr;
}

void depth_profiles(MethodStatistics& statistics, const std::vector<const RealizationResult*>& realizations,
                    std::size_t method) {
    double deepest_m = 0;
    for (const RealizationResult* realization : realizations)
        deepest_m = std::max(deepest_m, column_depth_m(realization->profile));
    for (int k = 0; k < study_profile_depths; ++k) {
        const double depth_m = (k + 0.5) * deepest_m / study_profile_depths;
        std::vector<double> strain, pga, vs;
        for (const RealizationResult* realization : realizations) {
            const SublayerResult* sublayer = sublayer_at(realization->runs[method].sublayers, depth_m);
            if (!sublayer) continue;
            strain.push_back(sublayer->max_strain_percent);
            pga.push_back(sublayer->pga_g);
            vs.push_back(sublayer->vs_m_s);
        }
        if (vs.empty()) continue;
        statistics.depth_m.push_back(depth_m);
        statistics.realizations_at_depth.push_back(static_cast<int>(vs.size()));
        add_spread(statistics.max_strain_percent, strain);
        add_spread(statistics.pga_g, pga);
        add_spread(statistics.vs_m_s, vs);
    }
}

std::vector<SiteResults> run_realization(const Profile& profile, const std::shared_ptr<const Motion>& motion,
                                         const dampmatch::ModelLibrary& library, const SiteOptions& options) {
    if (options.method == "all") return run_all_methods(profile, motion, library, options);
    return {run_site_analysis(profile, motion, library, options)};
}

// As many threads as the memory holds realizations at once, at most
// `workers`, each taken to need what the largest does (the first to run);
// throws InputError when not even one fits. Returns a warning when the
// threads are fewer than asked for.
std::string threads_that_fit(const StudyResults& study, const std::vector<std::size_t>& run_order,
                             const Motion& motion, std::size_t& workers) {
    const std::optional<double> available = available_memory_bytes();
    if (!available || run_order.empty()) return "";
    const std::size_t largest = run_order.front();
    MemoryNeed need;
    for (const std::string& method : study.methods) {
        const MemoryNeed one = run_memory_need(study.realizations[largest].profile, motion, method, 0);
        need.run_bytes += one.run_bytes;
    }
    const double fit = std::floor(*available / need.total());
    if (fit < 1) {
        throw InputError("realization " + std::to_string(largest) + ", the study's largest, needs about " +
                         bytes_text(need.total()) + " (histories and transfer functions), more than the " +
                         bytes_text(*available) + " of memory available to this run: fewer sublayers ([discretization] "
                         "max_frequency, wavelength_fraction), a coarser step or a shorter record");
    }
    if (fit >= static_cast<double>(workers)) return "";
    const std::size_t asked = workers;
    workers = static_cast<std::size_t>(fit);
    return "threads: " + std::to_string(workers) + " instead of " + std::to_string(asked) +
           ", as many realizations as the memory available (" + bytes_text(*available) + ") holds at once, " +
           bytes_text(need.total()) + " each";
}

// The first failure by index, as what it was, naming the realization.
[[noreturn]] void rethrow_naming(std::exception_ptr error, std::size_t index) {
    const std::string which = "realization " + std::to_string(index) + ": ";
    try {
        std::rethrow_exception(error);
    } catch (const InputError& e) {
        throw InputError(which + e.what());
    } catch (const AnalysisError& e) {
        throw AnalysisError(which + e.what());
    }
}

}  // namespace

bool run_converged(const SiteResults& run) {
    if (run.method == "equivalent-linear" || run.method == "frequency-dependent")
        return run.statistics.equivalent_linear_converged;
    return true;
}

StudySettings default_study(const Profile& median, int realizations, std::uint64_t seed) {
    StudySettings settings;
    settings.realizations = realizations;
    settings.seed = seed;
    settings.variation.velocity = generic_site_class(site_class_of(vs30_m_s(median)));
    settings.variation.curves = CurveVariation{};
    return settings;
}

StudySettings study_settings_for(const Profile& median, std::optional<int> realizations,
                                 std::optional<std::uint64_t> seed) {
    StudySettings settings = median.variation ? *median.variation : default_study(median, realizations.value_or(0), 0);
    if (realizations) settings.realizations = *realizations;
    if (seed) settings.seed = *seed;
    return settings;
}

Profile study_realization(const Profile& median, std::uint64_t index, std::optional<std::uint64_t> seed) {
    const StudySettings settings = study_settings_for(median, std::nullopt, seed);
    return realize_profile(median, settings.variation, settings.seed, index);
}

MethodStatistics method_statistics(const std::vector<RealizationResult>& realizations, std::size_t method) {
    MethodStatistics statistics;
    std::vector<const RealizationResult*> used;
    for (std::size_t r = 0; r < realizations.size(); ++r) {
        const std::vector<bool>& converged = realizations[r].converged;
        if (method < converged.size() && !converged[method]) statistics.not_converged.push_back(r);
        else used.push_back(&realizations[r]);
    }
    if (used.empty()) throw std::invalid_argument("method_statistics: no converged realizations");
    const SiteResults& first = used.front()->runs[method];
    statistics.method = first.method;
    statistics.period_s = first.spectra.period_s;
    statistics.surface_psa_g = spread_along(used, method, statistics.period_s.size(),
                                            [](const SiteResults& run) -> const auto& { return run.spectra.surface_psa_g; });
    statistics.psa_ratio = spread_along(used, method, statistics.period_s.size(),
                                        [](const SiteResults& run) -> const auto& { return run.spectra.ratio; });
    statistics.frequency_hz = first.amplification.frequency_hz;
    statistics.fourier_ratio = spread_along(used, method, statistics.frequency_hz.size(),
                                            [](const SiteResults& run) -> const auto& { return run.amplification.ratio; });
    std::vector<double> pga, strain;
    for (const RealizationResult* realization : used) {
        pga.push_back(realization->runs[method].surface_pga_g);
        strain.push_back(realization->runs[method].largest_strain_percent);
    }
    statistics.surface_pga_g = spread_of(pga);
    statistics.largest_strain_percent = spread_of(strain);
    depth_profiles(statistics, used, method);
    return statistics;
}

namespace {

// The study's realizations drawn, before their runs.
StudyResults drawn_study(const Profile& median, const StudySettings& settings, std::vector<std::string> methods,
                         RunRecord record) {
    if (settings.realizations < 1 || settings.realizations > max_realizations)
        throw InputError("--realizations " + std::to_string(settings.realizations) + ": a study takes 1 to " +
                         std::to_string(max_realizations));
    StudyResults study;
    study.title = median.title.empty() ? median.source : median.title;
    study.settings = settings;
    study.record = std::move(record);
    study.methods = std::move(methods);
    const std::size_t count = static_cast<std::size_t>(settings.realizations);
    study.realizations.resize(count);
    for (std::size_t r = 0; r < count; ++r)
        study.realizations[r].profile = realize_profile(median, settings.variation, settings.seed, r);
    return study;
}

void keep_runs(RealizationResult& realization, std::vector<SiteResults> runs) {
    realization.runs = std::move(runs);
    for (SiteResults& run : realization.runs) {
        keep_for_statistics(run);
        realization.surface_pga_g.push_back(run.surface_pga_g);
        realization.largest_strain_percent.push_back(run.largest_strain_percent);
        realization.largest_strain_depth_m.push_back(run.largest_strain_depth_m);
        realization.surface_psa_g.push_back(run.spectra.surface_psa_g);
        realization.psa_ratio.push_back(run.spectra.ratio);
        realization.converged.push_back(run_converged(run));
    }
    realization.vs30_m_s = realization.runs.front().site.vs30_m_s;
    realization.fundamental_frequency_hz = realization.runs.front().site.fundamental_frequency_hz;
}

// "17, 42 and 96", the first `shown` of them and how many more.
std::string index_list(const std::vector<std::size_t>& indices, std::size_t shown) {
    std::string text;
    const std::size_t listed = std::min(indices.size(), shown);
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0) text += i + 1 == indices.size() ? " and " : ", ";
        text += std::to_string(indices[i]);
    }
    if (listed < indices.size()) text += " and " + std::to_string(indices.size() - listed) + " more";
    return text;
}

// The realizations of each method whose run did not converge: left out of
// its statistics, or the study's end under settings.strict.
void check_convergence(const StudyResults& study) {
    for (std::size_t m = 0; m < study.methods.size(); ++m) {
        std::vector<std::size_t> failed;
        for (std::size_t r = 0; r < study.realizations.size(); ++r)
            if (!study.realizations[r].converged[m]) failed.push_back(r);
        if (failed.empty()) continue;
        const std::string runs = "the " + study.methods[m] + " run" + (failed.size() > 1 ? "s" : "") + " did not converge";
        if (failed.size() == study.realizations.size())
            throw AnalysisError("every realization: " + runs + "; a study of them has no statistics");
        if (study.settings.strict)
            throw AnalysisError(std::string(failed.size() > 1 ? "realizations " : "realization ") +
                                index_list(failed, 20) + ": " + runs + " (a strict study takes none that did not)");
    }
}

}  // namespace

std::string not_converged_text(const MethodStatistics& statistics, std::size_t realizations) {
    const std::size_t count = statistics.not_converged.size();
    return statistics.method + ": " + std::to_string(count) + " of " + std::to_string(realizations) +
           " realizations did not converge and are left out of its statistics: " +
           index_list(statistics.not_converged, 20);
}

namespace {

// The statistics of the kept runs and their warnings; the runs let go.
void finish_study(StudyResults& study) {
    check_convergence(study);
    for (std::size_t m = 0; m < study.methods.size(); ++m)
        study.statistics.push_back(method_statistics(study.realizations, m));
    // Each warning once, with how many realizations gave it.
    std::map<std::string, int> warned;
    std::vector<std::string> order;
    for (RealizationResult& realization : study.realizations) {
        for (const SiteResults& run : realization.runs) {
            for (const std::string& warning : run.warnings)
                if (warned[warning]++ == 0) order.push_back(warning);
        }
        realization.runs.clear();
    }
    for (const std::string& warning : order)
        study.warnings.push_back(warning + " (" + std::to_string(warned[warning]) + " runs of the study)");
}

}  // namespace

StudyResults run_study(const Profile& median, const Motion& motion, const dampmatch::ModelLibrary& library,
                       const SiteOptions& options, const StudySettings& settings, int threads,
                       const StudyProgress& progress) {
    StudyResults study = drawn_study(median, settings,
                                     options.method == "all" ? method_names() : std::vector<std::string>{options.method},
                                     options.record);
    const std::size_t count = study.realizations.size();

    SiteOptions run_options = options;
    run_options.progress = nullptr;  // the runs go side by side
    const auto shared_motion = std::make_shared<const Motion>(motion);  // one copy for every run
    run_options.loops_at_depth_m.reset();
    run_options.check_memory = false;  // checked here for the threads together
    run_options.threads = 1;           // the realizations are what go side by side
    // The longest runs first (by their sublayers), so that the threads end
    // together; each result still goes to its own index.
    std::vector<double> cost(count);
    for (std::size_t r = 0; r < count; ++r) {
        for (const ProfileLayer& layer : study.realizations[r].profile.layers)
            cost[r] += sublayer_count(layer, median.discretization);
    }
    std::vector<std::size_t> run_order(count);
    for (std::size_t r = 0; r < count; ++r) run_order[r] = r;
    std::stable_sort(run_order.begin(), run_order.end(),
                     [&cost](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
    std::vector<std::exception_ptr> errors(count);
    std::atomic<std::size_t> next{0};
    std::mutex reporting;
    std::size_t done = 0;
    const auto work = [&] {
        for (std::size_t k; !stop_requested() && (k = next++) < count;) {
            const std::size_t r = run_order[k];
            RealizationResult& realization = study.realizations[r];
            try {
                keep_runs(realization, run_realization(realization.profile, shared_motion, library, run_options));
            } catch (...) {
                errors[r] = std::current_exception();
            }
            if (!progress) continue;
            const std::lock_guard<std::mutex> one_at_a_time(reporting);
            progress(++done, count);
        }
    };
    const std::size_t cores = usable_cores();
    std::size_t workers = std::min<std::size_t>(count, threads > 0 ? static_cast<std::size_t>(threads) : cores);
    const std::string fewer_threads = options.check_memory ? threads_that_fit(study, run_order, motion, workers) : "";
    std::vector<std::thread> pool;
    for (std::size_t w = 1; w < workers; ++w) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();
    stop_if_requested();
    for (std::size_t r = 0; r < count; ++r)
        if (errors[r]) rethrow_naming(errors[r], r);
    finish_study(study);
    if (!fewer_threads.empty()) study.warnings.push_back(fewer_threads);
    return study;
}

StudyResults study_from_runs(const Profile& median, const StudySettings& settings,
                             std::vector<std::vector<SiteResults>> runs, RunRecord record) {
    if (runs.empty() || runs.front().empty()) throw std::invalid_argument("study_from_runs: no runs");
    if (runs.size() != static_cast<std::size_t>(settings.realizations))
        throw std::invalid_argument("study_from_runs: " + std::to_string(runs.size()) + " realizations' runs for a study of " +
                                    std::to_string(settings.realizations));
    std::vector<std::string> methods;
    for (const SiteResults& run : runs.front()) methods.push_back(run.method);
    StudyResults study = drawn_study(median, settings, methods, std::move(record));
    for (std::size_t r = 0; r < runs.size(); ++r) {
        bool same = runs[r].size() == methods.size();
        for (std::size_t m = 0; same && m < methods.size(); ++m) same = runs[r][m].method == methods[m];
        if (!same) throw std::invalid_argument("study_from_runs: realization " + std::to_string(r) + " ran other methods");
        keep_runs(study.realizations[r], std::move(runs[r]));
    }
    finish_study(study);
    return study;
}

}  // namespace dampmatch_site
