// The configuration store's host of a windowed run: the save dialog is a
// file dialog over the main window; name, mark, mode and start-up stay with
// the host it stands in front of.
#pragma once

#include "core/ConfStoreHost.h"

class QWidget;

namespace qor {

class DialogConfStoreHost : public ConfStoreHost
{
public:
    DialogConfStoreHost(ConfStoreHost &inner, QWidget *owner);

    QString configXmlName(bool *changed = nullptr) const override { return m_inner.configXmlName(changed); }
    void setConfigXmlName(bool changed, const QString &name) override { m_inner.setConfigXmlName(changed, name); }
    void setConfigMode(bool on) override { m_inner.setConfigMode(on); }
    std::optional<QString> askSaveFileName(const QString &title, const QString &initialFolder, const QString &filter,
                                           const QString &fileName) override;
    bool startUpDone() const override { return m_inner.startUpDone(); }

private:
    ConfStoreHost &m_inner;
    QWidget *m_owner;
};

} // namespace qor
