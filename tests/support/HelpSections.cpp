/*
 * Follows the links of a help contents page to the headings they point at and returns their titles
 * in link order. Pages are read as text and searched with regular expressions, and a failed step
 * yields an empty string that the next one passes on.
 */
#include "support/HelpSections.h"

#include <QFile>
#include <QRegularExpression>

namespace cofrix::test {

namespace {

QString ReadPage(const QString& root, const QString& page) {
    QFile file(root + u'/' + page);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// The heading marked by `anchor` either way the help pages mark one: an id on the heading or
// a named link inside it.
QString HeadingAt(const QString& html, const QString& anchor) {
    // Headings may span lines, hence the dot option; the lazy body stops at the first closing
    // heading tag, so neighbouring headings are not swallowed together.
    static const QRegularExpression heading(QStringLiteral(R"(<h[1-6]([^>]*)>(.*?)</h[1-6]>)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    const QString byId = QStringLiteral("id=\"%1\"").arg(anchor);
    const QString byName = QStringLiteral("name=\"%1\"").arg(anchor);
    for (const QRegularExpressionMatch& match : heading.globalMatch(html)) {
        if (match.captured(1).contains(byId) || match.captured(2).contains(byName)) {
            return match.captured(2).remove(tag).simplified();
        }
    }
    return {};
}

}  // namespace

QStringList ReachableSections(const QString& root, const QString& contentsPage) {
    static const QRegularExpression link(QStringLiteral(R"re(href="([^"#]*)#([^"]+)")re"));
    const QString contents = ReadPage(root, contentsPage);
    QStringList titles;
    for (const QRegularExpressionMatch& match : link.globalMatch(contents)) {
        // A link such as "#intro" has no page part and points into the contents page itself.
        const QString page = match.captured(1).isEmpty() ? contentsPage : match.captured(1);
        const QString title = HeadingAt(ReadPage(root, page), match.captured(2));
        if (!title.isEmpty()) {
            titles << title;
        }
    }
    return titles;
}

}  // namespace cofrix::test
