// The product's own artwork compiled into the module (the logo), generated at build time.
#pragma once

#include "Resources.h"

#include <span>

namespace product {

std::span<const iplug::igraphics::EmbeddedResource> EmbeddedResources();

} // namespace product
