// What the drivers' simulation entries and the simulated partner ask of the
// user: the record-entry window, in which a sample record can be edited
// before it goes on, and the card-swipe window, into which a card reader
// types its track. The windowed program installs its own; headless the
// record goes on unchanged and no swipe window exists, so no card is swiped.
#pragma once

#include <QString>
#include <functional>

namespace qor {

class XmlDocClass;

class SimUserInput
{
public:
    virtual ~SimUserInput() = default;

    // Shows the record text in the record-entry window and waits, letting
    // events run, until the user sends or cancels. The text sent; an empty
    // text for Cancel or an emptied box.
    virtual QString EditRecord(const QString &text);

    // Shows the swipe window (without blocking) with the caption, the focus
    // on its track box and its progress at 0. False when there is no window.
    virtual bool ShowSwipe(const QString &caption);
    // The text of the track box, and its emptying.
    virtual QString SwipeTrack() const;
    virtual void ClearSwipeTrack();
    // The progress bar, 0 to 100.
    virtual void SetSwipeProgress(int value);
    virtual void HideSwipe();

    // Builds the sample of schema recNum (from 1) of the document's cache
    // in that document, with simulation values, and lets the user edit it:
    // its XML text, or what toText makes of the document (a driver's own
    // record form). The text to go on; empty for Cancel, an emptied box or
    // no such schema.
    static QString EditSampleRecord(XmlDocClass &doc, qint16 recNum,
                                    const std::function<QString(XmlDocClass &)> &toText = {});
    // The same with the schema chosen from one set and the sample built in
    // another that holds a schema of that name too (a server's set of its
    // workstations beside its own). Nothing is offered when that set lacks
    // it, so an earlier document is never sent in its place.
    static QString EditSampleRecord(const XmlDocClass &schemas, XmlDocClass &doc, qint16 recNum,
                                    const std::function<QString(XmlDocClass &)> &toText = {});

    // The input in force: the installed one, else the headless one.
    static SimUserInput &current();
    // Installs an input (nullptr: the headless one); returns the previous.
    static SimUserInput *install(SimUserInput *input);
};

} // namespace qor
