#pragma once

#include <string>

namespace hx {
namespace VstGlobalConstants {

// The product name as the plug-in interface reports it (effect name, product
// string, output pin labels).
static const std::string productName = "Swivelo";

} // namespace VstGlobalConstants
} // namespace hx
