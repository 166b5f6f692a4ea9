#pragma once
#include <string>
#include <vector>

#include "dampmatch/host_records.h"

// The host's strings, in order, read by their layout: words are copied out of
// memory, never taken as the platform's own string type, whose layout differs
// between standard libraries.
std::vector<std::string> read_input_list(const HostStringList* list);
