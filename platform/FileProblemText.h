#pragma once

#include <QString>

#include "vault/SafeSave.h"

namespace cofrix::platform {

// What a store could not do with a file, as both windows tell it: what did not happen, then
// the file and why ("path: reason" alone for a read and for a folder not synced).
QString FileProblemText(const FileProblem& problem);

}  // namespace cofrix::platform
