// Lookup of embedded resources: the framework's table first, then tables registered at run time.
#include "Resources.h"

#include <cstring>
#include <vector>

namespace iplug::igraphics {

namespace {

// Never destroyed, as the module may be used from a host's static destructors after its own ran.
std::vector<std::span<const EmbeddedResource>>& RegisteredTables() {
  static auto* const tables = new std::vector<std::span<const EmbeddedResource>>;
  return *tables;
}

const EmbeddedResource* FindIn(std::span<const EmbeddedResource> table, const char* name) {
  for (const EmbeddedResource& resource : table)
    if (std::strcmp(resource.name, name) == 0) return &resource;
  return nullptr;
}

} // namespace

void RegisterResources(std::span<const EmbeddedResource> table) {
  auto& tables = RegisteredTables();
  for (const auto& known : tables)
    if (known.data() == table.data()) return;
  tables.push_back(table);
}

const EmbeddedResource* FindResource(const char* name) {
  if (!name) return nullptr;
  if (const EmbeddedResource* resource = FindIn(FrameworkResources(), name)) return resource;
  for (const auto& table : RegisteredTables())
    if (const EmbeddedResource* resource = FindIn(table, name)) return resource;
  return nullptr;
}

} // namespace iplug::igraphics
