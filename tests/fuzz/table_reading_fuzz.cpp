// libFuzzer target: the table reader on any bytes. Whatever it reads, it
// returns a table or throws InputError; it never crashes, and every message
// it makes is printable text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reading/input_error.hpp"
#include "reading/table_reading.hpp"

namespace {

void require_printable(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool equal_widths : {true, false}) {
        dampmatch_site::TableShape shape;
        shape.equal_widths = equal_widths;
        try {
            const dampmatch_site::Table table = dampmatch_site::read_table_text("fuzz.csv", text, shape);
            for (const dampmatch_site::TableProblem& problem : table.problems) require_printable(problem.what);
            for (const dampmatch_site::FieldProblem& field : table.field_problems) {
                require_printable(dampmatch_site::format_field_problem(table.source, field));
            }
            for (const dampmatch_site::TableRecord& record : table.records) {
                if (record.line < 1) std::abort();
            }
        } catch (const dampmatch_site::InputError& error) {
            require_printable(error.what());
        }
    }
    return 0;
}
