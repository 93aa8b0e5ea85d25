// The part the range dialogs' windows share.
#include "dbsconf/view/RangeConfForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace qor {

RangeConfForm::RangeConfForm(const QString &objectName, QWidget *parent) : QDialog(parent)
{
    setObjectName(objectName);
    setModal(true);
}

void RangeConfForm::addApplyButton(QBoxLayout *layout, const char *name)
{
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_apply->setObjectName(QLatin1String(name));
    layout->addWidget(m_apply);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        applyToModel();
        accept();
    });
}

QComboBox *RangeConfForm::combo(const char *name) const
{
    return findChild<QComboBox *>(QLatin1String(name));
}

QLineEdit *RangeConfForm::text(const char *name) const
{
    return findChild<QLineEdit *>(QLatin1String(name));
}

QGroupBox *RangeConfForm::frame(const char *name) const
{
    return findChild<QGroupBox *>(QLatin1String(name));
}

void RangeConfForm::reject()
{
    closeModel();
    QDialog::reject();
}

} // namespace qor
