#include "profile/rvt_table.hpp"

#include <algorithm>
#include <filesystem>

#include "common/number_text.hpp"
#include "profile/rvt_keys.hpp"

namespace dampmatch_site {

std::vector<ProfileRvtKey> read_rvt_table(const TableFields& fields, const std::string& directory) {
    std::vector<std::string> known;
    for (const RvtKeyName& name : rvt_key_names()) known.emplace_back(name.key);
    fields.reject_unknown(known);
    std::vector<ProfileRvtKey> keys;
    for (const auto& [key, node] : fields.table) {
        const std::string name(key.str());
        const bool number = std::find_if(rvt_key_names().begin(), rvt_key_names().end(), [&](const RvtKeyName& k) {
                                return name == k.key;
                            })->number;
        ProfileRvtKey given{name, "", static_cast<int>(node.source().begin.line)};
        if (number) {
            if (!number_of(node)) fields.fail(node, name, "is not a number");
            given.value = number_text(fields.finite_number(node, name));
        } else {
            const auto* text = node.as_string();
            if (!text) fields.fail(node, name, "is not a text");
            given.value = text->get();
            const bool file = name == "fas" || name == "psa";
            const std::filesystem::path path = std::filesystem::u8path(given.value);
            if (file && !given.value.empty() && !path.is_absolute() && !directory.empty())
                given.value = (std::filesystem::u8path(directory) / path).make_preferred().u8string();
        }
        keys.push_back(std::move(given));
    }
    // toml++ keeps a table's keys sorted; the file's order reads as written.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const ProfileRvtKey& a, const ProfileRvtKey& b) { return a.line < b.line; });
    return keys;
}

}  // namespace dampmatch_site
