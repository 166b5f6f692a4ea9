#include "plots/gnuplot_process.hpp"

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#include <system_error>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "common/usable_cores.hpp"
#include "reading/input_error.hpp"
#include "reading/utf8_files.hpp"

#if !defined(_WIN32)
extern char** environ;
#endif

namespace dampmatch_site {
namespace {

#if defined(_WIN32)

// Removes the temporary script however rendering ends.
struct TemporaryFile {
    std::wstring path;
    ~TemporaryFile() {
        if (!path.empty()) ::DeleteFileW(path.c_str());
    }
};

TemporaryFile write_script(const std::string& script) {
    wchar_t dir[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, dir);
    if (length == 0 || length > MAX_PATH || ::GetTempFileNameW(dir, L"dmp", 0, name) == 0) {
        throw InputError("cannot create a temporary gnuplot script (error " + std::to_string(::GetLastError()) + ")");
    }
    TemporaryFile file{name};
    const HANDLE handle = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    DWORD written = 0;
    const bool ok = handle != INVALID_HANDLE_VALUE &&
                    ::WriteFile(handle, script.data(), static_cast<DWORD>(script.size()), &written, nullptr) &&
                    written == script.size();
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    if (!ok) throw InputError("cannot write the temporary gnuplot script " + std::filesystem::path(name).u8string());
    return file;
}

// gnuplot.exe in a directory of PATH. Relative entries are skipped: they
// would make the current directory choose the program that runs.
std::wstring find_gnuplot() {
    const DWORD size = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0) return {};
    std::wstring path(size, L'\0');
    path.resize(::GetEnvironmentVariableW(L"PATH", path.data(), size));
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos) end = path.size();
        std::wstring dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"') dir = dir.substr(1, dir.size() - 2);
        const std::filesystem::path candidate = std::filesystem::path(dir) / L"gnuplot.exe";
        std::error_code failed;
        if (!dir.empty() && candidate.is_absolute() && std::filesystem::is_regular_file(candidate, failed)) {
            return candidate.wstring();
        }
    }
    return {};
}

[[noreturn]] void missing_gnuplot() {
    throw InputError("cannot draw the plot: no gnuplot.exe on PATH; --plot needs gnuplot (with its pngcairo "
                     "terminal) installed and its bin directory on PATH");
}

std::string run_gnuplot(const TemporaryFile& script) {
    const std::wstring program = find_gnuplot();
    if (program.empty()) missing_gnuplot();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) throw InputError("cannot start gnuplot: no pipe");
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    // Windows paths cannot hold a double quote, so quoting both is exact.
    std::wstring command_line = L"\"" + program + L"\" \"" + script.path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = write_end;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    ::CloseHandle(write_end);
    if (!started) {
        ::CloseHandle(read_end);
        throw InputError("cannot run " + std::filesystem::path(program).u8string() + " (error " +
                         std::to_string(::GetLastError()) + ")");
    }
    std::string png;
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0) png.append(buffer, n);
    ::CloseHandle(read_end);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    if (status != 0 || png.empty()) {
        throw InputError("gnuplot failed to draw the plot (exit status " + std::to_string(status) + ")");
    }
    return png;
}

#else

// Removes the temporary script however rendering ends.
struct TemporaryFile {
    std::string path;
    ~TemporaryFile() {
        if (!path.empty()) ::unlink(path.c_str());
    }
};

TemporaryFile write_script(const std::string& script) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/dampmatch-plot-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw InputError("cannot create a temporary gnuplot script: " + std::string(std::strerror(errno)));
    TemporaryFile file{name.data()};
    std::size_t written = 0;
    while (written < script.size()) {
        const ssize_t n = ::write(fd, script.data() + written, script.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            throw InputError("cannot write the temporary gnuplot script " + file.path);
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return file;
}

// An executable gnuplot in a directory of PATH, as posix_spawnp finds it.
bool gnuplot_on_path() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        start = end + 1;
        if (::access((dir + "/gnuplot").c_str(), X_OK) == 0) return true;
    }
    return false;
}

[[noreturn]] void missing_gnuplot(const char* reason) {
    throw InputError("cannot run gnuplot (" + std::string(reason) +
                     "): --plot needs gnuplot with the pngcairo terminal, e.g. Debian's gnuplot-nox");
}

std::string run_gnuplot(const TemporaryFile& script) {
    int out[2];
    if (::pipe(out) != 0) throw InputError("cannot start gnuplot: " + std::string(std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string program = "gnuplot";
    std::vector<char*> argv = {program.data(), const_cast<char*>(script.path.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "gnuplot", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        missing_gnuplot(std::strerror(spawned));
    }
    std::string png;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        png.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || png.empty()) {
        throw InputError("gnuplot failed to draw the plot (exit status " +
                         std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    }
    return png;
}

#endif

}  // namespace

void require_png_target(const std::string& png_path) {
    const std::size_t dot = png_path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : png_path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".png") {
        throw InputError("--plot: " + png_path + ": plots are PNG pictures; give a file name ending in .png");
    }
    // Opened for appending, the file is created if need be and never cut.
    const bool existed = path_exists(png_path);
    if (!open_output_file(png_path, std::ios::app)) {
        throw InputError(located_message(png_path, 0, "cannot write the plot file"));
    }
    if (!existed) remove_file(png_path);
}

void require_gnuplot() {
#if defined(_WIN32)
    if (find_gnuplot().empty()) missing_gnuplot();
#else
    if (!gnuplot_on_path()) missing_gnuplot("not found on PATH");
#endif
}

std::string render_png(const std::string& script) {
    const TemporaryFile script_file = write_script(script);
    return run_gnuplot(script_file);
}

namespace {

// The PNG files gnuplot wrote one after another to its standard output, told
// apart by their own structure: the signature, then chunks (a 4-byte length,
// the type, the data, a CRC) up to IEND. Empty when the bytes are not exactly
// `count` whole pictures.
std::vector<std::string> split_pngs(const std::string& bytes, std::size_t count) {
    static const std::string signature = "\x89PNG\r\n\x1a\n";
    std::vector<std::string> pngs;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // An SVG (a report's picture): from its prolog to the end of its element.
        if (bytes.compare(at, 5, "<?xml") == 0) {
            const std::size_t close = bytes.find("</svg>", at);
            if (close == std::string::npos) return {};
            pngs.push_back(bytes.substr(at, close + 6 - at) + "\n");
            at = bytes.find_first_not_of(" \r\n", close + 6);
            if (at == std::string::npos) at = bytes.size();
            continue;
        }
        if (bytes.compare(at, signature.size(), signature) != 0) return {};
        std::size_t end = at + signature.size();
        for (bool last = false; !last;) {
            if (bytes.size() - end < 12) return {};
            std::size_t length = 0;
            for (int k = 0; k < 4; ++k) length = length << 8 | static_cast<unsigned char>(bytes[end + k]);
            last = bytes.compare(end + 4, 4, "IEND") == 0;
            if (bytes.size() - end - 12 < length) return {};
            end += 12 + length;
        }
        pngs.push_back(bytes.substr(at, end - at));
        at = end;
    }
    if (pngs.size() != count) return {};
    return pngs;
}

// Several pictures from one gnuplot process, each script after a reset of
// what the one before set: gnuplot's start (its fonts, cairo) is most of what
// a small picture costs.
std::vector<std::string> render_in_one_process(const std::vector<const std::string*>& scripts) {
    std::string script;
    for (const std::string* one : scripts) script += "reset\n" + *one + "\nunset output\n";
    std::vector<std::string> pngs = split_pngs(render_png(script), scripts.size());
    if (pngs.empty()) throw InputError("gnuplot failed to draw the plots (not " + std::to_string(scripts.size()) +
                                       " pictures on its output)");
    return pngs;
}

}  // namespace

std::vector<std::string> render_pngs(const std::vector<const std::string*>& scripts) {
    // A few pictures a process, as many processes at a time as processors.
    constexpr std::size_t pictures_a_process = 3;
    const std::size_t processors = usable_cores();
    const std::size_t processes = std::min(processors, (scripts.size() + pictures_a_process - 1) / pictures_a_process);
    std::vector<std::vector<const std::string*>> batches(processes);
    for (std::size_t i = 0; i < scripts.size(); ++i) batches[i * processes / scripts.size()].push_back(scripts[i]);

    std::vector<std::vector<std::string>> drawn(processes);
    std::vector<std::exception_ptr> failures(processes);
    std::atomic<std::size_t> next{0};
    const auto render_next = [&] {
        for (std::size_t b = next++; b < processes; b = next++) {
            try {
                drawn[b] = render_in_one_process(batches[b]);
            } catch (...) {
                failures[b] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> renderers;
    try {
        for (std::size_t k = 1; k < processes; ++k) renderers.emplace_back(render_next);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones running and this one do the rest.
    }
    render_next();
    for (std::thread& renderer : renderers) renderer.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    std::vector<std::string> pngs;
    pngs.reserve(scripts.size());
    for (std::vector<std::string>& batch : drawn) {
        for (std::string& png : batch) pngs.push_back(std::move(png));
    }
    return pngs;
}

}  // namespace dampmatch_site
