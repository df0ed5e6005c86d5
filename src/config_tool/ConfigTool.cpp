#include "config_tool/ConfigTool.h"

#include <system_error>

#include "Version.h"
#include "hub/core/HubPaths.h"
#include "platform/PortDirectory.h"
#include "platform/ProfileFile.h"

namespace kolt {

ConfigTool::ConfigTool(ToolPlatform platform, ToolOptions options)
    : platform_(platform),
      options_(std::move(options)),
      portDirectory_(resolvePortDirectory(
          options_.portDir,
          // The hub's own setting, so that both programs see the same ports.
          ProfileFile(HubPaths{options_.home}.settingsFile()).readString("Ports", "Directory"),
          options_.home)),
      settings_(options_.home / "koltconf.ini") {
    platform_.serialPorts.setPortDirectory(PortDirectory(portDirectory_));
    port_ = platform_.serialPorts.createSerialPort();
    port_->setSettings("9600,N,8,1");
    window_ = std::make_unique<SetupWindow>(platform_.loop, *port_, platform_.dialogs, settings_,
                                            unit_, image_);
    properties_ = std::make_unique<PortProperties>(*port_, platform_.dialogs, settings_);
    files_ = std::make_unique<ConfigFiles>(platform_.dialogs, window_->link(), unit_, image_);
    wire();
}

ConfigTool::~ConfigTool() = default;

void ConfigTool::wire() {
    SetupHooks& h = window_->hooks;
    h.openProperties = [this] { properties_->open(); };
    h.loadFile = [this] { files_->load(); };
    h.saveFile = [this] { files_->save(); };
    h.openPassword = [this] { askPassword(); };
    h.openAbout = [this] {
        platform_.dialogs.message({std::string("koltconf ") + kVersionText +
                                       "\r\nThe configuration tool of the KOLT-USB unit.",
                                   "About", MessageButtons::Ok, MessageIcon::Information});
    };
    h.openHelp = [this](int context) { openHelp(context); };
    h.restartHub = [this](int port) { restartHub(port); };
    h.endTool = [this](int status) { platform_.loop.exitNow(status); };
    link().hooks.askPassword = [this] { askPassword(); };
}

void ConfigTool::start() {
    window_->start(options_.arguments);
}

void ConfigTool::readSettings() {
    settings_.read(*port_, platform_.dialogs);
    link().storedPassword = settings_.password();
}

void ConfigTool::askPassword() {
    const auto typed = platform_.dialogs.input({"Password:", "Password", settings_.password()});
    if (!typed) return;
    const std::string text = typed->substr(0, eeprom::kPasswordLength);
    settings_.writePassword(text);
    link().storedPassword = text;
    link().sendToUnit(text);
}

bool ConfigTool::restartHub(int port) {
    std::vector<std::string> arguments = {"/C=" + std::to_string(port), "--home",
                                          options_.home.string()};
    if (options_.portDir) {
        arguments.push_back("--port-dir");
        arguments.push_back(options_.portDir->string());
    }
    const std::filesystem::path hub = options_.programFolder / "koltvcom";
    if (platform_.processes.startProgram(hub, arguments)) return true;
    platform_.dialogs.message({"The koltvcom program could not be started: " + hub.string(), "",
                               MessageButtons::Ok, MessageIcon::Exclamation});
    return false;
}

void ConfigTool::openHelp(int context) {
    const std::filesystem::path help = options_.programFolder / "help" / "koltconf.html";
    std::error_code ec;
    if (std::filesystem::exists(help, ec) &&
        platform_.processes.startProgram("xdg-open", {help.string()}))
        return;
    platform_.dialogs.message({"The help file was not found: " + help.string() + " (topic " +
                                   std::to_string(context) + ")",
                               "Help", MessageButtons::Ok, MessageIcon::Information});
}

}  // namespace kolt
