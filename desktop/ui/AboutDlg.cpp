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
    version_ = new QLabel(AppExcept::GetAppVersion(), this);
    version_->setObjectName(QStringLiteral("VersionLabel"));
    link_ = new QLabel(this);
    link_->setObjectName(QStringLiteral("WebLink"));
    link_->setTextFormat(Qt::RichText);
    link_->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(webAddress.toHtmlEscaped()));
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link_->setOpenExternalLinks(false);
    link_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The link shows the address itself; following it opens exactly that.
    connect(link_, &QLabel::linkActivated, this,
            [open = std::move(open), webAddress] { open(QUrl(webAddress)); });

    auto* facts = new QGridLayout;
    facts->addWidget(name, 0, 0, 1, 2);
    facts->addWidget(new QLabel(QStringLiteral("Version"), this), 1, 0);
    facts->addWidget(version_, 1, 1);
    facts->addWidget(link_, 2, 0, 1, 2, Qt::AlignLeft);
    facts->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogPicture(this));
    top->addLayout(facts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok_->setFocus();
}

}  // namespace cofrix::desktop
