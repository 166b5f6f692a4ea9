#include "plots/gnuplot_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "reading/input_error.hpp"

extern char** environ;

namespace dampmatch_site {
namespace {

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

std::string run_gnuplot(const std::string& script_path) {
    int out[2];
    if (::pipe(out) != 0) throw InputError("cannot start gnuplot: " + std::string(std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string program = "gnuplot";
    std::vector<char*> argv = {program.data(), const_cast<char*>(script_path.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "gnuplot", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        throw InputError("cannot run gnuplot (" + std::string(std::strerror(spawned)) +
                         "): --plot needs gnuplot with the pngcairo terminal, e.g. Debian's gnuplot-nox");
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

}  // namespace

void require_png_target(const std::string& png_path) {
    const std::size_t dot = png_path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : png_path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".png") {
        throw InputError("--plot: " + png_path + ": plots are PNG pictures; give a file name ending in .png");
    }
    const int existed = ::access(png_path.c_str(), F_OK) == 0;
    const int fd = ::open(png_path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0) {
        throw InputError(located_message(png_path, 0, "cannot write the plot file"));
    }
    ::close(fd);
    if (!existed) ::unlink(png_path.c_str());
}

void render_png(const std::string& script, const std::string& png_path) {
    const TemporaryFile script_file = write_script(script);
    const std::string png = run_gnuplot(script_file.path);
    std::ofstream file(png_path, std::ios::binary | std::ios::trunc);
    if (!file) throw InputError(located_message(png_path, 0, "cannot write the plot file"));
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    if (!file.flush()) throw InputError(located_message(png_path, 0, "cannot write the plot file"));
}

}  // namespace dampmatch_site
