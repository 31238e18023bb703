// The factory of the platform's graphics object, declared without any platform header.
#pragma once

namespace iplug::igraphics {

class IGEditorDelegate;
class IGraphics;

// Makes the platform's graphics object (defined by the platform layer): logical size, frames per
// second, initial draw scale (not finite or not positive counts as 1; clamped to the graphics
// object's limits). The caller owns the result.
IGraphics* MakeGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float drawScale);

} // namespace iplug::igraphics
