/*
 * Builds a fixed-size modal box with the program's caption, its version and a web link. The link
 * label opens nothing by itself: following it calls the function passed in, which decides how the
 * address is opened. All widgets are made and laid out once in the constructor, and OK simply
 * accepts the dialog.
 */
#include "desktop/ui/AboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "desktop/app/AppExcept.h"
#include "desktop/app/AppRes.h"
#include "desktop/ui/PasswordBox.h"

namespace cofrix::desktop {

AboutDlg::AboutDlg(const QString& webAddress, std::function<void(const QUrl&)> open,
                   QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("About..."));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* name = new QLabel(AppRes::Caption(), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    m_version = new QLabel(AppExcept::GetAppVersion(), this);
    m_version->setObjectName(QStringLiteral("VersionLabel"));
    m_link = new QLabel(this);
    m_link->setObjectName(QStringLiteral("WebLink"));
    m_link->setTextFormat(Qt::RichText);
    // One arg call fills both places, since it replaces every occurrence of the lowest-numbered
    // marker. Escaping keeps an ampersand or a quote in the address from being read as markup.
    m_link->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(webAddress.toHtmlEscaped()));
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this off the label emits linkActivated, which the connection below depends on.
    m_link->setOpenExternalLinks(false);
    m_link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The link shows the address itself; following it opens exactly that.
    connect(m_link, &QLabel::linkActivated, this,
            [open = std::move(open), webAddress] { open(QUrl(webAddress)); });

    auto* facts = new QGridLayout;
    facts->addWidget(name, 0, 0, 1, 2);
    facts->addWidget(new QLabel(QStringLiteral("Version"), this), 1, 0);
    facts->addWidget(m_version, 1, 1);
    facts->addWidget(m_link, 2, 0, 1, 2, Qt::AlignLeft);
    facts->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogPicture(this));
    top->addLayout(facts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_ok->setFocus();
}

}  // namespace cofrix::desktop
