// dampmatch.exe run as a Windows user runs it, under wine: on files whose
// directory and name hold spaces and letters outside any ANSI code page, with
// and without gnuplot.exe on PATH, and with what it prints compared against
// the Linux build's output on the same files; curves, loops and the lookup of
// the DLL beside the command also with --library mkz and gqh.
//   windows_command_tests [gtest flags] <dampmatch.exe> <native outputs> <fixtures> <fake gnuplot dir> <examples>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path command_path;
fs::path native_outputs;
fs::path fixtures;
fs::path fake_gnuplot_dir;
fs::path examples;

// Spaces, Latin letters beyond ASCII, Greek and CJK: no single ANSI code page
// holds them all, so only wide-character calls reach such a file.
const wchar_t* const awkward_dir_name = L"Kurven \u00dcbersicht \u03a9 \u6570\u636e";
const wchar_t* const awkward_file_name = L"B\u00f6den \u03b3 \u66f2\u7ebf.csv";

std::string utf8(const fs::path& path) { return path.u8string(); }
std::string utf8(const wchar_t* text) { return fs::path(text).u8string(); }

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string without_carriage_returns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

fs::path fresh_directory(const std::wstring& name) {
    static int count = 0;
    const fs::path dir = fs::temp_directory_path() / L"dampmatch windows tests" /
                         (std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++count)) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

struct RunResult {
    DWORD status;
    std::string out;  // carriage returns removed
    std::string err;
};

// Runs the program with its output in files, in `dir`, with PATH set to
// `path` for it alone.
RunResult run(const fs::path& program, const std::vector<std::wstring>& args, const fs::path& dir,
        const std::wstring& path = L"C:\\windows\\system32;C:\\windows") {
    const fs::path scratch = fresh_directory(L"output");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto open = [&](const fs::path& file) {
        return ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE out = open(scratch / L"out");
    const HANDLE err = open(scratch / L"err");
    std::wstring line = quoted(program.wstring());
    for (const std::wstring& arg : args) line += L" " + quoted(arg);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::wstring saved_path(32767, L'\0');
    saved_path.resize(::GetEnvironmentVariableW(L"PATH", saved_path.data(), 32767));
    ::SetEnvironmentVariableW(L"PATH", path.c_str());
    const BOOL started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          dir.c_str(), &startup, &process);
    ::SetEnvironmentVariableW(L"PATH", saved_path.c_str());
    ::CloseHandle(out);
    ::CloseHandle(err);
    if (!started) {
        ADD_FAILURE() << "cannot start " << utf8(program) << " (error " << ::GetLastError() << ")";
        return {~DWORD{0}, "", ""};
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return {status, without_carriage_returns(read_bytes(scratch / L"out")), read_bytes(scratch / L"err")};
}

RunResult run_command(const std::vector<std::wstring>& args, const fs::path& dir,
                const std::wstring& path = L"C:\\windows\\system32;C:\\windows") {
    return run(command_path, args, dir, path);
}

struct NativeRun {
    int status;
    std::string out;
};

NativeRun native(const std::string& name) {
    return {std::stoi(read_bytes(native_outputs / (name + ".status"))), read_bytes(native_outputs / (name + ".out"))};
}

// A copy of a fixture under an awkward directory and file name.
fs::path awkward_copy(const std::string& fixture) {
    const fs::path dir = fresh_directory(awkward_dir_name);
    fs::copy_file(fixtures / fixture, dir / awkward_file_name);
    return dir / awkward_file_name;
}

// ---- numbers ----

std::vector<std::vector<std::string>> csv_cells(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
        if (!line.empty() && line.back() == ',') cells.emplace_back();  // an empty last cell
        rows.push_back(cells);
    }
    return rows;
}

double ulp_of(double magnitude) {
    return std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
}

// The math functions come from another runtime on Windows, so values may
// differ in the last bits: as for the DLL's stresses, each value may differ
// by 64 units in the last place of the largest magnitude in its column.
constexpr double kToleranceInColumnUlps = 64.0;

// Same header, same shape, text cells equal, numbers within the tolerance:
// 64 ulp of the column's largest magnitude, or, where `relative` is given
// for a column, that fraction of it.
void expect_same_numbers(const std::string& windows, const std::string& linux_build, const std::string& what,
                         const std::map<std::string, double>& relative = {}) {
    const auto a = csv_cells(windows);
    const auto b = csv_cells(linux_build);
    ASSERT_FALSE(b.empty()) << what << ": no native output";
    ASSERT_EQ(a.size(), b.size()) << what;
    ASSERT_EQ(a[0], b[0]) << what << ": header";
    std::vector<double> scale(b[0].size(), 0.0);
    for (std::size_t r = 1; r < b.size(); ++r) {
        ASSERT_EQ(b[r].size(), b[0].size()) << what << " row " << r;
        for (std::size_t c = 0; c < b[r].size(); ++c) {
            char* end = nullptr;
            const double value = std::strtod(b[r][c].c_str(), &end);
            if (*end == '\0') scale[c] = std::max(scale[c], std::fabs(value));
        }
    }
    double worst = 0;
    int compared = 0;
    int differing = 0;
    for (std::size_t r = 1; r < b.size(); ++r) {
        ASSERT_EQ(a[r].size(), b[r].size()) << what << " row " << r;
        for (std::size_t c = 0; c < b[r].size(); ++c) {
            char* end_b = nullptr;
            char* end_a = nullptr;
            const double native_value = std::strtod(b[r][c].c_str(), &end_b);
            const double value = std::strtod(a[r][c].c_str(), &end_a);
            if (*end_b != '\0' || b[r][c].empty()) {
                EXPECT_EQ(a[r][c], b[r][c]) << what << " row " << r << ", " << b[0][c];
                continue;
            }
            ASSERT_EQ(*end_a, '\0') << what << " row " << r << ", " << b[0][c] << ": '" << a[r][c] << "'";
            const double ulps = scale[c] > 0 ? std::fabs(value - native_value) / ulp_of(scale[c]) : 0.0;
            const auto given = relative.find(b[0][c]);
            const double allowed =
                given == relative.end() ? kToleranceInColumnUlps : given->second * scale[c] / ulp_of(scale[c]);
            EXPECT_LE(ulps, allowed) << what << " row " << r << ", " << b[0][c] << ": " << a[r][c] << " here, "
                                     << b[r][c] << " native";
            ++compared;
            if (value != native_value) ++differing;
            worst = std::max(worst, ulps);
        }
    }
    std::printf("%s: %d of %d values differ from the Linux build, by %.3g ulp of their column's largest at most "
                "(%.2g of it)\n",
                what.c_str(), differing, compared, worst, worst * std::numeric_limits<double>::epsilon());
}

}  // namespace

// ---- the tests ----

namespace {

// The model libraries as `--library` names them, each with the DLL it loads
// from beside the command; the main one is loaded without the option.
struct NamedLibrary {
    const char* name;
    const wchar_t* dll;
};
const NamedLibrary kLibraries[] = {
    {"default", L"dampmatch.dll"},
    {"mkz", L"dampmatch_mkz.dll"},
    {"gqh", L"dampmatch_gqh.dll"},
};

class EachLibrary : public testing::TestWithParam<NamedLibrary> {
protected:
    static bool is_main() { return std::string(GetParam().name) == "default"; }
    // `args` with --library NAME after the subcommand, but for the main one.
    static std::vector<std::wstring> with_library(std::vector<std::wstring> args) {
        if (!is_main()) args.insert(args.begin() + 1, {L"--library", fs::u8path(GetParam().name).wstring()});
        return args;
    }
    // What native_command_outputs.cmake named the Linux build's run of it.
    static std::string native_run(const std::string& name) { return is_main() ? name : name + "_" + GetParam().name; }
    static std::string described(const std::string& what) {
        return is_main() ? what : what + " --library " + GetParam().name;
    }
};

}  // namespace

TEST(WindowsCommand, CheckReportsAsTheLinuxBuildDoesOnAFileWithAnAwkwardName) {
    const struct {
        const char* fixture;
        const char* native;
    } cases[] = {
        {"example_rows.csv", "check_example"},
        {"damping_overshoot.csv", "check_warnings"},
        {"strain_not_increasing.csv", "check_errors"},
    };
    for (const auto& c : cases) {
        const fs::path file = awkward_copy(c.fixture);
        const RunResult windows = run_command({L"check", awkward_file_name}, file.parent_path());
        NativeRun linux_build = native(c.native);
        replace_all(linux_build.out, c.fixture, utf8(awkward_file_name));
        EXPECT_EQ(static_cast<int>(windows.status), linux_build.status) << c.fixture << ": " << windows.err;
        EXPECT_EQ(windows.out, linux_build.out) << c.fixture;
    }
}

TEST(WindowsCommand, CheckOpensAFileByItsFullAwkwardPath) {
    const fs::path file = awkward_copy("example_rows.csv");
    const RunResult windows = run_command({L"check", file.wstring()}, fs::temp_directory_path());
    EXPECT_EQ(windows.status, 0u) << windows.err;
    EXPECT_EQ(windows.out, utf8(file) + ": 0 errors, 0 warnings\n");
}

TEST_P(EachLibrary, CurvesAndLoopsGiveTheLinuxBuildsNumbers) {
    const fs::path file = awkward_copy("example_rows.csv");
    const RunResult curves = run_command(with_library({L"curves", L"--csv", file.wstring()}), file.parent_path());
    ASSERT_EQ(curves.status, 0u) << curves.err;
    expect_same_numbers(curves.out, native(native_run("curves_csv")).out, described("curves --csv"));
    const RunResult loops = run_command(
        with_library({L"loops", file.wstring(), L"--csv", L"--amplitudes", L"0.01,0.1,1"}), file.parent_path());
    ASSERT_EQ(loops.status, 0u) << loops.err;
    expect_same_numbers(loops.out, native(native_run("loops_csv")).out, described("loops --csv"));
}

TEST(WindowsCommand, PlotWithoutGnuplotOnPathSaysSoInOneLineAfterTheResults) {
    const fs::path file = awkward_copy("example_rows.csv");
    const fs::path png = file.parent_path() / L"Kurven \u00fc.png";
    const RunResult plain = run_command({L"curves", L"--csv", file.wstring()}, file.parent_path());
    const RunResult plotted = run_command({L"curves", L"--csv", file.wstring(), L"--plot", png.wstring()}, file.parent_path());
    EXPECT_EQ(plotted.status, 2u);
    EXPECT_EQ(plotted.out, plain.out) << "the results come first, complete";
    EXPECT_NE(plotted.err.find("no gnuplot.exe on PATH"), std::string::npos) << plotted.err;
    EXPECT_EQ(std::count(plotted.err.begin(), plotted.err.end(), '\n'), 1) << plotted.err;
    EXPECT_FALSE(fs::exists(png));
}

// gnuplot.exe is taken from PATH, from a directory whose name is awkward too,
// and the PNG it sends reaches a file of an awkward name byte for byte.
TEST(WindowsCommand, PlotRunsGnuplotFromPathAndWritesThePngUnchanged) {
    const fs::path file = awkward_copy("example_rows.csv");
    const fs::path bin = fresh_directory(L"gnuplot \u00e9t\u00e9") / L"bin";
    fs::create_directories(bin);
    fs::copy_file(fake_gnuplot_dir / L"gnuplot.exe", bin / L"gnuplot.exe");
    const fs::path png = fresh_directory(L"Ausgabe \u00e4 \u03c3") / L"Kurven \u00fc \u56fe.png";
    const RunResult plotted = run_command({L"curves", file.wstring(), L"--plot", png.wstring()}, file.parent_path(),
                                    L"C:\\windows\\system32;\"" + bin.wstring() + L"\";C:\\windows");
    ASSERT_EQ(plotted.status, 0u) << plotted.err;
    const std::string bytes = read_bytes(png);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.find("script of "), 8u) << bytes;
}

// A relative entry of PATH would let the current directory choose the
// program: the command skips it.
TEST(WindowsCommand, GnuplotInARelativePathEntryIsNotRun) {
    const fs::path file = awkward_copy("example_rows.csv");
    fs::copy_file(fake_gnuplot_dir / L"gnuplot.exe", file.parent_path() / L"gnuplot.exe");
    const fs::path png = file.parent_path() / L"plot.png";
    const RunResult plotted = run_command({L"curves", file.wstring(), L"--plot", png.wstring()}, file.parent_path(),
                                    L".;C:\\windows\\system32;C:\\windows");
    EXPECT_EQ(plotted.status, 2u);
    EXPECT_NE(plotted.err.find("no gnuplot.exe on PATH"), std::string::npos) << plotted.err;
    EXPECT_FALSE(fs::exists(png));
}

// The example profile under an awkward name, its curve file under another,
// named so inside the profile (UTF-8 in the TOML text), and the results
// written into an awkward directory: the Linux build's numbers. The input
// motion is made by the same arithmetic and keeps to the last bits. The
// analysis converges each step to a small relative force unbalance, so two
// runs whose stresses differ in the last bits end their iterations at
// different points within that tolerance, and a step may take one iteration
// more in one run than in the other: the surface time histories, whose
// accelerations carry the step-to-step noise of the iterations, agree to
// 1e-3 of their largest value, and the spectra and the largest strains,
// stresses and PGAs of the sublayers, which the noise hardly reaches, to
// 1e-4, the distance of a converged run from one converged ten thousand times
// tighter (the two builds' spectra differ by about 2e-5 of their largest
// value). A wrong motion, unit or sublayer is off by far more.
TEST(WindowsCommand, SiteAnalysisOfTheExampleGivesTheLinuxBuildsResults) {
    const fs::path dir = fresh_directory(awkward_dir_name);
    fs::copy_file(examples / L"curves.csv", dir / awkward_file_name);
    std::string profile = read_bytes(examples / L"profile.toml");
    replace_all(profile, "\"curves.csv\"", "\"" + utf8(awkward_file_name) + "\"");
    std::ofstream(dir / L"Profil \u00f6 \u03c0.toml", std::ios::binary) << profile;
    const fs::path out = dir / L"Ergebnisse \u00df \u03c3";

    const RunResult site = run_command({L"site", L"Profil \u00f6 \u03c0.toml", L"--out", out.wstring()}, dir);
    ASSERT_EQ(site.status, static_cast<DWORD>(native("site").status)) << site.err;
    const double histories = 1e-3;
    const double results = 1e-4;
    const struct {
        const char* file;
        std::map<std::string, double> relative;
    } files[] = {
        {"surface.csv",
         {{"surface_accel_g", histories}, {"surface_velocity_m_s", histories}, {"surface_displacement_m", histories}}},
        {"spectra.csv", {{"surface_psa_g", results}, {"ratio", results}}},
        {"profile.csv",
         {{"max_strain_percent", results}, {"max_stress_kpa", results}, {"pga_g", results},
          {"max_displacement_m", results}, {"max_stress_ratio", results}}},
    };
    for (const auto& f : files) {
        expect_same_numbers(without_carriage_returns(read_bytes(out / f.file)),
                            read_bytes(native_outputs / "site" / f.file), std::string("site ") + f.file, f.relative);
    }
}

// Unpacked anywhere, the command loads the DLL beside it and no other: the
// library's name stands for its file there, whether or not the main DLL lies
// beside it too.
TEST_P(EachLibrary, LoadsTheDllBesideItWhereverItIsUnpacked) {
    const fs::path dir = fresh_directory(L"Programme \u00c4 \u03b2");
    fs::copy_file(command_path, dir / L"dampmatch.exe");
    const RunResult alone = run(dir / L"dampmatch.exe", with_library({L"curves"}), fs::temp_directory_path());
    EXPECT_EQ(alone.status, 2u);
    EXPECT_NE(alone.err.find(utf8(dir / GetParam().dll)), std::string::npos) << alone.err;

    fs::copy_file(command_path.parent_path() / GetParam().dll, dir / GetParam().dll);
    if (is_main()) {
        const RunResult version = run(dir / L"dampmatch.exe", {L"--version"}, fs::temp_directory_path());
        EXPECT_EQ(version.status, 0u) << version.err;
        EXPECT_EQ(version.out,
                  "dampmatch " DAMPMATCH_VERSION "\nmodel library: " + utf8(dir / L"dampmatch.dll") + "\n");
    }
    const RunResult curves = run(dir / L"dampmatch.exe", with_library({L"curves"}), fs::temp_directory_path());
    EXPECT_EQ(curves.status, 0u) << curves.err;
    const RunResult built = run_command(with_library({L"curves"}), fs::temp_directory_path());
    EXPECT_EQ(curves.out, built.out) << "not the build tree's " << utf8(GetParam().dll);
}

namespace {
std::string library_name(const testing::TestParamInfo<NamedLibrary>& info) { return info.param.name; }
}  // namespace
INSTANTIATE_TEST_SUITE_P(WindowsCommand, EachLibrary, testing::ValuesIn(kLibraries), library_name);

// What Windows users meet, each answered with what to do: a path starting
// with / is a file, not an option; profiles saved by Notepad as "Unicode" or
// in the ANSI code page; a Windows path in TOML double quotes; a DLL that is
// missing or not a 64-bit DLL.
TEST(WindowsCommand, WindowsHabitsGetAnswersThatSayWhatToDo) {
    const fs::path dir = fresh_directory(L"habits");
    const std::string layer = "[[layer]]\nthickness = 10.0\nunit_weight = 18.0\nvs = 200.0\n";
    const std::string bedrock = "[bedrock]\nvs = 760.0\nunit_weight = 22.0\n";
    const auto write = [&](const wchar_t* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).wstring();
    };
    std::string utf16 = "\xFF\xFE";
    for (char c : layer + "curves = \"example\"\n" + bedrock) utf16 += std::string{c, '\0'};
    std::string curve_rows = read_bytes(examples / L"curves.csv");
    curve_rows = curve_rows.substr(curve_rows.find("\n0.0001") + 1);
    std::replace(curve_rows.begin(), curve_rows.end(), ',', ';');
    std::string unicode_curves = "\xFF\xFE";
    for (char c : "strain %,G/Gmax,damping %\n" + read_bytes(examples / L"curves.csv").substr(0, 0) + curve_rows)
        unicode_curves += std::string{c, '\0'};
    // The examples' directory on the drive wine maps to /, named from its root.
    std::string slash_path = utf8(examples / L"curves.csv").substr(2);
    std::replace(slash_path.begin(), slash_path.end(), '\\', '/');
    const struct {
        std::vector<std::wstring> args;
        DWORD status;
        std::string expected;  // in what it prints, on either stream
    } cases[] = {
        {{L"check", fs::u8path(slash_path).wstring()}, 0, "curves.csv: 0 errors, 0 warnings"},
        {{L"site", write(L"unicode.toml", utf16)}, 2, "is UTF-16 text (little-endian), which is not read here: save it as UTF-8"},
        {{L"site", write(L"ansi.toml", "title = \"Kies \xFC\"\n" + layer + "curves = \"example\"\n" + bedrock)}, 2,
         "ansi.toml:1: is not UTF-8 text (the byte 0xFC"},
        {{L"site", write(L"quotes.toml", layer + "curves = { file = \"C:\\x\\clay.csv\" }\n" + bedrock)}, 2,
         "write it in single quotes, 'C:\\data\\clay.csv', or with /"},
        {{L"site", write(L"tab.toml", layer + "curves = { file = \"Z:\\tmp\\new.csv\" }\n" + bedrock)}, 2,
         "the name holds a tab"},
        {{L"site", L"--help"}, 0, "else dampmatch.dll beside this program)"},
        // A curve set saved as "Unicode" is refused; one in the ANSI code page is read, its numbers being ASCII.
        {{L"check", write(L"unicode.csv", unicode_curves)}, 2, "is UTF-16 text (little-endian), which is not read here"},
        {{L"check", write(L"ansi.csv", "Dehnung (%);G/Gmax;D\xE4mpfung (%)\n" + curve_rows)}, 0, "ansi.csv: 0 errors"},
        {{L"curves", L"--library", (dir / L"none.dll").wstring()}, 2, "error 126: the file, or a DLL it needs, was not found"},
        {{L"curves", L"--library", write(L"text.dll", "not a library")}, 2, "error 193: not a 64-bit Windows DLL"},
        {{L"curves", L"--library", L"Z:" + fs::u8path(LIBRARY32).make_preferred().wstring()}, 2,
         "error 193: not a 64-bit Windows DLL"},
        // A \\?\ path to the profile, a relative curve file written with /.
        {{L"site", L"\\\\?\\" + write(L"prefixed.toml", layer + "curves = { file = \"curves/clay.csv\" }\n" + bedrock),
          L"--method", L"linear", L"--out", (dir / L"prefixed results").wstring()},
         0, "surface PGA"},
    };
    fs::create_directories(dir / L"curves");
    fs::copy_file(examples / L"curves.csv", dir / L"curves" / L"clay.csv");
    for (const auto& c : cases) {
        const RunResult result = run_command(c.args, dir);
        EXPECT_EQ(result.status, c.status) << utf8(c.args.back().c_str()) << ": " << result.err;
        EXPECT_NE((result.out + result.err).find(c.expected), std::string::npos)
            << utf8(c.args.back().c_str()) << ": " << result.out << result.err;
    }
}

// What Properties > Details shows, and the manifest Windows reads at start.
TEST(WindowsCommand, ProgramAndDllCarryTheirVersionAndManifest) {
    const struct {
        fs::path file;
        LPCWSTR manifest_id;
    } files[] = {{command_path, MAKEINTRESOURCEW(1)},
                 {command_path.parent_path() / L"dampmatch.dll", MAKEINTRESOURCEW(2)},
                 {command_path.parent_path() / L"dampmatch_mkz.dll", MAKEINTRESOURCEW(2)},
                 {command_path.parent_path() / L"dampmatch_gqh.dll", MAKEINTRESOURCEW(2)}};
    for (const auto& f : files) {
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(f.file.c_str(), &ignored);
        ASSERT_GT(size, 0u) << utf8(f.file) << " has no version resource";
        std::vector<char> info(size);
        ASSERT_TRUE(::GetFileVersionInfoW(f.file.c_str(), 0, size, info.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        unsigned major = 0, minor = 0, patch = 0;
        std::sscanf(DAMPMATCH_VERSION, "%u.%u.%u", &major, &minor, &patch);
        EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor) << utf8(f.file);
        EXPECT_EQ(fixed->dwFileVersionLS, patch << 16) << utf8(f.file);
        EXPECT_EQ(fixed->dwProductVersionMS, (major << 16) | minor) << utf8(f.file);
        wchar_t* text = nullptr;
        ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                                     reinterpret_cast<void**>(&text), &length));
        EXPECT_EQ(utf8(text), DAMPMATCH_VERSION) << utf8(f.file);

        const HMODULE module =
            ::LoadLibraryExW(f.file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << utf8(f.file);
        const HRSRC resource = ::FindResourceW(module, f.manifest_id, MAKEINTRESOURCEW(24));
        ASSERT_NE(resource, nullptr) << utf8(f.file) << " has no manifest";
        const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, resource)));
        const std::string manifest(bytes, ::SizeofResource(module, resource));
        EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<"),
                  std::string::npos);
        EXPECT_NE(manifest.find("<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<"),
                  std::string::npos);
        ::FreeLibrary(module);
    }
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: %s [gtest flags] <dampmatch.exe> <native outputs> <fixtures> <fake gnuplot dir> <examples>\n",
                     argv[0]);
        return 2;
    }
    // Paths from the build machine: absolute Windows paths from here on.
    command_path = fs::absolute(argv[1]);
    native_outputs = fs::absolute(argv[2]);
    fixtures = fs::absolute(argv[3]);
    fake_gnuplot_dir = fs::absolute(argv[4]);
    examples = fs::absolute(argv[5]);
    return RUN_ALL_TESTS();
}
