#pragma once
// Runs work on a thread with a small stack, so that anything that recurses
// once per loop level overflows it at depths a host reaches.
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

inline void run_on_small_stack(std::size_t stack_bytes, const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread;
    auto entry = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    const int status = pthread_create(&thread, &attributes, entry, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    if (status != 0) throw std::runtime_error("cannot start a thread");
    pthread_join(thread, nullptr);
}
