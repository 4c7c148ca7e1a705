#pragma once

#include <QString>
#include <QStringView>

namespace cofrix::platform {

// The form in which Find compares texts, so that a search ignores case and accents: every
// character decomposed, its combining marks dropped, the rest case folded. A surrogate pair is
// folded as the one character it encodes; a lone surrogate stays as it is. Quick enough to
// fold every item of a large vault: most characters are looked up, not normalised. No copy
// of the text is left behind but the result.
[[nodiscard]] QString FoldForFind(QStringView text);

}  // namespace cofrix::platform
