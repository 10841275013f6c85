// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "models/Numbers.h"

// Runs a whole session on `input` in-process, as the program does on its
// standard streams, and returns what it flushed, one element per flush point.
// `afterEachLine`, when given, is called after every line the loop handles,
// with the loop's number stack. Works on the process-wide objects as it finds
// them, and leaves the history empty with no undoer registered; the string
// list keeps its strings.
std::vector<std::string> runSession(
    std::string_view input, const std::function<void(const Numbers&)>& afterEachLine = {});
