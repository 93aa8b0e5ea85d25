// What the four layer interfaces share: the owner's event sink, the relays
// of the error and monitor events, and a release that waits until none of the
// layer's own calls is on the stack. A link can end inside a nested wait of
// its own layer (a send waiting for its acknowledgement lets events run), so
// deleting the layer at once would pull the object from under that wait.
#pragma once

#include "layers/LayerEvents.h"

#include <QObject>

namespace qor {

class LayerObject : public QObject
{
    Q_OBJECT
public:
    explicit LayerObject(QObject *parent = nullptr);
    ~LayerObject() override;

    // Relays to the owner's sink; a layer raises these events only here.
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                 const QString &psAction = QString(), qint32 piMsgBox = -1);
    void OnMonDisplay(qint32 piMessType, const Variant &psBuffer);

    // Deletes the layer from the event loop once no call of its own is under
    // way; a layer released during its own wait goes when that wait returns.
    // The owner's sink is let go here, after the layer's last report.
    void release();
    // True while one of the layer's own calls is on the stack.
    bool isBusy() const { return m_busyDepth > 0; }
    bool isReleased() const { return m_released; }

protected:
    // Called once by release() while the owner's sink is still bound: a layer
    // reports what it took on and will now never deliver (records waiting
    // for their turn), so nothing it answered for is lost without a word.
    virtual void reportAtRelease() {}

    // Called by release(), after the sink is gone: a layer gives back at once
    // what the next object of the same configuration needs (a listening
    // port), before the loop deletes it.
    virtual void releaseResources() {}

    // Marks a call of the layer as under way for the life of the scope.
    // Members that can wait or raise events hold one.
    class BusyScope
    {
    public:
        explicit BusyScope(LayerObject *layer) : m_layer(layer) { ++m_layer->m_busyDepth; }
        ~BusyScope();
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        LayerObject *m_layer;
    };

    void bindEvents(LayerEvents *sink) { m_events = sink; }
    LayerEvents *boundEvents() const { return m_events; }

private:
    void postRelease();

    LayerEvents *m_events = nullptr;
    int m_busyDepth = 0;
    bool m_released = false;
    bool m_releasePosted = false;
};

} // namespace qor
