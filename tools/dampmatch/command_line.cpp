#include "command_line.hpp"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#endif

namespace dampmatch_cli {

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
#if defined(_WIN32)
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide != nullptr) {
        for (int i = 0; i < count; ++i) words_.push_back(std::filesystem::path(wide[i]).u8string());
        ::LocalFree(wide);
    }
    // Messages name files as given; a console shows them right only in UTF-8.
    console_code_page_ = ::GetConsoleOutputCP();
    if (console_code_page_ != 0) ::SetConsoleOutputCP(CP_UTF8);
#endif
    if (words_.empty()) words_.assign(argv, argv + argc);
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
}

Utf8Arguments::~Utf8Arguments() {
#if defined(_WIN32)
    if (console_code_page_ != 0) ::SetConsoleOutputCP(console_code_page_);
#endif
}

}  // namespace dampmatch_cli
