#pragma once
// The command line as UTF-8 on every platform. Windows hands main() its
// arguments in the ANSI code page, which cannot hold every file name; the
// wide command line can, and UTF-8 is what the rest of the command uses.
#include <string>
#include <vector>

namespace dampmatch_cli {

class Utf8Arguments {
public:
    Utf8Arguments(int argc, char** argv);
    ~Utf8Arguments();
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

    int count() const { return static_cast<int>(words_.size()); }
    char** values() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;  // into words_, null-terminated like argv
#if defined(_WIN32)
    unsigned console_code_page_ = 0;  // restored when the command ends
#endif
};

}  // namespace dampmatch_cli
