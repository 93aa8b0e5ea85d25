// The version box.
#include "controller/view/VersionBox.h"

#include "controller/view/SwipeForm.h"
#include "core/view/ModalDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QLineEdit>
#include <QVersionNumber>

namespace qor {

QString VersionBoxText()
{
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(QOR_VERSION_TEXT));
    return QStringLiteral("QOR5 Version: %1.%2.%3 by %4\n"
                          "Hotel interface server: links the property-management system with the hotel's "
                          "devices.\nThis program comes with no warranty.")
        .arg(v.majorVersion())
        .arg(v.minorVersion())
        .arg(v.microVersion())
        .arg(QCoreApplication::organizationName().isEmpty() ? QStringLiteral("the Qor5 developers")
                                                            : QCoreApplication::organizationName());
}

void ShowVersionBox()
{
    // Nobody reads it while the program stops.
    if (ModalDialog::Stopping())
        return;
    SwipeForm &box = SwipeForm::instance();
    box.PushForm();
    box.setWindowTitle(SwipeForm::DesignCaption() + QStringLiteral("Info"));
    box.resize(533, 300);
    box.SwipeProgress->hide();
    box.SwipeTrack->hide();
    box.Check1->hide();
    box.Label2->hide();
    box.Cmd2->hide();
    const QRect inner = box.contentsRect();
    box.Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    box.Label1->setWordWrap(true);
    box.Label1->setGeometry(inner.left() + 5, inner.top() + 7, inner.width() - 12, inner.height() - 40);
    box.Label1->setText(VersionBoxText());
    box.Label1->show();
    box.Cmd1->setText(QStringLiteral("Ok"));
    const int w = inner.width() / 4;
    box.Cmd1->setGeometry(inner.left() + (inner.width() - w) / 2, inner.bottom() - 7 - box.Cmd1->height(), w,
                          box.Cmd1->height());
    box.Cmd1->show();
    box.show();
    box.activateWindow();
    box.Cmd1->setFocus();
    box.WaitForButton(false);
    if (!SwipeForm::loaded())
        return;
    box.hide();
    box.Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box.PopForm();
    SwipeForm::unload();
}

} // namespace qor
