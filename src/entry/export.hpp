#pragma once
// Marks the entry points; everything else has hidden visibility.
#if defined(_WIN32)
#define DAMPMATCH_EXPORT extern "C" __declspec(dllexport)
#else
#define DAMPMATCH_EXPORT extern "C" __attribute__((visibility("default")))
#endif
