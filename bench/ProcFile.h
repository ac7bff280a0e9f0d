#pragma once

#include <string>

namespace hxbench {

// The whole of a file, read as /proc files must be (their size is not known
// beforehand); empty when it cannot be opened.
std::string readProcFile(std::string const& path);

// The number after `name` in a /proc status-like text ("VmRSS:   1234 kB"
// with name "VmRSS:" gives 1234); -1 when the name is absent.
long procField(std::string const& text, char const* name);

} // namespace hxbench
