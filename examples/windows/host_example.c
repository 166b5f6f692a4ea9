/* A host program in plain C that drives dampmatch.dll as a site-response
 * program does: it loads the DLL by its full path, finds the five entry
 * points by name, makes one layer of the example curve set with a Gmax of
 * 60000, loads it to 0.1 % strain, accepts, unloads to 0.05 % and prints both
 * stresses (36 and 13.9891979), then releases the layer.
 *
 *   host_example.exe C:\full\path\to\dampmatch.dll
 *
 * Build it with any C compiler for 64-bit Windows, e.g. MinGW-w64:
 *   x86_64-w64-mingw32-gcc -I..\..\include host_example.c -o host_example.exe
 */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "dampmatch/host_records.h"

/* The example curve set in the order the DLL asks for it (query_input):
 * 15 strains in percent, 15 G/Gmax, 15 damping ratios in percent. */
static const char* const example_curves[45] = {
    "0.0001", "0.0003", "0.001", "0.003", "0.01", "0.02", "0.03", "0.05",
    "0.1", "0.2", "0.3", "0.5", "1", "2", "3",
    "1", "1", "0.99", "0.97", "0.92", "0.86", "0.81", "0.73",
    "0.6", "0.45", "0.36", "0.26", "0.16", "0.09", "0.065",
    "0.6", "0.6", "0.7", "0.9", "1.5", "2.2", "2.9", "4",
    "6.1", "8.9", "10.8", "13.2", "16.4", "19.3", "20.6"};

/* A host's 32-byte string: short texts inline, longer ones by address. */
static void set_text(HostString* string, const char* text) {
    size_t length = strlen(text);
    memset(string, 0, sizeof *string);
    string->length = length;
    if (length <= 15) {
        memcpy(string->storage.inline_chars, text, length + 1);
        string->capacity = 15;
    } else {
        string->storage.heap_chars = text;
        string->capacity = length;
    }
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fwprintf(stderr, L"usage: %ls C:\\full\\path\\to\\dampmatch.dll\n", argv[0]);
        return 2;
    }
    HMODULE dll = LoadLibraryW(argv[1]);
    if (dll == NULL) {
        /* 126: not found (or a DLL it needs is missing); 193: not a 64-bit DLL */
        fwprintf(stderr, L"cannot load %ls (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    QueryInputFn query_input = (QueryInputFn)(void*)GetProcAddress(dll, "query_input");
    InitializeLayerFn initialize_layer = (InitializeLayerFn)(void*)GetProcAddress(dll, "initialize_layer");
    UserDefinedModelFn user_defined_model = (UserDefinedModelFn)(void*)GetProcAddress(dll, "UserDefinedModel");
    IterationFn iteration = (IterationFn)(void*)GetProcAddress(dll, "iteration");
    CleanFn clean = (CleanFn)(void*)GetProcAddress(dll, "clean");
    if (!query_input || !initialize_layer || !user_defined_model || !iteration || !clean) {
        fwprintf(stderr, L"%ls lacks one of the five entry points\n", argv[1]);
        return 1;
    }
    printf("inputs: %.24s...\n", query_input());

    HostString strings[45];
    for (int i = 0; i < 45; ++i) set_text(&strings[i], example_curves[i]);
    HostStringList inputs = {strings, strings + 45};
    HostSoilLayer layer;
    memset(&layer, 0, sizeof layer);
    layer.gmax = 60000.0;

    LayerModel* model = NULL;
    LayerState* accepted = NULL;
    LayerState* trial = NULL;
    initialize_layer(&layer, &inputs, &model, &accepted, &trial);

    /* Only the 64-byte header of a state is the host's to read and write. */
    LayerStateHeader* trial_header = (LayerStateHeader*)trial;
    trial_header->strain = 0.001; /* plain ratios: 0.001 is 0.1 % */
    user_defined_model(model, accepted, trial);
    printf("loading to 0.1 %%: %.10g\n", trial_header->stress);
    iteration(trial, accepted, 1); /* accept: trial copied onto accepted */

    trial_header->strain = 0.0005;
    user_defined_model(model, accepted, trial);
    printf("unloading to 0.05 %%: %.10g\n", trial_header->stress);
    iteration(trial, accepted, 0); /* discard: accepted copied onto trial */

    clean(model, accepted, trial);
    FreeLibrary(dll);
    return 0;
}
