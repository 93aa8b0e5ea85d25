// The link controller over the definitions' own layers: the factory step
// declares the object and creates its layers by their configured names.
#include "ControllerRig.h"

#include "definitions/DriverFactory.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class DefinitionsTest : public VirtualTimeTest
{
};

TEST_F(DefinitionsTest, ALayerThatIsNotBuiltEndsInitWithTheDefinitionsError)
{
    RegisterDrivers();
    ConfFile conf(ObjectConf());
    RecordingHost host;
    QOR5Form form(&host);
    ObjPropertyCol col;
    col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR1")));
    // A layer the definitions cannot make yet: their error reaches the
    // caller with the controller's source in front.
    try {
        form.Init(col, false);
        FAIL() << "no error";
    } catch (const RaisedError &e) {
        EXPECT_TRUE(e.source().startsWith(u"QOR5Form/Init/DefObjCol/")) << e.source().toStdString();
    }
    // Half-built, the object is not initialised and can never count as alive.
    EXPECT_EQ(form.LinkState(), LinkCommOff);
    EXPECT_EQ(form.LinkAllow(), LinkCommOff);
    EXPECT_EQ(form.PropertyCol().value(QStringLiteral("ObjForm")).objectValue(), &form);
    EXPECT_TRUE(form.PropertyCol().contains(QStringLiteral("MonClass")));
    loop.pump(0);
}

} // namespace
