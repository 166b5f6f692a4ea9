#include "entry/input_list.hpp"

#include <cstdint>
#include <cstring>

namespace {
constexpr std::size_t kElementBytes = 32;
constexpr std::size_t kInlineCapacity = 15;
}  // namespace

std::vector<std::string> read_input_list(const HostStringList* list) {
    const char* first = nullptr;
    const char* past_last = nullptr;
    std::memcpy(&first, reinterpret_cast<const char*>(list), sizeof first);
    std::memcpy(&past_last, reinterpret_cast<const char*>(list) + 8, sizeof past_last);
    const std::uintptr_t bytes = reinterpret_cast<std::uintptr_t>(past_last) -
                                 reinterpret_cast<std::uintptr_t>(first);
    const std::size_t count = past_last > first ? bytes / kElementBytes : 0;

    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char* element = first + i * kElementBytes;
        std::uint64_t capacity = 0;
        std::memcpy(&capacity, element + 24, sizeof capacity);
        if (capacity > kInlineCapacity) {
            const char* chars = nullptr;
            std::memcpy(&chars, element, sizeof chars);
            texts.emplace_back(chars);
        } else {
            // Never read past the 16-byte storage, even without a terminator.
            char chars[17] = {};
            std::memcpy(chars, element, 16);
            texts.emplace_back(chars);
        }
    }
    return texts;
}
