// Comparison of dotted version texts, as the launcher uses it to decide whether a copy of
// itself in the game directory is older than the running one.
#pragma once

#include <QString>

namespace ostra::launch {

inline constexpr int kVersionPartCountsDiffer = -2;

// 1 when `a` is newer, -1 when older, 0 when equal, part by part from the left as integers
// (so 1.0.0.10 is newer than 1.0.0.9). A part that is not a number counts as -1. Texts with
// different numbers of parts are not comparable: kVersionPartCountsDiffer.
int CompareVersion(const QString& a, const QString& b);

}  // namespace ostra::launch
