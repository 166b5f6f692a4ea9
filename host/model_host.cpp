#include "dampmatch/model_host.hpp"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#else
#include <dlfcn.h>
#endif

namespace dampmatch {
namespace {

#if defined(_WIN32)
// Paths are UTF-8, as every other path in the project; the wide call takes any
// file name, where the narrow one would go through the ANSI code page.
void* open_library(const std::string& path) {
    return reinterpret_cast<void*>(LoadLibraryW(std::filesystem::u8path(path).wstring().c_str()));
}
void close_library(void* handle) { FreeLibrary(reinterpret_cast<HMODULE>(handle)); }
void* find_symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
}
// The codes a user meets, said in words: the number alone tells them nothing.
std::string last_load_error() {
    const DWORD code = GetLastError();
    const std::string number = "error " + std::to_string(code);
    switch (code) {
        case ERROR_MOD_NOT_FOUND:
            return number + ": the file, or a DLL it needs, was not found";
        case ERROR_BAD_EXE_FORMAT:
            return number + ": not a 64-bit Windows DLL (a 32-bit build, or not a DLL at all)";
        case ERROR_PROC_NOT_FOUND:
            return number + ": a DLL it needs lacks a function it uses (another version of that DLL)";
        case ERROR_ACCESS_DENIED:
            return number + ": access denied";
        default:
            return number;
    }
}
#else
void* open_library(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void close_library(void* handle) { dlclose(handle); }
void* find_symbol(void* handle, const char* name) { return dlsym(handle, name); }
std::string last_load_error() {
    const char* message = dlerror();
    return message ? message : "unknown error";
}
#endif

template <class Fn>
Fn resolve(void* handle, const char* name) {
    Fn fn = nullptr;
    void* symbol = find_symbol(handle, name);
    static_assert(sizeof fn == sizeof symbol);
    std::memcpy(&fn, &symbol, sizeof fn);
    return fn;
}

}  // namespace

ModelLibrary load_model_library(const std::string& path) {
    void* raw = open_library(path);
    if (raw == nullptr) throw std::runtime_error("cannot load model library " + path + ": " + last_load_error());
    ModelLibrary library;
    library.handle = std::shared_ptr<void>(raw, close_library);
    library.query_input = resolve<QueryInputFn>(raw, "query_input");
    library.initialize_layer = resolve<InitializeLayerFn>(raw, "initialize_layer");
    library.user_defined_model = resolve<UserDefinedModelFn>(raw, "UserDefinedModel");
    library.iteration = resolve<IterationFn>(raw, "iteration");
    library.clean = resolve<CleanFn>(raw, "clean");
    if (!library.query_input || !library.initialize_layer || !library.iteration || !library.clean) {
        throw std::runtime_error("model library " + path + " lacks an entry point");
    }
    return library;
}

std::unique_ptr<HostInputList> make_input_list(const std::vector<std::string>& texts) {
    auto list = std::make_unique<HostInputList>();
    list->elements.resize(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        HostString& element = list->elements[i];
        std::memset(&element, 0, sizeof element);
        const std::string& text = texts[i];
        element.length = text.size();
        if (text.size() <= 15) {
            std::memcpy(element.storage.inline_chars, text.c_str(), text.size() + 1);
            element.capacity = 15;
        } else {
            auto chars = std::make_unique<char[]>(text.size() + 1);
            std::memcpy(chars.get(), text.c_str(), text.size() + 1);
            element.storage.heap_chars = chars.get();
            element.capacity = text.size();
            list->long_texts.push_back(std::move(chars));
        }
    }
    list->record.first = list->elements.data();
    list->record.past_last = list->elements.data() + list->elements.size();
    return list;
}

std::string format_input_value(double value) {
    char text[32];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

std::vector<std::string> format_input_values(const std::vector<double>& values) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (double value : values) texts.push_back(format_input_value(value));
    return texts;
}

HostLayer create_layer(const ModelLibrary& library, const HostSoilLayer& layer,
                       const std::vector<std::string>& texts) {
    const auto list = make_input_list(texts);
    HostLayer created;
    library.initialize_layer(&layer, &list->record, &created.model, &created.accepted, &created.trial);
    return created;
}

HostLayer create_layer(const ModelLibrary& library, double gmax, const std::vector<double>& values) {
    HostSoilLayer layer{};
    layer.gmax = gmax;
    return create_layer(library, layer, format_input_values(values));
}

void release_layer(const ModelLibrary& library, HostLayer& layer) {
    library.clean(layer.model, layer.accepted, layer.trial);
    layer = HostLayer{};
}

const std::vector<double>& example_curve_set() {
    static const std::vector<double> values = {
        0.0001, 0.0003, 0.001, 0.003, 0.01, 0.02, 0.03, 0.05, 0.1, 0.2, 0.3, 0.5, 1, 2, 3,
        1, 1, 0.99, 0.97, 0.92, 0.86, 0.81, 0.73, 0.6, 0.45, 0.36, 0.26, 0.16, 0.09, 0.065,
        0.6, 0.6, 0.7, 0.9, 1.5, 2.2, 2.9, 4, 6.1, 8.9, 10.8, 13.2, 16.4, 19.3, 20.6};
    return values;
}

}  // namespace dampmatch
