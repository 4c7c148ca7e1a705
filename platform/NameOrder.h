#pragma once

#include <QCollator>

namespace cofrix::platform {

// The order a person expects for category and item names: by the user's language, ignoring
// letter case. Without a language (the C locale) it falls back to English, since code-unit
// order would put accented letters after "z".
QCollator NameCollator();

}  // namespace cofrix::platform
