#pragma once
// What a command prints is a result too: a write to standard output that
// failed (a full disk, a closed descriptor) is an error, never exit status 0.

namespace dampmatch_cli {

// Once the command is done: flushes standard output and, when that or any
// earlier write to it failed, prints one line with the reason on standard
// error and returns exit status 2; otherwise returns `status`.
int finish_standard_output(int status);

}  // namespace dampmatch_cli
