// File masks as a Windows player knows them: '*' for any run of characters, '?' for one, letter
// case ignored, and "*.*" matching every name, also one without an extension.
#pragma once

#include <QString>

namespace ostra::update {

// '*' also runs across folder separators, so "*.dll" picks DLLs in every folder of a path.
bool MatchesMask(const QString& name, const QString& mask);

}  // namespace ostra::update
