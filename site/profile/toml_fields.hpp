#pragma once
// Reading the fields of one TOML table of a profile, each checked as it is
// read, with errors that name the file, the line, the place in the profile
// ("layer 2 (clay)"), the key and the value.
#include <toml++/toml.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace dampmatch_site {

struct TableFields {
    const toml::table& table;
    std::string source;  // the profile file, for messages
    std::string place;   // "layer 2 (clay)", "bedrock", "layer 1 (sand): curves", ...

    // Throws InputError: "SOURCE:LINE: PLACE: KEY VALUE WHAT".
    [[noreturn]] void fail(const toml::node& node, const std::string& key, const std::string& what) const;
    [[noreturn]] void fail_missing(const std::string& key) const;

    // A number, integer or floating point, and finite: nan and inf are no
    // measure of anything a profile describes.
    double finite_number(const toml::node& node, const std::string& key) const;

    // A required number above zero.
    double positive(const char* key) const;
    std::optional<double> optional_positive(const char* key) const;
    std::optional<double> optional_non_negative(const char* key) const;
    std::optional<std::string> optional_text(const char* key) const;
    const toml::node* find(const char* key) const;

    // Any key not in `known` is an error naming it.
    void reject_unknown(std::initializer_list<const char*> known) const;
    void reject_unknown(const std::vector<std::string>& known) const;
};

// A number, integer or floating point; nothing for any other kind of node.
std::optional<double> number_of(const toml::node& node);

// An integer node's value; nothing for any other kind, floating point
// included (toml++ would convert 1e23 to an integer without a range check).
std::optional<std::int64_t> integer_of(const toml::node& node);

// How a value reads in a message: numbers as %g, text in quotes, a table or
// an array by its kind.
std::string value_text(const toml::node& node);

}  // namespace dampmatch_site
