// The DLLs driven through the host layer, as a Windows host would, under
// wine: every test on the main model's DLL and on the MKZ and GQ/H ones,
// which export the same five entry points.
//   windows_host_tests [gtest flags] <DLL directory> [<native stress records directory>]
// The second directory holds, for each library, the output of the native
// build's dampmatch_stress_dump on its .so, as <name>.txt (default.txt,
// mkz.txt, gqh.txt); the AgreementWithNativeBuild tests compare against it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "dampmatch/model_host.hpp"
#include "stress_records.hpp"

namespace {

std::string library_directory;
std::string native_records_directory;

// The libraries by the names `--library` knows them by.
struct LibraryUnderTest {
    const char* name;
    const char* dll;
};
const LibraryUnderTest kLibraries[] = {
    {"default", "dampmatch.dll"},
    {"mkz", "dampmatch_mkz.dll"},
    {"gqh", "dampmatch_gqh.dll"},
};

class EachDll : public testing::TestWithParam<LibraryUnderTest> {
protected:
    static std::string path() { return library_directory + "/" + GetParam().dll; }
    static dampmatch::ModelLibrary load() { return dampmatch::load_model_library(path()); }
};

constexpr double kGmax = 60000.0;

std::uint64_t bits_of(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Steps of one layer along one path; the stresses of every trial.
std::vector<double> stresses_along(const dampmatch::ModelLibrary& library,
                                   const dampmatch::HostLayer& layer, const dampmatch::StrainPath& path) {
    std::vector<double> stresses;
    for (const dampmatch::StrainStep& step : path.steps) {
        for (std::size_t i = 0; i < step.trials.size(); ++i) {
            if (i > 0) dampmatch::discard(library, layer);
            stresses.push_back(dampmatch::trial(library, layer, step.trials[i]).stress);
        }
        dampmatch::accept(library, layer);
    }
    return stresses;
}

std::vector<double> stresses_of_new_layer(const dampmatch::ModelLibrary& library,
                                          const std::vector<std::string>& texts,
                                          const dampmatch::StrainPath& path) {
    HostSoilLayer host_layer{};
    host_layer.gmax = kGmax;
    dampmatch::HostLayer layer = dampmatch::create_layer(library, host_layer, texts);
    std::vector<double> stresses = stresses_along(library, layer, path);
    dampmatch::release_layer(library, layer);
    return stresses;
}

const dampmatch::StrainPath& path_named(const std::string& name) {
    static const std::vector<dampmatch::StrainPath> paths = dampmatch::comparison_strain_paths();
    for (const dampmatch::StrainPath& path : paths) {
        if (path.name == name) return path;
    }
    throw std::runtime_error("no strain path " + name);
}

std::vector<std::string> example_texts() {
    return dampmatch::format_input_values(dampmatch::example_curve_set());
}

}  // namespace

class LoadingTheDll : public EachDll {};
class HostRecordsOnWindows : public EachDll {};
class AgreementWithNativeBuild : public EachDll {};

TEST_P(LoadingTheDll, FindsTheFiveEntryPointsByTheirPlainNames) {
    const dampmatch::ModelLibrary library = load();
    ASSERT_NE(library.user_defined_model, nullptr);
    const char* names = library.query_input();
    EXPECT_EQ(library.query_input(), names);
    ASSERT_EQ(std::strlen(names), 213u);
    EXPECT_EQ(std::string(names, 8), "[g1][g2]");
    EXPECT_EQ(std::string(names + 208), "[D15]");
}

// Nothing is set up on load or torn down on unload: a fresh load after the
// DLL has really left the process computes the same bits.
TEST_P(LoadingTheDll, UnloadAndReloadGiveTheSameStresses) {
    const dampmatch::StrainPath& path = path_named("earthquake_strong");
    std::vector<double> first;
    {
        const dampmatch::ModelLibrary library = load();
        first = stresses_of_new_layer(library, example_texts(), path);
    }
    EXPECT_EQ(GetModuleHandleA(GetParam().dll), nullptr) << "the DLL stayed loaded";
    const dampmatch::ModelLibrary library = load();
    const std::vector<double> second = stresses_of_new_layer(library, example_texts(), path);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(bits_of(first[i]), bits_of(second[i])) << i;
}

// The header as the MinGW-built DLL sees it is where the host writes and reads.
TEST_P(HostRecordsOnWindows, HeaderFieldsKeepTheirPlaces) {
    const dampmatch::ModelLibrary library = load();
    dampmatch::HostLayer layer = dampmatch::create_layer(library, kGmax, dampmatch::example_curve_set());
    LayerStateHeader& trial = dampmatch::header_of(layer.trial);
    LayerStateHeader& accepted = dampmatch::header_of(layer.accepted);
    const LayerStateHeader zero{};
    EXPECT_EQ(std::memcmp(&trial, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&accepted, &zero, sizeof zero), 0);

    const std::uint64_t prefix[3] = {0x0123456789abcdefULL, 0xfedcba9876543210ULL, 0x8000000000000001ULL};
    std::memcpy(trial.host_prefix, prefix, sizeof prefix);
    trial.aux_output = ~std::uint64_t{0};
    const dampmatch::TrialResult result = dampmatch::trial(library, layer, 0.001);
    EXPECT_EQ(std::memcmp(trial.host_prefix, prefix, sizeof prefix), 0);
    EXPECT_EQ(trial.strain, 0.001);
    EXPECT_EQ(trial.stress, result.stress);
    EXPECT_GT(trial.stress, 0.0);
    EXPECT_LT(trial.stress, kGmax * 0.001);
    EXPECT_EQ(trial.aux_output, 0u);
    EXPECT_EQ(trial.max_abs_strain, 0.001);

    dampmatch::accept(library, layer);
    EXPECT_EQ(std::memcmp(&accepted, &trial, sizeof trial), 0);
    dampmatch::release_layer(library, layer);
}

// Text conversion comes from the MinGW runtime here: every spelling of a
// value must read back as the same double as its shortest form.
TEST_P(HostRecordsOnWindows, InputTextsReadLikeTheirNumbers) {
    const dampmatch::ModelLibrary library = load();
    const dampmatch::StrainPath& path = path_named("nested_loops");
    const std::vector<double> expected = stresses_of_new_layer(library, example_texts(), path);

    struct Spelling {
        const char* what;
        std::string (*spell)(const std::string& shortest, double value);
    };
    const Spelling spellings[] = {
        {"longer than the inline capacity",
         [](const std::string&, double value) {
             char text[40];
             std::snprintf(text, sizeof text, "%.25f", value);
             return std::string(text);
         }},
        {"exponent form", [](const std::string&, double value) {
             char text[40];
             std::snprintf(text, sizeof text, "%.16e", value);
             return std::string(text);
         }},
        {"leading blanks, trailing letters",
         [](const std::string& shortest, double) { return "  " + shortest + "percent"; }},
    };
    for (const Spelling& spelling : spellings) {
        std::vector<std::string> texts;
        for (double value : dampmatch::example_curve_set()) {
            texts.push_back(spelling.spell(dampmatch::format_input_value(value), value));
        }
        texts.push_back("an extra string, ignored");
        const std::vector<double> stresses = stresses_of_new_layer(library, texts, path);
        ASSERT_EQ(stresses.size(), expected.size());
        for (std::size_t i = 0; i < stresses.size(); ++i) {
            ASSERT_EQ(bits_of(stresses[i]), bits_of(expected[i])) << spelling.what << ", trial " << i;
        }
    }
}

// The exception leaves a DLL with its own copy of the C++ runtime and must
// still be caught here as std::bad_alloc, with the filled slots releasable.
TEST_P(HostRecordsOnWindows, AllocationFailureReachesTheHostAsBadAlloc) {
    const dampmatch::ModelLibrary library = load();
    const auto list = dampmatch::make_input_list(example_texts());
    HostStringList huge = list->record;
    // 2^55 strings: the library's list of texts cannot be allocated.
    huge.past_last = reinterpret_cast<const HostString*>(reinterpret_cast<std::uintptr_t>(huge.first) +
                                                         (std::uintptr_t{1} << 60));
    HostSoilLayer host_layer{};
    host_layer.gmax = kGmax;
    LayerModel* model = nullptr;
    LayerState* first = nullptr;
    LayerState* second = nullptr;
    EXPECT_THROW(library.initialize_layer(&host_layer, &huge, &model, &first, &second), std::bad_alloc);
    EXPECT_NE(model, nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    library.clean(model, first, second);
}

TEST_P(HostRecordsOnWindows, LayersOnSeparateThreadsMatchOneAfterAnother) {
    const dampmatch::ModelLibrary library = load();
    const char* names[] = {"earthquake_small", "earthquake_strong", "nested_loops", "decaying_cycles"};
    std::vector<std::vector<double>> one_after_another;
    for (const char* name : names) {
        one_after_another.push_back(stresses_of_new_layer(library, example_texts(), path_named(name)));
    }
    std::vector<std::vector<double>> threaded(std::size(names));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        threads.emplace_back([&, i] {
            threaded[i] = stresses_of_new_layer(library, example_texts(), path_named(names[i]));
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < std::size(names); ++i) {
        ASSERT_EQ(threaded[i].size(), one_after_another[i].size()) << names[i];
        for (std::size_t k = 0; k < threaded[i].size(); ++k) {
            ASSERT_EQ(bits_of(threaded[i][k]), bits_of(one_after_another[i][k])) << names[i] << ", trial " << k;
        }
    }
}

namespace {

// Distance in representable doubles, across zero too.
std::int64_t ordered(double value) {
    const std::int64_t bits = static_cast<std::int64_t>(bits_of(value));
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}

std::uint64_t ulps_between(double a, double b) {
    const std::int64_t x = ordered(a);
    const std::int64_t y = ordered(b);
    return x > y ? static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y)
                 : static_cast<std::uint64_t>(y) - static_cast<std::uint64_t>(x);
}

double ulp_of(double magnitude) {
    return std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
}

// The math functions come from another runtime, so stresses may differ in the
// last bits. A stress near a zero crossing is a small difference of stresses
// of the loop's size and carries their absolute error, so differences are
// measured in units of the last place of the path's largest stress. A wrong
// branch or a missed reversal is off by many orders of magnitude more.
constexpr double kToleranceInPathUlps = 64.0;

}  // namespace

TEST_P(AgreementWithNativeBuild, StressesDifferOnlyInTheLastBits) {
    ASSERT_FALSE(native_records_directory.empty()) << "no native stress records given";
    const std::string records_path = native_records_directory + "/" + GetParam().name + ".txt";
    std::ifstream in(records_path);
    ASSERT_TRUE(in) << "cannot read " << records_path;
    const std::vector<dampmatch::StressRecord> native = dampmatch::read_stress_records(in);
    const dampmatch::ModelLibrary library = load();
    const std::vector<dampmatch::StressRecord> here =
        dampmatch::run_strain_paths(library, kGmax, dampmatch::comparison_strain_paths());
    ASSERT_EQ(here.size(), native.size()) << "the native records come from other strain paths";

    std::map<std::string, double> path_scale;
    for (const dampmatch::StressRecord& record : native) {
        path_scale[record.path] = std::max(path_scale[record.path], std::fabs(record.stress));
    }
    std::uint64_t worst_ulps = 0;
    double worst_path_ulps = 0.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < here.size(); ++i) {
        const dampmatch::StressRecord& a = here[i];
        const dampmatch::StressRecord& b = native[i];
        ASSERT_EQ(a.path, b.path) << "record " << i;
        ASSERT_EQ(a.step, b.step) << a.path;
        ASSERT_EQ(a.trial, b.trial) << a.path << " step " << a.step;
        ASSERT_EQ(bits_of(a.strain), bits_of(b.strain)) << a.path << " step " << a.step << ": strain paths differ";
        EXPECT_EQ(a.branch_changed, b.branch_changed) << a.path << " step " << a.step << " trial " << a.trial;
        const double path_ulps = std::fabs(a.stress - b.stress) / ulp_of(path_scale[a.path]);
        EXPECT_LE(path_ulps, kToleranceInPathUlps)
            << a.path << " step " << a.step << " trial " << a.trial << ": " << a.stress << " here, " << b.stress
            << " native";
        if (a.stress != b.stress || std::isnan(a.stress) != std::isnan(b.stress)) ++differing;
        worst_ulps = std::max(worst_ulps, ulps_between(a.stress, b.stress));
        worst_path_ulps = std::max(worst_path_ulps, path_ulps);
    }
    std::printf("%s: %zu of %zu stresses differ from the native build; largest difference %llu ulp of the "
                "stress itself, %.1f ulp of the path's largest stress\n",
                GetParam().dll, differing, here.size(), static_cast<unsigned long long>(worst_ulps), worst_path_ulps);
}

namespace {
std::string name_of(const testing::TestParamInfo<LibraryUnderTest>& info) { return info.param.name; }
}  // namespace

INSTANTIATE_TEST_SUITE_P(EachLibrary, LoadingTheDll, testing::ValuesIn(kLibraries), name_of);
INSTANTIATE_TEST_SUITE_P(EachLibrary, HostRecordsOnWindows, testing::ValuesIn(kLibraries), name_of);
INSTANTIATE_TEST_SUITE_P(EachLibrary, AgreementWithNativeBuild, testing::ValuesIn(kLibraries), name_of);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [gtest flags] <DLL directory> [<native stress records directory>]\n",
                     argv[0]);
        return 2;
    }
    library_directory = argv[1];
    if (argc > 2) native_records_directory = argv[2];
    return RUN_ALL_TESTS();
}
