#include "resources/TreeIcons.h"

#include <QCoreApplication>
#include <QSize>

#include <array>

namespace cofrix {

QString TreeIcons::ResourcePath(int number) {
    if (!IsValid(number)) {
        return {};
    }
    return QStringLiteral(":/icons/tree/%1.svg").arg(number, 2, 10, QLatin1Char('0'));
}

QIcon TreeIcons::Icon(int number) {
    if (!IsValid(number)) {
        return {};
    }
    // One icon per picture, shared by every node: a new QIcon parses its SVG again and draws
    // it into a cache of its own, which made filling a large tree slow.
    static std::array<QIcon, Count> icons;
    static const bool clearedAtExit = [] {
        // Icons are not to outlive the application that draws them.
        qAddPostRoutine([] { icons.fill(QIcon()); });
        return true;
    }();
    Q_UNUSED(clearedAtExit);
    QIcon& icon = icons[static_cast<std::size_t>(number)];
    if (icon.isNull()) {
        icon = QIcon(ResourcePath(number));
    }
    return icon;
}

QPixmap TreeIcons::Pixmap(int number, int size, qreal devicePixelRatio) {
    if (!IsValid(number) || size <= 0 || devicePixelRatio <= 0) {
        return {};
    }
    return Icon(number).pixmap(QSize(size, size), devicePixelRatio);
}

}  // namespace cofrix
