// The plug-in's editor drawn into a PNG without a display, as it looks when a host opens it.
#pragma once

#include <string>

namespace qmrender {

// The editor of a fresh plug-in object at this window scale (0.75 to 2), drawn at its size in
// pixels (1000 x 456 times the scale). False with a reason in error when the file cannot be written.
bool WriteEditorImage(const std::string& path, float scale, std::string& error);

} // namespace qmrender
