// Stands in for gnuplot.exe on PATH in the Windows command tests: checks that
// it was given one script that asks for PNG on standard output, then writes
// the PNG signature and the script's size there, in binary mode, so that a
// caller reading the pipe as text would change the bytes.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 3;
    std::FILE* script = std::fopen(argv[1], "rb");
    if (!script) return 4;
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, script)) > 0;) text.append(buffer, n);
    std::fclose(script);
    if (text.rfind("set terminal pngcairo", 0) != 0 || text.find("\nset output\n") == std::string::npos) return 5;
    _setmode(_fileno(stdout), _O_BINARY);
    const char signature[] = "\x89PNG\r\n\x1a\n";
    std::fwrite(signature, 1, sizeof signature - 1, stdout);
    std::printf("script of %zu bytes\n", text.size());
    return 0;
}
