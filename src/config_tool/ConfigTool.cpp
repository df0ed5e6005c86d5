/*
 * Builds the configuration tool from the platform services and command-line options. The
 * constructor works out the port directory from the options, the hub's settings file and the home
 * folder. It then creates the serial port and every window, all sharing one unit record, one
 * memory image, one settings file and one set of boxes. wire() connects the window's and the
 * link's hooks to those windows. The class also warns about a readable password, restarts the hub
 * program and opens the help page.
 */
#include "config_tool/ConfigTool.h"

#include <system_error>

#include "Version.h"
#include "platform/FileReplace.h"
#include "platform/HubPaths.h"
#include "platform/PortDirectory.h"
#include "platform/ProfileFile.h"

namespace kolt {

// Does nothing until a progress window is attached or while it is hidden; otherwise it closes the
// progress window and fires beforeBox so the views are current when the box appears.
void BoxesOverProgress::closeProgress() {
    if (!progress || !progress->form.visible) return;
    progress->close();
    fireEvent(beforeBox);
}

// Each box request closes the progress window before it is passed to the wrapped dialogs, so the
// box is never hidden behind it.
MessageAnswer BoxesOverProgress::message(const MessageRequest& request) {
    closeProgress();
    return inner_.message(request);
}

std::optional<std::string> BoxesOverProgress::input(const InputRequest& request) {
    closeProgress();
    return inner_.input(request);
}

std::optional<std::string> BoxesOverProgress::chooseFile(const FileRequest& request) {
    closeProgress();
    return inner_.chooseFile(request);
}

// Members start in their declaration order, so options_ is filled before portDirectory_, settings_
// and uploadRecord_ read it; these initializers must use options_, because options has been moved
// from.
ConfigTool::ConfigTool(ToolPlatform platform, ToolOptions options)
    : platform_(platform),
      options_(std::move(options)),
      boxes_(platform.dialogs),
      portDirectory_(resolvePortDirectory(
          options_.portDir,
          // The hub's own setting, so that both programs see the same ports.
          ProfileFile(HubPaths{options_.home}.settingsFile()).readString("Ports", "Directory"),
          options_.home)),
      settings_(options_.home / "koltconf.ini"),
      uploadRecord_(options_.home / UploadRecord::kFileName) {
    // The directory is given to the factory before the port is created from it.
    platform_.serialPorts.setPortDirectory(PortDirectory(portDirectory_));
    port_ = platform_.serialPorts.createSerialPort();
    // A starting line setting; readSettings can later pass stored settings to the port.
    port_->setSettings("9600,N,8,1");
    // The window comes first because the link and form of every later window come from it;
    // reordering these steps would dereference an empty pointer.
    window_ =
        std::make_unique<SetupWindow>(platform_.loop, *port_, boxes_, settings_, unit_, image_);
    properties_ = std::make_unique<PortProperties>(*port_, boxes_, settings_);
    files_ = std::make_unique<ConfigFiles>(boxes_, window_->link(), unit_, image_);
    offsets_ = std::make_unique<OffsetsWindow>(window_->link(), boxes_, unit_, window_->form);
    advanced_ = std::make_unique<AdvancedWindow>(window_->link(), boxes_, unit_);
    password_ = std::make_unique<PasswordDialog>(window_->link(), settings_);
    calculator_ =
        std::make_unique<PotCalculator>(platform_.loop, boxes_, window_->link(), unit_, *window_);
    // Only from here on do boxes close the link's progress window; earlier boxes skip that step.
    boxes_.progress = &window_->link().progress;
    // What a save killed half-way left behind.
    for (const auto& file : {settings_.file().path(), uploadRecord_.path()})
        removeStaleTemporaries(file);
    // Last, so that every hook refers to a window that already exists.
    wire();
}

std::string ConfigTool::privacyWarning() const {
    const std::filesystem::path& file = settings_.file().path();
    // The warning needs both conditions: a file others can read and a non-empty stored password.
    if (!readableByOthers(file) || settings_.file().readString("General", "Password").empty())
        return {};
    return file.string() + " holds the unit's password and other users may read it: chmod 600 " +
           file.string();
}

ConfigTool::~ConfigTool() = default;

void ConfigTool::wire() {
    SetupHooks& h = window_->hooks;
    h.openProperties = [this] { properties_->open(); };
    h.loadFile = [this] { files_->load(); };
    h.saveFile = [this] { files_->save(); };
    h.openPassword = [this] { password_->show(); };
    h.openAdvanced = [this] {
        // The help context is set before the window opens.
        window_->form.helpContext = 300;
        advanced_->open();
    };
    h.openOffsets = [this] {
        window_->form.helpContext = 400;
        offsets_->open(static_cast<int>(window_->axis()));
    };
    h.openCalculator = [this] { calculator_->open(); };
    h.openAbout = [this] {
        boxes_.message({std::string("koltconf ") + kVersionText +
                            "\r\nThe configuration tool of the KOLT-USB unit.",
                        "About", MessageButtons::Ok, MessageIcon::Information});
    };
    h.openHelp = [this](int context) { openHelp(context); };
    h.restartHub = [this](int port) { restartHub(port); };
    // Leaves the event loop at once with the given status.
    h.endTool = [this](int status) { platform_.loop.exitNow(status); };
    ConfigurationLink& l = link();
    l.hooks.askPassword = [this] { password_->show(); };
    l.hooks.hidePassword = [this] { password_->hide(); };
    // Every image read shows in the open advanced window too.
    l.hooks.imageDecoded = [this, shown = l.hooks.imageDecoded] {
        fireEvent(shown);
        if (advanced_->form.visible) advanced_->showAdvancedOptions();
    };
    wireUploads();
}

void ConfigTool::wireUploads() {
    ConfigurationLink& l = link();
    // The link gets the record before any upload can start.
    l.setUploadRecord(&uploadRecord_);
    auto box = [this](const std::string& text) {
        boxes_.message({text, "", MessageButtons::Ok, MessageIcon::Critical});
    };
    l.hooks.uploadStopped = [box](int sent, int planned) { box(uploadStoppedText(sent, planned)); };
    l.hooks.unfinishedUpload = [box] { box(kUnfinishedUploadText); };
    l.hooks.uploadNotKept = [box](const std::string& why) { box(uploadNotKeptText(why)); };
    // The window reads nothing back after an upload: what went out whole is
    // taken as written, as it always was.
    l.hooks.uploadSent = [this](const MemoryBytes& bytes) {
        uploadRecord_.forget(port_->portNumber(), bytes);
    };
}

void ConfigTool::start() {
    window_->start(options_.arguments);
}

void ConfigTool::readSettings() {
    settings_.read(*port_, boxes_);
    // Runs after settings_.read, so the link holds the password just read.
    link().storedPassword = settings_.password();
}

bool ConfigTool::restartHub(int port) {
    std::vector<std::string> arguments = {"/C=" + std::to_string(port), "--home",
                                          options_.home.string()};
    // The port directory is passed on only when the command line gave one, so the hub resolves it
    // the same way; port 3 gives the arguments "/C=3 --home <home>".
    if (options_.portDir) {
        arguments.push_back("--port-dir");
        arguments.push_back(options_.portDir->string());
    }
    const std::filesystem::path hub = options_.programFolder / "koltvcom";
    if (platform_.processes.startProgram(hub, arguments)) return true;
    boxes_.message({"The koltvcom program could not be started: " + hub.string(), "",
                    MessageButtons::Ok, MessageIcon::Exclamation});
    return false;
}

void ConfigTool::openHelp(int context) {
    const std::filesystem::path help = options_.programFolder / "help" / "koltconf.html";
    std::error_code ec;
    // The error_code form of exists does not throw; an error counts as a missing file, and a help
    // viewer that fails to start also leads to the box.
    if (std::filesystem::exists(help, ec) &&
        platform_.processes.startProgram("xdg-open", {help.string()}))
        return;
    boxes_.message({"The help file was not found: " + help.string() + " (topic " +
                        std::to_string(context) + ")",
                    "Help", MessageButtons::Ok, MessageIcon::Information});
}

}  // namespace kolt
