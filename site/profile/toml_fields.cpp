#include "profile/toml_fields.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "reading/input_error.hpp"
#include "reading/name_suggestion.hpp"
#include "reading/table_reading.hpp"

namespace dampmatch_site {

std::optional<double> number_of(const toml::node& node) {
    if (const auto* integer = node.as_integer()) return static_cast<double>(integer->get());
    if (const auto* floating = node.as_floating_point()) return floating->get();
    return std::nullopt;
}

std::optional<std::int64_t> integer_of(const toml::node& node) {
    if (const auto* integer = node.as_integer()) return integer->get();
    return std::nullopt;
}

std::string value_text(const toml::node& node) {
    if (const std::optional<double> number = number_of(node)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", *number);
        return text;
    }
    // Text from the file may hold line ends and other control bytes.
    if (const auto* text = node.as_string()) return "'" + printable(text->get()) + "'";
    if (const auto* flag = node.as_boolean()) return flag->get() ? "true" : "false";
    if (node.is_table()) return "(a table)";
    if (node.is_array()) return "(an array)";
    return "(a date or time)";
}

void TableFields::fail(const toml::node& node, const std::string& key, const std::string& what) const {
    throw InputError(located_message(source, static_cast<int>(node.source().begin.line),
                                     place + ": " + key + " " + value_text(node) + " " + what));
}

void TableFields::fail_missing(const std::string& key) const {
    throw InputError(located_message(source, static_cast<int>(table.source().begin.line),
                                     place + ": " + key + " is missing"));
}

const toml::node* TableFields::find(const char* key) const { return table.get(key); }

double TableFields::finite_number(const toml::node& node, const std::string& key) const {
    const std::optional<double> number = number_of(node);
    if (!number) fail(node, key, "is not a number");
    if (!std::isfinite(*number)) fail(node, key, "is not a finite number");
    return *number;
}

std::optional<double> TableFields::optional_positive(const char* key) const {
    const toml::node* node = find(key);
    if (!node) return std::nullopt;
    const double number = finite_number(*node, key);
    if (!(number > 0)) fail(*node, key, "is not a positive number");
    return number;
}

std::optional<double> TableFields::optional_non_negative(const char* key) const {
    const toml::node* node = find(key);
    if (!node) return std::nullopt;
    const double number = finite_number(*node, key);
    if (!(number >= 0)) fail(*node, key, "is negative");
    return number;
}

double TableFields::positive(const char* key) const {
    const std::optional<double> number = optional_positive(key);
    if (!number) fail_missing(key);
    return *number;
}

std::optional<std::string> TableFields::optional_text(const char* key) const {
    const toml::node* node = find(key);
    if (!node) return std::nullopt;
    const auto* text = node->as_string();
    if (!text) fail(*node, key, "is not a text");
    return text->get();
}

void TableFields::reject_unknown(std::initializer_list<const char*> known) const {
    reject_unknown(std::vector<std::string>(known.begin(), known.end()));
}

void TableFields::reject_unknown(const std::vector<std::string>& known) const {
    for (const auto& [key, node] : table) {
        if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
            throw InputError(located_message(source, static_cast<int>(node.source().begin.line),
                                             place + ": unknown key '" + printable(key.str()) + "'" +
                                                 did_you_mean(key.str(), known)));
        }
    }
}

}  // namespace dampmatch_site
