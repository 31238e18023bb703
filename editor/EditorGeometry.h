// The editor's logical size and the range of its scale, written once for the editor, the plug-in's
// configuration and the state chunk.
#pragma once

inline constexpr int kEditorWidth = 1000;
inline constexpr int kEditorHeight = 456;
inline constexpr float kMinUIScale = 0.75f;
inline constexpr float kMaxUIScale = 2.f;
// Division is correctly rounded: the single-precision number nearest to 1000 / 456.
inline constexpr float kEditorAspect = static_cast<float>(kEditorWidth) / static_cast<float>(kEditorHeight);
// The size limits at platform scale 1: the logical size at the smallest and at the largest scale.
inline constexpr int kMinEditorWidth = static_cast<int>(kEditorWidth * kMinUIScale);   // 750
inline constexpr int kMaxEditorWidth = static_cast<int>(kEditorWidth * kMaxUIScale);   // 2000
inline constexpr int kMinEditorHeight = static_cast<int>(kEditorHeight * kMinUIScale); // 342
inline constexpr int kMaxEditorHeight = static_cast<int>(kEditorHeight * kMaxUIScale); // 912
