// What the configuration editor's session asks of the program it runs in:
// whether it runs as a service, its request word for stopping and restarting
// the links, its state timer, ending every link, and the schemas of its first
// PMS object. The program's main controller implements it, so the editor
// never reaches up into the program.
#pragma once

#include <QtGlobal>

namespace qor {

class XmlDocClass;

class EditorProgram
{
public:
    virtual ~EditorProgram() = default;
    // Non-zero while the program runs as a service.
    virtual qint32 editorServiceState() const = 0;
    virtual void setEditorStartStopReq(qint32 piReq) = 0;
    virtual qint32 editorStartStopReq() const = 0;
    // Ends every link, with the monitors closed and the objects unloaded.
    virtual void terminateLinksForEditor() = 0;
    virtual void setEditorStateTimerEnable(bool pbEnable) = 0;
    // Hands the first PMS object's schema cache the documents to fill; false
    // when there is no such object or it has no driver.
    virtual bool editorPmsSchemas(XmlDocClass &out, XmlDocClass &in) = 0;
};

} // namespace qor
