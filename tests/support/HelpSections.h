#pragma once

#include <QString>
#include <QStringList>

namespace cofrix::test {

// The sections a help's contents page leads to: for each link of `contentsPage` (a page in
// `root`, such as ":/device/help") to an anchor, the title of the heading that holds the
// anchor on the page linked. A link whose page or anchor is missing adds nothing.
QStringList ReachableSections(const QString& root, const QString& contentsPage);

}  // namespace cofrix::test
