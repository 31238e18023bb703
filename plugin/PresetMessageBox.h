// How the preset actions tell and ask the user: a modal message box of the open editor.
#pragma once

#include <functional>
#include <string>

enum class MessageBoxButtons { kOk, kYesNo };

// Shows the box and answers true when the user chose "Yes" (the answer to an OK box is not used).
using MessageBoxFunc =
    std::function<bool(const std::string& text, const std::string& caption, MessageBoxButtons buttons)>;
