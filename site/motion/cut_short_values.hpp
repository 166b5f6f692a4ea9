#pragma once
// A record copied or downloaded only in part ends mid-number: "0.496963E-04"
// cut to "0.496" still reads as a number, 10^4 times too large. Such a file
// ends without a line end, and its last value is written with fewer digits
// than the ones before it.
#include <optional>
#include <string>
#include <string_view>

namespace dampmatch_site {

struct CutShortValue {
    int line;
    std::string what;  // "the last value '0.496' is written shorter than the ones before it ..."
};

// Looks at the end of the text; `separator` splits fields as the table
// reader decided (' ' for white space). With `same_column`, the last value
// is compared with the values in its column on the lines before, else with
// every value before it (a record of values laid out in lines). Lines before
// `first_data_line` (headers) are not compared.
std::optional<CutShortValue> cut_short_last_value(std::string_view text, char separator, bool same_column,
                                                  int first_data_line);

}  // namespace dampmatch_site
