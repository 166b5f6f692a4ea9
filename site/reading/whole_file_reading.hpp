#pragma once
// The whole of an input file in memory, read up to a bound, so that a huge
// file ends in a message, not in all the memory there is. Only regular files
// are read: a pipe, a FIFO or a device (/dev/zero, /dev/tty) is refused
// without blocking, since one may never end and none can be read twice.
#include <cstddef>
#include <string>

namespace dampmatch_site {

constexpr std::size_t max_table_file_bytes = std::size_t{256} << 20;

// Throws InputError naming the file when it is a directory ("is a directory,
// not a KIND"), not a regular file ("is a pipe (FIFO), not a regular file"),
// cannot be opened ("cannot open the KIND") or read, or holds more than
// max_bytes ("is larger than 256 MiB, too large for a KIND").
std::string read_whole_file(const std::string& path, const std::string& kind, std::size_t max_bytes);

}  // namespace dampmatch_site
