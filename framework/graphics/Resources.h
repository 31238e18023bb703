// Files compiled into the module (fonts, artwork), found by resource name.
#pragma once

#include <cstddef>
#include <span>

namespace iplug::igraphics {

struct EmbeddedResource {
  const char* name;
  const unsigned char* data;
  size_t size;
};

// The framework's own resources (the two fonts), generated at build time.
std::span<const EmbeddedResource> FrameworkResources();

// Adds a table of resources (for example the product's artwork) to the lookup. The table must
// outlive the module; registering the same table twice has no effect. UI thread.
void RegisterResources(std::span<const EmbeddedResource> table);

// The resource of that name, or null.
const EmbeddedResource* FindResource(const char* name);

} // namespace iplug::igraphics
