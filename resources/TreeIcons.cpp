#include "resources/TreeIcons.h"

#include <QSize>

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
    return QIcon(ResourcePath(number));
}

QPixmap TreeIcons::Pixmap(int number, int size, qreal devicePixelRatio) {
    if (!IsValid(number) || size <= 0 || devicePixelRatio <= 0) {
        return {};
    }
    return Icon(number).pixmap(QSize(size, size), devicePixelRatio);
}

}  // namespace cofrix
