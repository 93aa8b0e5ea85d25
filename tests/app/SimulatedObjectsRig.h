// A main controller on the real definitions, built from a configuration
// text on the virtual clock: the start of every test of whole objects
// (simulated devices and PMS) and of the windows that show them.
#pragma once

#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"

#include "app/LinkClasses.h"
#include "app/MainController.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "monitor/MonHooks.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace qortest {

class SimulatedObjectsTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        qor::InitFktLogoList();
        qor::RegisterLinkClasses();
        qor::SetDefFktLogoHook([](const QString &side) { return qor::GetDefFktLogo(side); });
        previousFolder = QDir::currentPath();
    }
    void TearDown() override
    {
        controller.reset();
        loop.pump(0);
        qor::SetDefFktLogoHook({});
        QDir::setCurrent(previousFolder);
    }
    // Writes the configuration, loads it in its own folder (as the program
    // does) and lets the objects run for ms of virtual time.
    void build(const QString &xml, int ms = 5000)
    {
        file = std::make_unique<ConfFile>(xml);
        QDir::setCurrent(QFileInfo(file->path()).absolutePath());
        controller = std::make_unique<qor::MainController>();
        controller->SetUnattended(true);
        loop.post([this] { controller->Load(file->path()); });
        loop.advance(ms);
    }

    QString previousFolder;
    std::unique_ptr<ConfFile> file;
    std::unique_ptr<qor::MainController> controller;
};

} // namespace qortest
