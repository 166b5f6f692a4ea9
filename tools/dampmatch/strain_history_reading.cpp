#include "strain_history_reading.hpp"

#include <cmath>

#include "reading/input_error.hpp"
#include "reading/table_reading.hpp"

namespace dampmatch_cli {

StrainHistory read_strain_history(const std::string& path) {
    using dampmatch_site::located_message;
    const dampmatch_site::Table table = dampmatch_site::read_table_file(path, {}, "strain history file");
    if (!table.problems.empty()) {
        throw dampmatch_site::InputError(located_message(path, table.problems.front().line, table.problems.front().what));
    }
    if (!table.field_problems.empty()) {
        const dampmatch_site::FieldProblem& field = table.field_problems.front();
        throw dampmatch_site::InputError(located_message(path, field.line, "'" + field.text + "' " + field.why));
    }
    if (table.records.empty()) throw dampmatch_site::InputError(located_message(path, 0, "no strains in the strain history"));
    int column = dampmatch_site::column_named(table, "strain");
    if (column < 0 && table.width <= 2) column = table.width - 1;
    if (column < 0) {
        throw dampmatch_site::InputError(located_message(
            path, table.records.front().line,
            std::to_string(table.width) + " fields, expected a strain or time,strain (or a header naming the strain column)"));
    }
    StrainHistory history;
    if (column < static_cast<int>(table.header.size())) {
        history.header_unit = dampmatch_site::unit_in_name(table.header[column]);
    }
    history.strains.reserve(table.records.size());
    double largest = -1;
    for (const dampmatch_site::TableRecord& record : table.records) {
        const double strain = dampmatch_site::record_value(table, record, column);
        history.strains.push_back(strain);
        if (std::fabs(strain) > largest) {
            largest = std::fabs(strain);
            history.largest_line = record.line;
        }
    }
    return history;
}

}  // namespace dampmatch_cli
